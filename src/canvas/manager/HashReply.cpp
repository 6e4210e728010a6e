/*
 * Collects the named texts of an XML reply in one map and hands them out as strings or sizes.
 * Successive replies merge, since the map is not cleared between them.
 */
#include "canvas/manager/HashReply.h"

#include <vector>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "canvas/manager/StringListHelpers.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

void HashReply::fromXml(const QString &reply)
{
    QDomDocument document;
    if (!ui::manager::PathManager::parseXmlText(reply, document))
        return;
    const QDomNodeList hashes = document.elementsByTagName(QStringLiteral("hash"));
    for (int i = 0; i < hashes.size(); ++i) {
        for (QDomElement child = hashes.at(i).firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            m_values[child.tagName().toStdString()] = child.text().toStdString();
    }
}

std::string HashReply::value(const std::string &name)
{
    // operator[] inserts a missing name, so this lookup cannot be const.
    return m_values[name];
}

QSize HashReply::sizeValue(const std::string &name, const QSize &defaultSize)
{
    std::vector<int> numbers;
    splitToIntList(m_values[name], numbers, ",");
    // "800,600" gives 800 by 600, while "800" alone gives defaultSize.
    if (numbers.size() != 2)
        return defaultSize;
    return QSize(numbers[0], numbers[1]);
}

} // namespace manager
} // namespace canvas
