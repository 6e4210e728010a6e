#pragma once

#include <memory>
#include <vector>

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

using GridRow = std::vector<BaseItemPtr>;
using GridRowPtr = std::shared_ptr<GridRow>;

// The order of rows by one column. Rows without the column, null cells,
// cells that never got data and values no sort can rank (NaN, outside the
// valid range, an incomplete difference) all come last in both directions;
// among the rest, cells of one kind by their comparison, kinds by type id.
// A strict weak ordering, for std::stable_sort.
struct RowLess
{
    int order = 0; // 0 ascending, 1 descending
    int column = 0;

    bool operator()(const GridRow &a, const GridRow &b) const;
    bool operator()(const GridRowPtr &a, const GridRowPtr &b) const { return (*this)(*a, *b); }
};

// std::stable_sort of the rows with RowLess {order, column}; when every
// ranked cell of the column is of one kind that orders by a number, the
// numbers are sorted instead of calling the comparison per pair.
void stableSortRows(std::vector<GridRowPtr> &rows, int order, int column);

} // namespace gridItem
} // namespace canvas
