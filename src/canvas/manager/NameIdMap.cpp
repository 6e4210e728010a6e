/*
 * Registers each new text in two maps at once, so that ids and texts can be looked up in both
 * directions.
 */
#include "canvas/manager/NameIdMap.h"

namespace canvas {
namespace manager {

int NameIdMap::idOf(const std::string &name)
{
    const auto found = m_ids.find(name);
    if (found != m_ids.end())
        return found->second;
    // The size can serve as counter because entries are never removed: 1000000, then 1000001.
    const int id = m_base + static_cast<int>(m_ids.size());
    m_ids.emplace(name, id);
    m_names.emplace(id, name);
    return id;
}

std::string NameIdMap::nameOf(int id) const
{
    const auto found = m_names.find(id);
    return found == m_names.end() ? std::string() : found->second;
}

} // namespace manager
} // namespace canvas
