/*
 * Sorts rows by one column, with cells that cannot be ranked last in either direction.
 * stableSortRows() first collects a number per row and sorts those; if a cell's kind differs or
 * gives no number, it sorts the rows with RowLess instead. Both ways must give the same order, so
 * a change to the ranking belongs in both. The row pointers must not be null.
 */
#include "canvas/grid/RowLess.h"

#include <algorithm>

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
    // With any other order no row is less than another, so a stable sort leaves the rows as they
    // are.
    if (order != 0 && order != 1)
        return false;
    const int rankA = rankOf(a, column);
    const int rankB = rankOf(b, column);
    // Decided before the order is looked at, which keeps unrankable cells last when descending
    // too. Two cells of the same nonzero rank tie.
    if (rankA != rankB || rankA != 0)
        return rankA < rankB;
    const BaseItem &x = *a[static_cast<std::size_t>(column)];
    const BaseItem &y = *b[static_cast<std::size_t>(column)];
    const int typeX = x.getType();
    const int typeY = y.getType();
    if (typeX != typeY)
        return order == 0 ? typeX < typeY : typeX > typeY;
    // Both cells are of one type here, as the comparators' casts need.
    const int c = x.getComparator()(x, y);
    return order == 0 ? c < 0 : c > 0;
}

void stableSortRows(std::vector<GridRowPtr> &rows, int order, int column)
{
    const RowLess less {order, column};
    if (order != 0 && order != 1) {
        std::stable_sort(rows.begin(), rows.end(), less);
        return;
    }
    struct Entry
    {
        double key;
        int rank;
        int index;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    int type = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The key stays 0 for unranked cells; the sorts below read it only at rank 0.
        Entry entry {0.0, rankOf(*rows[i], column), static_cast<int>(i)};
        if (entry.rank == 0) {
            const BaseItem &item = *(*rows[i])[static_cast<std::size_t>(column)];
            if (type == -1)
                type = item.getType();
            // Falling back is possible at this point because no row has been moved yet.
            if (item.getType() != type || !item.sortKey(entry.key)) {
                std::stable_sort(rows.begin(), rows.end(), less);
                return;
            }
        }
        entries.push_back(entry);
    }
    // The same order as RowLess: ranks ascending, values by the order.
    if (order == 0) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.rank != b.rank ? a.rank < b.rank : (a.rank == 0 && a.key < b.key);
        });
    } else {
        // Comparing with > instead of reversing an ascending result keeps equal keys in their
        // former order.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.rank != b.rank ? a.rank < b.rank : (a.rank == 0 && a.key > b.key);
        });
    }
    std::vector<GridRowPtr> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once, so each pointer is moved out once. Values 5, none, 3 give indexes 2,
    // 0, 1 ascending and 0, 2, 1 descending.
    for (const Entry &entry : entries)
        sorted.push_back(std::move(rows[static_cast<std::size_t>(entry.index)]));
    rows.swap(sorted);
}

} // namespace gridItem
} // namespace canvas
