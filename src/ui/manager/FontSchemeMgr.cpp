/*
 * Builds a table of QFont objects under integer numbers from a scheme's XML. load passes each
 * listed element to setFont, which the constructor uses too, so built-in and loaded fonts are made
 * the same way. font reads the table, and styleSheetText renders entry 0 as text. An element's
 * number is its position in the list, so reordering the XML renumbers the fonts.
 */
#include "ui/manager/FontSchemeMgr.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>

#include "platform/FontFallback.h"
#include "ui/manager/PathManager.h"

namespace ui {
namespace manager {

namespace {

constexpr int32_t kSmallFontNumber = 17;
constexpr int kSmallFontPixels = 10;

int intAttribute(const QDomElement &element, const char *name)
{
    // A missing attribute and one that is no decimal number both read as 0.
    bool ok = false;
    const int value = element.attribute(QLatin1String(name)).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

FontSchemeMgr::FontSchemeMgr(const QString &dataDir)
    : m_dataDir(dataDir)
{
    setFont(kSmallFontNumber, QCoreApplication::translate("FontSchemeMgr", "宋体"), kSmallFontPixels, -1,
            false, false);
}

QString FontSchemeMgr::schemePath(const QString &name) const
{
    QString dir = m_dataDir;
    // One trailing slash is dropped, so "data/" and "data" both lead to "data/fontscheme/...".
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QLatin1String("/fontscheme/") + name + QLatin1String(".xml");
}

void FontSchemeMgr::load(const QString &name)
{
    // The name is kept before the file is read, so schemeName() reports the requested scheme even
    // when reading fails.
    m_schemeName = name;
    QDomDocument document;
    if (!PathManager::loadXml(schemePath(name), document))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("fontscheme"))
        return;
    // The first element is font 0, so a list of 18 or more also replaces the constructor's font
    // 17.
    int number = 0;
    // The first element of another name ends the list.
    for (QDomElement element = root.firstChildElement();
         !element.isNull() && element.tagName() == QLatin1String("font");
         element = element.nextSiblingElement(), ++number) {
        setFont(number, element.attribute(QStringLiteral("family")), intAttribute(element, "size"),
                intAttribute(element, "weight"), intAttribute(element, "italic") != 0,
                intAttribute(element, "underline") != 0);
    }
}

void FontSchemeMgr::setFont(int32_t number, const QString &family, int pixelSize, int weight, bool italic,
                            bool underline)
{
    platform::substituteMissingFontFamily(family);
    QFont font(family, -1, weight, italic);
    // Qt rejects pixel sizes of 0 or less; such a font stays at the default size that the -1 above
    // asks for.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setUnderline(underline);
    m_fonts[number] = font;
}

const QFont &FontSchemeMgr::font(int32_t number) const
{
    // Static because a reference is returned. References to table entries stay valid as well,
    // since map nodes do not move, but they show later changes by setFont.
    static const QFont defaultFont;
    const auto found = m_fonts.find(number);
    return found != m_fonts.end() ? found->second : defaultFont;
}

QString FontSchemeMgr::styleSheetText() const
{
    const QFont &first = font(0);
    QString text;
    if (first.bold())
        text += QLatin1String("bold ");
    if (first.italic())
        text += QLatin1String("italic ");
    text += QString::number(first.pixelSize()) + QLatin1String("px \"") + first.family() + QLatin1Char('"');
    return text;
}

} // namespace manager
} // namespace ui
