/*
 * Turns mouse and key events into changes of selection, current cell, column order and sorting. A
 * left press records the header column it hit, moves update the column being dragged over, and the
 * release compares the two to tell a drag from a click on a title. State is changed before the
 * matching signal is emitted on the grid, so a slot sees the new state. Events not used here go to
 * SimpleCanvas, called by its qualified name because a plain virtual call would enter the grid's
 * own override again.
 */
#include "canvas/grid/GridInput.h"

#include <algorithm>

#include <QCursor>
#include <QWidget>

#include "canvas/grid/CheckItem.h"
#include "canvas/grid/GridColumns.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/GridPainter.h"
#include "canvas/grid/GridSelection.h"
#include "canvas/grid/GridViewport.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace grid {

using gridItem::HeaderItem;

namespace {

// Sent with sigSelectChange when a click clears the selection, and compared with keyOfRow's result
// in rightPress to leave out rows without a key of their own.
const RowKey kNoRow {-1, std::string()};

} // namespace

// Binds references and nothing more. GridCtrl builds this as a member while its own constructor is
// still under way, so don't call the grid from here.
GridInput::GridInput(GridCtrl &grid, const GridRowStore &store, GridSelection &selection,
                     const GridColumns &columns, GridViewport &viewport, GridPainter &painter)
    : m_grid(grid)
    , m_store(store)
    , m_selection(selection)
    , m_columns(columns)
    , m_viewport(viewport)
    , m_painter(painter)
{
}

bool GridInput::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    // With cell tracking, moves only update the current cell; they never reach column dragging or
    // SimpleCanvas.
    if (m_grid.style() & GridCtrl::StyleCellTracking) {
        if (m_grid.updateCurrentCell(pos))
            m_grid.repaint();
        return false;
    }
    if ((buttons & Qt::LeftButton) && m_grid.geometry().contains(pos)
        && (m_grid.style() & GridCtrl::StyleMovableColumns)) {
        // Overwritten on every move with the button held, so it holds the title under the pointer
        // now, or a negative value once the pointer has left the titles. leftRelease relies on
        // that.
        m_draggedColumn = m_grid.hitTestHeader(pos);
        if (m_draggedColumn >= 0) {
            if (QWidget *host = m_grid.hostWidget())
                host->setCursor(QCursor(Qt::DragCopyCursor));
            return true;
        }
    }
    return m_grid.SimpleCanvas::mouseMove(buttons, pos);
}

int GridInput::getCursor(const QPoint &pos)
{
    // With cell tracking the arrow is shown only while there is a current cell; otherwise
    // SimpleCanvas picks the cursor.
    if (m_grid.geometry().contains(pos)
        && (!(m_grid.style() & GridCtrl::StyleCellTracking)
            || (m_selection.current().first >= 0 && m_selection.current().second >= 0)))
        return Qt::ArrowCursor;
    return m_grid.SimpleCanvas::getCursor(pos);
}

