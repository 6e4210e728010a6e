#pragma once

#include <cstdint>
#include <map>

#include <QColor>
#include <QString>

namespace ui {
namespace manager {

// The colour ("face") scheme of the services: numbered colours read from
// "<data directory>/facescheme/<name>/color.xml". The canvases draw with
// their own colour catalogue; this one is loaded at start-up and kept.
// GUI thread only.
class FaceSchemeMgr
{
public:
    // dataDir: the directory the scheme folders lie under.
    explicit FaceSchemeMgr(const QString &dataDir = QString());

    // Reads the named scheme; what the file lacks, or a file that cannot be
    // read, leaves the colours as they were. Entries are added and replaced,
    // never removed.
    void load(const QString &name);
    QString schemeName() const { return m_schemeName; }
    QString schemePath(const QString &name) const;

    void setColor(int32_t number, int red, int green, int blue, int alpha);
    void setColor(int32_t number, const QColor &color);
    // Black for a number without a colour.
    const QColor &color(int32_t number) const;
    bool hasColor(int32_t number) const { return m_colors.count(number) > 0; }
    // "rgb(r, g, b)" of color(number).
    QString rgbText(int32_t number) const;
    // The 20 colours of Qt's global colour enumeration in its order (0 color0
    // ... 19 transparent); null outside 0..19.
    static const QColor *globalColor(int index);

private:
    QString m_dataDir;
    QString m_schemeName;
    std::map<int32_t, QColor> m_colors;
};

} // namespace manager
} // namespace ui
