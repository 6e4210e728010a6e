/*
 * Holds a page's named values, stock and indicator groups in memory and converts them to and from
 * a "page" element. The typed setters turn their value into text and end in setValue, which checks
 * the key because toXml makes an element name of it. Group operations find their group by id and
 * leave changes to its entries to UserGroup. For an unknown id, addIndex creates the group, while
 * renaming, removing or moving it does nothing.
 */
#include "canvas/manager/UserPage.h"

#include <algorithm>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QString>

#include "canvas/manager/AttributeHelpers.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserIndex.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace manager {

namespace {

using client2::kxlib::KxLogger;

const char kMenuKeyPrefix[] = "menu_id_";

} // namespace

bool UserPage::isValidKey(const std::string &key)
{
    const QString name = QString::fromStdString(key);
    // Bytes that are no UTF-8 would come back as other characters; a colon
    // means a namespace to readers that handle them.
    if (key.empty() || name.toStdString() != key || name.contains(QLatin1Char(':')))
        return false;
    // The reader of the file decides what a name is: the key must come back
    // from an element of its own, and nothing else with it.
    QDomDocument probe;
    // Parsing alone does not settle it: the key a b="1" makes a well-formed element, but its tag
    // name is "a", so the comparison below refuses it.
    if (!probe.setContent(QLatin1Char('<') + name + QLatin1String("/>")))
        return false;
    const QDomElement element = probe.documentElement();
    return element.tagName() == name && element.attributes().isEmpty() && !element.hasChildNodes();
}

std::string UserPage::value(const std::string &key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

bool UserPage::setValue(const std::string &key, const std::string &value)
{
    if (!isValidKey(key)) {
        // A key that is no element name would make the whole file unreadable.
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "User setting refused: the key \"%s\" is not an XML name", key.c_str());
        return false;
    }
    m_values[key] = value;
    return true;
}

bool UserPage::setDefaultValue(const std::string &key, const std::string &value)
{
    // A key stored with an empty text counts as present and keeps that text. False therefore means
    // either that the key was there or that setValue refused it.
    if (hasValue(key))
        return false;
    return setValue(key, value);
}

int UserPage::intValue(const std::string &key) const
{
    return textToInt(value(key));
}

bool UserPage::setIntValue(const std::string &key, int value)
{
    return setValue(key, intToText(value));
}

int UserPage::menuValue(int n) const
{
    // With n = 3 this reads "menu_id_3"; setMenuValue must build the key the same way.
    return intValue(kMenuKeyPrefix + intToText(n));
}

bool UserPage::setMenuValue(int n, int value)
{
    return setIntValue(kMenuKeyPrefix + intToText(n), value);
}

bool UserPage::setDoubleList(const std::string &key, const std::vector<double> &values)
{
    std::string text;
    joinDoubleList(values, text, "~");
    return setValue(key, text);
}

UserGroup *UserPage::findGroup(int groupId)
{
    for (UserGroup &group : m_groups) {
        if (group.id == groupId)
            return &group;
    }
    return nullptr;
}

const UserGroup &UserPage::group(int groupId) const
{
    // Static, so the reference returned for an unknown id stays valid after the call. A reference
    // to a found group lasts only until m_groups is changed.
    static const UserGroup empty;
    for (const UserGroup &group : m_groups) {
        if (group.id == groupId)
            return group;
    }
    return empty;
}

bool UserPage::addGroup(int groupId, const std::string &name)
{
    if (findGroup(groupId))
        return false;
    UserGroup group;
    group.id = groupId;
    group.name = name;
    m_groups.push_back(group);
    return true;
}

void UserPage::renameGroup(int groupId, const std::string &name)
{
    if (UserGroup *group = findGroup(groupId))
        group->name = name;
}

void UserPage::removeGroup(int groupId)
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                    [groupId](const UserGroup &group) { return group.id == groupId; });
    if (found != m_groups.end())
        m_groups.erase(found);
}

