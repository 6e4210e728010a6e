/*
 * Converts the text of an attribute or element into a number, flag or string, with a default for
 * what is absent. The public readers only fetch the text; the conversion rules sit in the four
 * helpers, so both kinds of source share them. The exception is textToString, which keeps an empty
 * element's text.
 */
#include "control/blogcommander/BlogValueReaders.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

qint32 intOf(const QString &text, qint32 defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    // Trailing letters or a value out of range also give 0: "12abc" and "3000000000" both do.
    return text.toInt(nullptr, 10);
}

bool boolOf(const QString &text, bool defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    // Only numbers count: "2" is true, while the word "true" is not a number and gives false.
    return text.toInt(nullptr, 10) != 0;
}

double doubleOf(const QString &text, double defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    return text.toDouble();
}

QString stringOf(const QString &text, const QString &defaultValue)
{
    return text.isEmpty() ? defaultValue : text;
}

} // namespace

qint32 attrToInt(const QDomAttr &attr, qint32 defaultValue)
{
    // A null attribute has an empty value, so a missing one takes the same path as an empty one.
    return intOf(attr.value(), defaultValue);
}

bool attrToBool(const QDomAttr &attr, bool defaultValue)
{
    return boolOf(attr.value(), defaultValue);
}

double attrToDouble(const QDomAttr &attr, double defaultValue)
{
    return doubleOf(attr.value(), defaultValue);
}

QString attrToString(const QDomAttr &attr, const QString &defaultValue)
{
    return stringOf(attr.value(), defaultValue);
}

QString attrToString(const QDomAttr &attr, const char *defaultValue)
{
    return stringOf(attr.value(), QString::fromUtf8(defaultValue));
}

qint32 textToInt(const QDomElement &element, qint32 defaultValue)
{
    return element.isNull() ? defaultValue : intOf(element.text(), defaultValue);
}

bool textToBool(const QDomElement &element, bool defaultValue)
{
    return element.isNull() ? defaultValue : boolOf(element.text(), defaultValue);
}

double textToDouble(const QDomElement &element, double defaultValue)
{
    return element.isNull() ? defaultValue : doubleOf(element.text(), defaultValue);
}

QString textToString(const QDomElement &element, const QString &defaultValue)
{
    // Goes past stringOf on purpose of the rule that an element which is present but empty
    // overrides the default.
    return element.isNull() ? defaultValue : element.text();
}

QString textToString(const QDomElement &element, const char *defaultValue)
{
    return textToString(element, QString::fromUtf8(defaultValue));
}

} // namespace blogcommander
} // namespace control
} // namespace client2
