/*
 * Parses a reply's XML into a DOM and flattens each record into a map of names to texts, so
 * callers need no XML types.
 */
#include "canvas/manager/TimelineRecords.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

std::vector<TimelineRecord> timelineRecords(const QString &reply)
{
    std::vector<TimelineRecord> records;
    QDomDocument document;
    if (!ui::manager::PathManager::parseXmlText(reply, document))
        return records;
    // The search covers all depths, so a record nested in another one also becomes an entry of its
    // own.
    const QDomNodeList found = document.elementsByTagName(QStringLiteral("record"));
    for (int i = 0; i < found.size(); ++i) {
        TimelineRecord record;
        for (QDomElement field = found.at(i).firstChildElement(); !field.isNull();
             field = field.nextSiblingElement())
            record[field.tagName().toStdString()] = field.text().toStdString();
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace manager
} // namespace canvas
