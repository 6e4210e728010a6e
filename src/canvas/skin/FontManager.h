#pragma once

#include <map>
#include <set>
#include <string>

#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

// One "font" element of the font scheme file.
struct FontDesc
{
    int id = 0;
    std::string name;
    std::string family;
    int size = 0; // pixels at a window height of 768
    int weight = 50;
    int italic = 0;
    int underline = 0;
    int fix = 0; // nonzero: never scaled
    int refid = -1; // not -1: an alias of font refid

    void fromXml(const QDomElement &element);
    void toXml(QDomDocument &document, QDomElement &element) const;
};

// The process-wide font scheme: font ids to fonts, read once from
// "schemas/font.xml". Pixel sizes follow the main window's height (the file's
// sizes are meant for 768 pixels) except for fonts marked fixed; id 200 is
// the default of every canvas and the fallback of every look-up.
class FontManager
{
public:
    static constexpr int kDefaultFontId = 200;

    static FontManager &instance();

    // Reads the scheme at the path (a disk path); a missing or malformed
    // file leaves the catalogue empty.
    explicit FontManager(const QString &schemePath);
    FontManager(const FontManager &) = delete;
    FontManager &operator=(const FontManager &) = delete;

    // The font of the id after one alias step; font 200 when that id has
    // none; a default font when neither exists. The reference stays valid
    // for the life of the catalogue; rescaling changes the font in place.
    const QFont &font(int id) const;
    // Scale factors width / 1024 and height / 768; 1.0 for fixed ids. The id
    // is not resolved through the aliases. -1 asks for no particular font.
    double xFactor(int id) const;
    double yFactor(int id) const;
    // New factors and pixel sizes; called by the main window on every resize.
    void setScreenSize(const QSize &size);
    // The alias target of the id, one step only, or the id itself.
    int resolve(int id) const;
    // The catalogue's full records as a font scheme file (no aliases).
    QByteArray toXml() const;

private:
    void load(const QString &schemePath);
    void addFont(const FontDesc &desc);
    void createFont(int id, const std::string &family, int size, int weight, int italic, int underline);

    std::map<int, QFont> m_fonts;
    std::map<int, int> m_baseSizes;
    std::map<int, int> m_aliases;
    std::map<int, FontDesc> m_descs;
    std::set<int> m_fixedIds;
    double m_xFactor = 1.0;
    double m_yFactor = 1.0;
    QFont m_defaultFont;
};

} // namespace manager
} // namespace canvas
