/*
 * Paints the grid in layers, each over the last: background, header picture, scrolled rows, frozen
 * columns, row lines and finally the child canvases. The header is kept as a picture and painted
 * again when a key built from its visible properties differs from the stored one. Rows come from
 * the store in display order and are placed by layOutRows, whose result is shared by the drawing
 * loops through m_layout. Cells report whether their change highlight still shows, and that answer
 * decides whether a delayed redraw is scheduled. paint and stepFlashes share the grid's
 * FlagRedrawPending for this.
 */
#include "canvas/grid/GridPainter.h"

#include <algorithm>

#include <QPainter>
#include <QTimer>

#include "canvas/grid/CommonItem.h"
#include "canvas/grid/GridColumns.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/GridViewport.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace grid {

using gridItem::BaseItem;
using manager::ColorManager;
using manager::FontManager;

// The references are kept, so the grid, store, columns and viewport must outlive the painter. Text
// colour 2 is read once here, while colours 9 and 0 are looked up during each paint.
GridPainter::GridPainter(GridCtrl &grid, const GridRowStore &store, const GridColumns &columns,
                         const GridViewport &viewport)
    : m_grid(grid)
    , m_store(store)
    , m_columns(columns)
    , m_viewport(viewport)
    , m_textColor(ColorManager::instance().color(2))
{
}

bool GridPainter::HeaderCellKey::operator==(const HeaderCellKey &other) const
{
    return text == other.text && color == other.color && textFlags == other.textFlags
        && sortMark == other.sortMark && imageId == other.imageId && trendMark == other.trendMark
        && margin == other.margin && width == other.width;
}

bool GridPainter::HeaderKey::operator==(const HeaderKey &other) const
{
    // The device pixel ratio is not compared here; drawHeader checks it against the cached pixmap
    // itself.
    return area == other.area && titles == other.titles && yFactor == other.yFactor && images == other.images
        && cells == other.cells && font == other.font && font.key() == other.font.key();
}

// Collects what the header picture depends on, one cell per header in header order. drawHeader
// indexes key.cells by header number, so no header may be skipped here. Without titles the key is
// only the area and the flag, and key.cells stays empty.
void GridPainter::makeHeaderKey(const QRect &area, int gridWidth, qreal ratio, HeaderKey &key) const
{
    key.area = area;
    key.titles = !(m_grid.style() & GridCtrl::StyleNoHeaderTitles);
    key.cells.clear();
    key.images.clear();
    if (!key.titles)
        return;
    key.font = FontManager::instance().font(m_headerFont);
    key.yFactor = FontManager::instance().yFactor(-1);
    // Pictures are compared by cacheKey, which changes with their contents, so an image replaced
    // under the same id still causes a repaint.
    manager::ImageManager &images = manager::ImageManager::instance();
    // The sort and trend arrows.
    key.images.push_back(images.image(170, ratio).cacheKey());
    key.images.push_back(images.image(171, ratio).cacheKey());
    int left = 0;
    for (std::size_t i = 0; i < m_columns.headers().size(); ++i) {
        gridItem::HeaderItem &header = *m_columns.headers()[i];
        // Painting updates the item first; its colour is then the one painted.
        header.update();
        // A missing or non-positive width takes what is left of the visible width. With gridWidth
        // 500 and widths 100 and 0, the first column covers 0 to 99, left becomes 99 and the
        // second column gets 401.
        const int w = i < m_columns.widths().size() && m_columns.widths()[i] > 0 ? m_columns.widths()[i]
                                                                                 : gridWidth - left;
        HeaderCellKey cell;
        cell.text = header.text();
        cell.color = header.color();
        cell.textFlags = header.textFlags();
        cell.sortMark = header.sortMark();
        cell.imageId = header.imageId();
        cell.trendMark = header.trendMark();
        cell.margin = header.margin();
        cell.width = w;
        if (cell.imageId > 0)
            key.images.push_back(images.image(cell.imageId, ratio).cacheKey());
        key.cells.push_back(std::move(cell));
        // QRect::right() is left + width - 1, so neighbouring columns share one pixel. drawHeader
        // advances in the same way, and the two must stay in step or the open width would no
        // longer fit.
        left = QRect(left, 0, w, area.height()).right();
    }
}

