/*
 * Checks how a scroll panel decides which bars to show, how much room is left for its content, and
 * how scrolling moves the cells. The tests fill a panel with recording canvases at known pixel
 * positions, give it a rectangle, then compare bar, content and cell geometry with values worked
 * out by hand. Each test calls layout() on the new panel before adding cells or setting geometry.
 * Scroll positions travel from a bar to the content panel, which places the cells, so some tests
 * drive the bars and others the content directly. Orientation 0 is horizontal and 1 vertical
 * throughout.
 */
#include "canvas/panel/ScrollPanel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/panel/ContentPanel.h"

namespace {

using canvas::LayoutItem;
using canvas::panel::ContentPanel;
using canvas::panel::ScrollPanel;

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it in a
// static initialiser puts it in place before the tests run.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kCellWidth = 50;
// Equal to the bars' line step of 20, so one step scrolls by exactly one row.
constexpr int kCellHeight = 20;

// A grid of cells of 50 x 20 pixels, each at its column and row.
std::vector<std::shared_ptr<kxtest::RecordingCanvas>> fillGrid(ScrollPanel &panel, int rows, int columns,
                                                               std::vector<std::string> &log)
{
    // Filled row by row, so a cell is found at row * columns + column: with 6 columns, row 9 and
    // column 5 give index 59.
    std::vector<std::shared_ptr<kxtest::RecordingCanvas>> cells;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto cell = std::make_shared<kxtest::RecordingCanvas>(
                std::to_string(row) + "," + std::to_string(column), log);
            panel.addItemAt(
                row, column,
                LayoutItem(cell, canvas::layoutmode::TopLeft,
                           {kCellWidth, kCellHeight, column * kCellWidth, row * kCellHeight, 0, 0}));
            cells.push_back(cell);
        }
    }
    return cells;
}

// Four 10 x 10 cells at the corners of a content of the size.
void sizedContent(ScrollPanel &panel, const QSize &size, std::vector<std::string> &log)
{
    // Cells are 10 wide and high, so these offsets make the far ones end exactly at the requested
    // size: for 190 x 110 the last cell starts at (180, 100). A size below 10 would give negative
    // offsets.
    const int right = size.width() - 10;
    const int bottom = size.height() - 10;
    const QPoint corners[2][2] = {{{0, 0}, {right, 0}}, {{0, bottom}, {right, bottom}}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QPoint at = corners[row][column];
            panel.addItemAt(row, column,
                            LayoutItem(std::make_shared<kxtest::RecordingCanvas>("cell", log),
                                       canvas::layoutmode::TopLeft, {10, 10, at.x(), at.y(), 0, 0}));
        }
    }
}

// The size and the flag are the inputs; the last two members are the bars expected from them.
struct BarCase
{
    // Also the source of the test's name, so it must stay distinct once its punctuation and spaces
    // have become underscores.
    const char *what;
    QSize content;
    bool noBars;
    bool horizontal;
    bool vertical;
};

class ScrollPanelBars : public testing::TestWithParam<BarCase>
{
};

