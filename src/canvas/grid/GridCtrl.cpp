#include "canvas/grid/GridCtrl.h"

#include <algorithm>

#include <QTimer>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItem;
using manager::ColorManager;
using manager::FontManager;

namespace {

const RowKey kNoRow {-1, std::string()};

bool registerTypes()
{
    qRegisterMetaType<canvas::grid::RowKey>("canvas::grid::RowKey");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    return true;
}

} // namespace

GridCtrl::GridCtrl()
{
    static const bool registered = registerTypes();
    (void)registered;
    // The framework's default margins widen the content rectangle by a
    // pixel; the grid's rows start at its geometry.
    setMargins(0, 0, 0, 0);
    setFontId(200);
    m_textColor = ColorManager::instance().color(2);
    setSort(0, 1);
}

GridCtrl::~GridCtrl() = default;

// ---- rows and cells

// The row of a key, made and listed when missing, with room for a cell at
// position.
GridRow &GridCtrl::rowForCell(const RowKey &key, int position)
{
    std::size_t slot = GridRowStore::kNoSlot;
    GridRow &row = m_store.listRow(key, position, slot);
    growRow(row, position);
    m_store.noteSeen(slot, row);
    return row;
}

void GridCtrl::growRow(GridRow &row, int position) const
{
    if (static_cast<int>(row.size()) < position + 1)
        row.resize(static_cast<std::size_t>(getCellCount(position)));
}

void GridCtrl::setRow(const RowKey &key, const GridRowPtr &row)
{
    if (!row)
        return;
    const GridRowPtr old = m_store.setRow(key, row);
    if (!old)
        return;
    if (m_selection.erase(old))
        m_selection.insert(row);
    if (m_checked.erase(old))
        m_checked.insert(row);
}

bool GridCtrl::setCell(const RowKey &key, int columnId, const BaseItemPtr &item)
{
    const auto it = m_columnMap.find(columnId);
    if (it == m_columnMap.end())
        return false;
    setCellAt(key, it->second, item);
    return true;
}

void GridCtrl::setCellAt(const RowKey &key, int position, const BaseItemPtr &item)
{
    if (position < 0)
        return;
    rowForCell(key, position)[static_cast<std::size_t>(position)] = item;
}

BaseItemPtr GridCtrl::getOrCreateCell(const RowKey &key, int columnId, int itemType)
{
    const auto it = m_columnMap.find(columnId);
    if (it == m_columnMap.end())
        return nullptr;
    const int position = it->second;
    BaseItemPtr &cell = rowForCell(key, position)[static_cast<std::size_t>(position)];
    if (cell && cell->getType() == itemType)
        return cell;
    cell = gridItem::createGridItem(itemType);
    return cell;
}

void GridCtrl::setCellAtIndex(int rowPosition, int position, const BaseItemPtr &item)
{
    if (rowPosition < 0 || position < 0)
        return;
    while (static_cast<int>(m_store.rows().size()) <= rowPosition)
        m_store.rows().push_back(std::make_shared<GridRow>());
    GridRow &row = *m_store.rows()[static_cast<std::size_t>(rowPosition)];
    growRow(row, position);
    row[static_cast<std::size_t>(position)] = item;
}

BaseItemPtr GridCtrl::cellAt(int rowPosition, int position) const
{
    const GridRowPtr row = rowAt(rowPosition);
    if (!row || position < 0 || position >= static_cast<int>(row->size()))
        return nullptr;
    return (*row)[static_cast<std::size_t>(position)];
}

int GridCtrl::clearColumn(int keyInt, int columnId)
{
    const auto it = m_columnMap.find(columnId);
    if (it == m_columnMap.end())
        return -1;
    m_store.clearCell(keyInt, static_cast<std::size_t>(it->second));
    return 0;
}

void GridCtrl::resetRowCells(const GridRowPtr &row)
{
    if (!row)
        return;
    for (const BaseItemPtr &cell : *row) {
        if (cell)
            cell->reset();
    }
}

bool GridCtrl::hasRow(const RowKey &key) const
{
    return m_store.isListed(key);
}

int GridCtrl::findRowIndex(const GridRowPtr &row) const
{
    return m_store.indexOf(row);
}

int GridCtrl::findRow(const RowKey &key) const
{
    const GridRowPtr row = m_store.rowOf(key);
    return row ? m_store.indexOf(row) : -1;
}

RowKey GridCtrl::keyOfRow(const GridRowPtr &row) const
{
    return m_store.keyOf(row);
}