// Refreshes the cached header picture if its key, its validity or the device ratio demands it,
// then copies the scrolled part to the device and the frozen part over it.
void GridPainter::drawHeader()
{
    const int hh = m_grid.headerHeight();
    if (hh <= 0)
        return;
    QRect h = m_viewport.gridRect();
    h.setBottom(h.top() + hh);
    const int total = m_grid.totalWidth();
    // The picture holds the whole width of the columns, not just the visible part, so horizontal
    // scrolling only changes the copied offset. It is at least as wide as the grid for when the
    // columns are narrower.
    const QRect area(0, 0, std::max(total, h.width()), hh);
    QPixmap *target = m_grid.paintDevice();
    const qreal ratio = target ? target->devicePixelRatioF() : 1.0;
    HeaderKey key;
    makeHeaderKey(area, h.width(), ratio, key);
    CachedPixmap &image = m_headerImage;
    if (!m_headerPainted || !image.valid || image.pixmap.isNull() || image.pixmap.devicePixelRatioF() != ratio
        || !(key == m_headerKey)) {
        // Cleared before the work starts, so that when prepare fails and the method returns early,
        // the next call tries again instead of trusting the old key.
        m_headerPainted = false;
        image.prepare(area, ratio);
        if (!image.valid)
            return;
        // This block ends the painter on the picture before the picture is drawn to the device
        // below.
        if (key.titles) {
            QPainter painter(image.paintDevice());
            painter.setFont(FontManager::instance().font(m_headerFont));
            int left = 0;
            for (std::size_t i = 0; i < m_columns.headers().size(); ++i) {
                const QRect cell(left, 0, key.cells[i].width, hh);
                m_columns.headers()[i]->paint(painter, m_textColor, cell, false);
                left = cell.right();
            }
        }
        // The key is moved only now because the loop above still reads its cell widths.
        m_headerKey = std::move(key);
        m_headerPainted = true;
    }
    m_headerImage.setDirty(false);
    QPixmap *device = m_grid.paintDevice();
    if (!device)
        return;
    m_headerImage.drawTo(device, h, QPoint(m_viewport.scrollValue(0), 0));
    // The frozen columns must not scroll, so their stretch of the header is wiped and copied again
    // from offset 0. The inner block closes its painter first, since Qt allows only one active
    // painter on a pixmap.
    if (m_columns.lastFrozen() >= 0) {
        h.setRight(h.left() + m_grid.frozenWidth());
        {
            QPainter painter(device);
            m_grid.drawBackground(painter, h);
        }
        m_headerImage.drawTo(device, h, QPoint(0, 0));
    }
}

