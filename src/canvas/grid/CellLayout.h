#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The arithmetic of weighted cell layouts: an edge list mixes cumulative
// fractions of an axis (entries in [0, 1]) with fixed cell sizes in pixels
// (entries above 1). Pure functions over plain numbers.
namespace canvas {
namespace grid {

using EdgeList = std::vector<double>;

// n entries, all 0 but the last, which is 1: one cell over the whole axis.
EdgeList makeStretch(int n);
bool hasFixedEntry(const EdgeList &list);
// The entries above 1 whose index is at most upTo (all when upTo < 0).
double sumFixedEntries(const EdgeList &list, int upTo);
// Turns working into cumulative fractions in edges (same length) that fill
// total pixels; fixed cells keep their size, relative ones share the rest in
// the proportions edges held before (when it holds no fixed entry). False,
// edges untouched, when the fixed sizes leave no room.
bool distributeSizes(double total, const EdgeList &working, EdgeList &edges);

// Pixel extents of the cells along one axis of length, neighbouring cells
// starting overlap pixels before their boundary: (start, end) pairs.
std::vector<std::pair<int, int>> cellExtents(int length, const EdgeList &edges, int overlap);

// Moves the boundary that ends cell - 1 and starts cell so that the two
// cells keep at least keep pixels beside it, where they have the room (the
// next cell still starts overlap pixels before it); otherwise, and for a
// cell that has no boundary before it, the extents stay as they are.
void keepBoundaryInside(std::vector<std::pair<int, int>> &extents, std::size_t cell, int keep, int overlap);

} // namespace grid
} // namespace canvas
