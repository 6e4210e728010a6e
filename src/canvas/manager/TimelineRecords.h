#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

namespace canvas {
namespace manager {

// One entry of the micro-blog friends timeline: child element name -> text
// ("id", "type", "tip", "title").
using TimelineRecord = std::map<std::string, std::string>;

// Every "record" element of the reply in document order, each with the
// texts of its child elements (a later name overriding an earlier one);
// nothing for a text that is not XML.
std::vector<TimelineRecord> timelineRecords(const QString &reply);

} // namespace manager
} // namespace canvas