// The panel is 200 x 100 at (10, 5): right edge 209, bottom edge 104.
TEST_P(ScrollPanelBars, BarsAndContentRectangleFollowTheContentSize)
{
    const BarCase &c = GetParam();
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    panel->setFlag(ScrollPanel::kNoScrollBars, c.noBars);
    sizedContent(*panel, c.content, log);
    // Fatal on purpose: the expected bars are derived from this size, so the later checks would
    // mean nothing with another one.
    ASSERT_EQ(panel->contentWidth(), c.content.width());
    ASSERT_EQ(panel->contentHeight(), c.content.height());
    const QRect rect(10, 5, 200, 100);
    panel->setGeometry(rect);

    // A bar counts as shown only if it exists and is also among the panel's children; its
    // existence alone doesn't prove that it is displayed.
    const auto shown = [&panel](int orientation) {
        const auto bar = panel->bar(orientation);
        const auto &kids = panel->children();
        return bar && std::find(kids.begin(), kids.end(), bar) != kids.end();
    };
    EXPECT_EQ(shown(0), c.horizontal);
    EXPECT_EQ(shown(1), c.vertical);
    const bool both = c.horizontal && c.vertical;
    // Starts as the whole panel and is cut once for each expected bar, so without bars the content
    // must fill the panel.
    QRect area = rect;
    if (c.vertical) {
        // Its left edge 18 short of the panel's right; the corner stays empty.
        EXPECT_EQ(panel->bar(1)->geometry(), QRect(QPoint(191, 5), QPoint(209, both ? 86 : 104)));
        EXPECT_EQ(panel->bar(1)->maximum(), c.content.height());
        EXPECT_EQ(panel->bar(1)->lineStep(), 20);
        // QRect corners are inclusive: 209 - 18 = 191 is both the bar's first column and the
        // area's last one, which leaves the content 182 columns.
        area.setRight(191);
    }
    if (c.horizontal) {
        // The same 18 taken from the bottom: 104 - 18 = 86. With both bars this one ends at 191
        // instead of 209.
        EXPECT_EQ(panel->bar(0)->geometry(), QRect(QPoint(10, 86), QPoint(both ? 191 : 209, 104)));
        EXPECT_EQ(panel->bar(0)->maximum(), c.content.width());
        area.setBottom(86);
    }
    // Runs after both cuts, because each bar must know the final area, including the strip taken
    // by the other bar.
    for (int orientation = 0; orientation < 2; ++orientation) {
        if (shown(orientation)) {
            EXPECT_EQ(panel->bar(orientation)->thickness(), ScrollPanel::barThickness);
            EXPECT_EQ(panel->bar(orientation)->scrollArea(), area);
        }
    }
    EXPECT_EQ(panel->contentArea(), area);
    EXPECT_EQ(panel->holder()->geometry(), area);
}

