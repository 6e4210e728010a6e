#include "canvas/grid/RowLess.h"

namespace canvas {
namespace gridItem {

namespace {

// 0 a rankable value, 1 a cell without one, 2 a null cell, 3 no cell at all.
int rankOf(const GridRow &row, int column)
{
    if (column < 0 || row.size() <= static_cast<std::size_t>(column))
        return 3;
    const BaseItemPtr &item = row[static_cast<std::size_t>(column)];
    if (!item)
        return 2;
    if (item->hasNoValue() || !item->hasSortableValue())
        return 1;
    return 0;
}

} // namespace

bool RowLess::operator()(const GridRow &a, const GridRow &b) const
{
    if (order != 0 && order != 1)
        return false;
    const int rankA = rankOf(a, column);
    const int rankB = rankOf(b, column);
    if (rankA != rankB || rankA != 0)
        return rankA < rankB;
    const BaseItem &x = *a[static_cast<std::size_t>(column)];
    const BaseItem &y = *b[static_cast<std::size_t>(column)];
    const int typeX = x.getType();
    const int typeY = y.getType();
    if (typeX != typeY)
        return order == 0 ? typeX < typeY : typeX > typeY;
    const int c = x.getComparator()(x, y);
    return order == 0 ? c < 0 : c > 0;
}

} // namespace gridItem
} // namespace canvas
