/*
 * Ties a grid's parts together: the row store, the columns, the viewport with its scroll bars, the
 * selection, the painter and the input handling, most of them reached through short forwarding
 * methods. Cells are written by row key and column id, which are turned into a listed row and a
 * position, and read back by position. Layout runs in setGeometry, which fits the column widths,
 * decides which bars are needed and then hands the rectangles to the viewport. The data changes
 * here don't paint; selection changes set FlagDirty, and a layout left pending is carried out by
 * update.
 */
#include "canvas/grid/GridCtrl.h"

#include <algorithm>

#include "canvas/skin/FontManager.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItem;
using manager::FontManager;

namespace {

// Stands for "no row": getRowKey returns it for a position without a row, and getSelectedKeys
// leaves out rows whose key equals it.
const RowKey kNoRow {-1, std::string()};

// Qt can pass these types through queued signal connections only when they are registered under
// the names used in the signals.
bool registerTypes()
{
    qRegisterMetaType<canvas::grid::RowKey>("canvas::grid::RowKey");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    return true;
}

} // namespace

GridCtrl::GridCtrl()
{
    // A static local is initialised once per process, so the registration runs with the first grid
    // and not again for later ones.
    static const bool registered = registerTypes();
    (void)registered;
    // The framework's default margins widen the content rectangle by a
    // pixel; the grid's rows start at its geometry.
    setMargins(0, 0, 0, 0);
    setFontId(200);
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
    // The row is grown before noteSeen, so the store is told about it at its final size, and
    // callers can index position straight away.
    growRow(row, position);
    m_store.noteSeen(slot, row);
    return row;
}

// Grows to the full column count rather than just to position, so filling a row cell by cell
// doesn't resize it each time. New cells are null, and a row that is already long enough is left
// alone.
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
    // The selection refers to rows by pointer, so the replaced row's place in it has to pass to
    // the new row; otherwise it would go on naming a row that is no longer listed.
    m_selection.replaceRow(old, row);
}

// False means the column id is unknown, and in that case no row is made for the key.
bool GridCtrl::setCell(const RowKey &key, int columnId, const BaseItemPtr &item)
{
    const int position = m_columns.getColumnPos(columnId);
    if (position < 0)
        return false;
    setCellAt(key, position, item);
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
    const int position = m_columns.getColumnPos(columnId);
    if (position < 0)
        return nullptr;
    // A reference into the row, so the assignment below stores the new item in the grid. An item
    // of another type is replaced and its content isn't carried over.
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
    // Fills the gap with empty rows: asking for position 3 in a grid of one row appends three.
    // They go straight into the row list, without a key being given here.
    while (static_cast<int>(m_store.rows().size()) <= rowPosition)
        m_store.rows().push_back(std::make_shared<GridRow>());
    GridRow &row = *m_store.rows()[static_cast<std::size_t>(rowPosition)];
    growRow(row, position);
    row[static_cast<std::size_t>(position)] = item;
}

// Null stands for a missing row, a position beyond the row's cells and a cell that was never set,
// so callers need only one check.
BaseItemPtr GridCtrl::cellAt(int rowPosition, int position) const
{
    const GridRowPtr row = rowAt(rowPosition);
    if (!row || position < 0 || position >= static_cast<int>(row->size()))
        return nullptr;
    return (*row)[static_cast<std::size_t>(position)];
}

// Returns -1 for an unknown column id and 0 once the store has been asked to clear the cell.
int GridCtrl::clearColumn(int keyInt, int columnId)
{
    const int position = m_columns.getColumnPos(columnId);
    if (position < 0)
        return -1;
    m_store.clearCell(keyInt, static_cast<std::size_t>(position));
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

// Gives -1 for a key without a row; selectRowAt and ensureRowVisible accept that value, so callers
// can pass the result on unchecked.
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
    // Has to run while the store still holds its rows, since it walks them to reset their cells.
    clearData();
    m_store.clear();
    m_selection.clear();
    // Lays out again with the same rectangle, because the scroll bars depend on the row count,
    // which has just changed.
    if (geometry().isValid())
        setGeometry(geometry());
    Canvas::clearData();
}

