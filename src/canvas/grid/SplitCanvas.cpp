/*
 * Lets the user move the lines between cells by dragging, and stores the result as a fraction of
 * the canvas in the column or row edges. hitBoundary decides which line is under the pointer; a
 * press remembers the cell before that line and confines the pointer to the two panes beside it.
 * Moves draw a guide over the kept pixels and leave the edges alone; the release writes the new
 * fraction, reports it and lays the canvas out again. m_dragState also follows plain hovering,
 * whereas m_dragging is set by a press on a boundary only.
 */
#include "canvas/grid/SplitCanvas.h"

#include <algorithm>

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include "canvas/skin/ColorManager.h"

namespace canvas {
namespace grid {

namespace {

// A boundary answers within this many pixels of its line.
constexpr int kGrabReach = 2;
// Nor does anything within this many pixels of the canvas's own edges.
constexpr int kEdgeGuard = 2;
// What a drag leaves a pane beside the boundary: the pixels refused at an
// edge and the reach of the grab, so that the line itself can be grabbed
// again wherever it was released.
constexpr int kPaneKeeps = kEdgeGuard + kGrabReach;

} // namespace

SplitCanvas::~SplitCanvas() = default;

void SplitCanvas::onBoundaryMoved(int, const EdgeList &) { }

// Takes the base layout and adjusts it around the grabbable lines. The index given to keep is that
// of an inner edge: the pane before it lies between edges cell - 1 and cell, the pane after it
// between cell and cell + 1.
std::vector<std::pair<int, int>> SplitCanvas::axisExtents(int axis, int length) const
{
    std::vector<std::pair<int, int>> extents = GridCanvas::axisExtents(axis, length);
    const EdgeList &edges = axis == 0 ? m_colEdges : m_rowEdges;
    const auto keep = [&](std::size_t cell) {
        // A pane its edges give no share at all is collapsed on purpose by
        // its owner's list, not squeezed by the size: it stays so.
        if (cell + 1 < edges.size() && edges[cell - 1] < edges[cell] && edges[cell] < edges[cell + 1])
            keepBoundaryInside(extents, cell, kPaneKeeps, m_overlap);
    };
    // The boundaries hitBoundary answers for: every one between columns;
    // between rows the one under the cells it tests (0, n, 2n, ...).
    const int n = static_cast<int>(m_colEdges.size());
    if (axis == 0) {
        // With n edges the inner ones are 1 to n - 2: four edges make three columns, and i = 0 and
        // 1 keep edges 1 and 2.
        for (int i = 0; i <= n - 3; ++i)
            keep(static_cast<std::size_t>(i) + 1);
    } else if (n >= 2) {
        const int count = static_cast<int>(m_cells.size());
        for (int k = 0; k < count - n + 1; k += n)
            keep(static_cast<std::size_t>(k / (n - 1)) + 1);
    }
    return extents;
}

// Column lines are tested before row lines, so where the two cross the column wins. Positions come
// from the cells' laid out geometry, not from the edge fractions, so the cells must have been laid
// out.
int SplitCanvas::hitBoundary(const QPoint &point, bool remember)
{
    if (m_cells.empty())
        return NoBoundary;
    // Cleared before the tests below, so a press that misses leaves -1. Hovering passes false and
    // keeps the cell of a drag in progress.
    if (remember)
        m_boundaryCell = -1;
    const QRect g = geometry();
    // QRect's right and bottom are inclusive: in a canvas from 0 to 99, only 3 to 96 can answer.
    if (!g.contains(point) || point.x() >= g.right() - kEdgeGuard || point.x() <= g.left() + kEdgeGuard
        || point.y() >= g.bottom() - kEdgeGuard || point.y() <= g.top() + kEdgeGuard)
        return NoBoundary;
    const int n = static_cast<int>(m_colEdges.size());
    const int count = static_cast<int>(m_cells.size());
    if (n >= 3) {
        // The cells of the first row stand for their whole columns, so a column line can be
        // grabbed at any height inside the guard.
        for (int i = 0; i <= n - 2 && i < count; ++i) {
            if (!m_cells[i])
                continue;
            const int right = m_cells[i]->geometry().right();
            if (right - kGrabReach <= point.x() && point.x() <= right + kGrabReach) {
                // The right side of the last column has no pane after it. Being near it ends the
                // search, so no row line answers there either.
                if (i < n - 2) {
                    if (remember)
                        m_boundaryCell = i;
                    return ColumnBoundary;
                }
                return NoBoundary;
            }
        }
    }
    if (n < 2)
        return NoBoundary;
    for (int k = 0; k < count - n + 1; k += n) {
        if (!m_cells[k])
            continue;
        const int bottom = m_cells[k]->geometry().bottom();
        if (bottom - kGrabReach <= point.y() && point.y() <= bottom + kGrabReach) {
            if (remember)
                m_boundaryCell = k;
            return RowBoundary;
        }
    }
    return NoBoundary;
}

// Asks without remembering, since the cursor may be queried at any time and must not change the
// cell a drag works on.
int SplitCanvas::getCursor(const QPoint &pos)
{
    switch (hitBoundary(pos, false)) {
    case ColumnBoundary:
        return Qt::SplitHCursor;
    case RowBoundary:
        return Qt::SplitVCursor;
    default:
        return GridCanvas::getCursor(pos);
    }
}

void SplitCanvas::setHostCursor(int shape)
{
    if (QWidget *host = hostWidget())
        host->setCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
}

bool SplitCanvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    // Dropped first, so that a press which starts no drag cannot leave the limits of an earlier
    // one behind.
    m_confine = QRect();
    m_dragState = hitBoundary(pos, true);
    if (m_dragState == NoBoundary || m_boundaryCell < 0)
        return GridCanvas::leftPress(buttons, pos);
    const int columns = std::max(1, static_cast<int>(m_colEdges.size()) - 1);
    // The pane after the line is the next cell for a column and the cell one row further for a
    // row: with two columns, cell 0 is paired with cell 1 or with cell 2.
    const int next = m_dragState == ColumnBoundary ? m_boundaryCell + 1 : m_boundaryCell + columns;
    QRect confine;
    // Without a second pane the rectangle stays null and the press is handled as an ordinary one
    // below.
    if (next < static_cast<int>(m_cells.size()) && m_cells[next]) {
        const QRect first = m_cells[m_boundaryCell]->geometry();
        const QRect second = m_cells[next]->geometry();
        confine = geometry();
        if (m_dragState == ColumnBoundary) {
            confine.setLeft(first.left() + kPaneKeeps);
            confine.setRight(second.right() - kPaneKeeps);
        } else {
            confine.setTop(first.top() + kPaneKeeps);
            confine.setBottom(second.bottom() - kPaneKeeps);
        }
    }
    // Also invalid when the two panes are too small to share: spanning 0 to 7 they would give a
    // left limit of 4 and a right limit of 3. From nine pixels on there is at least one position.
    if (!confine.isValid()) {
        m_dragState = NoBoundary;
        return GridCanvas::leftPress(buttons, pos);
    }
    m_confine = confine;
    // From here keepsPixels answers true, which the guide drawn in mouseMove relies on.
    m_dragging = true;
    // The hold gets the rectangle shifted from the canvas's own coordinates to those of
    // globalRect.
    const QPoint offset = globalRect().topLeft() - geometry().topLeft();
    m_hold.begin(confine.translated(offset));
    return true;
}

bool SplitCanvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const int previous = m_dragState;
    const bool held = (buttons & Qt::LeftButton) != 0;
    // A release that went elsewhere ended the drag.
    if (!held)
        endDrag();
    // While the button is down a boundary already found is not tested again, so the guide goes on
    // following a pointer that has left the few pixels around the line.
    if ((m_dragState != NoBoundary && !held) || (m_dragState == NoBoundary && geometry().contains(pos)))
        m_dragState = hitBoundary(pos, false);
    if (m_dragState != NoBoundary)
        setHostCursor(m_dragState == ColumnBoundary ? Qt::SplitHCursor : Qt::SplitVCursor);
    else if (previous != NoBoundary)
        setHostCursor(Qt::ArrowCursor);
    if (m_dragState != NoBoundary && held) {
        const QRect g = geometry();
        const QLine guide = m_dragState == RowBoundary ? QLine(g.left() + 2, pos.y(), g.right() - 3, pos.y())
                                                       : QLine(pos.x(), g.top() + 2, pos.x(), g.bottom() - 2);
        if (hoverTest(pos)) {
            // The canvas is painted again before the guide is drawn, so that the guide of the
            // previous move does not remain.
            repaintArea(g);
            if (QPixmap *back = backBuffer()) {
                QPainter painter(back);
                painter.setPen(QPen(manager::ColorManager::instance().color(0), 1, Qt::DashLine));
                painter.drawLine(guide);
            }
            flushArea(g, 1);
            return true;
        }
    }
    return GridCanvas::mouseMove(buttons, pos);
}

