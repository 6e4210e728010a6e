#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/manager/UserGroup.h"

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

struct UserIndex;

// The settings of one GUI page as "index_user.xml" and "users/login.xml"
// keep them: named values, the page's stock and its indicator groups.
class UserPage
{
public:
    // The page that holds the values belonging to no page.
    static constexpr int kGlobalPage = 4095;

    UserPage() = default;
    explicit UserPage(int belongto)
        : m_belongto(belongto)
    {
    }

    // Every key becomes an element name in the file, so only XML names
    // without a colon are keys.
    static bool isValidKey(const std::string &key);

    int belongto() const { return m_belongto; }
    void setBelongto(int id) { m_belongto = id; }
    // (market, code).
    const std::pair<std::string, std::string> &stock() const { return m_stock; }
    void setStock(const std::string &market, const std::string &code) { m_stock = {market, code}; }

    const std::map<std::string, std::string> &values() const { return m_values; }
    bool hasValue(const std::string &key) const { return m_values.count(key) != 0; }
    // Empty when the key is missing; nothing is added.
    std::string value(const std::string &key) const;
    // False, with a log line, when the key is refused (isValidKey).
    bool setValue(const std::string &key, const std::string &value);
    // Stores only when the key is missing; true when it stored.
    bool setDefaultValue(const std::string &key, const std::string &value);
    int intValue(const std::string &key) const;
    bool setIntValue(const std::string &key, int value);
    // The value of "menu_id_" followed by n.
    int menuValue(int n) const;
    bool setMenuValue(int n, int value);
    bool setDoubleList(const std::string &key, const std::vector<double> &values);

    std::vector<UserGroup> &groups() { return m_groups; }
    const std::vector<UserGroup> &groups() const { return m_groups; }
    // The first group with that id, or an empty group with id -1.
    const UserGroup &group(int groupId) const;
    // False when a group with that id exists.
    bool addGroup(int groupId, const std::string &name);
    void renameGroup(int groupId, const std::string &name);
    void removeGroup(int groupId);
    // Takes the group out and puts it at position, counted without it
    // (clamped).
    void moveGroup(int groupId, int position);
    // The groups of the ids in order (an unknown id gives an empty group),
    // then the group -1.
    void reorderGroups(const std::vector<int> &groupIds);
    // UserGroup::addIndex on the group, which is appended first when
    // missing. Returns the entry's id.
    int addIndex(int groupId, const UserIndex &entry, int position, const std::string &groupName);
    void reorderIndexes(int groupId, const std::vector<int> &entryIds);
    void moveIndex(int groupId, int from, int to);

    // Reads a "page" element into this record.
    void fromXml(const QDomElement &element);
    // Appends a "page" element to parent.
    void toXml(QDomDocument &document, QDomElement &parent) const;

private:
    UserGroup *findGroup(int groupId);

    int m_belongto = -1;
    std::pair<std::string, std::string> m_stock;
    std::map<std::string, std::string> m_values;
    std::vector<UserGroup> m_groups;
};

} // namespace manager
} // namespace canvas
