#include "canvas/grid/GridCanvas.h"

#include <map>
#include <utility>

#include <QImage>
#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace grid {

namespace {

// The pixels a source-over drawing of the pixmap can change, as rectangles
// that do not overlap: all but the zero ones of a premultiplied picture, the
// whole of any other. A run repeated in the next row (a vertical line) grows
// its rectangle.
std::vector<QRect> nonZeroParts(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return {image.rect()};
    std::vector<QRect> parts;
    std::map<std::pair<int, int>, std::size_t> open;
    std::map<std::pair<int, int>, std::size_t> next;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        next.clear();
        for (int x = 0; x < image.width();) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && row[x] != 0)
                ++x;
            const std::pair<int, int> run(start, x - start);
            const auto above = open.find(run);
            if (above != open.end()) {
                parts[above->second].setBottom(y);
                next[run] = above->second;
            } else {
                parts.emplace_back(start, y, x - start, 1);
                next[run] = parts.size() - 1;
            }
        }
        open.swap(next);
    }
    // In logical pixels: every one that shows any of them, once.
    return logicalParts(parts, pixmap.devicePixelRatioF());
}

} // namespace

GridCanvas::GridCanvas()
{
    setMargins(0, 0, 0, 0);
}

GridCanvas::~GridCanvas() = default;

void GridCanvas::setCells(const std::vector<CanvasPtr> &cells, const EdgeList &columns, const EdgeList &rows)
{
    const std::vector<CanvasPtr> before = m_cells;
    for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it)
        removeChild(*it);
    m_cells = cells;
    for (const CanvasPtr &cell : m_cells)
        addChild(cell);
    // A handler below a modal window may run in a cell dropped.
    releaseDropped(before);
    setEdges(0, columns);
    setEdges(1, rows);
    setParentCanvas(parentCanvas());
}

void GridCanvas::setEdges(int axis, const EdgeList &list)
{
    if (axis == 0) {
        m_colEdges = m_colWorking = m_colDeclared = list;
    } else {
        m_rowEdges = m_rowWorking = m_rowDeclared = list;
    }
}

void GridCanvas::setGeometry(const QRect &rect)
{
    // The overlay follows the new layout when next painted.
    setFlag(FlagOverlayStale, true);
    m_overlay.reset();
    BufferCanvas::setGeometry(rect);
    layoutCells();
    // The first pass of a list with fixed entries overfills the axis; the
    // second shares the room the fixed cells leave.
    BufferCanvas::setGeometry(rect);
    layoutCells();
}

void GridCanvas::applyScale()
{
    const manager::FontManager &fonts = manager::FontManager::instance();
    for (std::size_t i = 0; i < m_colDeclared.size() && i < m_colWorking.size(); ++i) {
        if (m_colDeclared[i] >= 2)
            m_colWorking[i] = m_colDeclared[i] * fonts.xFactor(fontId());
    }
    for (std::size_t i = 0; i < m_rowDeclared.size() && i < m_rowWorking.size(); ++i) {
        if (m_rowDeclared[i] >= 2)
            m_rowWorking[i] = m_rowDeclared[i] * fonts.yFactor(fontId());
    }
    BufferCanvas::applyScale();
}

void GridCanvas::layoutCells()
{
    const QRect area = contentRect();
    if (hasFixedEntry(m_colWorking) && !distributeSizes(area.width(), m_colWorking, m_colEdges))
        return;
    if (hasFixedEntry(m_rowWorking) && !distributeSizes(area.height(), m_rowWorking, m_rowEdges))
        return;
    if (m_colEdges.size() > 1 && m_rowEdges.size() > 1) {
        const auto columns = axisExtents(0, area.width());
        const auto rows = axisExtents(1, area.height());
        std::size_t k = 0;
        for (const auto &row : rows) {
            for (const auto &column : columns) {
                // Fewer cells than the lists describe: the rest stay empty.
                if (k < m_cells.size() && m_cells[k]) {
                    m_cells[k]->setGeometry(QRect(area.left() + column.first, area.top() + row.first,
                                                  column.second - column.first, row.second - row.first));
                }
                ++k;
            }
        }
    }
}

std::vector<std::pair<int, int>> GridCanvas::axisExtents(int axis, int length) const
{
    return cellExtents(length, axis == 0 ? m_colEdges : m_rowEdges, m_overlap);
}

bool GridCanvas::hasOverlay()
{
    ensureOverlay();
    return m_overlay != nullptr;
}

void GridCanvas::setVisible(bool visible)
{
    BufferCanvas::setVisible(visible);
    if (visible)
        return;
    m_overlay.reset();
    m_overlayParts.clear();
    m_overlayPartsKey = 0;
    setFlag(FlagOverlayStale, true);
}

void GridCanvas::ensureOverlay()
{
    if (!testFlag(FlagOverlayStale))
        return;
    setFlag(FlagOverlayStale, false);
    m_overlay.reset();
    const QRect rect = geometry();
    if (!rect.isValid())
        return;
    const QPixmap *device = paintDevice();
    const qreal ratio = device ? device->devicePixelRatioF() : paintRatio(hostWidget());
    auto overlay = std::make_unique<QPixmap>(newBufferPixmap(rect.size(), true, ratio));
    if (drawOverlayContent(*overlay))
        m_overlay = std::move(overlay);
}

bool GridCanvas::drawOverlayContent(QPixmap &overlay)
{
    const QPoint origin = geometry().topLeft();
    QPainter painter(&overlay);
    painter.setPen(manager::ColorManager::instance().color(0));
    bool drawn = false;
    for (const CanvasPtr &child : children()) {
        const QRect edges = child->border();
        const bool any = edges.left() > 0 || edges.top() > 0 || edges.right() > 0 || edges.bottom() > 0;
        if (utils::drawBorderLines(painter, child->geometry().translated(-origin), edges) && any)
            drawn = true;
    }
    return drawn;
}

void GridCanvas::paintBackground(QPainter &painter, const QRect &rect, bool atOrigin)
{
    BufferCanvas::paintBackground(painter, rect, atOrigin);
    // Drawn again for a device of another density.
    if (m_overlay && painter.device()
        && m_overlay->devicePixelRatioF() != painter.device()->devicePixelRatioF())
        setFlag(FlagOverlayStale, true);
    ensureOverlay();
    if (!m_overlay)
        return;
    const QRect source = rect.translated(-geometry().topLeft());
    const QPoint target = atOrigin ? QPoint(0, 0) : rect.topLeft();
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        drawBufferPart(painter, target, *m_overlay, source);
        return;
    }
    // Drawn over, fully transparent pixels leave what lies below as it is:
    // drawing only the others gives the same picture without blending the
    // whole area.
    if (m_overlay->cacheKey() != m_overlayPartsKey) {
        m_overlayParts = nonZeroParts(*m_overlay);
        m_overlayPartsKey = m_overlay->cacheKey();
    }
    for (const QRect &part : m_overlayParts) {
        const QRect drawn = part.intersected(source);
        if (!drawn.isEmpty())
            drawBufferPart(painter, target + (drawn.topLeft() - source.topLeft()), *m_overlay, drawn);
    }
}

} // namespace grid
} // namespace canvas