// Completes a drag if a boundary was remembered, then passes the release on to the base class in
// either case.
bool SplitCanvas::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (m_dragState != NoBoundary && m_boundaryCell >= 0) {
        m_hold.end();
        const QRect g = geometry();
        // Where the pointer could not be held (no window system grab, a
        // release faster than the hold), the release still lands inside
        // the two panes.
        QPoint at = pos;
        if (m_confine.isValid()) {
            at.setX(std::clamp(at.x(), m_confine.left(), m_confine.right()));
            at.setY(std::clamp(at.y(), m_confine.top(), m_confine.bottom()));
        }
        if (m_dragState == ColumnBoundary) {
            const std::size_t index = static_cast<std::size_t>(m_boundaryCell) + 1;
            // The edge becomes a fraction of the canvas: released 100 pixels from the left of a
            // canvas 400 wide, it is 0.25. A canvas without width keeps its old edge, which also
            // avoids a division by zero.
            if (index < m_colEdges.size() && g.width() > 0)
                m_colEdges[index] = double(at.x() - g.left()) / g.width();
            onBoundaryMoved(0, m_colEdges);
        } else {
            const std::size_t n = std::max<std::size_t>(1, m_colEdges.size());
            const std::size_t index = static_cast<std::size_t>(m_boundaryCell) / n + 1;
            if (index < m_rowEdges.size() && g.height() > 0)
                m_rowEdges[index] = double(at.y() - g.top()) / g.height();
            onBoundaryMoved(1, m_rowEdges);
        }
        // The drag is over before the layout and the repaint start, so neither of them runs with
        // the drag state still set.
        m_dragState = NoBoundary;
        endDrag();
        // The rectangle is the same as before; what has changed is the edge fraction.
        setGeometry(g);
        repaint();
    }
    m_hold.end();
    endDrag();
    return GridCanvas::leftRelease(buttons, pos);
}

// Hiding can come in the middle of a drag. The drag is then dropped: the edges keep their old
// fractions and onBoundaryMoved is not called.
void SplitCanvas::setVisible(bool visible)
{
    GridCanvas::setVisible(visible);
    if (!visible) {
        m_hold.end();
        m_dragState = NoBoundary;
        m_dragging = false;
    }
}

void SplitCanvas::endDrag()
{
    // The guard lets mouseMove call this on every move without a button, and the buffer is
    // released once per drag.
    if (!m_dragging)
        return;
    // Lowered before the buffer is released, because keepsPixels reads this flag.
    m_dragging = false;
    releaseBuffer();
}

} // namespace grid
} // namespace canvas
