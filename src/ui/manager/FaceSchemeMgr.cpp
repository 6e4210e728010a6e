/*
 * Loads a named colour scheme from XML into a table of colours by number and answers lookups from
 * it. load finds the file below the data directory and numbers the colour elements by position,
 * while setColor can add or replace single entries. A number with no entry falls back to black
 * from the fixed table behind globalColor, so color always has something to refer to.
 */
#include "ui/manager/FaceSchemeMgr.h"

#include <array>

#include <QDomDocument>
#include <QDomElement>

#include "ui/manager/PathManager.h"

namespace ui {
namespace manager {

namespace {

// Position of Qt::black in globalColor's table. color() dereferences that entry unchecked, so the
// index must stay within the table and move with it if the table is reordered.
constexpr int kBlackIndex = 2;

// Trimming allows blanks around the commas, as in "255, 128, 0".
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

FaceSchemeMgr::FaceSchemeMgr(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

QString FaceSchemeMgr::schemePath(const QString &name) const
{
    // One trailing slash is dropped, so "data" and "data/" give the same path.
    QString dir = m_dataDir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QLatin1String("/facescheme/") + name + QLatin1String("/color.xml");
}

void FaceSchemeMgr::load(const QString &name)
{
    // The name is taken over before the file is read and stays even if loading fails. Colours
    // already stored are not cleared; the new scheme replaces only the numbers it defines.
    m_schemeName = name;
    QDomDocument document;
    if (!PathManager::loadXml(schemePath(name), document))
        return;
    // Comments and the declaration may precede it; a document has one element.
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("colorscheme"))
        return;
    int number = 0;
    // The first element of another name ends the list.
    for (QDomElement element = root.firstChildElement();
         !element.isNull() && element.tagName() == QLatin1String("color");
         element = element.nextSiblingElement(), ++number) {
        const QStringList parts = element.text().split(QLatin1Char(','));
        // A skipped element still uses up its number, because the loop header counts it: "1,2,3",
        // "bad", "4,5,6" fill 0 and 2, so one bad entry does not shift the others.
        if (parts.size() != 3 && parts.size() != 4)
            continue;
        // Three parts mean an opaque colour; a fourth part that is no number gives 0, fully
        // transparent.
        const int alpha = parts.size() == 4 ? decimalOrZero(parts.at(3)) : 255;
        setColor(number, decimalOrZero(parts.at(0)), decimalOrZero(parts.at(1)), decimalOrZero(parts.at(2)),
                 alpha);
    }
}

void FaceSchemeMgr::setColor(int32_t number, int red, int green, int blue, int alpha)
{
    setColor(number, QColor(red, green, blue, alpha));
}

void FaceSchemeMgr::setColor(int32_t number, const QColor &color)
{
    m_colors[number] = color;
}

const QColor &FaceSchemeMgr::color(int32_t number) const
{
    const auto found = m_colors.find(number);
    // Both branches refer to objects that outlive the call: the stored entry or the static table.
    return found != m_colors.end() ? found->second : *globalColor(kBlackIndex);
}

QString FaceSchemeMgr::rgbText(int32_t number) const
{
    // Alpha is left out, so a translucent colour reads as its opaque form.
    const QColor &c = color(number);
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

const QColor *FaceSchemeMgr::globalColor(int index)
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned pointers. Indexes outside 0 to 19 give null.
    static const std::array<QColor, 20> colors {{
        QColor(Qt::color0),   QColor(Qt::color1),      QColor(Qt::black),      QColor(Qt::white),
        QColor(Qt::darkGray), QColor(Qt::gray),        QColor(Qt::lightGray),  QColor(Qt::red),
        QColor(Qt::green),    QColor(Qt::blue),        QColor(Qt::cyan),       QColor(Qt::magenta),
        QColor(Qt::yellow),   QColor(Qt::darkRed),     QColor(Qt::darkGreen),  QColor(Qt::darkBlue),
        QColor(Qt::darkCyan), QColor(Qt::darkMagenta), QColor(Qt::darkYellow), QColor(Qt::transparent),
    }};
    if (index < 0 || index >= static_cast<int>(colors.size()))
        return nullptr;
    return &colors[static_cast<std::size_t>(index)];
}

} // namespace manager
} // namespace ui
