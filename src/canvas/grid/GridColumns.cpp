#include "canvas/grid/GridColumns.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "canvas/grid/GridCtrl.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItem;
using manager::FontManager;

GridColumns::GridColumns(GridCtrl &grid)
    : m_grid(grid)
{
}

void GridColumns::addColumn(const HeaderItem &header)
{
    auto copy = std::make_shared<HeaderItem>(header);
    m_grid.m_headers.push_back(copy);
    m_grid.m_widths.push_back(static_cast<int>(copy->width()));
    m_grid.m_baseWidths.push_back(static_cast<int>(copy->width()));
}

void GridColumns::rebuildColumns()
{
    m_grid.m_widths.clear();
    m_grid.m_baseWidths.clear();
    m_grid.m_columnMap.clear();
    m_grid.m_totalWidth = -1;
    for (std::size_t i = 0; i < m_grid.m_headers.size(); ++i) {
        m_grid.m_widths.push_back(static_cast<int>(m_grid.m_headers[i]->width()));
        m_grid.m_baseWidths.push_back(static_cast<int>(m_grid.m_headers[i]->width()));
        m_grid.m_columnMap[m_grid.m_headers[i]->getId()] = static_cast<int>(i);
    }
}

std::vector<int> GridColumns::getColumnIds() const
{
    std::vector<int> ids;
    for (const HeaderItemPtr &header : m_grid.m_headers)
        ids.push_back(header->getId());
    return ids;
}

int GridColumns::getColumnPos(int columnId) const
{
    const auto it = m_grid.m_columnMap.find(columnId);
    return it == m_grid.m_columnMap.end() ? -1 : it->second;
}

int GridColumns::getColumnId(int position) const
{
    for (const auto &entry : m_grid.m_columnMap) {
        if (entry.second == position)
            return entry.first;
    }
    return -1;
}

int GridColumns::getColumnTextFlags(int columnId) const
{
    const int position = m_grid.getColumnPos(columnId);
    return m_grid.columnTextFlagsAt(position);
}

int GridColumns::columnTextFlagsAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_grid.m_headers.size()))
        return Qt::AlignRight | Qt::AlignBottom;
    return m_grid.m_headers[static_cast<std::size_t>(position)]->textFlags();
}

void GridColumns::setHeaderSet(const std::vector<HeaderItemPtr> &headers, int height)
{
    m_grid.m_headers = headers;
    m_grid.m_headerHeight = height;
    m_grid.m_widths.clear();
    m_grid.m_baseWidths.clear();
    m_grid.m_totalWidth = -1;
    for (const HeaderItemPtr &header : m_grid.m_headers) {
        m_grid.m_widths.push_back(static_cast<int>(header->width()));
        m_grid.m_baseWidths.push_back(static_cast<int>(header->width()));
    }
}

void GridColumns::setWidths(const std::vector<int> &widths)
{
    m_grid.m_widths = widths;
    m_grid.m_baseWidths = widths;
    m_grid.m_totalWidth = -1;
}

void GridColumns::setColumnWidth(int position, int width)
{
    if (position < 0 || position >= static_cast<int>(m_grid.m_headers.size()))
        return;
    HeaderItem &header = *m_grid.m_headers[static_cast<std::size_t>(position)];
    if (header.width() == width)
        return;
    m_grid.m_totalWidth = -1;
    header.setWidth(width);
    const bool hadBase = !m_grid.m_baseWidths.empty();
    m_grid.m_widths.clear();
    for (const HeaderItemPtr &h : m_grid.m_headers)
        m_grid.m_widths.push_back(static_cast<int>(h->width()));
    if (!hadBase)
        m_grid.m_baseWidths = m_grid.m_widths;
}

int GridColumns::naturalColumnWidth(int position)
{
    QPixmap *device = m_grid.paintDevice();
    QPixmap scratch(1, 1);
    QPainter painter(device ? static_cast<QPaintDevice *>(device) : &scratch);
    painter.setFont(FontManager::instance().font(m_grid.fontId()));
    int widest = 0;
    for (const GridRowPtr &row : m_grid.m_store.rows()) {
        if (position >= 0 && position < static_cast<int>(row->size())
            && (*row)[static_cast<std::size_t>(position)])
            widest = std::max(widest, (*row)[static_cast<std::size_t>(position)]->textWidth(painter));
    }
    return 10 + widest;
}

