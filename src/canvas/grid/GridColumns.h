#pragma once

#include <vector>

#include "canvas/grid/GridRowStore.h"
#include "canvas/grid/HeaderItem.h"

namespace canvas {
namespace grid {

class GridCtrl;

// The grid's columns: their headers, widths and positions by id, moving and
// removing a column with its cells, which columns show, and the sort the
// header marks stand for with the rows' order that follows it.
class GridColumns
{
public:
    explicit GridColumns(GridCtrl &grid);

    void addColumn(const gridItem::HeaderItem &header);
    void rebuildColumns();
    std::vector<int> getColumnIds() const;
    int getColumnPos(int columnId) const;
    int getColumnId(int position) const;
    int getColumnTextFlags(int columnId) const;
    int columnTextFlagsAt(int position) const;
    void setHeaderSet(const std::vector<gridItem::HeaderItemPtr> &headers, int height);
    void setWidths(const std::vector<int> &widths);
    void setColumnWidth(int position, int width);
    int naturalColumnWidth(int position);
    std::vector<int> getVisibleColumnIds() const;
    bool setSort(int column, int order);
    bool sortRows(int order, int column);
    void markColumnChanged(int position);
    bool sortIfNeeded();
    void resetScrollAndSort(int order, int column);
    void moveColumn(int columnId, int target);
    void removeColumn(int columnId);

private:
    GridCtrl &m_grid;
};

} // namespace grid
} // namespace canvas
