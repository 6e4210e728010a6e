#pragma once

#include <vector>

namespace canvas {
namespace panel {

// The pages of one group in menu order, the stock channel of each and the
// one shown last.
class PageGroup
{
public:
    PageGroup() = default;
    PageGroup(std::vector<int> indexes, std::vector<int> channels, int current);

    // Unknown indexes change nothing.
    void setCurrentIndex(int index);
    // The channel of the index, or of the current page when it is absent.
    int channelOf(int index) const;
    // Moves the current page by delta, wrapping; gives the new index.
    int step(int delta);
    int currentIndex() const;
    bool isEmpty() const { return m_indexes.empty(); }
    const std::vector<int> &indexes() const { return m_indexes; }

private:
    std::vector<int> m_indexes;
    std::vector<int> m_channels;
    int m_current = 0;
};

} // namespace panel
} // namespace canvas
