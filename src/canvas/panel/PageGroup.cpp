/*
 * Keeps a position in a list of page indexes and moves it round in a ring. The channels are a
 * parallel list read at the same position, so both must be in the same order.
 */
#include "canvas/panel/PageGroup.h"

#include <algorithm>

namespace canvas {
namespace panel {

PageGroup::PageGroup(std::vector<int> indexes, std::vector<int> channels, int current)
    : m_indexes(std::move(indexes))
    , m_channels(std::move(channels))
    , m_current(current)
{
}

void PageGroup::setCurrentIndex(int index)
{
    const auto it = std::find(m_indexes.begin(), m_indexes.end(), index);
    if (it != m_indexes.end())
        m_current = int(it - m_indexes.begin());
}

int PageGroup::channelOf(int index) const
{
    const auto it = std::find(m_indexes.begin(), m_indexes.end(), index);
    // A channel list shorter than the index list is allowed: positions past its end give 0.
    const std::size_t at
        = it != m_indexes.end() ? std::size_t(it - m_indexes.begin()) : std::size_t(m_current);
    return at < m_channels.size() ? m_channels[at] : 0;
}

int PageGroup::step(int delta)
{
    if (m_indexes.empty())
        return 0;
    const int size = int(m_indexes.size());
    // The second remainder lifts negative results: from position 0 of 3, a delta of -1 gives (-1 +
    // 3) % 3 = 2, the last page.
    m_current = ((m_current + delta) % size + size) % size;
    return m_indexes[m_current];
}

int PageGroup::currentIndex() const
{
    return m_indexes.empty() ? 0 : m_indexes[m_current];
}

} // namespace panel
} // namespace canvas