// Draws one cell, or what takes its place when the row has no item there. The scrolled pass calls
// it with full true; the frozen pass passes false, which leaves the item's data untouched and
// draws no change tint. flashing is only ever raised here, so one flashing cell is enough for the
// whole paint.
void GridPainter::paintCell(QPainter &painter, const BaseItemPtr &item, BaseItem &scratch, const QRect &cell,
                            int position, int rowNumber, bool highlighted, bool selected, bool full,
                            bool &flashing)
{
    if (item) {
        if (full) {
            item->setExtra(selected);
            // The number is written into the item at each full paint, so it follows the display
            // position after a sort: index 0 shows 1.
            if ((m_grid.style() & GridCtrl::StyleRowNumbers) && position == 0)
                item->setData(QString::number(rowNumber + 1));
            const QColor c9 = ColorManager::instance().color(9);
            // The tint fades with age: alpha 64 at age 0, 32 at age 1 and none for other values.
            if (item->changeAge() == 0)
                painter.fillRect(cell, QColor(c9.red(), c9.green(), c9.blue(), 64));
            else if (item->changeAge() == 1)
                painter.fillRect(cell, QColor(c9.red(), c9.green(), c9.blue(), 32));
        }
        item->paint(painter, m_textColor, cell, highlighted);
        flashing |= item->stepAge(false);
        return;
    }
    // The scratch item is shared by all empty cells, so both its text and its flags are set before
    // each use; otherwise it would carry over those of the previous cell.
    if ((m_grid.style() & GridCtrl::StyleRowNumbers) && position == 0) {
        scratch.setTextFlags(m_grid.columnTextFlagsAt(0));
        scratch.setData(QString::number(rowNumber + 1));
        scratch.paint(painter, m_textColor, cell, highlighted);
    } else if (m_grid.style() & GridCtrl::StylePlaceholders) {
        scratch.setData(QStringLiteral("---"));
        scratch.setTextFlags(m_grid.columnTextFlagsAt(position));
        scratch.paint(painter, m_textColor, cell, highlighted);
    }
}

