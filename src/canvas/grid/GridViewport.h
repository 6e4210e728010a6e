#pragma once

#include <utility>

#include <QPoint>
#include <QRect>

#include "canvas/grid/ScrollBarCanvas.h"

namespace canvas {
namespace grid {

class GridColumns;
class GridCtrl;

// Where the grid's rows show: the grid's and the rows' rectangles, the row
// height and scroll bar thickness (each with the unscaled size it came
// with), the scroll bars placed as the rows and columns need them, which
// rows are in view and which cell or header lies under a point.
class GridViewport
{
public:
    GridViewport(GridCtrl &grid, const GridColumns &columns);

    int rowHeight() const { return m_rowHeight; }
    // Rows of height 0 would divide by zero in scrolling and hit tests.
    void setRowHeight(int height);
    int thickness() const { return m_thickness; }
    void setThickness(int thickness);
    // The sizes at their base, or scaled by s.
    void applyScale(bool fixed, double s);

    QRect gridRect() const { return m_gridRect; }
    QRect rowsRect() const { return m_rowsRect; }
    // Both rectangles over content, the rows' below a header of that height.
    void setRects(const QRect &content, int headerHeight);
    bool isLayoutPending() const { return m_layoutPending; }
    void setLayoutPending(bool pending) { m_layoutPending = pending; }

    const ScrollBarCanvasPtr &bar(int orientation) const { return orientation == 0 ? m_hBar : m_vBar; }
    bool hasScrollBar(int orientation) const;
    // 0 when the bar is not shown.
    int scrollValue(int orientation) const;
    // need: bit 0 a horizontal bar, bit 1 a vertical one.
    void placeScrollBar(int orientation, const QRect &content, int need);
    void removeScrollBar(int orientation);
    void placeBars(const QRect &content, int need, bool removeOthers);
    // Whether the rows are higher than contentHeight less reduction and
    // the header's unscaled height.
    bool rowsOverflow(int contentHeight, int reduction) const;

    std::pair<int, int> visibleRows() const;
    bool isLastRowVisible() const;
    // Scrolls the fewest pixels that bring the row at position into view.
    void scrollToRow(int position);
    std::pair<int, int> hitTestCell(const QPoint &point) const;
    int hitTestHeader(const QPoint &point) const;

private:
    GridCtrl &m_grid;
    const GridColumns &m_columns;
    int m_rowHeight = 20;
    int m_baseRowHeight = 20;
    int m_thickness = 13;
    int m_baseThickness = 13;
    ScrollBarCanvasPtr m_hBar;
    ScrollBarCanvasPtr m_vBar;
    QRect m_gridRect;
    QRect m_rowsRect;
    bool m_layoutPending = false;
};

} // namespace grid
} // namespace canvas
