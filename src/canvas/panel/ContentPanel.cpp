/*
 * Keeps a sparse map of rows and columns beside the item list of PanelCanvas and gives the cells'
 * canvases their rectangles. A scroll or a resize runs relayout(), which places a cell against its
 * reference or the panel and shifts it by the offsets. Keys and wheel steps go to listeners by
 * signal first, and the base class acts on them only when no listener has consumed them.
 */
#include "canvas/panel/ContentPanel.h"

#include "canvas/IGetRect.h"

namespace canvas {
namespace panel {

void ContentPanel::addItemAt(int row, int column, const LayoutItem &item)
{
    m_cells[row][column] = item;
    PanelCanvas::addItem(item);
}

void ContentPanel::removeItem(const CanvasPtr &child, bool dispose)
{
    PanelCanvas::removeItem(child, dispose);
    // A null child stands for every cell, so the map is emptied as a whole.
    if (!child) {
        m_cells.clear();
        return;
    }
    for (auto &row : m_cells) {
        for (auto cell = row.second.begin(); cell != row.second.end(); ++cell) {
            if (cell->second.canvas == child) {
                // erase() makes the iterator invalid, so the search of this row ends here; the
                // other rows are still searched.
                row.second.erase(cell);
                break;
            }
        }
    }
    // A row without cells would make the content size read a missing cell.
    for (auto row = m_cells.begin(); row != m_cells.end();) {
        if (row->second.empty())
            row = m_cells.erase(row);
        else
            ++row;
    }
}

// Only stores the offsets, so the caller has to run relayout(); the vertical value comes first but
// lies at index 1.
void ContentPanel::setScroll(int vertical, int horizontal)
{
    m_scrollOffset[1] = vertical;
    m_scrollOffset[0] = horizontal;
}

int ContentPanel::contentWidth() const
{
    if (m_cells.empty())
        return 0;
    const auto &row = m_cells.begin()->second;
    const LayoutItem &first = row.begin()->second;
    const LayoutItem &last = row.rbegin()->second;
    // The first cell's left is counted again as the right margin: lefts of 10 and 200 with a last
    // width of 80 give 290.
    return first.left.base() + last.left.base() + last.width.base();
}

int ContentPanel::contentHeight() const
{
    if (m_cells.empty())
        return kEmptyHeight;
    const LayoutItem &first = m_cells.begin()->second.begin()->second;
    const LayoutItem &last = m_cells.rbegin()->second.begin()->second;
    return first.top.base() + last.top.base() + last.height.base();
}

void ContentPanel::relayout()
{
    const QRect area = geometry();
    for (const auto &row : m_cells) {
        for (const auto &cell : row.second) {
            const LayoutItem &item = cell.second;
            if (!item.canvas)
                continue;
            const QRect reference = item.reference ? item.reference->getRect() : area;
            QRect rect = computeLayoutRect(reference, item, 1.0, 1.0)
                             .translated(-m_scrollOffset[0], -m_scrollOffset[1]);
            if (!rect.intersects(area))
                rect = QRect(0, 0, 0, 0);
            item.canvas->setGeometry(rect);
        }
    }
}

void ContentPanel::slotScrollPos(int bar, int position)
{
    if (bar < 0 || bar > 1 || position == m_scrollOffset[bar])
        return;
    m_scrollOffset[bar] = position;
    relayout();
    repaint();
}

void ContentPanel::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    relayout();
}

bool ContentPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                            const QPoint &cursorPos, bool autoRepeat)
{
    bool consumed = false;
    emit sigPreKeyDown(static_cast<uint>(key), text, nativeModifiers, consumed);
    if (consumed)
        return true;
    return Canvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

bool ContentPanel::wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos)
{
    bool consumed = false;
    // A negative delta wraps: -120 is sent as 4294967176, and a listener gets it back by a cast to
    // int.
    emit sigPreMouseWheel(static_cast<uint>(buttons), static_cast<uint>(static_cast<int>(delta)), consumed);
    if (consumed)
        return true;
    return Canvas::wheel(buttons, delta, pos);
}

void ContentPanel::paint()
{
    SimpleCanvas::paint();
    QPixmap *device = paintDevice();
    if (device)
        emit sigDrawContent(*device, geometry(), scrollOffset());
}

} // namespace panel
} // namespace canvas