// Keeps the rows and their text cells and resets only the cells that aren't text. Recorded column
// changes, the current cell and the selection anchor are dropped as well.
void GridCtrl::clearData()
{
    m_columns.clearChanges();
    for (const GridRowPtr &row : m_store.rows()) {
        for (const BaseItemPtr &cell : *row) {
            if (cell && !cell->isText())
                cell->reset();
        }
    }
    m_selection.setCurrent({-1, -1});
    m_selection.setAnchor(-1);
    if (geometry().isValid())
        setGeometry(geometry());
    Canvas::clearData();
}

int GridCtrl::getCellCount(int position) const
{
    // With 5 known columns, position 2 gives 5 and position 7 gives 8, so the result always has
    // room for position.
    return std::max(position + 1, m_columns.columnCount());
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
    m_viewport.setRowHeight(height);
}

void GridCtrl::setScrollBarThickness(int thickness)
{
    m_viewport.setThickness(thickness);
}

// The order of the checks matters: a hidden header takes no height even with fixed sizes.
// Otherwise the base height is scaled and cut to whole pixels, so 24 at a factor of 1.5 gives 36.
int GridCtrl::headerHeight() const
{
    if (testFlag(FlagHeaderHidden))
        return 0;
    if (testFlag(FlagFixedSizes))
        return m_columns.baseHeaderHeight();
    return static_cast<int>(m_columns.baseHeaderHeight() * FontManager::instance().yFactor(fontId()));
}

int GridCtrl::totalWidth()
{
    return m_columns.totalWidth(geometry(), rowCount(), m_viewport.rowHeight(), m_viewport.thickness());
}

int GridCtrl::frozenWidth() const
{
    return m_columns.frozenWidth();
}

std::pair<int, int> GridCtrl::visibleRows() const
{
    return m_viewport.visibleRows();
}

bool GridCtrl::isLastRowVisible() const
{
    return m_viewport.isLastRowVisible();
}

void GridCtrl::ensureRowVisible(int position, bool makeCurrent)
{
    // Lets callers pass the -1 of a failed search; neither the scroll position nor the current
    // cell changes then.
    if (position < 0 || position >= rowCount())
        return;
    m_viewport.scrollToRow(position);
    if (makeCurrent)
        m_selection.setCurrent({position, 0});
}

// ---- scroll bars

bool GridCtrl::hasScrollBar(int orientation) const
{
    return m_viewport.hasScrollBar(orientation);
}

void GridCtrl::placeScrollBar(int orientation, const QRect &content, int need)
{
    m_viewport.placeScrollBar(orientation, content, need);
}

void GridCtrl::removeScrollBar(int orientation)
{
    m_viewport.removeScrollBar(orientation);
}

// ---- layout

