/*
 * Builds a table of colours by id and answers lookups from it. The constructor and reload() both
 * go through load(), which enters the built-in colours first and then lays the scheme's XML
 * entries over them, so a scheme entry wins over a built-in one of the same id. Colours and
 * aliases live in separate maps, and color() consults the aliases first. A file that can't be
 * opened or parsed leaves both maps as they were.
 */
#include "canvas/skin/ColorManager.h"

#include <algorithm>
#include <climits>

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QStringList>

#include "ui/manager/Formatting.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

namespace {

struct BuiltInColor
{
    int id;
    int red;
    int green;
    int blue;
    int alpha;
};

constexpr BuiltInColor kBuiltInColors[] = {
    {0, 5, 43, 139, 255},  {1, 255, 255, 255, 255}, {2, 0, 0, 0, 255},        {3, 209, 42, 65, 255},
    {4, 209, 42, 65, 255}, {5, 39, 206, 31, 255},   {6, 255, 200, 255, 255},  {7, 128, 0, 128, 128},
    {8, 0, 0, 128, 128},   {9, 128, 128, 128, 255}, {10, 128, 128, 128, 255},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

long long clampToInt(long long value)
{
    return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
}

// Decimal the C way: leading blanks, a sign, the digits up to the first
// other character; 0 without any.
int parseDecimal(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Clamping after each digit keeps the product far inside long long however long the text is:
    // "99999999999" stops at 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = clampToInt(value * 10 + (text[i] - '0'));
    return static_cast<int>(clampToInt(negative ? -value : value));
}

// The one-number form: the whole text in base 16, an optional 0x prefix;
// anything else reads as 0 (black).
unsigned int parseHexColor(const QString &text)
{
    bool ok = false;
    const unsigned int value = text.trimmed().toUInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

ColorManager &ColorManager::instance()
{
    // Built on the first call, so the path is asked for once and every later reload() reads that
    // same path.
    static ColorManager manager(ui::manager::PathManager::getInstance().colorSchemePath());
    return manager;
}

ColorManager::ColorManager(const QString &schemePath)
    : m_schemePath(schemePath)
{
    load();
}

const QColor &ColorManager::color(int id) const
{
    static const QColor fallback(128, 128, 128, 255);
    // The alias goes first: an id that has one shows its target's colour even if a colour was also
    // entered under the id itself.
    const auto found = m_colors.find(resolve(id));
    return found == m_colors.end() ? fallback : found->second;
}

void ColorManager::setColor(int id, int red, int green, int blue, int alpha, const std::string &)
{
    const auto component = [](int value) { return std::max(0, std::min(255, value)); };
    m_colors[id] = QColor(component(red), component(green), component(blue), component(alpha));
}

void ColorManager::reload()
{
    load();
}

int ColorManager::resolve(int id) const
{
    const auto found = m_colorAliases.find(id);
    // With aliases 1 to 2 and 2 to 3, id 1 gives 2; not following the chain means a cycle can't
    // loop.
    return found == m_colorAliases.end() ? id : found->second;
}

void ColorManager::load()
{
    // Only an empty table gets the built-in colours, so a reload doesn't put them back over
    // replaced ones.
    if (m_colors.empty()) {
        for (const BuiltInColor &c : kBuiltInColors)
            setColor(c.id, c.red, c.green, c.blue, c.alpha, std::string());
    }

    QFile file(m_schemePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(file.readAll()))
        return;
    QDomElement scheme;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.nodeName() == QLatin1String("colorscheme")) {
            scheme = node.toElement();
            break;
        }
    }
    if (scheme.isNull())
        return;

    int counter = 0;
    for (QDomElement element = scheme.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        // The first child element with another tag ends the reading; entries after it are not
        // seen.
        if (element.tagName() != QLatin1String("color"))
            break;
        // The counter advances for every entry, even one with its own id: no id, id 20, no id
        // gives 0, 20, 2.
        int id = counter++;
        const QString idText = element.attribute(QStringLiteral("id"));
        if (!idText.isEmpty())
            id = parseDecimal(idText.toStdString());
        if (element.hasAttribute(QStringLiteral("refid"))) {
            // The target needn't exist yet, since it is looked up only when a colour is asked for.
            m_colorAliases[id] = parseDecimal(element.attribute(QStringLiteral("refid")).toStdString());
            continue;
        }
        const std::string name = element.attribute(QStringLiteral("name")).toStdString();
        const QString text = element.text();
        const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() == 3 || parts.size() == 4) {
            const int alpha = parts.size() == 4 ? utils::parseIntOrHex(parts.at(3).toStdString()) : 255;
            setColor(id, utils::parseIntOrHex(parts.at(0).toStdString()),
                     utils::parseIntOrHex(parts.at(1).toStdString()),
                     utils::parseIntOrHex(parts.at(2).toStdString()), alpha, name);
        } else if (parts.size() == 1) {
            // D12A41 splits into 209, 42, 65; bits above the low 24 are dropped, and alpha is
            // always 255.
            const unsigned int rgb = parseHexColor(text);
            setColor(id, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255, name);
        }
    }
}

} // namespace manager
} // namespace canvas
