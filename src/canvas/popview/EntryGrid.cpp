/*
 * Flows entries into a scroll panel: a running index gives row and column, a pen position the
 * pixel offset.
 */
#include "canvas/popview/EntryGrid.h"

#include <algorithm>

#include "canvas/panel/ScrollPanel.h"

namespace canvas {
namespace popview {

EntryGrid::EntryGrid(panel::ScrollPanel &panel, int columns)
    : m_panel(panel)
    , m_columns(columns)
{
}

void EntryGrid::add(const std::shared_ptr<Canvas> &cell, const QSize &size)
{
    const int row = m_index / m_columns;
    const int column = m_index % m_columns;
    // With 3 columns, index 3 starts row 1: the pen drops by row 0's tallest entry and returns to
    // the left.
    if (column == 0 && m_index > 0) {
        m_y += m_rowHeight;
        m_x = 0;
        m_rowHeight = 0;
    }
    m_panel.addItemAt(row, column,
                      LayoutItem(cell, layoutmode::TopLeft, {size.width(), size.height(), m_x, m_y, 0, 0}));
    m_x += size.width();
    m_rowHeight = std::max(m_rowHeight, size.height());
    ++m_index;
}

} // namespace popview
} // namespace canvas
