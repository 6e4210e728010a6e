/*
 * Tracks where the rows lie on screen and converts between pixels and rows. setRects sets the grid
 * and rows rectangles, and placing scroll bars then narrows the rows rectangle, so bars are placed
 * after it. Scroll offsets come from the bars themselves and count as 0 when a bar is not shown.
 * Row visibility, scrolling and hit tests all build on that rectangle, those offsets and the row
 * height.
 */
#include "canvas/grid/GridViewport.h"

#include <algorithm>

#include "canvas/grid/GridColumns.h"
#include "canvas/grid/GridCtrl.h"

namespace canvas {
namespace grid {

GridViewport::GridViewport(GridCtrl &grid, const GridColumns &columns)
    : m_grid(grid)
    , m_columns(columns)
{
}

void GridViewport::setRowHeight(int height)
{
    // The height is kept at 1 or more because visibleRows and hitTestCell divide by it.
    m_rowHeight = std::max(1, height);
    m_baseRowHeight = m_rowHeight;
}

void GridViewport::setThickness(int thickness)
{
    m_thickness = thickness;
    m_baseThickness = thickness;
}

// Scales from the base values, not the current ones, so repeated calls do not add up: a base
// height of 25 at 1.5 gives 37 each time.
void GridViewport::applyScale(bool fixed, double s)
{
    if (fixed) {
        m_thickness = m_baseThickness;
        m_rowHeight = m_baseRowHeight;
    } else {
        m_thickness = static_cast<int>(m_baseThickness * s);
        m_rowHeight = std::max(1, static_cast<int>(m_baseRowHeight * s));
    }
}

void GridViewport::setRects(const QRect &content, int headerHeight)
{
    m_gridRect = m_rowsRect = content;
    if (headerHeight > 0)
        m_rowsRect.setTop(m_rowsRect.top() + headerHeight);
}

bool GridViewport::hasScrollBar(int orientation) const
{
    const ScrollBarCanvasPtr &bar = orientation == 0 ? m_hBar : m_vBar;
    if (!bar || !bar->isVisible())
        return false;
    // A visible bar counts only while it is also a child of the grid.
    const auto &kids = m_grid.children();
    return std::find(kids.begin(), kids.end(), bar) != kids.end();
}

int GridViewport::scrollValue(int orientation) const
{
    if (!hasScrollBar(orientation))
        return 0;
    return (orientation == 0 ? m_hBar : m_vBar)->value();
}

// need is a bit mask: 1 for the horizontal bar, 2 for the vertical, 3 for both.
void GridViewport::placeScrollBar(int orientation, const QRect &content, int need)
{
    ScrollBarCanvasPtr &bar = orientation == 0 ? m_hBar : m_vBar;
    if (!bar) {
        bar = createScrollBarCanvas(orientation);
        // Connected only when the bar is created, so placing it again does not make slotScrollPos
        // run twice.
        QObject::connect(bar.get(), &ScrollBarCanvas::sigScrollPos, &m_grid, &GridCtrl::slotScrollPos);
    }
    QRect rows = content;
    QRect area = content;
    const int header = m_grid.headerHeight();
    if (header > 0) {
        rows.setTop(rows.top() + header);
        if (orientation == 1)
            area.setTop(area.top() + header);
    }
    if (orientation == 1)
        area.setLeft(area.right() - m_thickness);
    else
        area.setTop(area.bottom() - m_thickness);
    // With both bars, each stops short by one thickness to leave the corner free.
    if (need == 3) {
        if (orientation == 1)
            area.setBottom(area.bottom() - m_thickness);
        else
            area.setRight(area.right() - m_thickness);
    }
    // The rows rectangle depends on need, not on the bar being placed, so with two bars both calls
    // arrive at the same result.
    if (need & 1)
        rows.setBottom(rows.bottom() - m_thickness);
    if (need & 2)
        rows.setRight(rows.right() - m_thickness);
    m_rowsRect = rows;
    bar->setThickness(m_thickness);
    bar->setScrollArea(rows);
    bar->setGeometry(area);
    if (orientation == 0) {
        bar->setMaximum(m_grid.totalWidth());
    } else {
        bar->setMaximum(m_grid.rowCount() * m_rowHeight);
        bar->setLineStep(m_rowHeight);
    }
    m_grid.addChild(bar);
    bar->setVisible(true);
}

// An orientation of -1 removes both bars. The objects are kept, and placeScrollBar uses them
// again.
void GridViewport::removeScrollBar(int orientation)
{
    for (int o = 0; o < 2; ++o) {
        if (orientation != -1 && orientation != o)
            continue;
        const ScrollBarCanvasPtr &bar = o == 0 ? m_hBar : m_vBar;
        if (!bar)
            continue;
        // A bar taken away mid-drag must not keep the pointer confined.
        bar->setVisible(false);
        m_grid.removeChild(bar);
    }
}

void GridViewport::placeBars(const QRect &content, int need, bool removeOthers)
{
    if (need & 1)
        placeScrollBar(0, content, need);
    else if (removeOthers)
        removeScrollBar(0);
    if (need & 2)
        placeScrollBar(1, content, need);
    else if (removeOthers)
        removeScrollBar(1);
}

bool GridViewport::rowsOverflow(int contentHeight, int reduction) const
{
    // Rows that fit exactly do not overflow: 30 rows of 20 make 600, which is not more than 620
    // less a header of 20.
    return static_cast<long>(m_grid.rowCount()) * m_rowHeight
        > contentHeight - reduction - m_columns.baseHeaderHeight();
}

std::pair<int, int> GridViewport::visibleRows() const
{
    const int count = m_grid.rowCount();
    if (!hasScrollBar(1))
        return {0, count - 1};
    // Takes a margin row on either side. At scroll 100, row height 20 and a view of 200, the range
    // is 4 to 15.
    int first = m_vBar->value() / m_rowHeight - 1;
    int last = first + m_rowsRect.height() / m_rowHeight + 1;
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    // An invalid rectangle gives a last below first, which is an empty range.
    if (!m_rowsRect.isValid())
        last = first - 1000;
    return {first, last};
}

bool GridViewport::isLastRowVisible() const
{
    if (!hasScrollBar(1))
        return true;
    const int t = m_rowsRect.top() + m_rowHeight * (m_grid.rowCount() - 1) - m_vBar->value();
    if (t < m_rowsRect.top())
        return false;
    // The last row counts as visible once 80% of its height lies above the bottom edge.
    if (static_cast<int>(0.8 * m_rowHeight + t) > m_rowsRect.bottom())
        return false;
    return true;
}

void GridViewport::scrollToRow(int position)
{
    if (!hasScrollBar(1))
        return;
    const int top = m_rowsRect.top() + position * m_rowHeight - m_vBar->value();
    // Scrolls only as far as needed and not at all for a row in full view. Below the view, row 30
    // at height 20 in a view of 200 needs the value 31 * 20 - 200 = 420.
    if (top < m_rowsRect.top())
        m_vBar->setValue(position * m_rowHeight);
    else if (top + m_rowHeight > m_rowsRect.bottom())
        m_vBar->setValue((position + 1) * m_rowHeight - m_rowsRect.height());
}

std::pair<int, int> GridViewport::hitTestCell(const QPoint &point) const
{
    if (!m_rowsRect.contains(point))
        return {-1, -1};
    const int left = m_rowsRect.left() - scrollValue(0);
    const int top = m_rowsRect.top() - scrollValue(1);
    // Scrolling moves top above the view: with rows from y 40, scroll 100 and height 20, top is
    // -60, so y 50 falls in row 5.
    int row = point.y() > top ? (point.y() - top) / m_rowHeight : -1;
    if (row >= m_grid.rowCount())
        row = -1;
    if (row < 0)
        return {-1, -1};
    return {row, m_columns.columnAt(point.x(), left, m_gridRect.left(), m_gridRect.width())};
}

int GridViewport::hitTestHeader(const QPoint &point) const
{
    const int hh = m_grid.headerHeight();
    if (hh == 0 || point.y() < m_gridRect.top() || point.y() > m_gridRect.bottom()
        || !m_grid.geometry().contains(point) || point.y() >= m_grid.geometry().top() + hh)
        return -1;
    return m_columns.columnAt(point.x(), m_gridRect.left() - scrollValue(0), m_gridRect.left(),
                              m_gridRect.width());
}

} // namespace grid
} // namespace canvas
