/*
 * Reads, parses and writes XML configuration files, choosing between the in-memory file system and
 * the disk by the marker in the path. Reading fetches all the bytes before parsing them, and
 * writing takes a finished byte array, which ConfigXmlWriter can build. The attribute helpers turn
 * the text of parsed elements into numbers and flags without reporting bad text. ConfigXmlWriter
 * streams into its own array, so the caller writes through xml() first and calls finish() last.
 */
#include "ui/manager/ConfigFiles.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include "kxlib/KxLogger.h"
#include "kxlib/RamFiles.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/UserContext.h"

namespace ui {
namespace manager {

using client2::kxlib::KxLogger;

namespace {

// The log calls take constData() of the returned temporary, which lives until the end of the full
// expression; the pointer must not be kept beyond the call.
QByteArray nameForLog(const QString &path)
{
    return configFileName(path).toUtf8();
}

bool readBytes(const QString &path, QByteArray &bytes)
{
    if (client2::kxlib::isRamPath(path))
        return client2::kxlib::ramReadFile(path, bytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

QString userRamFile(const UserContext *user, const char *fileName)
{
    // The objects' own user's folder, which is not the user on trial's
    // until that login's configuration is installed.
    if (!user || user->getConfigRamPath().isEmpty())
        return QString();
    // The two parts are joined as they are, with no separator added, so the folder path has to
    // bring its own.
    return client2::kxlib::toRamPath(user->getConfigRamPath() + QLatin1String(fileName));
}

QString configFileName(const QString &path)
{
    // The marker is taken off first so that QFileInfo sees an ordinary path.
    return QFileInfo(client2::kxlib::stripRamMarker(path)).fileName();
}

bool readConfigDocument(const QString &path, QDomDocument &document)
{
    QByteArray bytes;
    if (!readBytes(path, bytes)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                                  "Configuration file %s cannot be read; kept as before",
                                  nameForLog(path).constData());
        return false;
    }
    // A successful read can still give no bytes. Catching that here logs the file as missing or
    // empty instead of letting the parser report it as damaged.
    if (bytes.isEmpty()) {
        // An in-memory file that was never written reads as empty.
        KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                                  "Configuration file %s is missing or empty; kept as before",
                                  nameForLog(path).constData());
        return false;
    }
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &error, &line, &column)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Configuration file %s is damaged (line %d, column %d: %s); kept as before",
                                  nameForLog(path).constData(), line, column, error.toUtf8().constData());
        return false;
    }
    return true;
}

bool writeConfigFile(const QString &path, const QByteArray &bytes, FileAccess access,
                     client2::kxlib::FileWriteError *error)
{
    if (client2::kxlib::isRamPath(path)) {
        if (client2::kxlib::ramWriteFile(path, bytes))
            return true;
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Configuration file %s could not be written",
                                  nameForLog(path).constData());
        // The in-memory write gives no reason, so the caller gets a default-constructed error,
        // which also overwrites anything left there by an earlier call. On success error is not
        // touched at all.
        if (error)
            *error = client2::kxlib::FileWriteError();
        return false;
    }
    client2::kxlib::FileWriteError failure;
    const auto readers = access == FileAccess::OwnerOnly ? client2::kxlib::FileReaders::OwnerOnly
                                                         : client2::kxlib::FileReaders::Everyone;
    if (client2::kxlib::writeWholeFile(path, bytes, &failure, readers))
        return true;
    // Both outcomes return false. A caller that must know whether the new content is already in
    // place has to pass error and look at inPlace.
    if (failure.inPlace)
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Configuration file %s written, but not confirmed on the disk: %s",
                                  nameForLog(path).constData(), failure.detail.toUtf8().constData());
    else
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Configuration file %s could not be written: %s",
                                  nameForLog(path).constData(), failure.detail.toUtf8().constData());
    if (error)
        *error = failure;
    return false;
}

int32_t intAttribute(const QDomElement &element, const QString &name, int32_t defaultValue)
{
    if (!element.hasAttribute(name))
        return defaultValue;
    // The default stands in only for an absent attribute: with a default of 5, a missing attribute
    // gives 5, but one holding "abc" gives 0.
    return intText(element.attribute(name));
}

uint32_t uintAttribute(const QDomElement &element, const QString &name, uint32_t defaultValue)
{
    if (!element.hasAttribute(name))
        return defaultValue;
    // Parsed as unsigned in its own right, so values above the signed range, such as 3000000000,
    // survive; through intText they would become 0.
    return element.attribute(name).toUInt();
}

bool flagAttribute(const QDomElement &element, const QString &name)
{
    // Goes through the number, so the text "true" counts as 0 and reads as false, while "1" and
    // "-1" read as true.
    return intAttribute(element, name, 0) != 0;
}

int32_t intText(const QString &text)
{
    return text.toInt();
}

// The writer is given the address of m_bytes, which is declared before m_writer and therefore
// already constructed; keep that order of the members. The codec is set before the declaration is
// written, because the declaration names the encoding.
ConfigXmlWriter::ConfigXmlWriter(bool declaration)
    : m_writer(&m_bytes)
    , m_declaration(declaration)
{
    m_writer.setCodec("UTF-8");
    m_writer.setAutoFormatting(true);
    m_writer.setAutoFormattingIndent(4);
    if (m_declaration)
        m_writer.writeStartDocument();
}

QByteArray ConfigXmlWriter::finish()
{
    m_writer.writeEndDocument();
    // Without a declaration the writer still breaks the line before the
    // first element.
    if (!m_declaration && m_bytes.startsWith('\n'))
        return m_bytes.mid(1);
    return m_bytes;
}

} // namespace manager
} // namespace ui
