#pragma once

#include <memory>

#include <QSize>

namespace canvas {
class Canvas;
namespace panel {
class ScrollPanel;
}
namespace popview {

// Lays a pick list's entries out in a scroll panel, row by row in a grid
// of a given number of columns: each entry at the right of the one before,
// each row as high as its highest entry.
class EntryGrid
{
public:
    EntryGrid(panel::ScrollPanel &panel, int columns);

    // Places the next entry at its natural size.
    void add(const std::shared_ptr<Canvas> &cell, const QSize &size);

private:
    panel::ScrollPanel &m_panel;
    int m_columns;
    int m_x = 0;
    int m_y = 0;
    int m_rowHeight = 0;
    int m_index = 0;
};

} // namespace popview
} // namespace canvas
