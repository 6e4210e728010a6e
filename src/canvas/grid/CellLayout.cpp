/*
 * Turns edge lists into pixel extents for the cells of one axis. distributeSizes rewrites a list
 * that has fixed entries as pure fractions, cellExtents multiplies those by the axis length, and
 * keepBoundaryInside can then shift one boundary. A list with fixed entries needs two
 * distributeSizes passes, because the second takes its proportions from the edges the first wrote.
 */
#include "canvas/grid/CellLayout.h"

#include <algorithm>
#include <cstddef>

namespace canvas {
namespace grid {

EdgeList makeStretch(int n)
{
    EdgeList list(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0);
    if (!list.empty())
        list.back() = 1.0;
    return list;
}

bool hasFixedEntry(const EdgeList &list)
{
    for (double v : list) {
        // Exactly 1 is still a fraction, the end of the axis.
        if (v > 1.0)
            return true;
    }
    return false;
}

double sumFixedEntries(const EdgeList &list, int upTo)
{
    double sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (upTo >= 0 && static_cast<int>(i) > upTo)
            break;
        if (list[i] > 1.0)
            sum += list[i];
    }
    return sum;
}

bool distributeSizes(double total, const EdgeList &working, EdgeList &edges)
{
    const double fixed = sumFixedEntries(working, -1);
    const double free = total - fixed;
    const std::size_t n = working.size();
    if (free > 0 && n >= 2 && edges.size() == n) {
        std::vector<bool> fixedSlot;
        std::vector<double> fixedQueue;
        std::vector<double> relativeQueue;
        double prev = 0;
        // Sorts the entries into one slot per cell. A 0 opens a relative slot, which the next
        // fraction fills without opening another; a fraction after a nonzero one opens its own.
        // {0, 30, 1} thus gives a relative cell, then a fixed one of 30.
        for (double x : working) {
            if (x > 1.0) {
                fixedQueue.push_back(x);
                fixedSlot.push_back(true);
            } else if (x == 0.0) {
                fixedSlot.push_back(false);
                prev = 0;
            } else {
                if (prev != 0.0)
                    fixedSlot.push_back(false);
                relativeQueue.push_back((x - prev) * total);
                prev = x;
            }
        }
        std::vector<double> size(n - 1, 0.0);
        std::size_t nextFixed = 0;
        std::size_t nextRelative = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Lists of another shape than the documented ones leave a slot
            // without a queue entry: an empty cell instead of a read past the end.
            const bool isFixed = i < fixedSlot.size() && fixedSlot[i];
            if (isFixed)
                size[i] = nextFixed < fixedQueue.size() ? fixedQueue[nextFixed++] : 0.0;
            else
                size[i] = nextRelative < relativeQueue.size() ? relativeQueue[nextRelative++] : 0.0;
        }
        // Skipped in the first pass, where edges still holds pixel sizes. For {0, 30, 1} over 200
        // pixels that pass gives {0, 1, 1}; the second then scales the relative cell to the free
        // 170 pixels, giving {0, 0.85, 1}.
        if (!hasFixedEntry(edges)) {
            double relSum = 0;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                if (!(i < fixedSlot.size() && fixedSlot[i])) {
                    size[i] = edges[i + 1] - edges[i];
                    relSum += size[i];
                }
            }
            if (relSum > 0) {
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    if (!(i < fixedSlot.size() && fixedSlot[i]))
                        size[i] = free * size[i] / relSum;
                }
            }
        }
        edges[0] = 0;
        for (std::size_t i = 0; i + 1 < n; ++i)
            edges[i + 1] = edges[i] + size[i] / total;
        edges[n - 1] = 1.0;
    }
    // A leading 1 before a single fixed size puts the one cell at the far end: {1, 30} over 200
    // pixels starts at 170 / 200 = 0.85.
    if (n == 2 && working[0] == 1.0 && total > 0 && !edges.empty())
        edges[0] = free / total;
    return free > 0;
}

std::vector<std::pair<int, int>> cellExtents(int length, const EdgeList &edges, int overlap)
{
    std::vector<std::pair<int, int>> extents;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        // The first cell has no neighbour to overlap. Length 100, edges {0, 0.5, 1} and overlap 1
        // give (0, 50) and (49, 100).
        const int start = static_cast<int>(length * edges[i] - (i > 0 ? overlap : 0));
        const int end = static_cast<int>(length * edges[i + 1]);
        extents.emplace_back(start, end);
    }
    return extents;
}

void keepBoundaryInside(std::vector<std::pair<int, int>> &extents, std::size_t cell, int keep, int overlap)
{
    if (cell == 0 || cell >= extents.size())
        return;
    std::pair<int, int> &before = extents[cell - 1];
    std::pair<int, int> &after = extents[cell];
    const int low = before.first + keep;
    const int high = after.second - 1 - keep;
    // Must precede std::clamp, which is undefined when low exceeds high.
    if (low > high)
        return;
    // With keep 20 and overlap 1, (0, 5) and (4, 100) allow 20 to 79, so the boundary moves to 20:
    // (0, 20) and (19, 100).
    const int boundary = std::clamp(before.second, low, high);
    if (boundary == before.second)
        return;
    before.second = boundary;
    after.first = boundary - overlap;
}

} // namespace grid
} // namespace canvas
