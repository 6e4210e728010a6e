#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QPixmap>
#include <QRect>

#include "canvas/BufferCanvas.h"
#include "canvas/grid/CellLayout.h"

namespace canvas {
namespace grid {

// A buffered canvas that lays its children out as a table of cells whose
// boundaries mix fractions of the axis and fixed pixel sizes, and draws the
// children's border lines once into an overlay painted with its background.
class GridCanvas : public BufferCanvas
{
    Q_OBJECT

public:
    // Canvas flag: the overlay must be rebuilt.
    static constexpr int FlagOverlayStale = 128;

    GridCanvas();
    ~GridCanvas() override;

    void setGeometry(const QRect &rect) override;
    void applyScale() override;
    void paintBackground(QPainter &painter, const QRect &rect, bool atOrigin) override;
    // Cells in row-major order; columns and rows are edge lists. Lays out at
    // the next setGeometry.
    virtual void setCells(const std::vector<CanvasPtr> &cells, const EdgeList &columns, const EdgeList &rows);

    void setEdges(int axis, const EdgeList &list);
    void setOverlap(std::uint8_t overlap) { m_overlap = overlap; }
    void layoutCells();

    const EdgeList &edgesInUse(int axis) const { return axis == 0 ? m_colEdges : m_rowEdges; }
    const EdgeList &workingEdges(int axis) const { return axis == 0 ? m_colWorking : m_rowWorking; }
    const std::vector<CanvasPtr> &cells() const { return m_cells; }
    // Builds the overlay first when it is stale.
    bool hasOverlay();
    // As held now: none while stale or hidden.
    const QPixmap *overlay() const { return m_overlay.get(); }

    void setVisible(bool visible) override;

protected:
    // Draws the overlay's content into overlay (transparent, the size of the
    // geometry, whose top left is its origin): the children's border lines;
    // derived canvases add their pictures over them. True when it drew.
    virtual bool drawOverlayContent(QPixmap &overlay);
    // The overlay is made from the layout when first needed after a change
    // of geometry, and dropped while the canvas is hidden.
    void ensureOverlay();
    // It draws no overlay over its pixels: it keeps no copy of them.
    bool keepsPixels() const override { return false; }
    // The pixel extents of the cells along an axis (0 columns, 1 rows) of
    // that length, from the edges in use; a derived canvas may move a
    // boundary for the layout without changing the edges it keeps.
    virtual std::vector<std::pair<int, int>> axisExtents(int axis, int length) const;

    EdgeList m_colEdges;
    EdgeList m_colWorking;
    EdgeList m_colDeclared;
    EdgeList m_rowEdges;
    EdgeList m_rowWorking;
    EdgeList m_rowDeclared;
    std::vector<CanvasPtr> m_cells;
    std::uint8_t m_overlap = 1;
    std::unique_ptr<QPixmap> m_overlay;
    // The overlay's non-zero pixels as rectangles, for the overlay's cache
    // key: only they change what the overlay is drawn over. Derived canvases
    // paint into the overlay as well.
    std::vector<QRect> m_overlayParts;
    qint64 m_overlayPartsKey = 0;
};

} // namespace grid
} // namespace canvas