// One bar takes room that can force the other: beside a vertical bar 182 columns remain, so a
// width of 150 fits and 190 doesn't. Above a horizontal bar 82 rows remain, so a height of 60 fits
// and 90 doesn't. Content of exactly the panel's size needs no bar.
INSTANTIATE_TEST_SUITE_P(Sizes, ScrollPanelBars,
                         testing::Values(BarCase {"smaller", {150, 80}, false, false, false},
                                         BarCase {"same size", {200, 100}, false, false, false},
                                         // 10 taller, 10 narrower: the vertical strip makes it too wide.
                                         BarCase {"taller, strip too wide", {190, 110}, false, true, true},
                                         BarCase {"taller, room beside", {150, 110}, false, false, true},
                                         BarCase {"wider only", {300, 60}, false, true, false},
                                         BarCase {"wider, strip too tall", {300, 90}, false, true, true},
                                         BarCase {"both", {400, 400}, false, true, true},
                                         BarCase {"flag 256", {400, 400}, true, false, false}),
                         [](const testing::TestParamInfo<BarCase> &info) {
                             std::string name = info.param.what;
                             for (char &ch : name) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, so "same size" becomes "same_size". The cast
                                 // matters because isalnum is undefined for negative char values.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(ScrollPanelTest, EmptyContentIsZeroWideAndOneStepHigh)
{
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    EXPECT_EQ(panel->contentWidth(), 0);
    EXPECT_EQ(panel->contentHeight(), 20);
    std::vector<std::string> log;
    auto cells = fillGrid(*panel, 2, 2, log);
    EXPECT_EQ(panel->contentHeight(), 40);
    // The local vector still holds the canvases, so they outlive their removal from the panel.
    panel->clear(true);
    EXPECT_TRUE(panel->content()->cells().empty());
    EXPECT_TRUE(panel->content()->items().empty());
    EXPECT_EQ(panel->contentHeight(), 20);
}

TEST(ScrollPanelTest, RemovingTheLastCellOfARowKeepsTheSizeReadable)
{
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    std::vector<std::string> log;
    auto cells = fillGrid(*panel, 3, 1, log);
    // The first row loses its only cell: the next row becomes the first.
    panel->removeItem(cells[0], false);
    EXPECT_EQ(panel->content()->cells().size(), 2u);
    // The expected height is 80, more than the 60 that three rows of 20 span, although a row has
    // gone.
    EXPECT_EQ(panel->contentHeight(), 20 + 40 + 20);
    // The last row goes before the middle one, so the first remaining row stays in place until the
    // panel is empty.
    panel->removeItem(cells[2], false);
    panel->removeItem(cells[1], false);
    EXPECT_EQ(panel->contentWidth(), 0);
    EXPECT_EQ(panel->contentHeight(), 20);
}

TEST(ScrollPanelTest, OffsetsFollowTheBarsAndMoveTheCells)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    auto cells = fillGrid(*panel, 10, 6, log); // 300 x 200
    panel->setGeometry(QRect(0, 0, 200, 100));
    ASSERT_TRUE(panel->bar(0) && panel->bar(1));
    panel->bar(1)->setValue(30);
    panel->bar(0)->setValue(25);
    EXPECT_EQ(panel->barPosition(1), 30);
    // Laying out again with the same rectangle must keep the bar values and hand them to the
    // content: x from bar 0, y from bar 1.
    panel->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(panel->content()->scrollOffset(), QPoint(25, 30));

    // The content itself, as its widget would place it.
    const std::shared_ptr<ContentPanel> content = panel->content();
    // What both bars leave of 200 x 100: the last column is 199 - 18 = 181 and the last row 99 -
    // 18 = 81, hence 182 x 82.
    content->setGeometry(QRect(0, 0, 182, 82));
    const auto cellAt
        = [&cells](int row, int column) { return cells[static_cast<std::size_t>(row * 6 + column)]; };
    // Row 0 (0..19) lies above the view, row 1 (20..39) partly in it.
    EXPECT_EQ(cellAt(0, 1)->geometry(), QRect(0, 0, 0, 0));
    // Grid position (50, 20) less the offset (25, 30) gives (25, -10). A partly visible cell keeps
    // its full size, while one wholly outside the view gets an empty rectangle.
    EXPECT_EQ(cellAt(1, 1)->geometry(), QRect(25, -10, 50, 20));
    EXPECT_EQ(cellAt(1, 0)->geometry(), QRect(-25, -10, 50, 20));
    // It would start at (250 - 25, 180 - 30) = (225, 150), beyond the view on both axes.
    EXPECT_EQ(cellAt(9, 5)->geometry(), QRect(0, 0, 0, 0));

    // Only the vertical offset changes; the horizontal 25 must survive.
    content->slotScrollPos(1, 0);
    EXPECT_EQ(cellAt(0, 1)->geometry(), QRect(25, 0, 50, 20));
    EXPECT_EQ(content->scrollOffset(), QPoint(25, 0));
}

TEST(ScrollPanelTest, TheCurrentOffsetCausesNoRelayout)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    auto cells = fillGrid(*panel, 10, 1, log);
    const std::shared_ptr<ContentPanel> content = panel->content();
    content->setGeometry(QRect(0, 0, 50, 100));
    content->slotScrollPos(1, 20);
    ASSERT_EQ(cells[1]->geometry(), QRect(0, 0, 50, 20));
    // Moved by hand: a relayout would put it back.
    cells[1]->setGeometry(QRect(1, 2, 3, 4));
    content->slotScrollPos(1, 20);
    EXPECT_EQ(cells[1]->geometry(), QRect(1, 2, 3, 4));
    // The horizontal offset was never moved, so 0 is its current value too.
    content->slotScrollPos(0, 0);
    EXPECT_EQ(cells[1]->geometry(), QRect(1, 2, 3, 4));
    // The counter-check: a real change from 20 to 0 does lay the cells out, and the cell returns
    // to y = 20.
    content->slotScrollPos(1, 0);
    EXPECT_EQ(cells[1]->geometry(), QRect(0, 20, 50, 20));
}