void UserPage::moveGroup(int groupId, int position)
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                    [groupId](const UserGroup &group) { return group.id == groupId; });
    if (found == m_groups.end())
        return;
    // A copy, because erase destroys the element and invalidates the iterator.
    const UserGroup moved = *found;
    m_groups.erase(found);
    // The limit is the size after the erase. With three groups, moving the first to position 2
    // puts it last, and position 5 is cut to 2 with the same result; a negative position means the
    // front.
    position = std::max(0, std::min(position, static_cast<int>(m_groups.size())));
    m_groups.insert(m_groups.begin() + position, moved);
}

void UserPage::reorderGroups(const std::vector<int> &groupIds)
{
    std::vector<UserGroup> reordered;
    // Built in a separate vector because group() returns references into m_groups. A group whose
    // id is not listed is dropped, apart from group -1, which is added below: groups 1, 2, -1
    // reordered by {2} become 2, -1.
    for (const int groupId : groupIds)
        reordered.push_back(group(groupId));
    reordered.push_back(group(-1));
    m_groups = reordered;
}

int UserPage::addIndex(int groupId, const UserIndex &entry, int position, const std::string &groupName)
{
    UserGroup *target = findGroup(groupId);
    if (!target) {
        addGroup(groupId, groupName);
        // Taken after the append, since growing the vector may move its elements. The new group is
        // the last one; groupName is used only on this path, so an existing group keeps its name.
        target = &m_groups.back();
    }
    return target->addIndex(entry, position);
}

void UserPage::reorderIndexes(int groupId, const std::vector<int> &entryIds)
{
    if (UserGroup *group = findGroup(groupId))
        group->reorderIndexes(entryIds);
}

void UserPage::moveIndex(int groupId, int from, int to)
{
    if (UserGroup *group = findGroup(groupId))
        group->moveIndex(from, to);
}

// Nothing is cleared first: values with the same key are overwritten, groups are appended, and the
// stock stays when its attribute is missing. Reading twice into one page would double its groups,
// which is why readUserPages starts each element with a new page.
void UserPage::fromXml(const QDomElement &element)
{
    readIntAttribute(element, "belongto", m_belongto);
    if (element.hasAttribute(QStringLiteral("stock"))) {
        std::string text;
        readStringAttribute(element, "stock", text);
        splitToStringPair(text, m_stock, ",");
    }
    // elementsByTagName searches all levels below the page, so neither these elements nor the
    // groups need to be direct children.
    const QDomNodeList maps = element.elementsByTagName(QStringLiteral("mapvalue"));
    for (int i = 0; i < maps.size(); ++i) {
        for (QDomElement child = maps.at(i).firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (!child.hasAttribute(QStringLiteral("txt")))
                continue;
            std::string text;
            readStringAttribute(child, "txt", text);
            // The element name is the key and "txt" its value; when a key occurs twice, the later
            // one wins.
            m_values[child.tagName().toStdString()] = text;
        }
    }
    const QDomNodeList groups = element.elementsByTagName(QStringLiteral("group"));
    for (int i = 0; i < groups.size(); ++i) {
        UserGroup group;
        group.fromXml(groups.at(i).toElement());
        m_groups.push_back(group);
    }
}

void UserPage::toXml(QDomDocument &document, QDomElement &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("page"));
    writeIntAttribute(element, "belongto", m_belongto);
    std::string stock;
    joinStringPair(m_stock, stock, ",");
    writeStringAttribute(element, "stock", stock);
    QDomElement map = document.createElement(QStringLiteral("mapvalue"));
    for (const auto &entry : m_values) {
        QDomElement value = document.createElement(QString::fromStdString(entry.first));
        writeStringAttribute(value, "txt", entry.second);
        map.appendChild(value);
    }
    element.appendChild(map);
    for (const UserGroup &group : m_groups) {
        // A hidden group without name or entries is what a reorder puts
        // last when the page had none (and what an unknown id gives): no
        // group of the user's.
        if (group.id == -1 && group.name.empty() && group.entries.empty())
            continue;
        group.toXml(document, element);
    }
    parent.appendChild(element);
}

} // namespace manager
} // namespace canvas
