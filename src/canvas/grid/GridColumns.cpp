/*
 * Keeps a grid's columns in lists that share one index, the column's position: headers, laid-out
 * widths and unscaled base widths. A map from column id to position stands beside them and is
 * filled only by rebuildColumns, so that call must follow a change of headers before ids are
 * looked up. Layout derives the widths from header fractions or from the base widths, and a total
 * of -1 means the sum has to be taken again. Moving, removing and sorting also work on the store's
 * rows, so that cells follow their headers.
 */
#include "canvas/grid/GridColumns.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "canvas/BufferPixmap.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/GridPainter.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItem;
using manager::FontManager;

GridColumns::GridColumns(GridCtrl &grid, GridRowStore &store, GridPainter &painter)
    : m_grid(grid)
    , m_store(store)
    , m_painter(painter)
{
}

// Stores a copy, so later changes to the caller's header don't reach the grid. The id map isn't
// touched here: getColumnPos finds the new column only after rebuildColumns.
void GridColumns::addColumn(const HeaderItem &header)
{
    auto copy = std::make_shared<HeaderItem>(header);
    m_headers.push_back(copy);
    m_widths.push_back(static_cast<int>(copy->width()));
    m_baseWidths.push_back(static_cast<int>(copy->width()));
}

// Reads widths and positions from the headers again, dropping any scaling done before. Fractions
// such as 0.25 are cut to 0 here and get their pixels from fitFractions. If two headers share an
// id, the later position stays in the map.
void GridColumns::rebuildColumns()
{
    m_widths.clear();
    m_baseWidths.clear();
    m_columnMap.clear();
    m_totalWidth = -1;
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        m_widths.push_back(static_cast<int>(m_headers[i]->width()));
        m_baseWidths.push_back(static_cast<int>(m_headers[i]->width()));
        m_columnMap[m_headers[i]->getId()] = static_cast<int>(i);
    }
}

std::vector<int> GridColumns::getColumnIds() const
{
    std::vector<int> ids;
    for (const HeaderItemPtr &header : m_headers)
        ids.push_back(header->getId());
    return ids;
}

int GridColumns::getColumnPos(int columnId) const
{
    const auto it = m_columnMap.find(columnId);
    return it == m_columnMap.end() ? -1 : it->second;
}

// Searches the map by value, since it is keyed by id; -1 when no id has that position.
int GridColumns::getColumnId(int position) const
{
    for (const auto &entry : m_columnMap) {
        if (entry.second == position)
            return entry.first;
    }
    return -1;
}

// An unknown id becomes position -1, which columnTextFlagsAt answers with its default alignment,
// right and bottom.
int GridColumns::getColumnTextFlags(int columnId) const
{
    const int position = m_grid.getColumnPos(columnId);
    return m_grid.columnTextFlagsAt(position);
}

int GridColumns::columnTextFlagsAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_headers.size()))
        return Qt::AlignRight | Qt::AlignBottom;
    return m_headers[static_cast<std::size_t>(position)]->textFlags();
}

// Shares the caller's header objects, unlike addColumn, which copies. The id map keeps its former
// content until rebuildColumns runs.
void GridColumns::setHeaderSet(const std::vector<HeaderItemPtr> &headers, int height)
{
    m_headers = headers;
    m_headerHeight = height;
    m_widths.clear();
    m_baseWidths.clear();
    m_totalWidth = -1;
    for (const HeaderItemPtr &header : m_headers) {
        m_widths.push_back(static_cast<int>(header->width()));
        m_baseWidths.push_back(static_cast<int>(header->width()));
    }
}

// Both lists take the new widths, so scaleFromBase starts from these values. The headers keep
// their own widths, and rebuildColumns goes back to those.
void GridColumns::setWidths(const std::vector<int> &widths)
{
    m_widths = widths;
    m_baseWidths = widths;
    m_totalWidth = -1;
}