void GridCtrl::setGeometry(const QRect &rect)
{
    // An invalid rectangle is ignored and the former layout stays in force.
    if (!rect.isValid())
        return;
    if (rect != geometry()) {
        // The total can depend on the geometry, and the header is drawn to fit it, so both are
        // renewed when the rectangle changes. A repeated layout with the same rectangle keeps
        // them.
        m_columns.invalidateTotalWidth();
        m_painter.markHeaderDirty();
    }
    SimpleCanvas::setGeometry(rect);
    if (m_columns.hasFractionWidths()) {
        // The bars aren't placed yet, so the room for a vertical one is taken off beforehand when
        // the rows won't fit; the fractions then share out only the width that stays visible.
        int width = contentRect().width();
        if (!testFlag(FlagNoScrollBars) && m_viewport.rowsOverflow(contentRect().height(), 0))
            width -= m_viewport.thickness();
        m_columns.fitFractions(width);
        m_painter.markHeaderDirty();
    }
    SimpleCanvas::setGeometry(rect);
    const QRect content = contentRect();
    const int thickness = m_viewport.thickness();
    // A set of bits: 1 asks for the horizontal bar, 2 for the vertical one.
    int need = 0;
    if (!testFlag(FlagNoScrollBars)) {
        if (m_viewport.rowsOverflow(content.height(), 0))
            need |= 2;
        if (totalWidth() > content.width() && !testFlag(FlagNoHorizontalBar))
            need |= 1;
        // Each bar takes room from the other direction, so one bar can make the second necessary.
        // With a content width of 300, a thickness of 10 and columns of 295, the columns fit at
        // first; once the rows need a vertical bar only 290 are left, and need becomes 3.
        if ((need & 2) && need != 3 && totalWidth() > content.width() - thickness
            && !testFlag(FlagNoHorizontalBar))
            need |= 1;
        // The same check the other way round: the rows are tested again with the height that the
        // horizontal bar takes.
        if ((need & 1) && need != 3 && m_viewport.rowsOverflow(content.height(), thickness))
            need |= 2;
    }
    m_viewport.setRects(content, headerHeight());
    if (testFlag(FlagNoScrollBars))
        need = 0;
    m_viewport.placeBars(content, need, true);
    if (hasScrollBar(1) && m_columns.hasPixelWidths()
        && m_columns.widths().size() == m_columns.baseWidths().size() && rect.width() > 0) {
        // From the base widths every time, so repeated layouts never compound.
        const double factor = double(rect.width() - thickness) / rect.width();
        const double scale = testFlag(FlagFixedSizes) ? 1.0 : FontManager::instance().yFactor(fontId());
        m_columns.scaleFromBase(factor, scale);
        // The bars were placed for the widths before scaling, so they are placed once more for the
        // new ones; need itself isn't worked out again.
        m_viewport.placeBars(content, need, false);
    }
}

void GridCtrl::applyScale()
{
    // With fixed sizes the column widths stay as they are. Otherwise they are taken from the base
    // widths, so calling this repeatedly gives the same result.
    if (testFlag(FlagFixedSizes)) {
        m_viewport.applyScale(true, 1.0);
    } else {
        const double s = FontManager::instance().yFactor(fontId());
        m_viewport.applyScale(false, s);
        m_columns.scaleFromBase(s, 1.0);
    }
    Canvas::applyScale();
}

