/*
 * Converts between the text of DOM attributes and typed values. Each reader looks the attribute up
 * by name and parses its text, the list readers through the comma split helpers; the writers run
 * the other way, through the join helpers for lists, and end in setAttribute. Presence is tested
 * before the output is touched, so a caller can load a default into the variable first and keep
 * it. No state is held between calls.
 */
#include "canvas/manager/AttributeHelpers.h"

#include <QDomElement>
#include <QString>

#include "canvas/manager/StringListHelpers.h"

namespace canvas {
namespace manager {

namespace {

QString attributeName(const std::string &name)
{
    return QString::fromStdString(name);
}

} // namespace

bool attributeText(const QDomElement &element, const std::string &name, std::string &text)
{
    const QString key = attributeName(name);
    if (!element.hasAttribute(key))
        return false;
    text = element.attribute(key).toStdString();
    return true;
}

// The result of attributeText is dropped on purpose: absence just keeps the caller's value. An
// attribute that is present but empty does replace it, unlike in the list readers.
void readStringAttribute(const QDomElement &element, const std::string &name, std::string &value)
{
    attributeText(element, name, value);
}

void readDoubleAttribute(const QDomElement &element, const std::string &name, double &value)
{
    const QString key = attributeName(name);
    if (element.hasAttribute(key))
        value = element.attribute(key).toDouble();
}

void readIntAttribute(const QDomElement &element, const std::string &name, int &value)
{
    const QString key = attributeName(name);
    if (!element.hasAttribute(key))
        return;
    const QString text = element.attribute(key);
    bool ok = false;
    // The "x" alone selects base 16: "0x1F" gives 31, while "1F" goes to the decimal parse, fails
    // there and gives 0.
    if (text.contains(QLatin1Char('x'), Qt::CaseInsensitive)) {
        const int hex = text.toInt(&ok, 16);
        if (ok) {
            value = hex;
            return;
        }
    }
    const int decimal = text.toInt(&ok, 10);
    value = ok ? decimal : 0;
}

void readIntListAttribute(const QDomElement &element, const std::string &name, std::vector<int> &value)
{
    std::string text;
    // Empty text is held back from the splitter, so a default list survives an attribute written
    // as "".
    if (attributeText(element, name, text) && !text.empty())
        splitToIntList(text, value, ",");
}

void readDoubleListAttribute(const QDomElement &element, const std::string &name, std::vector<double> &value)
{
    std::string text;
    if (attributeText(element, name, text) && !text.empty())
        splitToDoubleList(text, value, ",");
}

void readStringListAttribute(const QDomElement &element, const std::string &name,
                             std::vector<std::string> &value)
{
    std::string text;
    if (attributeText(element, name, text) && !text.empty())
        splitString(text, value, ",");
}

void readIntPairListAttribute(const QDomElement &element, const std::string &name,
                              std::vector<std::pair<int, int>> &value)
{
    std::string text;
    if (!attributeText(element, name, text) || text.empty())
        return;
    // Clearing waits until there is text to parse, so a missing or empty attribute keeps the old
    // pairs, while an odd count leaves the list empty.
    value.clear();
    std::vector<int> numbers;
    splitToIntList(text, numbers, ",");
    if (numbers.size() % 2 != 0)
        return;
    // The even count checked above keeps i + 1 in range: 1,2,3,4 becomes (1,2) and (3,4).
    for (std::size_t i = 0; i < numbers.size(); i += 2)
        value.emplace_back(numbers[i], numbers[i + 1]);
}

void writeStringAttribute(QDomElement &element, const std::string &name, const std::string &value)
{
    // setAttribute replaces an attribute of the same name, so writing twice leaves one.
    element.setAttribute(attributeName(name), QString::fromStdString(value));
}

void writeIntAttribute(QDomElement &element, const std::string &name, int value)
{
    element.setAttribute(attributeName(name), QString::fromStdString(intToText(value)));
}

void writeIntListAttribute(QDomElement &element, const std::string &name, const std::vector<int> &value)
{
    std::string text;
    joinIntList(value, text, ",");
    writeStringAttribute(element, name, text);
}

void writeDoubleListAttribute(QDomElement &element, const std::string &name, const std::vector<double> &value)
{
    std::string text;
    joinDoubleList(value, text, ",");
    writeStringAttribute(element, name, text);
}

void writeStringListAttribute(QDomElement &element, const std::string &name,
                              const std::vector<std::string> &value)
{
    std::string text;
    joinStringList(value, text, ",");
    writeStringAttribute(element, name, text);
}

} // namespace manager
} // namespace canvas
