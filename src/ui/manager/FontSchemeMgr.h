#pragma once

#include <cstdint>
#include <map>

#include <QFont>
#include <QString>

namespace ui {
namespace manager {

// The font scheme of the services: numbered fonts read from
// "<data directory>/fontscheme/<name>.xml", and the style-sheet text of font
// 0. Loaded at start-up and kept. GUI thread only.
class FontSchemeMgr
{
public:
    // dataDir: the directory the scheme folder lies under. The scheme starts
    // with font 17, the system's small "宋体".
    explicit FontSchemeMgr(const QString &dataDir = QString());

    // Reads the named scheme; a file that cannot be read leaves the fonts as
    // they were. Entries are added and replaced, never removed.
    void load(const QString &name);
    QString schemeName() const { return m_schemeName; }
    QString schemePath(const QString &name) const;

    // A family the machine lacks keeps its name and is drawn in the
    // installed CJK face (platform/FontFallback.h).
    void setFont(int32_t number, const QString &family, int pixelSize, int weight, bool italic,
                 bool underline);
    // A default font for a number without a font.
    const QFont &font(int32_t number) const;
    bool hasFont(int32_t number) const { return m_fonts.count(number) > 0; }
    // Font 0 for a style sheet: ["bold "]["italic "]<pixels>px "<family>".
    QString styleSheetText() const;

private:
    QString m_dataDir;
    QString m_schemeName;
    std::map<int32_t, QFont> m_fonts;
};

} // namespace manager
} // namespace ui