void GridColumns::setColumnWidth(int position, int width)
{
    if (position < 0 || position >= static_cast<int>(m_headers.size()))
        return;
    HeaderItem &header = *m_headers[static_cast<std::size_t>(position)];
    if (header.width() == width)
        return;
    m_totalWidth = -1;
    header.setWidth(width);
    const bool hadBase = !m_baseWidths.empty();
    // Every width is read from the headers again, not just the changed one, so the list holds
    // unscaled header widths until the next layout scales it.
    m_widths.clear();
    for (const HeaderItemPtr &h : m_headers)
        m_widths.push_back(static_cast<int>(h->width()));
    if (!hadBase)
        m_baseWidths = m_widths;
}

int GridColumns::naturalColumnWidth(int position)
{
    QPixmap *device = m_grid.paintDevice();
    // Measuring text needs a painter with a device, even when the grid has none to offer; one
    // pixel is enough because nothing is drawn.
    QPixmap scratch = newBufferPixmap(QSize(1, 1), false, paintRatio(m_grid.hostWidget()));
    QPainter painter(device ? static_cast<QPaintDevice *>(device) : &scratch);
    painter.setFont(FontManager::instance().font(m_grid.fontId()));
    int widest = 0;
    for (const GridRowPtr &row : m_store.rows()) {
        // Rows may be shorter than the column count and may hold null cells, so both are checked
        // before measuring.
        if (position >= 0 && position < static_cast<int>(row->size())
            && (*row)[static_cast<std::size_t>(position)])
            widest = std::max(widest, (*row)[static_cast<std::size_t>(position)]->textWidth(painter));
    }
    // The 10 is added even when no cell was measured, so a column without cells gives 10.
    return 10 + widest;
}

int GridColumns::totalWidth(const QRect &geometry, int rowCount, int rowHeight, int thickness)
{
    if (m_widths.empty())
        return m_totalWidth;
    // A last width of -1 fills the grid, so the result depends on the arguments and isn't cached.
    // With a geometry of 400 by 300, 20 rows of 20 and a bar of 10, the rows need 400 pixels of
    // height and the result is 399 - 10 = 389.
    if (m_widths.back() == -1) {
        int width = geometry.width() - 1;
        if (static_cast<long>(rowCount) * rowHeight > geometry.height())
            width -= thickness;
        return width;
    }
    if (m_totalWidth == -1) {
        int sum = 0;
        for (int w : m_widths)
            sum += w;
        m_totalWidth = sum;
    }
    return m_totalWidth;
}

// Each header's fraction is the column's right edge, not its share. Over a width of 100, the edges
// 0.333, 0.666 and 1.0 give 33, 33 and 34: subtracting the truncated previous edge passes the lost
// part on to the next column, so the sum still reaches 100. A fraction of 0 or less takes the
// whole width.
void GridColumns::fitFractions(int width)
{
    m_totalWidth = -1;
    m_widths.clear();
    int prev = 0;
    for (const HeaderItemPtr &header : m_headers) {
        const double f = header->width();
        m_widths.push_back(f > 0 ? static_cast<int>(f * width - prev) : width);
        prev = static_cast<int>(width * f);
    }
}

void GridColumns::scaleFromBase(double factor, double scale)
{
    if (m_widths.size() != m_baseWidths.size())
        return;
    for (std::size_t i = 0; i < m_baseWidths.size(); ++i) {
        // A negative base width is a marker, not a size, so it passes unscaled. A base of 80 with
        // factor 0.5 and scale 1.5 becomes 60.
        const int b = m_baseWidths[i];
        m_widths[i] = b >= 0 ? static_cast<int>(b * factor * scale) : b;
    }
    m_totalWidth = -1;
}

// Sums positions 0 up to and including m_lastFrozen; its start value of -1 means no frozen columns
// and gives 0.
int GridColumns::frozenWidth() const
{
    int sum = 0;
    for (int i = 0; i <= m_lastFrozen && i < static_cast<int>(m_widths.size()); ++i)
        sum += m_widths[static_cast<std::size_t>(i)];
    return sum;
}