void GridPainter::paint()
{
    if (!m_grid.geometry().isValid())
        return;
    m_grid.eraseBackground(m_grid.geometry());
    // The header is finished before the row painter opens, as both draw on the same device.
    drawHeader();
    QPixmap *device = m_grid.paintDevice();
    bool flashing = false;
    if (device) {
        QPainter painter(device);
        painter.setFont(FontManager::instance().font(m_grid.fontId()));
        painter.save();
        const QRect v = m_viewport.rowsRect();
        // The clip leaves a one-pixel edge of the rows area free, which also bounds the fills and
        // row lines below.
        painter.setClipRect(v.adjusted(1, 1, -1, -1));
        GridRowsInput input;
        input.view = v;
        input.scrollX = m_viewport.scrollValue(0);
        input.scrollY = m_viewport.scrollValue(1);
        input.rowHeight = m_viewport.rowHeight();
        input.rowCount = m_grid.rowCount();
        input.widths = &m_columns.widths();
        input.lastFrozen = m_columns.lastFrozen();
        input.rowLines = (m_grid.style() & GridCtrl::StyleRowLines) != 0;
        // Fills m_layout with the row rectangles, the column spans and the lines. Its rows start
        // at firstRow, so with firstRow 40 the entry k = 3 is store row 43, numbered 44.
        layOutRows(input, m_layout);
        const QColor c9 = ColorManager::instance().color(9);
        const QColor checkedColor(0, 80, 80, 255);
        gridItem::CommonItem scratch;
        scratch.setTextFlags(Qt::AlignRight | Qt::AlignBottom);
        scratch.markChanged(true);
        const std::size_t columns = m_columns.widths().size();
        const std::vector<GridRowPtr> &rows = m_store.rows();
        for (std::size_t k = 0; k < m_layout.rows.size(); ++k) {
            const QRect &r = m_layout.rows[k];
            const std::size_t index = static_cast<std::size_t>(m_layout.firstRow) + k;
            const GridRowPtr &row = rows[index];
            const int number = static_cast<int>(index);
            bool highlighted = false;
            if (m_grid.isChecked(row)) {
                painter.fillRect(r, checkedColor);
                highlighted = true;
            }
            const bool selected = m_grid.isSelected(row);
            // Painted after the checked fill, so a row that is both checked and selected gets the
            // selection colour on top. The frozen part below tests selection first to reach the
            // same order.
            if ((m_grid.style() & GridCtrl::StylePaintSelection) && selected) {
                highlighted = true;
                painter.fillRect(r, c9);
                if (m_selectedRowImage != -1) {
                    utils::drawNinePatchImage(painter,
                                              manager::ImageManager::instance().image(
                                                  m_selectedRowImage, painter.device()->devicePixelRatioF()),
                                              r, QRect(3, 3, 1, 1), false);
                }
            }
            // Rows grown past the headers have no width for their extra cells;
            // a short row still shows its number.
            std::size_t cells = std::min(row->size(), columns);
            if ((m_grid.style() & GridCtrl::StyleRowNumbers) && cells == 0 && columns > 0)
                cells = 1;
            cells = std::min(cells, m_layout.columns.size());
            for (std::size_t i = 0; i < cells; ++i) {
                const ColumnSpan &span = m_layout.columns[i];
                if (!span.shown)
                    continue;
                const QRect cell(QPoint(span.left, r.top()), QPoint(span.right, r.bottom()));
                // The size test matters for an empty row whose cell count was raised to 1 for its
                // number; it has no item to index.
                const BaseItemPtr item = i < row->size() ? (*row)[i] : nullptr;
                paintCell(painter, item, scratch, cell, static_cast<int>(i), number, highlighted, selected,
                          true, flashing);
            }
            // Frozen columns are drawn after the scrolled cells of the same row. Their strip is
            // filled first, because scrolled cells may already have been painted beneath it.
            if (m_columns.lastFrozen() != -1) {
                const QRect f(v.left(), r.top(), m_layout.frozenWidth, r.height());
                if ((m_grid.style() & GridCtrl::StylePaintSelection) && selected) {
                    highlighted = true;
                    painter.fillRect(f, c9);
                } else if (m_grid.isChecked(row)) {
                    painter.fillRect(f, checkedColor);
                    highlighted = true;
                } else {
                    m_grid.drawBackground(painter, f);
                }
                // This loop runs over the frozen columns, not the row's size. A row with one cell
                // and three frozen columns still reaches paintCell three times, twice with a null
                // item.
                for (std::size_t i = 0; i < m_layout.frozenColumns.size(); ++i) {
                    const ColumnSpan &span = m_layout.frozenColumns[i];
                    const QRect frozenCell(QPoint(span.left, f.top()), QPoint(span.right, f.bottom()));
                    const BaseItemPtr item = i < row->size() ? (*row)[i] : nullptr;
                    paintCell(painter, item, scratch, frozenCell, static_cast<int>(i), number, highlighted,
                              selected, false, flashing);
                }
            }
        }
        // Lines wait until every row is done, or the fills of later rows and frozen strips could
        // cover them.
        if (!m_layout.lines.empty()) {
            painter.setPen(ColorManager::instance().color(0));
            painter.drawLines(m_layout.lines.data(), static_cast<int>(m_layout.lines.size()));
        }
        painter.restore();
    }
    // The flag lets repeated paints during the waiting time share one timer instead of each
    // starting its own.
    if (flashing && !m_grid.testFlag(GridCtrl::FlagRedrawPending)) {
        m_grid.setFlag(GridCtrl::FlagRedrawPending, true);
        QTimer::singleShot(m_delayRedrawMs, &m_grid, &GridCtrl::slotDelayRedraw);
    } else if (!flashing) {
        m_grid.setFlag(GridCtrl::FlagRedrawPending, false);
    }
    // Children, the scroll bars among them, come last so they lie above the rows, and after the
    // row painter's block has closed.
    for (const CanvasPtr &child : m_grid.children())
        child->paint();
}

// Walks all stored rows rather than the visible ones, so cells scrolled out of view age too. It
// starts the next timer without testing the pending flag, so it should run once per elapsed
// interval.
void GridPainter::stepFlashes()
{
    bool flashing = false;
    for (const GridRowPtr &row : m_store.rows()) {
        // Listed rows must not be null here, though single cells may be.
        for (const BaseItemPtr &cell : *row) {
            if (cell)
                flashing |= cell->stepAge(true);
        }
    }
    if (flashing) {
        QTimer::singleShot(m_delayRedrawMs, &m_grid, &GridCtrl::slotDelayRedraw);
        m_grid.setFlag(GridCtrl::FlagRedrawPending, true);
    } else {
        m_grid.setFlag(GridCtrl::FlagRedrawPending, false);
    }
}

} // namespace grid
} // namespace canvas