// Works in two stages. Ctrl and Shift presses inside the grid rectangle edit the selected set, set
// handled and skip the second stage, so they neither move the current cell nor emit
// sigSelectChange. Other presses go on to the header, check boxes and row selection.
bool GridInput::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    bool handled = false;
    if (m_viewport.gridRect().contains(pos)) {
        const int modifiers = utils::currentKeyboardModifiers();
        const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
        const bool shift = (modifiers & Qt::ShiftModifier) != 0;
        bool repaintDue = false;
        if (ctrl) {
            handled = true;
            const int r = m_grid.hitTestRow(pos);
            if (r >= 0) {
                const GridRowPtr row = m_grid.rowAt(r);
                if (m_grid.isSelected(row))
                    m_selection.selected().erase(row);
                else
                    m_selection.selected().insert(row);
                repaintDue = true;
            }
        }
        // Not an else: with both keys down, Ctrl toggles the row first, then Shift clears the set
        // and selects the range, so Shift decides the result.
        if (shift) {
            handled = true;
            const int r = m_grid.hitTestRow(pos);
            if (r >= 0) {
                // An anchor that is unset or beyond the last row can't start a range, so the
                // pressed row takes its place. Otherwise the anchor stays put: with anchor 3,
                // Shift on row 6 selects 3 to 6, and Shift on row 1 after that selects 1 to 3.
                if (m_selection.anchor() == -1 || m_selection.anchor() >= m_grid.rowCount())
                    m_selection.setAnchor(r);
                m_selection.selected().clear();
                for (int i = std::min(r, m_selection.anchor()); i <= std::max(r, m_selection.anchor()); ++i)
                    m_selection.selected().insert(m_grid.rowAt(i));
            }
            repaintDue = true;
        }
        if (repaintDue)
            m_grid.repaint();
        // Only a plain press moves the anchor; a Ctrl press leaves it where it was.
        if (!ctrl && !shift)
            m_selection.setAnchor(m_grid.hitTestRow(pos));
    }
    if (!handled && m_grid.geometry().contains(pos)) {
        // Both start equal, so a release without a move between titles is never taken for a drag.
        m_pressedColumn = m_draggedColumn = m_grid.hitTestHeader(pos);
        // While row numbers are on, a press on the title of column 0 stops here and leaves the
        // current cell and selection alone.
        if (m_pressedColumn == 0 && (m_grid.style() & GridCtrl::StyleRowNumbers))
            return false;
        if (m_viewport.gridRect().contains(pos)
            && (m_grid.style() & (GridCtrl::StyleCellTracking | GridCtrl::StyleSingleSelection)))
            m_grid.updateCurrentCell(pos);
        if (m_selection.current().first >= 0 && m_selection.current().second >= 0) {
            const BaseItemPtr item = m_grid.cellAt(m_selection.current().first, m_selection.current().second);
            // The type test is what makes the static_cast valid. A check box takes the press for
            // itself: the return keeps the row's selection as it was.
            if (item && item->getType() == gridItem::CheckItemType) {
                auto &check = static_cast<gridItem::CheckItem &>(*item);
                check.toggle();
                emit m_grid.sigCheck(m_grid.getRowKey(m_selection.current().first), check.checked() != 0);
                m_grid.repaint();
                return true;
            }
        }
        if (m_selection.current().first >= 0) {
            const GridRowPtr row = m_grid.rowAt(m_selection.current().first);
            const RowKey key = m_grid.getRowKey(m_selection.current().first);
            // Cell tracking comes before single selection: it reports the cell and leaves the
            // selected rows unchanged.
            if ((m_grid.style() & GridCtrl::StyleCellTracking) && m_selection.current().second >= 0) {
                handled = true;
                emit m_grid.sigSelectChange(m_selection.current().second, key);
            } else if (m_grid.style() & GridCtrl::StyleSingleSelection) {
                if (!m_grid.isSelected(row)) {
                    handled = true;
                    m_grid.setSelected(row, true);
                    emit m_grid.sigSelectChange(m_selection.current().second, key);
                    // A press on a row already selected has two outcomes below: StyleKeepSelection
                    // reports the row again, and without it the row is deselected. Neither sets
                    // handled, so SimpleCanvas gets those presses too.
                    m_grid.repaint();
                } else if (m_grid.style() & GridCtrl::StyleKeepSelection) {
                    m_grid.setSelected(row, true);
                    emit m_grid.sigSelectChange(m_selection.current().second, key);
                    m_grid.repaint();
                } else {
                    m_grid.setSelected(row, false);
                    // Only the row is reset; the column stays, and goes out with the signal.
                    m_selection.setCurrentRow(-1);
                    emit m_grid.sigSelectChange(m_selection.current().second, kNoRow);
                    m_grid.repaint();
                }
            }
        }
    }
    return handled || m_grid.SimpleCanvas::leftPress(buttons, pos);
}

bool GridInput::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    const int p = m_grid.hitTestHeader(pos);
    // A drag counts only if released on the title last moved over and that isn't the pressed one.
    // Press on 2, move to 5, release on 5: p and m_draggedColumn are 5, m_pressedColumn is 2, and
    // column 2's id is moved to position 5.
    if (p == m_draggedColumn && m_draggedColumn != m_pressedColumn && p >= 0) {
        const int movedId = m_grid.getColumnId(m_pressedColumn);
        const int targetId = m_grid.getColumnId(m_draggedColumn);
        if (movedId != 0 && targetId != 0 && m_pressedColumn >= 0)
            m_grid.moveColumn(movedId, m_draggedColumn);
        // Ends the drag; otherwise a later release on the same title could move a column again.
        m_draggedColumn = m_pressedColumn;
        return true;
    }
    // Reached for a click, where press and release hit the same title. The size test guards the
    // index into the headers below.
    if (p == m_pressedColumn && p >= 0 && !(m_grid.style() & GridCtrl::StyleNoHeaderTitles)
        && p < static_cast<int>(m_columns.headers().size())) {
        HeaderItem &header = *m_columns.headers()[static_cast<std::size_t>(p)];
        header.toggleSort();
        // The mark is read after toggleSort, so it is already the new order that sortRows gets.
        if (header.sortMark() != HeaderItem::NotSortable) {
            for (std::size_t i = 0; i < m_columns.headers().size(); ++i) {
                if (static_cast<int>(i) != p)
                    m_columns.headers()[i]->setSortMark(HeaderItem::Unsorted);
            }
            // Must be read before sortRows, as sigSortchange reports the column sorted by until
            // now.
            const int previous = m_columns.sortColumn();
            const bool sorted = m_grid.sortRows(header.sortMark(), p);
            // After a sort the old position may hold another row, so the current cell goes to the
            // top row in the clicked column. With no rows there is nothing to report.
            if (m_grid.rowCount() > 0) {
                m_selection.setCurrent({0, p});
                m_grid.ensureRowVisible(0, false);
                m_grid.setSelected(m_grid.rowAt(0), false);
                emit m_grid.sigSelectChange(p, m_grid.getRowKey(0));
            }
            m_painter.markHeaderDirty();
            m_grid.repaint();
            if (sorted)
                emit m_grid.sigSortchange(previous);
        }
    }
    return m_grid.SimpleCanvas::leftRelease(buttons, pos);
}

