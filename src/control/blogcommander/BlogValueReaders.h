#pragma once

#include <QDomAttr>
#include <QDomElement>
#include <QString>
#include <QtGlobal>

namespace client2 {
namespace control {
namespace blogcommander {

// Readers of one value of a reply with its default. The attribute readers
// take what QDomElement::attributeNode gives (a null node when the attribute
// is missing); the element readers take what firstChildElement gives (a null
// element when there is none) and read its text content.
//
// A missing or empty value gives the default. Numbers are read in base 10;
// text that is not a number gives 0 (false for flags), not the default. A
// flag is true when its number is not 0.

qint32 attrToInt(const QDomAttr &attr, qint32 defaultValue);
bool attrToBool(const QDomAttr &attr, bool defaultValue);
double attrToDouble(const QDomAttr &attr, double defaultValue);
QString attrToString(const QDomAttr &attr, const QString &defaultValue);
QString attrToString(const QDomAttr &attr, const char *defaultValue);

qint32 textToInt(const QDomElement &element, qint32 defaultValue);
bool textToBool(const QDomElement &element, bool defaultValue);
double textToDouble(const QDomElement &element, double defaultValue);
// Only a missing element gives the default; an empty one gives "".
QString textToString(const QDomElement &element, const QString &defaultValue);
QString textToString(const QDomElement &element, const char *defaultValue);

// What the handlers pass to the readers: an item's attribute, or its first
// child element, of that name.
inline QDomAttr attrOf(QDomElement item, const char *name)
{
    // attributeNode is not const; the element is a handle, so the copy is
    // the same node.
    return item.attributeNode(QString::fromLatin1(name));
}
inline QDomElement childOf(const QDomElement &item, const char *name)
{
    return item.firstChildElement(QString::fromLatin1(name));
}

} // namespace blogcommander
} // namespace control
} // namespace client2