std::vector<int> GridColumns::getVisibleColumnIds() const
{
    std::vector<int> ids;
    if (!m_grid.hasScrollBar(0)) {
        ids = m_grid.getColumnIds();
    } else {
        const int frozen = m_grid.frozenWidth();
        const int start = frozen + m_grid.m_hBar->value();
        const int end = start + m_grid.geometry().width();
        for (int i = 0; i <= m_grid.m_lastFrozen && i < static_cast<int>(m_grid.m_headers.size()); ++i)
            ids.push_back(m_grid.m_headers[static_cast<std::size_t>(i)]->getId());
        int x = 0;
        int first = -1;
        int last = -1;
        for (int i = 0; i < static_cast<int>(m_grid.m_headers.size()); ++i) {
            if (x >= start && x < end) {
                if (first < 0)
                    first = i;
                last = i;
            }
            x += i < static_cast<int>(m_grid.m_widths.size()) ? m_grid.m_widths[static_cast<std::size_t>(i)]
                                                              : 0;
        }
        if (first >= 0) {
            const int from = std::max(0, first - 1);
            const int to = std::min(static_cast<int>(m_grid.m_headers.size()) - 1, last + 1);
            for (int i = from; i <= to; ++i)
                ids.push_back(m_grid.m_headers[static_cast<std::size_t>(i)]->getId());
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool GridColumns::setSort(int column, int order)
{
    const bool changed = column != m_grid.m_sortColumn || order != m_grid.m_sortOrder;
    m_grid.m_sortColumn = column;
    m_grid.m_sortOrder = order;
    bool marks = false;
    for (std::size_t i = 0; i < m_grid.m_headers.size(); ++i)
        marks
            |= m_grid.m_headers[i]->setSortMark(static_cast<int>(i) == column ? order : HeaderItem::Unsorted);
    if (marks)
        m_grid.m_headerImage.setDirty(true);
    return changed;
}

bool GridColumns::sortRows(int order, int column)
{
    for (std::size_t p = 0; p < m_grid.m_headers.size(); ++p) {
        const int mark = m_grid.m_headers[p]->sortMark();
        if (mark == HeaderItem::Ascending || mark == HeaderItem::Descending) {
            const bool changed = m_grid.setSort(static_cast<int>(p), mark);
            gridItem::stableSortRows(m_grid.m_store.rows(), mark, static_cast<int>(p));
            return changed;
        }
    }
    if (column < 0)
        return false;
    bool changed = false;
    if (column < static_cast<int>(m_grid.m_headers.size())) {
        changed = m_grid.setSort(column, order);
        m_grid.m_headers[static_cast<std::size_t>(column)]->setSortMark(order);
        m_grid.m_headerImage.setDirty(true);
    }
    gridItem::stableSortRows(m_grid.m_store.rows(), order, column);
    return changed;
}

void GridColumns::markColumnChanged(int position)
{
    m_grid.m_changedColumns.insert(position);
}

bool GridColumns::sortIfNeeded()
{
    if (!m_grid.m_changedColumns.empty() && m_grid.m_changedColumns.count(m_grid.m_sortColumn) == 0)
        return false;
    m_grid.sortRows(m_grid.m_sortOrder, m_grid.m_sortColumn);
    m_grid.m_changedColumns.clear();
    return true;
}

void GridColumns::resetScrollAndSort(int order, int column)
{
    if (m_grid.m_hBar)
        m_grid.m_hBar->setValue(0);
    if (m_grid.m_vBar)
        m_grid.m_vBar->setValue(0);
    m_grid.m_headerImage.setDirty(true);
    m_grid.setSort(column, order);
}

void GridColumns::moveColumn(int columnId, int target)
{
    if (target >= static_cast<int>(m_grid.m_headers.size()))
        return;
    int from = -1;
    for (std::size_t i = 0; i < m_grid.m_headers.size(); ++i) {
        if (m_grid.m_headers[i]->getId() == columnId)
            from = static_cast<int>(i);
    }
    if (target == from)
        return;
    if (from >= 0) {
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
        const HeaderItemPtr moved = m_grid.m_headers[static_cast<std::size_t>(from)];
        rearrange(m_grid.m_headers, moved);
        for (const GridRowPtr &row : m_grid.m_store.rows()) {
            const BaseItemPtr cell
                = from < static_cast<int>(row->size()) ? (*row)[static_cast<std::size_t>(from)] : nullptr;
            if (from < static_cast<int>(row->size()))
                rearrange(*row, cell);
        }
    }
    m_grid.rebuildColumns();
    m_grid.applyScale();
    m_grid.setFlag(Canvas::FlagDirty, true);
    emit m_grid.sigColChange(m_grid.getColumnIds());
}

void GridColumns::removeColumn(int columnId)
{
    const auto it = std::find_if(m_grid.m_headers.begin(), m_grid.m_headers.end(),
                                 [columnId](const HeaderItemPtr &h) { return h->getId() == columnId; });
    if (it == m_grid.m_headers.end())
        return;
    const std::size_t p = static_cast<std::size_t>(it - m_grid.m_headers.begin());
    m_grid.m_headers.erase(it);
    for (const GridRowPtr &row : m_grid.m_store.rows()) {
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