bool GridInput::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (m_grid.geometry().contains(pos) && (m_grid.style() & GridCtrl::StyleDoubleClick)) {
        // The current cell is refreshed from the pointer first, since the signal is built from it.
        // The double click is consumed even when no row was hit.
        m_grid.updateCurrentCell(pos);
        if (m_selection.current().first >= 0)
            emit m_grid.sigLDClicked(m_selection.current().second,
                                     m_grid.getRowKey(m_selection.current().first));
        return true;
    }
    return m_grid.SimpleCanvas::leftDoubleClick(buttons, pos);
}

bool GridInput::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (!m_grid.geometry().contains(pos))
        return m_grid.SimpleCanvas::rightPress(buttons, pos);
    if (m_store.firstKeyHasNoCode()) {
        const int r = m_grid.hitTestRow(pos);
        int keyed = 0;
        for (const GridRowPtr &row : m_selection.selected()) {
            if (m_grid.keyOfRow(row) != kNoRow)
                ++keyed;
        }
        // Two or more keyed rows selected stay as they are; with one or none, the row under the
        // pointer is selected.
        if (r >= 0 && r < m_grid.rowCount() && keyed <= 1)
            m_grid.setSelected(m_grid.rowAt(r), true);
        m_grid.repaint();
    }
    return true;
}

bool GridInput::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                         const QPoint &cursorPos, bool autoRepeat)
{
    // The mouse position, not a focus state, decides whether the grid takes the key.
    if (!m_grid.geometry().contains(cursorPos))
        return m_grid.SimpleCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos,
                                             autoRepeat);
    if (key == Qt::Key_Return && m_selection.current().first >= 0 && m_store.hasKeys())
        return true;
    // Navigation needs exactly one selected row to start from. With none or several, r is -1 and
    // the key goes to SimpleCanvas.
    int r = m_selection.selected().size() == 1 ? m_grid.findRowIndex(*m_selection.selected().begin()) : -1;
    if (r >= 0) {
        const int count = m_grid.rowCount();
        const bool bar = m_grid.hasScrollBar(1);
        int first = 0;
        int last = count - 1;
        if (bar) {
            first = m_viewport.bar(1)->value() / m_viewport.rowHeight();
            // With bar value 40, row height 20 and a scroll area 100 high, first is 2 and last is
            // 140 / 20 = 7, the row starting just below the area. The limit count - 1 applies near
            // the end.
            last = std::min(count - 1,
                            (m_viewport.bar(1)->value() + m_viewport.bar(1)->scrollArea().height())
                                / m_viewport.rowHeight());
        }
        const int page = bar ? m_viewport.bar(1)->scrollArea().height() / m_viewport.rowHeight() : 0;
        bool handled = true;
        bool jump = false;
        switch (key) {
        case Qt::Key_Home:
            r = 0;
            jump = true;
            break;
        case Qt::Key_End:
            r = std::max(0, count - 1);
            jump = true;
            break;
        case Qt::Key_Up:
            // At the first row Up is left unhandled and passed on, as is Down at the last row.
            if (r > 0)
                --r;
            else
                handled = false;
            break;
        case Qt::Key_Down:
            if (r < count - 1)
                ++r;
            else
                handled = false;
            break;
        case Qt::Key_PageUp:
            // A page is the whole rows that fit: 100 / 20 = 5, so row 12 goes to 7. Without a bar,
            // Page Up and Page Down go to the first and last row.
            r = bar ? std::max(0, r - page) : 0;
            jump = true;
            break;
        case Qt::Key_PageDown:
            r = bar ? std::min(count - 1, r + page) : count - 1;
            jump = true;
            break;
        default:
            handled = false;
        }
        if (handled) {
            if (bar) {
                // Asks for the target row at the top of the view: row 12 at height 20 gives 240.
                // Single steps scroll only when the row leaves the range from first to last.
                if (jump)
                    m_viewport.bar(1)->setValue(r * m_viewport.rowHeight());
                else if (r < first)
                    m_viewport.bar(1)->setValue(r * m_viewport.rowHeight());
                else if (r >= last)
                    m_viewport.bar(1)->stepLines(1);
            }
            m_selection.setCurrent({r, 0});
            m_grid.setSelected(m_grid.rowAt(r), true);
            emit m_grid.sigSelectChange(0, m_grid.getRowKey(r));
            m_grid.repaint();
            return true;
        }
    }
    return m_grid.SimpleCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

} // namespace grid
} // namespace canvas
