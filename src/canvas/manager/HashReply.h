#pragma once

#include <map>
#include <string>

#include <QSize>
#include <QString>

namespace canvas {
namespace manager {

// The named values of a service reply over HTTP: the children of its
// "hash" elements, by tag name (a status, a title, a URL, a window size).
class HashReply
{
public:
    // Every child element of every "hash" element, in document order, a
    // later name overriding an earlier one; a text that is not XML leaves
    // the values as they were.
    void fromXml(const QString &reply);
    // The value; a missing name is added with an empty value.
    std::string value(const std::string &name);
    // "width,height"; defaultSize for anything else. A missing name is
    // added with an empty value.
    QSize sizeValue(const std::string &name, const QSize &defaultSize);

private:
    std::map<std::string, std::string> m_values;
};

} // namespace manager
} // namespace canvas
