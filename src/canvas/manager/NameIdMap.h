#pragma once

#include <map>
#include <string>

namespace canvas {
namespace manager {

// Gives the texts that name menu and tree entries (indicator ids, sector
// codes) stable integer ids above the small fixed ids those menus use.
class NameIdMap
{
public:
    static constexpr int kBase = 1000000;

    NameIdMap() = default;

    // The id of the text; a text seen for the first time gets the base plus
    // the number of texts registered before it. Ids are never reused.
    int idOf(const std::string &name);
    // The text of the id; empty for an id never given out.
    std::string nameOf(int id) const;

private:
    int m_base = kBase;
    std::map<int, std::string> m_names;
    std::map<std::string, int> m_ids;
};

} // namespace manager
} // namespace canvas
