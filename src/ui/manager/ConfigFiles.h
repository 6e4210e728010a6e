#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

class QDomDocument;
class QDomElement;

namespace client2 {
namespace kxlib {
struct FileWriteError;
}
} // namespace client2

namespace ui {
namespace manager {
class UserContext;
}
} // namespace ui

// Reading and writing of the configuration files: a path with the in-memory
// marker lives in the in-memory file system, any other on disk. Log lines
// name only the file, never its directory: the directories are named after
// the account.
namespace ui {
namespace manager {

// Who may read a file written on disk; OwnerOnly for files that hold
// passwords.
enum class FileAccess { Shared, OwnerOnly };

// Reads and parses the file (no namespace processing). False, with a log
// line, when it is missing, empty or not well-formed; the document is then
// unusable.
bool readConfigDocument(const QString &path, QDomDocument &document);

// Replaces the file with the bytes. On disk the new content is complete
// before it takes the old one's place, and an OwnerOnly file is never
// readable by others, not even while it is being written. False, with a
// warning and, when asked for, why, when the write failed; the old file is
// then as it was, unless the new one is in place but its folder could not
// be synced (error->inPlace), which the warning says too.
bool writeConfigFile(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::Shared,
                     client2::kxlib::FileWriteError *error = nullptr);

// The marked in-memory path of a file in the directory of the user whose
// configuration objects are loaded (UserContext::getConfigRamPath); empty
// before any user's, when there is no such directory.
QString userRamFile(const UserContext *user, const char *fileName);

// The file name of a path, for log lines.
QString configFileName(const QString &path);

// Attributes read as the files were always read: a decimal number, 0 for a
// text that is no number, the default when the attribute is absent.
int32_t intAttribute(const QDomElement &element, const QString &name, int32_t defaultValue = 0);
uint32_t uintAttribute(const QDomElement &element, const QString &name, uint32_t defaultValue = 0);
// A decimal 0 or absent is false, any other number true; no number is false.
bool flagAttribute(const QDomElement &element, const QString &name);
// A decimal number, 0 for a text that is no number.
int32_t intText(const QString &text);

// Writes a configuration document in the files' form: UTF-8, elements
// indented by 4, attributes in the order they are written. The declaration
// is written only when asked for.
class ConfigXmlWriter
{
public:
    explicit ConfigXmlWriter(bool declaration = false);
    ConfigXmlWriter(const ConfigXmlWriter &) = delete;
    ConfigXmlWriter &operator=(const ConfigXmlWriter &) = delete;

    QXmlStreamWriter &xml() { return m_writer; }
    // Closes every open element and returns the document's bytes.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QXmlStreamWriter m_writer;
    bool m_declaration;
};

} // namespace manager
} // namespace ui
