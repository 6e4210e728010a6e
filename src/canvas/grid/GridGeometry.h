#pragma once

#include <vector>

#include <QLine>
#include <QRect>

namespace canvas {
namespace grid {

// Where one column's cells lie across, and whether they show in the rows'
// rectangle (columns scrolled off to the left don't).
struct ColumnSpan
{
    int left = 0;
    int right = 0;
    bool shown = true;
};

// Where the grid's rows are drawn: the first row drawn, each drawn row's
// rectangle (scrolled left and up), the columns' spans up to the first one
// past the right edge, the frozen columns' spans unscrolled, and the lines
// under the rows.
struct GridRowsLayout
{
    int firstRow = 0;
    std::vector<QRect> rows;
    std::vector<ColumnSpan> columns;
    std::vector<ColumnSpan> frozenColumns;
    int frozenWidth = 0;
    std::vector<QLine> lines;
};

struct GridRowsInput
{
    QRect view;
    int scrollX = 0;
    int scrollY = 0;
    int rowHeight = 1;
    int rowCount = 0;
    const std::vector<int> *widths = nullptr;
    int lastFrozen = -1;
    bool rowLines = false;
};

// Columns of width 0 or less fill to fillRight; viewLeft and viewRight bound
// what shows. Stops before the first column wholly past viewRight.
void layOutColumns(int left, const std::vector<int> &widths, std::size_t count, int fillRight, int viewLeft,
                   int viewRight, std::vector<ColumnSpan> &spans);

// Fills layout (reused between paints: no allocation once grown).
void layOutRows(const GridRowsInput &input, GridRowsLayout &layout);

} // namespace grid
} // namespace canvas