RowKey GridCtrl::getRowKey(int position) const
{
    const GridRowPtr row = rowAt(position);
    return row ? keyOfRow(row) : kNoRow;
}

GridRowPtr GridCtrl::rowAt(int position) const
{
    return m_store.rowAt(position);
}

void GridCtrl::clear()
{
    setFlag(FlagUserScrolled, false);
    clearData();
    m_store.clear();
    m_checked.clear();
    m_selection.clear();
    if (geometry().isValid())
        setGeometry(geometry());
    Canvas::clearData();
}

void GridCtrl::clearData()
{
    m_changedColumns.clear();
    for (const GridRowPtr &row : m_store.rows()) {
        for (const BaseItemPtr &cell : *row) {
            if (cell && !cell->isText())
                cell->reset();
        }
    }
    m_current = {-1, -1};
    m_anchor = -1;
    if (geometry().isValid())
        setGeometry(geometry());
    Canvas::clearData();
}

int GridCtrl::getCellCount(int position) const
{
    return std::max(position + 1, static_cast<int>(m_columnMap.size()));
}

// ---- columns

void GridCtrl::addColumn(const HeaderItem &header)
{
    m_columns.addColumn(header);
}

void GridCtrl::rebuildColumns()
{
    m_columns.rebuildColumns();
}

std::vector<int> GridCtrl::getColumnIds() const
{
    return m_columns.getColumnIds();
}

int GridCtrl::getColumnPos(int columnId) const
{
    return m_columns.getColumnPos(columnId);
}

int GridCtrl::getColumnId(int position) const
{
    return m_columns.getColumnId(position);
}

int GridCtrl::getColumnTextFlags(int columnId) const
{
    return m_columns.getColumnTextFlags(columnId);
}

int GridCtrl::columnTextFlagsAt(int position) const
{
    return m_columns.columnTextFlagsAt(position);
}

void GridCtrl::setHeaderSet(const std::vector<HeaderItemPtr> &headers, int height)
{
    m_columns.setHeaderSet(headers, height);
}

void GridCtrl::setWidths(const std::vector<int> &widths)
{
    m_columns.setWidths(widths);
}

void GridCtrl::setColumnWidth(int position, int width)
{
    m_columns.setColumnWidth(position, width);
}

int GridCtrl::naturalColumnWidth(int position)
{
    return m_columns.naturalColumnWidth(position);
}

std::vector<int> GridCtrl::getVisibleColumnIds() const
{
    return m_columns.getVisibleColumnIds();
}

// ---- style and sizes

void GridCtrl::setStyleFlag(int bits, bool on)
{
    m_style = on ? (m_style | bits) : (m_style & ~bits);
}

void GridCtrl::setRowHeight(int height)
{
    // Rows of height 0 would divide by zero in scrolling and hit tests.
    m_rowHeight = std::max(1, height);
    m_baseRowHeight = m_rowHeight;
}

void GridCtrl::setScrollBarThickness(int thickness)
{
    m_thickness = thickness;
    m_baseThickness = thickness;
}

int GridCtrl::headerHeight() const
{
    if (testFlag(FlagHeaderHidden))
        return 0;
    if (testFlag(FlagFixedSizes))
        return m_headerHeight;
    return static_cast<int>(m_headerHeight * FontManager::instance().yFactor(fontId()));
}

