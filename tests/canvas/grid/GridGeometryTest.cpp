/*
 * Checks the grid's layout arithmetic on plain numbers, with no grid or window. One test runs
 * layOutColumns over a table of widths and views and compares the spans; the other gives
 * layOutRows a scrolled view and then a nearly empty one. Neighbours share an edge: a width of 10
 * from 0 gives 0 to 10, and the next column starts at 10.
 */
#include "canvas/grid/GridGeometry.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace canvas {
namespace grid {
namespace {

struct SpanCase
{
    const char *name;
    int left;
    std::vector<int> widths;
    std::size_t count;
    int viewLeft;
    int viewRight;
    std::vector<ColumnSpan> expected;
};

TEST(GridGeometryTest, ColumnSpansSkipTheLeftAndStopPastTheRight)
{
    // A column wholly left of the view keeps its span with shown false, so span indexes still
    // match column indexes: from -25 a width of 10 ends at -15, before 0. On the right the list
    // just ends: in a view up to 70 the third 40 would start at 80 and gets no span.
    const std::vector<SpanCase> cases = {
        {"all shown", 0, {10, 20, 30}, 3, 0, 100, {{0, 10, true}, {10, 30, true}, {30, 60, true}}},
        {"scrolled left", -25, {10, 20, 30}, 3, 0, 100, {{-25, -15, false}, {-15, 5, true}, {5, 35, true}}},
        {"stops past the right edge", 0, {40, 40, 40, 40}, 4, 0, 70, {{0, 40, true}, {40, 80, true}}},
        {"a width of 0 fills to the right", 0, {30, 0}, 2, 0, 100, {{0, 30, true}, {30, 99, true}}},
        {"count bounds the columns", 0, {10, 20, 30}, 2, INT_MIN, INT_MAX, {{0, 10, true}, {10, 30, true}}},
    };
    for (const SpanCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ColumnSpan> spans;
        // 99 is the edge that a column of width 0 is stretched to.
        layOutColumns(c.left, c.widths, c.count, 99, c.viewLeft, c.viewRight, spans);
        ASSERT_EQ(spans.size(), c.expected.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].left, c.expected[i].left) << i;
            EXPECT_EQ(spans[i].right, c.expected[i].right) << i;
            EXPECT_EQ(spans[i].shown, c.expected[i].shown) << i;
        }
    }
}

TEST(GridGeometryTest, RowsStartAtTheFirstScrolledInRowAndLinesFillTheView)
{
    const std::vector<int> widths {30, 40, 50};
    GridRowsInput input;
    input.view = QRect(0, 20, 100, 60); // rows 20..79
    input.scrollX = 10;
    input.scrollY = 45; // two rows of 20 scrolled away, the third half
    input.rowHeight = 20;
    input.rowCount = 10;
    input.widths = &widths;
    input.lastFrozen = 0;
    input.rowLines = true;
    GridRowsLayout layout;
    layOutRows(input, layout);

    // 45 / 20 gives row 2, with its top at 20 + 2 * 20 - 45 = 15. The tops 15, 35, 55 and 75 come
    // before the view's end at 79; 95 does not, hence four rows.
    EXPECT_EQ(layout.firstRow, 2);
    ASSERT_EQ(layout.rows.size(), 4u);
    EXPECT_EQ(layout.rows[0], QRect(QPoint(-10, 15), QPoint(99, 35)));
    EXPECT_EQ(layout.rows[3].top(), 75);
    ASSERT_EQ(layout.lines.size(), 4u);
    EXPECT_EQ(layout.lines[0], QLine(1, 35, 98, 35));
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_EQ(layout.columns[0].left, -10);
    EXPECT_EQ(layout.columns[2].right, 110);
    // The frozen column is laid out a second time without scrollX, from 0 instead of -10.
    ASSERT_EQ(layout.frozenColumns.size(), 1u);
    EXPECT_EQ(layout.frozenColumns[0].left, 0);
    EXPECT_EQ(layout.frozenColumns[0].right, 30);
    EXPECT_EQ(layout.frozenWidth, 30);

    // Fewer rows than the view holds: lines go on under the last row.
    input.scrollY = 0;
    input.rowCount = 1;
    // The same layout object is filled again and must hold only the new result. Row 0 ends at 40,
    // and the next line falls at 60; 80 would be past 79.
    layOutRows(input, layout);
    EXPECT_EQ(layout.firstRow, 0);
    ASSERT_EQ(layout.rows.size(), 1u);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[1].y1(), 60);
}

} // namespace
} // namespace grid
} // namespace canvas
