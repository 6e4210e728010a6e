#pragma once

#include <map>
#include <string>
#include <vector>

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

// One entry of a page's indicator group: the indicators shown together,
// each with its parameter text and its properties.
struct UserIndex
{
    // Indicator definition ids.
    std::vector<std::string> indexs;
    // One per indicator: its parameter values joined with "~".
    std::vector<std::string> confs;
    // One per indicator: its properties.
    std::vector<std::map<std::string, std::string>> mapconfs;
    std::string name;
    int id = -1;

    // Reads the attributes of an "index" element.
    void fromXml(const QDomElement &element);
    // Appends an "index" element to parent.
    void toXml(QDomDocument &document, QDomElement &parent) const;
};

} // namespace manager
} // namespace canvas