int GridCtrl::totalWidth()
{
    if (m_widths.empty())
        return m_totalWidth;
    if (m_widths.back() == -1) {
        int width = geometry().width() - 1;
        if (static_cast<long>(rowCount()) * m_rowHeight > geometry().height())
            width -= m_thickness;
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

int GridCtrl::frozenWidth() const
{
    int sum = 0;
    for (int i = 0; i <= m_lastFrozen && i < static_cast<int>(m_widths.size()); ++i)
        sum += m_widths[static_cast<std::size_t>(i)];
    return sum;
}

std::pair<int, int> GridCtrl::visibleRows() const
{
    const int count = rowCount();
    if (!hasScrollBar(1))
        return {0, count - 1};
    int first = m_vBar->value() / m_rowHeight - 1;
    int last = first + m_rowsRect.height() / m_rowHeight + 1;
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (!m_rowsRect.isValid())
        last = first - 1000;
    return {first, last};
}

bool GridCtrl::isLastRowVisible() const
{
    if (!hasScrollBar(1))
        return true;
    const int t = m_rowsRect.top() + m_rowHeight * (rowCount() - 1) - m_vBar->value();
    if (t < m_rowsRect.top())
        return false;
    if (static_cast<int>(0.8 * m_rowHeight + t) > m_rowsRect.bottom())
        return false;
    return true;
}

void GridCtrl::ensureRowVisible(int position, bool makeCurrent)
{
    if (position < 0 || position >= rowCount())
        return;
    if (hasScrollBar(1)) {
        const int top = m_rowsRect.top() + position * m_rowHeight - m_vBar->value();
        if (top < m_rowsRect.top())
            m_vBar->setValue(position * m_rowHeight);
        else if (top + m_rowHeight > m_rowsRect.bottom())
            m_vBar->setValue((position + 1) * m_rowHeight - m_rowsRect.height());
    }
    if (makeCurrent)
        m_current = {position, 0};
}

// ---- scroll bars

bool GridCtrl::hasScrollBar(int orientation) const
{
    const ScrollBarCanvasPtr &bar = orientation == 0 ? m_hBar : m_vBar;
    if (!bar || !bar->isVisible())
        return false;
    const auto &kids = children();
    return std::find(kids.begin(), kids.end(), bar) != kids.end();
}

int GridCtrl::scrollValue(int orientation) const
{
    if (!hasScrollBar(orientation))
        return 0;
    return (orientation == 0 ? m_hBar : m_vBar)->value();
}

void GridCtrl::placeScrollBar(int orientation, const QRect &content, int need)
{
    ScrollBarCanvasPtr &bar = orientation == 0 ? m_hBar : m_vBar;
    if (!bar) {
        bar = createScrollBarCanvas(orientation);
        connect(bar.get(), &ScrollBarCanvas::sigScrollPos, this, &GridCtrl::slotScrollPos);
    }
    QRect rows = content;
    QRect area = content;
    const int header = headerHeight();
    if (header > 0) {
        rows.setTop(rows.top() + header);
        if (orientation == 1)
            area.setTop(area.top() + header);
    }
    if (orientation == 1)
        area.setLeft(area.right() - m_thickness);
    else
        area.setTop(area.bottom() - m_thickness);
    if (need == 3) {
        if (orientation == 1)
            area.setBottom(area.bottom() - m_thickness);
        else
            area.setRight(area.right() - m_thickness);
    }
    if (need & 1)
        rows.setBottom(rows.bottom() - m_thickness);
    if (need & 2)
        rows.setRight(rows.right() - m_thickness);
    m_rowsRect = rows;
    bar->setThickness(m_thickness);
    bar->setScrollArea(rows);
    bar->setGeometry(area);
    if (orientation == 0) {
        bar->setMaximum(totalWidth());
    } else {
        bar->setMaximum(rowCount() * m_rowHeight);
        bar->setLineStep(m_rowHeight);
    }
    addChild(bar);
    bar->setVisible(true);
}

void GridCtrl::removeScrollBar(int orientation)
{
    for (int o = 0; o < 2; ++o) {
        if (orientation != -1 && orientation != o)
            continue;
        const ScrollBarCanvasPtr &bar = o == 0 ? m_hBar : m_vBar;
        if (!bar)
            continue;
        // A bar taken away mid-drag must not keep the pointer confined.
        bar->setVisible(false);
        removeChild(bar);
    }
}

bool GridCtrl::rowsOverflow(int contentHeight, int reduction) const
{
    return static_cast<long>(rowCount()) * m_rowHeight > contentHeight - reduction - m_headerHeight;
}

void GridCtrl::placeBars(const QRect &content, int need, bool removeOthers)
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

// ---- layout

void GridCtrl::setGeometry(const QRect &rect)
{
    if (!rect.isValid())
        return;
    if (rect != geometry()) {
        m_totalWidth = -1;
        m_headerImage.setDirty(true);
    }
    SimpleCanvas::setGeometry(rect);
    if (!m_headers.empty() && m_headers.front()->width() < 1.0) {
        m_totalWidth = -1;
        m_widths.clear();
        int width = contentRect().width();
        if (!testFlag(FlagNoScrollBars) && rowsOverflow(contentRect().height(), 0))
            width -= m_thickness;
        int prev = 0;
        for (const HeaderItemPtr &header : m_headers) {
            const double f = header->width();
            m_widths.push_back(f > 0 ? static_cast<int>(f * width - prev) : width);
            prev = static_cast<int>(width * f);
        }
        m_headerImage.setDirty(true);
    }
    SimpleCanvas::setGeometry(rect);
    const QRect content = contentRect();
    int need = 0;
    if (!testFlag(FlagNoScrollBars)) {
        if (rowsOverflow(content.height(), 0))
            need |= 2;
        if (totalWidth() > content.width() && !testFlag(FlagNoHorizontalBar))
            need |= 1;
        if ((need & 2) && need != 3 && totalWidth() > content.width() - m_thickness
            && !testFlag(FlagNoHorizontalBar))
            need |= 1;
        if ((need & 1) && need != 3 && rowsOverflow(content.height(), m_thickness))
            need |= 2;
    }
    m_gridRect = m_rowsRect = content;
    if (headerHeight() > 0)
        m_rowsRect.setTop(m_rowsRect.top() + headerHeight());
    if (testFlag(FlagNoScrollBars))
        need = 0;
    placeBars(content, need, true);
    if (hasScrollBar(1) && !m_headers.empty() && m_headers.front()->width() > 1.0
        && m_widths.size() == m_baseWidths.size() && rect.width() > 0) {
        // From the base widths every time, so repeated layouts never compound.
        const double factor = double(rect.width() - m_thickness) / rect.width();
        const double scale = testFlag(FlagFixedSizes) ? 1.0 : FontManager::instance().yFactor(fontId());
        for (std::size_t i = 0; i < m_baseWidths.size(); ++i) {
            const int b = m_baseWidths[i];
            m_widths[i] = b >= 0 ? static_cast<int>(b * factor * scale) : b;
        }
        m_totalWidth = -1;
        placeBars(content, need, false);
    }
}

void GridCtrl::applyScale()
{
    if (testFlag(FlagFixedSizes)) {
        m_thickness = m_baseThickness;
        m_rowHeight = m_baseRowHeight;
    } else {
        const double s = FontManager::instance().yFactor(fontId());
        m_thickness = static_cast<int>(m_baseThickness * s);
        m_rowHeight = std::max(1, static_cast<int>(m_baseRowHeight * s));
        if (m_widths.size() == m_baseWidths.size()) {
            for (std::size_t i = 0; i < m_baseWidths.size(); ++i) {
                const int b = m_baseWidths[i];
                m_widths[i] = b >= 0 ? static_cast<int>(b * s) : b;
            }
            m_totalWidth = -1;
        }
    }
    Canvas::applyScale();
}

void GridCtrl::update()
{
    if (m_layoutPending) {
        const bool follow = testFlag(FlagFollowEnd);
        setFlag(FlagFollowEnd, false);
        m_layoutPending = false;
        if (geometry().isValid())
            setGeometry(geometry());
        if (follow && hasScrollBar(1))
            m_vBar->setValue(rowCount() * m_rowHeight);
    }
    Canvas::update();
}

void GridCtrl::setVisible(bool visible)
{
    registerRedraw(visible);
    Canvas::setVisible(visible);
}

// ---- painting

void GridCtrl::paint()
{
    m_painter.paint();
}

void GridCtrl::slotDelayRedraw()
{
    bool flashing = false;
    for (const GridRowPtr &row : m_store.rows()) {
        for (const BaseItemPtr &cell : *row) {
            if (cell)
                flashing |= cell->stepAge(true);
        }
    }
    if (flashing) {
        QTimer::singleShot(m_delayRedrawMs, this, &GridCtrl::slotDelayRedraw);
        setFlag(FlagRedrawPending, true);
    } else {
        setFlag(FlagRedrawPending, false);
    }
    update();
}

void GridCtrl::slotScrollPos(int, int)
{
    setFlag(FlagUserScrolled, true);
    repaint();
    onScrolled();
}

// ---- hit tests

int GridCtrl::matchColumn(int px, int left, int gridLeft, int gridWidth) const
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

std::pair<int, int> GridCtrl::hitTestCell(const QPoint &point) const
{
    if (!m_rowsRect.contains(point))
        return {-1, -1};
    const int left = m_rowsRect.left() - scrollValue(0);
    const int top = m_rowsRect.top() - scrollValue(1);
    int row = point.y() > top ? (point.y() - top) / m_rowHeight : -1;
    if (row >= rowCount())
        row = -1;
    if (row < 0)
        return {-1, -1};
    return {row, matchColumn(point.x(), left, m_gridRect.left(), m_gridRect.width())};
}

int GridCtrl::hitTestHeader(const QPoint &point) const
{
    const int hh = headerHeight();
    if (hh == 0 || point.y() < m_gridRect.top() || point.y() > m_gridRect.bottom()
        || !geometry().contains(point) || point.y() >= geometry().top() + hh)
        return -1;
    return matchColumn(point.x(), m_gridRect.left() - scrollValue(0), m_gridRect.left(), m_gridRect.width());
}

int GridCtrl::hitTestRow(const QPoint &point)
{
    m_current = {-1, -1};
    return hitTestCell(point).first;
}

bool GridCtrl::updateCurrentCell(const QPoint &point)
{
    const std::pair<int, int> previous = m_current;
    m_current = hitTestCell(point);
    return m_current != previous;
}

// ---- selection

bool GridCtrl::isSelected(const GridRowPtr &row) const
{
    return row && m_selection.count(row) != 0;
}

void GridCtrl::selectRowAt(int position, bool on)
{
    const GridRowPtr row = rowAt(position);
    if (!row) {
        // No row there: a single selection is emptied, nothing is inserted,
        // so the arrow keys keep working from the next real selection.
        if (m_style & StyleSingleSelection)
            m_selection.clear();
        setFlag(FlagDirty, true);
        return;
    }
    setSelected(row, on);
}

void GridCtrl::selectRow(const RowKey &key, bool on)
{
    selectRowAt(findRow(key), on);
}

void GridCtrl::setSelected(const GridRowPtr &row, bool on)
{
    if (m_style & StyleSingleSelection)
        m_selection.clear();
    if (row) {
        if (on)
            m_selection.insert(row);
        else
            m_selection.erase(row);
    }
    setFlag(FlagDirty, true);
}

void GridCtrl::setChecked(const std::vector<RowKey> &keys)
{
    m_checked.clear();
    int first = -1;
    for (const RowKey &key : keys) {
        const int position = findRow(key);
        if (position < 0)
            continue;
        m_checked.insert(rowAt(position));
        if (first < 0)
            first = position;
    }
    if (first >= 0)
        ensureRowVisible(first, false);
}

bool GridCtrl::isChecked(const GridRowPtr &row) const
{
    return row && m_checked.count(row) != 0;
}

void GridCtrl::selectAndShow(const RowKey &key, bool on)
{
    selectRow(key, on);
    if (!testFlag(FlagUserScrolled))
        ensureRowVisible(findRow(key), true);
}

void GridCtrl::showSelection()
{
    if (m_selection.empty())
        return;
    ensureRowVisible(findRowIndex(*m_selection.begin()), true);
}

void GridCtrl::moveSelection(int delta)
{
    int p = 0;
    if (!m_selection.empty()) {
        const int first = findRowIndex(*m_selection.begin());
        p = first < 0 ? 0 : first + delta;
    }
    p = std::max(0, std::min(p, rowCount() - 1));
    if (rowCount() == 0)
        return;
    ensureRowVisible(p, true);
    setSelected(rowAt(p), true);
    emit sigSelectChange(-1, getRowKey(p));
    setFlag(FlagDirty, true);
}

std::vector<RowKey> GridCtrl::getSelectedKeys() const
{
    std::vector<RowKey> keys;
    for (const GridRowPtr &row : m_selection) {
        const RowKey key = keyOfRow(row);
        if (key != kNoRow)
            keys.push_back(key);
    }
    return keys;
}

// ---- sorting

bool GridCtrl::setSort(int column, int order)
{
    return m_columns.setSort(column, order);
}

bool GridCtrl::sortRows(int order, int column)
{
    return m_columns.sortRows(order, column);
}

void GridCtrl::markColumnChanged(int position)
{
    m_columns.markColumnChanged(position);
}

bool GridCtrl::sortIfNeeded()
{
    return m_columns.sortIfNeeded();
}

void GridCtrl::resetScrollAndSort(int order, int column)
{
    m_columns.resetScrollAndSort(order, column);
}

void GridCtrl::moveColumn(int columnId, int target)
{
    m_columns.moveColumn(columnId, target);
}

void GridCtrl::removeColumn(int columnId)
{
    m_columns.removeColumn(columnId);
}

// ---- input

bool GridCtrl::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    return m_input.mouseMove(buttons, pos);
}

int GridCtrl::getCursor(const QPoint &pos)
{
    return m_input.getCursor(pos);
}

bool GridCtrl::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    return m_input.leftPress(buttons, pos);
}

bool GridCtrl::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    return m_input.leftRelease(buttons, pos);
}

bool GridCtrl::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    return m_input.leftDoubleClick(buttons, pos);
}

bool GridCtrl::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    return m_input.rightPress(buttons, pos);
}

bool GridCtrl::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                        const QPoint &cursorPos, bool autoRepeat)
{
    return m_input.keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

} // namespace grid
} // namespace canvas
