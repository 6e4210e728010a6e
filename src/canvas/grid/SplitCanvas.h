#pragma once

#include "canvas/grid/CursorHold.h"
#include "canvas/grid/GridCanvas.h"

namespace canvas {
namespace grid {

// A weighted cell layout whose boundaries the user drags: press on the line
// between two cells, drag a dashed guide, release to move the boundary.
class SplitCanvas : public GridCanvas
{
    Q_OBJECT

public:
    enum DragState { RowBoundary = 0, ColumnBoundary = 1, NoBoundary = 2 };

    SplitCanvas() = default;
    ~SplitCanvas() override;

    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    void setVisible(bool visible) override;
    // After every completed drag.
    virtual void onBoundaryMoved(int axis, const EdgeList &edges);

    // 0 a row boundary, 1 a column boundary, 2 none; remember keeps the
    // cell before the boundary.
    int hitBoundary(const QPoint &point, bool remember);
    int dragState() const { return m_dragState; }
    int boundaryCell() const { return m_boundaryCell; }
    bool isConfining() const { return m_hold.isHeld(); }

protected:
    // Every boundary the pointer can grab keeps the two panes beside it the
    // room a drag leaves them, at any size: a fraction released near an
    // edge of a tall canvas would otherwise put the boundary under the
    // refused band along the edge once the canvas is smaller. The stored
    // fractions stay as released; a pane the edges give no share stays
    // collapsed.
    std::vector<std::pair<int, int>> axisExtents(int axis, int length) const override;
    // Its pixels, for the guide to be drawn over and taken off again, while
    // a boundary is dragged only.
    bool keepsPixels() const override { return m_dragging; }

private:
    void setHostCursor(int shape);
    // Gives the pixels kept for the guide back.
    void endDrag();

    int m_dragState = NoBoundary;
    // From a press on a boundary to its release.
    bool m_dragging = false;
    int m_boundaryCell = 0;
    // The two panes of the drag, where the press confined the pointer.
    QRect m_confine;
    CursorHold m_hold;
};

} // namespace grid
} // namespace canvas
