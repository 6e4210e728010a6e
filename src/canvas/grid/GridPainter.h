#pragma once

#include <QRect>

#include "canvas/grid/GridGeometry.h"
#include "canvas/grid/RowLess.h"

class QPainter;

namespace canvas {
namespace grid {

class GridCtrl;

// Draws the grid: the header row from its cached image, the rows laid out by
// layOutRows with selected and checked rows marked, the frozen columns over
// the scrolled ones, the row lines, and the short highlight of changed cells
// (a delayed redraw is asked for while one still shows).
class GridPainter
{
public:
    explicit GridPainter(GridCtrl &grid);

    void paint();

private:
    void drawHeader();
    void paintCell(QPainter &painter, const gridItem::BaseItemPtr &item, gridItem::BaseItem &scratch,
                   const QRect &cell, int position, int rowNumber, bool highlighted, bool selected, bool full,
                   bool &flashing);

    GridCtrl &m_grid;
    // Reused between paints.
    GridRowsLayout m_layout;
};

} // namespace grid
} // namespace canvas