TEST(ScrollPanelTest, ABarMoveReachesTheContent)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    auto cells = fillGrid(*panel, 10, 1, log);
    panel->setGeometry(QRect(0, 0, 100, 100));
    ASSERT_TRUE(panel->bar(1));
    // Attached before the wheel turns, since a spy records only what is emitted after its
    // creation.
    QSignalSpy moved(panel->bar(1).get(), &canvas::panel::ScrollBarCanvas::sigScrollPos);
    // One line step down against the wheel's direction.
    EXPECT_TRUE(panel->bar(1)->wheel(Qt::NoButton, -120, QPoint(50, 50)));
    ASSERT_EQ(moved.count(), 1);
    // The signal's second argument is the new position: one wheel notch moves the bar by one line
    // step, from 0 to 20.
    EXPECT_EQ(moved.at(0).at(1).toInt(), 20);
    EXPECT_EQ(panel->content()->scrollOffset(), QPoint(0, 20));
}

TEST(ScrollPanelTest, KeysAndTheWheelInTheContentReachThePanelThenTheCells)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    auto cells = fillGrid(*panel, 10, 1, log);
    const std::shared_ptr<ContentPanel> content = panel->content();
    std::vector<std::string> order;
    QObject::connect(content.get(), &ContentPanel::sigPreKeyDown,
                     [&order](uint, QString, uint, bool &) { order.push_back("panel"); });
    ASSERT_FALSE(content->keyPress(Qt::Key_Down, QString(), 0, 0, QPoint(), false));
    content->wheel(Qt::NoButton, -120, QPoint());
    // Still one entry after a key and a wheel turn, so the wheel doesn't raise sigPreKeyDown.
    ASSERT_EQ(order.size(), 1u);
    // Every cell had its turn after the panel.
    EXPECT_EQ(std::count(log.begin(), log.end(), "0,0:keyPress"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "9,0:wheel"), 1);

    // A receiver that takes the key keeps it from the cells.
    QObject::connect(content.get(), &ContentPanel::sigPreKeyDown,
                     [](uint, QString, uint, bool &consumed) { consumed = true; });
    EXPECT_TRUE(content->keyPress(Qt::Key_Down, QString(), 0, 0, QPoint(), false));
    // The count remains that of the first press; the consumed one added nothing.
    EXPECT_EQ(std::count(log.begin(), log.end(), "0,0:keyPress"), 1);
}

TEST(ScrollPanelTest, HostedContentScrollsInsideItsOwnWidget)
{
    kxtest::HostedPanel hosted(QSize(300, 200));
    std::vector<std::string> log;
    auto panel = std::make_shared<ScrollPanel>();
    panel->layout();
    auto cells = fillGrid(*panel, 10, 1, log);
    for (auto &cell : cells)
        cell->fill = Qt::red;
    hosted.place(panel, QRect(20, 10, 100, 100));
    ASSERT_NE(panel->contentWidget(), nullptr);
    EXPECT_EQ(panel->contentWidget()->parentWidget(), hosted.host.get());
    EXPECT_TRUE(panel->contentWidget()->isVisible());
    // The widget takes the content rectangle left of the vertical bar.
    EXPECT_EQ(panel->contentWidget()->geometry(), QRect(QPoint(20, 10), QPoint(101, 109)));
    // Relative to the content's own widget, so it starts at (0, 0); the width is 101 - 20 + 1 = 82
    // and the height 109 - 10 + 1 = 100.
    EXPECT_EQ(panel->content()->geometry(), QRect(0, 0, 82, 100));
    // Hiding the panel must hide the separate widget as well, or the content would stay on screen.
    panel->setVisible(false);
    EXPECT_FALSE(panel->contentWidget()->isVisible());
}

} // namespace
