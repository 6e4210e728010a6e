/*
 * Draws a table of text and tick cells under a header line, and turns a left press on a tick cell
 * into a toggle and a signal. Cells are kept by row key and column id, while m_rows keeps the keys
 * in the order they were first set, which is the order on screen. Drawing and hit testing both
 * take their places from columnRect and rowRect, so a press lands on the cell that is seen there.
 */
#include "ui/view/loginview/GridCtrl.h"

#include <algorithm>

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace ui {
namespace view {
namespace loginview {

// Leaves the other bits as they are and asks for no repaint.
void GridCtrl::setGridFlag(int bits, bool on)
{
    m_gridFlags = on ? (m_gridFlags | bits) : (m_gridFlags & ~bits);
}

// Both go together: setCell lists a row only when m_cells does not know its key, so a key left
// there would keep its row off the screen.
void GridCtrl::clear()
{
    m_rows.clear();
    m_cells.clear();
}

void GridCtrl::setCell(const RowKey &key, int column, const Cell &cell)
{
    // Must be tested before the assignment below, which creates the row's entry.
    if (!m_cells.count(key))
        m_rows.push_back(key);
    m_cells[key][column] = cell;
}

const GridCtrl::Cell *GridCtrl::cellAt(const RowKey &key, int column) const
{
    const auto row = m_cells.find(key);
    if (row == m_cells.end())
        return nullptr;
    const auto cell = row->second.find(column);
    return cell == row->second.end() ? nullptr : &cell->second;
}

// A column runs from the right edge of the one before it to its own, both fractions of the width,
// so the edges must ascend. In an area 400 wide, edges 0.25 and 1.0 put the second column at 100
// with a width of 300. The height is that of the whole area, and callers cut it to their line. An
// unknown id gives a null rectangle, which contains no point.
QRect GridCtrl::columnRect(int column) const
{
    const QRect area = geometry();
    double left = 0;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].id == column) {
            return QRect(area.left() + int(left * area.width()), area.top(),
                         int((m_columns[i].right - left) * area.width()), area.height());
        }
        left = m_columns[i].right;
    }
    return QRect();
}

// With a header of 30 and rows of 20, row 2 starts 70 below the top of the area.
QRect GridCtrl::rowRect(int row) const
{
    const QRect area = geometry();
    return QRect(area.left(), area.top() + m_headerHeight + row * m_rowHeight, area.width(), m_rowHeight);
}

bool GridCtrl::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (!rowRect(row).contains(pos))
            continue;
        for (const HeaderItem &column : m_columns) {
            auto cell = m_cells[m_rows[row]].find(column.id);
            if (cell == m_cells[m_rows[row]].end() || !cell->second.check
                || !columnRect(column.id).contains(pos))
                continue;
            // Changed before the signal goes out, so a slot that reads the cell finds the new
            // state.
            cell->second.ticked = !cell->second.ticked;
            update();
            emit sigCheck(m_rows[row], cell->second.ticked);
            return true;
        }
        // A press on a row is used up even where there is no tick cell; only presses outside the
        // rows go to the base class.
        return true;
    }
    return canvas::SimpleCanvas::leftPress(buttons, pos);
}

void GridCtrl::drawContent()
{
    QPixmap *device = paintDevice();
    if (!device || device->isNull() || !geometry().isValid())
        return;
    QPainter painter(device);
    painter.setPen(canvas::manager::ColorManager::instance().color(1));
    painter.setFont(canvas::manager::FontManager::instance().font(m_headerFont));
    for (const HeaderItem &column : m_columns) {
        QRect header = columnRect(column.id);
        header.setHeight(m_headerHeight);
        painter.drawText(header, column.textFlags, column.title);
    }
    painter.setFont(canvas::manager::FontManager::instance().font(fontId()));
    canvas::manager::ImageManager &images = canvas::manager::ImageManager::instance();
    for (int row = 0; row < rowCount(); ++row) {
        const QRect line = rowRect(row);
        // Rows go downwards, so none after this one can be visible; a row that is partly inside is
        // still drawn.
        if (line.top() >= geometry().bottom())
            break;
        for (const auto &entry : m_cells[m_rows[row]]) {
            QRect cellRect = columnRect(entry.first);
            // The order matters: setTop keeps the bottom edge and so changes the height, which
            // setHeight then puts right.
            cellRect.setTop(line.top());
            cellRect.setHeight(line.height());
            if (entry.second.check) {
                if (const QPixmap *box
                    = images.pixmap(entry.second.ticked ? kCheckedImage : kUncheckedImage)) {
                    // The image keeps its own size and is centred in the cell, not scaled to it.
                    // When there is no image the cell stays blank.
                    QRect target(QPoint(0, 0), box->size());
                    target.moveCenter(cellRect.center());
                    painter.drawPixmap(target, *box);
                }
            } else {
                painter.drawText(cellRect, Qt::AlignCenter | Qt::TextSingleLine, entry.second.text);
            }
        }
    }
}

} // namespace loginview
} // namespace view
} // namespace ui
