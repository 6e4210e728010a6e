/*
 * Keeps an ordered list of shared index entries, edits it by id or position, and reads and writes
 * it as a group element in XML. Ids are what addIndex and reorderIndexes use to find entries
 * through index(), while moveIndex works on positions. Null entries are tolerated when searching
 * and writing.
 */
#include "canvas/manager/UserGroup.h"

#include <algorithm>
#include <set>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "canvas/manager/AttributeHelpers.h"
#include "canvas/manager/UserIndex.h"
#include "ui/manager/CollectionUtils.h"

namespace canvas {
namespace manager {

std::shared_ptr<UserIndex> UserGroup::index(int entryId) const
{
    for (const auto &entry : entries) {
        if (entry && entry->id == entryId)
            return entry;
    }
    return nullptr;
}

int UserGroup::addIndex(const std::shared_ptr<UserIndex> &entry, int position)
{
    if (!entry)
        return -1;
    return addIndex(*entry, position);
}

// Callers must use the returned id: a new entry is stored as a copy under a free id, whatever id
// it came with. If the id is already present, that entry is updated where it stands and position
// is ignored.
int UserGroup::addIndex(const UserIndex &entry, int position)
{
    std::set<int> ids;
    for (const auto &existing : entries) {
        if (existing)
            ids.insert(existing->id);
    }
    if (const std::shared_ptr<UserIndex> same = index(entry.id)) {
        const bool holdsAll
            = std::all_of(entry.indexs.begin(), entry.indexs.end(), [&](const std::string &id) {
                  return std::find(same->indexs.begin(), same->indexs.end(), id) != same->indexs.end();
              });
        // A subset changes nothing, but one unknown id replaces the whole list: {a, b} given {b,
        // c} becomes {b, c}, without a.
        if (!holdsAll) {
            same->indexs = entry.indexs;
            same->confs = entry.confs;
            same->mapconfs = entry.mapconfs;
        }
        return entry.id;
    }
    auto copy = std::make_shared<UserIndex>(entry);
    copy->id = utils::findFreeKey(ids);
    if (position < 0 || position > static_cast<int>(entries.size()))
        entries.push_back(copy);
    else
        entries.insert(entries.begin() + position, copy);
    return copy->id;
}

// The result replaces the list, so entries whose ids are not given are removed from the group.
void UserGroup::reorderIndexes(const std::vector<int> &entryIds)
{
    // A null entry would be written as nothing at best; unknown ids drop out.
    std::vector<std::shared_ptr<UserIndex>> reordered;
    for (const int entryId : entryIds) {
        if (std::shared_ptr<UserIndex> entry = index(entryId))
            reordered.push_back(entry);
    }
    entries = reordered;
}

void UserGroup::moveIndex(int from, int to)
{
    if (from < 0 || from >= static_cast<int>(entries.size()))
        return;
    const std::shared_ptr<UserIndex> moved = entries[from];
    entries.erase(entries.begin() + from);
    // Clamped after the removal, so to is the final position: moving 0 to 2 in A B C D gives B C A
    // D.
    to = std::max(0, std::min(to, static_cast<int>(entries.size())));
    entries.insert(entries.begin() + to, moved);
}

void UserGroup::fromXml(const QDomElement &element)
{
    readStringAttribute(element, "name", name);
    readIntAttribute(element, "id", id);
    const QDomNodeList indexes = element.elementsByTagName(QStringLiteral("index"));
    for (int i = 0; i < indexes.size(); ++i) {
        auto entry = std::make_shared<UserIndex>();
        entry->fromXml(indexes.at(i).toElement());
        // Appends without clearing, so reading into a group that has entries adds to them.
        entries.push_back(entry);
    }
}

void UserGroup::toXml(QDomDocument &document, QDomElement &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("group"));
    writeStringAttribute(element, "name", name);
    writeIntAttribute(element, "id", id);
    for (const auto &entry : entries) {
        if (entry)
            entry->toXml(document, element);
    }
    parent.appendChild(element);
}

} // namespace manager
} // namespace canvas