void GridCtrl::update()
{
    if (m_viewport.isLayoutPending()) {
        const bool follow = testFlag(FlagFollowEnd);
        // Following the end holds for one layout only: the flag is cleared here, and whoever wants
        // the next layout to follow has to set it again.
        setFlag(FlagFollowEnd, false);
        m_viewport.setLayoutPending(false);
        if (geometry().isValid())
            setGeometry(geometry());
        // Comes after setGeometry, because only the new layout settles whether there is a vertical
        // bar and how many rows it has to cover.
        if (follow && hasScrollBar(1))
            m_viewport.bar(1)->setValue(rowCount() * m_viewport.rowHeight());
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

// The flashes move on first, so that the update already works with their new state.
void GridCtrl::slotDelayRedraw()
{
    m_painter.stepFlashes();
    update();
}

void GridCtrl::slotScrollPos(int, int)
{
    // From now on selectAndShow leaves the scroll position alone, so a selection made by the
    // program doesn't pull the view away; clear lifts this again.
    setFlag(FlagUserScrolled, true);
    repaint();
    onScrolled();
}

// ---- hit tests

std::pair<int, int> GridCtrl::hitTestCell(const QPoint &point) const
{
    return m_viewport.hitTestCell(point);
}

int GridCtrl::hitTestHeader(const QPoint &point) const
{
    return m_viewport.hitTestHeader(point);
}

int GridCtrl::hitTestRow(const QPoint &point)
{
    // Besides answering, the call forgets the current cell, so it isn't a pure query like
    // hitTestCell.
    m_selection.setCurrent({-1, -1});
    return hitTestCell(point).first;
}

// True only when the point leads to another cell than before, so callers can skip work while the
// mouse stays within one cell.
bool GridCtrl::updateCurrentCell(const QPoint &point)
{
    const std::pair<int, int> previous = m_selection.current();
    m_selection.setCurrent(hitTestCell(point));
    return m_selection.current() != previous;
}

// ---- selection

bool GridCtrl::isSelected(const GridRowPtr &row) const
{
    return m_selection.isSelected(row);
}

void GridCtrl::selectRowAt(int position, bool on)
{
    const GridRowPtr row = rowAt(position);
    if (!row) {
        // No row there: a single selection is emptied, nothing is inserted,
        // so the arrow keys keep working from the next real selection.
        if (m_style & StyleSingleSelection)
            m_selection.selected().clear();
        setFlag(FlagDirty, true);
        return;
    }
    setSelected(row, on);
}

// A key without a row ends in the no-row branch of selectRowAt: under StyleSingleSelection this
// empties the selection instead of leaving the old one.
void GridCtrl::selectRow(const RowKey &key, bool on)
{
    selectRowAt(findRow(key), on);
}

void GridCtrl::setSelected(const GridRowPtr &row, bool on)
{
    m_selection.select(row, on, (m_style & StyleSingleSelection) != 0);
    setFlag(FlagDirty, true);
}

// Replaces the whole set of checked rows and skips keys without a row. The view scrolls to the
// first key found in the order given, not to the topmost row: with keys at rows 7 and 2 it goes to
// 7. The current cell stays where it is.
void GridCtrl::setChecked(const std::vector<RowKey> &keys)
{
    m_selection.checked().clear();
    int first = -1;
    for (const RowKey &key : keys) {
        const int position = findRow(key);
        if (position < 0)
            continue;
        m_selection.checked().insert(rowAt(position));
        if (first < 0)
            first = position;
    }
    if (first >= 0)
        ensureRowVisible(first, false);
}

bool GridCtrl::isChecked(const GridRowPtr &row) const
{
    return m_selection.isChecked(row);
}

void GridCtrl::selectAndShow(const RowKey &key, bool on)
{
    selectRow(key, on);
    // The row is selected in any case; only the scrolling and the change of the current cell
    // depend on the user not having scrolled.
    if (!testFlag(FlagUserScrolled))
        ensureRowVisible(findRow(key), true);
}

void GridCtrl::showSelection()
{
    if (m_selection.selected().empty())
        return;
    ensureRowVisible(findRowIndex(*m_selection.selected().begin()), true);
}

// Steps from the first selected row, or goes to row 0 when nothing is selected or that row is no
// longer listed, whatever delta is. The result is held within the rows: from row 8 of 10, a delta
// of 5 gives 13 and ends at 9.
void GridCtrl::moveSelection(int delta)
{
    int p = 0;
    if (!m_selection.selected().empty()) {
        const int first = findRowIndex(*m_selection.selected().begin());
        p = first < 0 ? 0 : first + delta;
    }
    p = std::max(0, std::min(p, rowCount() - 1));
    // Without rows the clamp above still yields 0, which names no row, so nothing may be selected
    // or signalled.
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
    for (const GridRowPtr &row : m_selection.selected()) {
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

// GridColumns returns here through its grid reference for setSort and sortRows, so the sort state
// changes through the grid's own methods as well as through the columns.
bool GridCtrl::sortRows(int order, int column)
{
    return m_columns.sortRows(order, column);
}

void GridCtrl::markColumnChanged(int position)
{
    m_columns.markColumnChanged(position);
}

// Rows are sorted here only if the sort column was marked by markColumnChanged or no change is
// recorded; the result tells whether a sort ran.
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

bool GridCtrl::mouseHover(const QPoint &pos)
{
    BaseItemPtr item;
    const std::pair<int, int> cell = hitTestCell(pos);
    // Cells come before the header, which is tried only when the point hits no row and the style
    // doesn't exclude header titles.
    if (cell.first >= 0) {
        item = cellAt(cell.first, cell.second);
    } else if (!(m_style & StyleNoHeaderTitles)) {
        const int position = hitTestHeader(pos);
        if (position >= 0 && position < static_cast<int>(headers().size()))
            item = headers()[static_cast<std::size_t>(position)];
    }
    // Only text that was cut short gets a tip. In every other case, including a point over
    // nothing, the signal closes a tip left from an earlier position.
    if (item && item->isElided())
        showTextTip(item->text());
    else
        emit sigCloseTip();
    return SimpleCanvas::mouseHover(pos);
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
