/*
 * Converts an indicator entry to and from the attributes of an "index" element. Each list travels
 * as one text with "," between its items, and mapconfs nests a second level, with "$" between the
 * keys and values inside a map. toXml writes what fromXml reads, so an attribute name or separator
 * changed in one must change in the other.
 */
#include "canvas/manager/UserIndex.h"

#include <QDomDocument>
#include <QDomElement>

#include "canvas/manager/AttributeHelpers.h"
#include "canvas/manager/StringListHelpers.h"

namespace canvas {
namespace manager {

void UserIndex::fromXml(const QDomElement &element)
{
    std::string text;
    if (element.hasAttribute(QStringLiteral("indexs"))) {
        readStringAttribute(element, "indexs", text);
        splitString(text, indexs, ",");
    }
    if (element.hasAttribute(QStringLiteral("confs"))) {
        readStringAttribute(element, "confs", text);
        splitString(text, confs, ",");
    }
    // Emptied even when the attribute is missing, whereas indexs and confs then keep what they
    // held.
    mapconfs.clear();
    if (element.hasAttribute(QStringLiteral("mapconfs"))) {
        readStringAttribute(element, "mapconfs", text);
        std::vector<std::string> maps;
        splitString(text, maps, ",");
        for (const std::string &piece : maps) {
            // The map is added before its text is checked, so a bad piece still takes its place
            // and later maps keep their position: "a$1,b,c$3" gives {a:1}, an empty map and {c:3}.
            mapconfs.emplace_back();
            std::vector<std::string> parts;
            splitString(piece, parts, "$");
            // An odd count cannot be paired; the map stays empty.
            if (parts.size() % 2 != 0)
                continue;
            for (std::size_t i = 0; i < parts.size(); i += 2)
                mapconfs.back()[parts[i]] = parts[i + 1];
        }
    }
    readStringAttribute(element, "name", name);
    readIntAttribute(element, "id", id);
}

void UserIndex::toXml(QDomDocument &document, QDomElement &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("index"));
    writeStringListAttribute(element, "indexs", indexs);
    writeStringListAttribute(element, "confs", confs);
    // Without maps the attribute is left out, which fromXml reads back as an empty list.
    if (!mapconfs.empty()) {
        std::vector<std::string> maps;
        for (const auto &map : mapconfs) {
            std::vector<std::string> parts;
            for (const auto &entry : map) {
                parts.push_back(entry.first);
                parts.push_back(entry.second);
            }
            std::string joined;
            joinStringList(parts, joined, "$");
            maps.push_back(joined);
        }
        writeStringListAttribute(element, "mapconfs", maps);
    }
    writeStringAttribute(element, "name", name);
    writeIntAttribute(element, "id", id);
    parent.appendChild(element);
}

} // namespace manager
} // namespace canvas
