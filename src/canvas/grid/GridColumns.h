#pragma once

#include <map>
#include <set>
#include <vector>

#include <QRect>

#include "canvas/grid/GridRowStore.h"
#include "canvas/grid/HeaderItem.h"

namespace canvas {
namespace grid {

class GridCtrl;
class GridPainter;

// The grid's columns: their headers, widths (as laid out and as they came,
// before scaling) and positions by id, the frozen columns at the left,
// moving and removing a column with its cells, which columns show, and the
// sort the header marks stand for with the rows' order that follows it.
class GridColumns
{
public:
    GridColumns(GridCtrl &grid, GridRowStore &store, GridPainter &painter);

    void addColumn(const gridItem::HeaderItem &header);
    void rebuildColumns();
    std::vector<int> getColumnIds() const;
    int getColumnPos(int columnId) const;
    int getColumnId(int position) const;
    int getColumnTextFlags(int columnId) const;
    int columnTextFlagsAt(int position) const;
    // Columns known by id: a row has at least this many cells.
    int columnCount() const { return static_cast<int>(m_columnMap.size()); }
    void setHeaderSet(const std::vector<gridItem::HeaderItemPtr> &headers, int height);
    const std::vector<gridItem::HeaderItemPtr> &headers() const { return m_headers; }
    // The header's height before scaling.
    int baseHeaderHeight() const { return m_headerHeight; }
    void setBaseHeaderHeight(int height) { m_headerHeight = height; }

    void setWidths(const std::vector<int> &widths);
    const std::vector<int> &widths() const { return m_widths; }
    const std::vector<int> &baseWidths() const { return m_baseWidths; }
    void setColumnWidth(int position, int width);
    int naturalColumnWidth(int position);
    // The sum of the widths, kept until a width changes; a last width of -1
    // fills the grid's width less a vertical bar the rows need.
    int totalWidth(const QRect &geometry, int rowCount, int rowHeight, int thickness);
    void invalidateTotalWidth() { m_totalWidth = -1; }
    // Headers whose widths are fractions of the grid's width.
    bool hasFractionWidths() const { return !m_headers.empty() && m_headers.front()->width() < 1.0; }
    // Headers whose widths are pixels.
    bool hasPixelWidths() const { return !m_headers.empty() && m_headers.front()->width() > 1.0; }
    // The widths of fractional headers over width.
    void fitFractions(int width);
    // Widths again from the base widths (factor, then scale), so repeated
    // layouts never compound; nothing unless every column has a base width.
    void scaleFromBase(double factor, double scale);
    int frozenWidth() const;
    int lastFrozen() const { return m_lastFrozen; }
    void setLastFrozen(int position) { m_lastFrozen = position; }
    // The column whose cells cover x: scrolled columns start at left, frozen
    // ones at gridLeft; a column of width 0 or less fills the grid's width.
    int columnAt(int x, int left, int gridLeft, int gridWidth) const;
    std::vector<int> getVisibleColumnIds() const;

    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }
    bool setSort(int column, int order);
    bool sortRows(int order, int column);
    void markColumnChanged(int position);
    void clearChanges() { m_changedColumns.clear(); }
    bool sortIfNeeded();
    void resetScrollAndSort(int order, int column);
    void moveColumn(int columnId, int target);
    void removeColumn(int columnId);

private:
    GridCtrl &m_grid;
    GridRowStore &m_store;
    GridPainter &m_painter;
    int m_headerHeight = 0;
    std::vector<gridItem::HeaderItemPtr> m_headers;
    int m_sortColumn = 0;
    int m_sortOrder = 1;
    int m_totalWidth = -1;
    std::vector<int> m_widths;
    std::vector<int> m_baseWidths;
    int m_lastFrozen = -1;
    std::map<int, int> m_columnMap;
    std::set<int> m_changedColumns;
};

} // namespace grid
} // namespace canvas