// Walks two edges at once: x for the scrolled place of a column and fx for the fixed place of a
// frozen one. Frozen columns have the lowest positions and are met first, so they win over columns
// scrolled beneath them. Both ends count as inside: with widths 50 and 50 from 0, x = 50 belongs
// to column 0.
int GridColumns::columnAt(int px, int left, int gridLeft, int gridWidth) const
{
    int x = left;
    int fx = gridLeft;
    for (int i = 0; i < static_cast<int>(m_widths.size()); ++i) {
        const int own = m_widths[static_cast<std::size_t>(i)];
        const int w = own > 0 ? own : gridLeft + gridWidth - x;
        if (i <= m_lastFrozen) {
            const int fw = own > 0 ? own : gridLeft + gridWidth - fx;
            if (fx <= px && px <= fx + fw)
                return i;
            fx += fw;
        }
        if (x <= px && px <= x + w)
            return i;
        x += w;
    }
    return -1;
}

std::vector<int> GridColumns::getVisibleColumnIds() const
{
    std::vector<int> ids;
    if (!m_grid.hasScrollBar(0)) {
        ids = m_grid.getColumnIds();
    } else {
        const int frozen = m_grid.frozenWidth();
        // Scrolled columns begin to the right of the frozen ones, so the window over the summed
        // widths starts after the frozen width plus the scroll value.
        const int start = frozen + m_grid.scrollBar(0)->value();
        const int end = start + m_grid.geometry().width();
        for (int i = 0; i <= m_lastFrozen && i < static_cast<int>(m_headers.size()); ++i)
            ids.push_back(m_headers[static_cast<std::size_t>(i)]->getId());
        int x = 0;
        int first = -1;
        int last = -1;
        for (int i = 0; i < static_cast<int>(m_headers.size()); ++i) {
            if (x >= start && x < end) {
                if (first < 0)
                    first = i;
                last = i;
            }
            x += i < static_cast<int>(m_widths.size()) ? m_widths[static_cast<std::size_t>(i)] : 0;
        }
        if (first >= 0) {
            // Only columns whose left edge lies in the window were counted, so one neighbour is
            // added on each side. With five columns of 100, nothing frozen, a scroll value of 150
            // and a grid width of 200, the edges 200 and 300 are found; column 1, which shows from
            // 150 to 200, comes in through this step.
            const int from = std::max(0, first - 1);
            const int to = std::min(static_cast<int>(m_headers.size()) - 1, last + 1);
            for (int i = from; i <= to; ++i)
                ids.push_back(m_headers[static_cast<std::size_t>(i)]->getId());
        }
    }
    // A frozen column can also fall into the scrolled range, and unique drops only adjacent
    // duplicates, so the sort comes first. The ids come out in ascending order, not in display
    // order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool GridColumns::setSort(int column, int order)
{
    const bool changed = column != m_sortColumn || order != m_sortOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    bool marks = false;
    // The |= doesn't short-circuit, so each header gets its mark, and the other columns lose
    // theirs, even after one has reported a change.
    for (std::size_t i = 0; i < m_headers.size(); ++i)
        marks |= m_headers[i]->setSortMark(static_cast<int>(i) == column ? order : HeaderItem::Unsorted);
    if (marks)
        m_painter.markHeaderDirty();
    return changed;
}

// A mark already on a header wins over the arguments: the first marked column and its own order
// are used. The arguments count only when no header is marked, and then a negative column leaves
// the rows as they are.
bool GridColumns::sortRows(int order, int column)
{
    for (std::size_t p = 0; p < m_headers.size(); ++p) {
        const int mark = m_headers[p]->sortMark();
        if (mark == HeaderItem::Ascending || mark == HeaderItem::Descending) {
            const bool changed = m_grid.setSort(static_cast<int>(p), mark);
            gridItem::stableSortRows(m_store.rows(), mark, static_cast<int>(p));
            return changed;
        }
    }
    if (column < 0)
        return false;
    bool changed = false;
    if (column < static_cast<int>(m_headers.size())) {
        changed = m_grid.setSort(column, order);
        m_headers[static_cast<std::size_t>(column)]->setSortMark(order);
        m_painter.markHeaderDirty();
    }
    // A column beyond the headers still sorts the rows, but leaves the sort state and the marks
    // alone.
    gridItem::stableSortRows(m_store.rows(), order, column);
    return changed;
}

void GridColumns::markColumnChanged(int position)
{
    m_changedColumns.insert(position);
}

bool GridColumns::sortIfNeeded()
{
    // Changes in other columns can't disturb the order, so they skip the sort and stay recorded.
    // With sort column 2, changes in 1 and 3 return false; a change in 2, or no recorded change at
    // all, sorts.
    if (!m_changedColumns.empty() && m_changedColumns.count(m_sortColumn) == 0)
        return false;
    m_grid.sortRows(m_sortOrder, m_sortColumn);
    m_changedColumns.clear();
    return true;
}

// Sets the sort state and the header marks only; the rows keep their order until sortRows runs.
void GridColumns::resetScrollAndSort(int order, int column)
{
    if (const ScrollBarCanvasPtr &bar = m_grid.scrollBar(0))
        bar->setValue(0);
    if (const ScrollBarCanvasPtr &bar = m_grid.scrollBar(1))
        bar->setValue(0);
    m_painter.markHeaderDirty();
    m_grid.setSort(column, order);
}

void GridColumns::moveColumn(int columnId, int target)
{
    if (target >= static_cast<int>(m_headers.size()))
        return;
    int from = -1;
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i]->getId() == columnId)
            from = static_cast<int>(i);
    }
    if (target == from)
        return;
    if (from >= 0) {
        // Rebuilds a list with the entry at from placed at target. Moving A in A B C D from 0 to 2
        // gives B C A D, so it goes in after the target entry; moving D from 3 to 1 gives A D B C,
        // so it goes in before. Without the two cases the entry would land one place off.
        auto rearrange = [&](auto &list, const auto &moved) {
            std::remove_reference_t<decltype(list)> rebuilt;
            for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                if (i == from)
                    continue;
                if (i == target && target < from)
                    rebuilt.push_back(moved);
                rebuilt.push_back(list[static_cast<std::size_t>(i)]);
                if (i == target && target >= from)
                    rebuilt.push_back(moved);
            }
            list.swap(rebuilt);
        };
        const HeaderItemPtr moved = m_headers[static_cast<std::size_t>(from)];
        rearrange(m_headers, moved);
        // The rows' cells are found by position, so they have to move in step with the headers.
        for (const GridRowPtr &row : m_store.rows()) {
            const BaseItemPtr cell
                = from < static_cast<int>(row->size()) ? (*row)[static_cast<std::size_t>(from)] : nullptr;
            if (from < static_cast<int>(row->size()))
                rearrange(*row, cell);
        }
    }
    // The rebuild must come first: applyScale works from the base widths, and these still have the
    // old column order. The signal goes out last, when ids, positions and widths agree again.
    m_grid.rebuildColumns();
    m_grid.applyScale();
    m_grid.setFlag(Canvas::FlagDirty, true);
    emit m_grid.sigColChange(m_grid.getColumnIds());
}

void GridColumns::removeColumn(int columnId)
{
    const auto it = std::find_if(m_headers.begin(), m_headers.end(),
                                 [columnId](const HeaderItemPtr &h) { return h->getId() == columnId; });
    if (it == m_headers.end())
        return;
    const std::size_t p = static_cast<std::size_t>(it - m_headers.begin());
    m_headers.erase(it);
    // Rows too short to have a cell at this position have nothing to erase.
    for (const GridRowPtr &row : m_store.rows()) {
        if (p < row->size())
            row->erase(row->begin() + static_cast<long>(p));
    }
    m_grid.rebuildColumns();
    m_grid.applyScale();
    m_grid.setFlag(Canvas::FlagDirty, true);
    emit m_grid.sigColChange(m_grid.getColumnIds());
}

} // namespace grid
} // namespace canvas
