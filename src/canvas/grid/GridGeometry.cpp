/*
 * Works out where rows and columns fall, as plain arithmetic with no drawing. layOutRows turns
 * scroll offsets into row rectangles and separator lines, then calls layOutColumns twice: once
 * scrolled for the ordinary columns, once unscrolled for the frozen ones.
 */
#include "canvas/grid/GridGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace canvas {
namespace grid {

void layOutColumns(int left, const std::vector<int> &widths, std::size_t count, int fillRight, int viewLeft,
                   int viewRight, std::vector<ColumnSpan> &spans)
{
    spans.clear();
    int right = left;
    for (std::size_t i = 0; i < count && i < widths.size(); ++i) {
        ColumnSpan span;
        span.left = right;
        span.right = widths[i] > 0 ? span.left + widths[i] : fillRight;
        span.shown = span.right > viewLeft && span.left < viewRight;
        // Only a column starting at or past the right edge ends the loop. One scrolled off to the
        // left is still pushed, so that spans[i] stays column i.
        if (!span.shown && span.right > viewLeft)
            break;
        spans.push_back(span);
        right = span.right;
    }
}

void layOutRows(const GridRowsInput &input, GridRowsLayout &layout)
{
    const QRect &v = input.view;
    const std::vector<int> &widths = *input.widths;
    const int rh = input.rowHeight;
    layout.rows.clear();
    layout.lines.clear();
    QRect r = v;
    r.setLeft(r.left() - input.scrollX);
    r.setTop(r.top() - input.scrollY);
    // The row height must not be 0. With scrollY 50 and height 20, skip is 2 and the first row
    // starts 10 above the view, partly hidden.
    const int skip = std::abs((r.top() - v.top()) / rh);
    r.setTop(r.top() + skip * rh);
    // QRect's bottom is inclusive, so this row's bottom is the next row's top and they share the
    // line.
    r.setBottom(r.top() + rh);
    layout.firstRow = skip;
    for (int index = skip; index < input.rowCount; ++index) {
        if (r.top() > v.bottom())
            break;
        layout.rows.push_back(r);
        if (input.rowLines)
            layout.lines.emplace_back(v.left() + 1, r.bottom(), v.right() - 1, r.bottom());
        r.translate(0, rh);
    }
    if (input.rowLines) {
        // r is now the first slot without a row; lines go on down to the view's bottom.
        while (r.bottom() < v.bottom()) {
            layout.lines.emplace_back(v.left() + 1, r.bottom(), v.right() - 1, r.bottom());
            r.translate(0, rh);
        }
    }
    layOutColumns(v.left() - input.scrollX, widths, widths.size(), v.right() - 1, v.left(), v.right(),
                  layout.columns);
    const std::size_t frozen = input.lastFrozen == -1 ? 0 : static_cast<std::size_t>(input.lastFrozen) + 1;
    // The extreme bounds make each frozen column count as shown.
    layOutColumns(v.left(), widths, frozen, v.right() - 1, INT_MIN, INT_MAX, layout.frozenColumns);
    layout.frozenWidth = 0;
    for (int i = 0; i <= input.lastFrozen && i < static_cast<int>(widths.size()); ++i)
        layout.frozenWidth += widths[static_cast<std::size_t>(i)];
}

} // namespace grid
} // namespace canvas
