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

} // namespace gridItem
} // namespace canvas
