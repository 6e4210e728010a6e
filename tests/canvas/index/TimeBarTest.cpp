// The time bar over its default drawer: key and drag scrolling with the
// page kinds and disabling flags, the window's clamps and the labels of the
// axis modes.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "CanvasFixtures.h"
#include "canvas/button/Button.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/DataManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::index::DrawSpace;
using canvas::index::TimeBar;

// The page number decides how far an arrow key scrolls: 15 bars on the first page and 1 on the
// second, as the key cases below show.
constexpr int kIntradayPage = 100;
constexpr int kDayBarPage = 101;

class TimeBarTest : public testing::Test
{
protected:
    // The provider is global and the key test installs a lambda holding a reference to its local
    // case, so it must be gone before the next test runs.
    void TearDown() override { utils::setKeyboardModifiersProvider(nullptr); }

    // Gives every test the same start: intraday mode, with bars 200 to 300 shown out of 1000 at
    // zoom step 3. The range is set last, once the bar has its page, layout and place. A test that
    // needs another mode switches it afterwards.
    std::shared_ptr<TimeBar> makeBar(int page, int flags = 0, const QRect &rect = QRect(10, 0, 600, 24))
    {
        auto bar = std::make_shared<TimeBar>();
        bar->setFlag(flags, flags != 0);
        bar->setPage(std::make_shared<kxtest::FixedPage>(page));
        bar->layout();
        host.place(bar, rect);
        space(*bar).getViewRange()->setIntradayMode();
        space(*bar).setRange(200, 300, 3, 1000);
        return bar;
    }
    // The scroll window belongs to the owner of the bar's drawer, not to the bar itself. Both are
    // dereferenced unchecked, so the bar must already have its drawer.
    static DrawSpace &space(const TimeBar &bar) { return *bar.getDrawer()->owner(); }

    kxtest::HostedPanel host {QSize(700, 100)};
};

TEST_F(TimeBarTest, KeysMoveTheWindow)
{
    struct Case
    {
        const char *name;
        int page;
        int key;
        bool shift;
        bool repeat;
        int first;
        int last;
    };
    // An arrow moves the window by 5 times the zoom step of 3, so 200..300 becomes 185..285; shift
    // or auto-repeat doubles that to 30. Day-bar pages move by 1, or 2 when repeated. Up and down
    // change the span of 100 by a quarter: down adds 25 bars at the end, up takes 25 off the
    // front, and repeating does not enlarge this. The page keys move by the whole span.
    const Case cases[] = {
        {"left, 5 zoom steps", kIntradayPage, Qt::Key_Left, false, false, 185, 285},
        {"left with shift", kIntradayPage, Qt::Key_Left, true, false, 170, 270},
        {"left repeated", kIntradayPage, Qt::Key_Left, false, true, 170, 270},
        {"right", kIntradayPage, Qt::Key_Right, false, false, 215, 315},
        {"left on a day-bar page", kDayBarPage, Qt::Key_Left, false, false, 199, 299},
        {"left repeated on a day-bar page", kDayBarPage, Qt::Key_Left, false, true, 198, 298},
        {"down shows a quarter more bars", kDayBarPage, Qt::Key_Down, false, false, 200, 325},
        {"up shows a quarter fewer", kDayBarPage, Qt::Key_Up, false, false, 225, 300},
        {"up repeated: still a quarter", kDayBarPage, Qt::Key_Up, false, true, 225, 300},
        {"page up", kIntradayPage, Qt::Key_PageUp, false, false, 100, 200},
        {"page down", kIntradayPage, Qt::Key_PageDown, false, false, 300, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shift reaches the bar through this provider and not as an argument of keyPress, so it
        // has to be installed before the key is sent.
        utils::setKeyboardModifiersProvider([&c] { return c.shift ? int(Qt::ShiftModifier) : 0; });
        auto bar = makeBar(c.page);
        const QPoint overCharts = bar->axisRect().center();
        EXPECT_TRUE(bar->keyPress(c.key, QString(), 0, 0, overCharts, c.repeat));
        EXPECT_EQ(space(*bar).getFirst(), c.first);
        EXPECT_EQ(space(*bar).getLast(), c.last);
        // Each of these keys leaves following off, even those that move towards newer bars.
        EXPECT_FALSE(space(*bar).isFollowing());
        // The next case places its bar on the same rectangle, so the old one has to leave the
        // panel first.
        host.panel->removeItem(bar, true);
    }
}

TEST_F(TimeBarTest, KeysRefusedByFlagsOrOffTheCharts)
{
    struct Case
    {
        const char *name;
        int flags;
        int key;
        bool overCharts;
    };
    // Each flag is paired with a key that moves the window on an unflagged bar. The last two cases
    // carry no flag: one fails on the pointer's position, the other on the key itself.
    const Case cases[] = {
        {"passive bar", TimeBar::FlagPassive, Qt::Key_Left, true},
        {"no zoom keys", TimeBar::FlagNoZoomKeys, Qt::Key_Up, true},
        {"no page keys", TimeBar::FlagNoPageKeys, Qt::Key_PageDown, true},
        {"pointer off the charts", 0, Qt::Key_Left, false},
        {"another key", 0, Qt::Key_A, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = makeBar(kIntradayPage, c.flags);
        // The point (5, 90) lies left of and below the bar, which starts at x = 10 and ends above
        // y = 24.
        const QPoint pos = c.overCharts ? bar->axisRect().center() : QPoint(5, 90);
        EXPECT_FALSE(bar->keyPress(c.key, QString(), 0, 0, pos, false));
        EXPECT_EQ(space(*bar).getFirst(), 200);
        EXPECT_EQ(space(*bar).getLast(), 300);
        host.panel->removeItem(bar, true);
    }
}

TEST_F(TimeBarTest, ScrollStopsAtTheNewestBarAndFollowsAgain)
{
    auto bar = makeBar(kIntradayPage);
    // Switched off first, so that the check after resumeFollow cannot pass on a state left from
    // before.
    space(*bar).setFollow(false);
    // Unclamped, the last bar would be 5300. It stops at 1000 and the first bar stops with it at
    // 900, so the span of 100 survives the clamp.
    bar->scrollBy(5000);
    EXPECT_EQ(space(*bar).getLast(), 1000);
    EXPECT_EQ(space(*bar).getFirst(), 900);
    bar->resumeFollow();
    EXPECT_TRUE(space(*bar).isFollowing());

    // Only the span is checked here, since the first bar reached at the start depends on the bar's
    // own lower limit.
    bar->scrollToStart();
    EXPECT_FALSE(space(*bar).isFollowing());
    EXPECT_EQ(space(*bar).getLast() - space(*bar).getFirst(), 100);
    bar->scrollToEnd();
    EXPECT_TRUE(space(*bar).isFollowing());
    EXPECT_EQ(space(*bar).getLast(), 1000);
}

TEST_F(TimeBarTest, DragScrollsAndReleasesTheConfinement)
{
    auto bar = makeBar(kIntradayPage);
    const QRect axis = bar->axisRect();
    const QPoint start(axis.center().x(), 10);
    // The press alone already holds the cursor and ends following, before any movement.
    ASSERT_TRUE(bar->leftPress(Qt::LeftButton, start));
    EXPECT_TRUE(bar->cursorHeld());
    EXPECT_FALSE(space(*bar).isFollowing());
    bar->mouseMove(Qt::LeftButton, start + QPoint(100, 0));
    EXPECT_LT(space(*bar).getFirst(), 200) << "dragging right brings older bars";
    // Released below the bar: the confinement still ends.
    bar->leftRelease(Qt::LeftButton, QPoint(start.x(), 90));
    EXPECT_FALSE(bar->cursorHeld());

    // Back to the newest bar: following resumes at the release.
    space(*bar).setRange(900, 1000, 3, 1000);
    // Press and release at one point scroll nothing, so the window still ends at bar 1000 when the
    // button comes up. That position is what turns following on again after the press has turned
    // it off.
    bar->leftPress(Qt::LeftButton, start);
    bar->leftRelease(Qt::LeftButton, start);
    EXPECT_TRUE(space(*bar).isFollowing());

    // The arrows do not start a drag; a passive bar does nothing.
    bar->leftPress(Qt::LeftButton, bar->rightButton()->geometry().center());
    EXPECT_FALSE(bar->cursorHeld());
    // Placed at y = 40, clear of the first bar, which is still on the panel.
    auto passive = makeBar(kIntradayPage, TimeBar::FlagPassive, QRect(10, 40, 600, 24));
    EXPECT_FALSE(passive->leftPress(Qt::LeftButton, passive->axisRect().center()));
    EXPECT_FALSE(passive->cursorHeld());
}

// Columns of the row just under the top border line drawn in colour 0.
std::vector<int> tickColumns(const QImage &image, int y, int from, int to)
{
    const QColor line = canvas::manager::ColorManager::instance().color(0);
    std::vector<int> columns;
    // Both ends are included, and the columns are those of the panel's buffer, not offsets from
    // the bar's left edge.
    for (int x = from; x <= to; ++x) {
        if (kxtest::nearColor(image.pixelColor(x, y), line, 8))
            columns.push_back(x);
    }
    return columns;
}

TEST_F(TimeBarTest, TicksOfTheAxisModes)
{
    auto &data = canvas::manager::DataManager::getInstance();
    struct Case
    {
        const char *name;
        int mode; // 0 intraday, 1 minute bars, 2 day bars
        std::vector<int> days;
        std::vector<int> ticks; // empty: none expected
    };
    // Five days give five ticks, 100 pixels apart. In the other two modes no column of the scanned
    // row may have the line colour.
    const Case cases[] = {
        {"five intraday days",
         0,
         {20121123, 20121122, 20121121, 20121120, 20121119},
         {60, 160, 260, 360, 460}},
        {"minute bars without days", 1, {}, {}},
        {"day bars with two days", 2, {20121123, 20121122}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The day list sits in a shared instance, so each case sets its own before painting and
        // the test empties it at the end. The EXPECT checks do not return early, so a mismatch
        // still reaches that clean-up.
        data.setDayList(kIntradayPage, c.days);
        auto bar = makeBar(kIntradayPage);
        // Mode 0 needs no switch because makeBar has already set the intraday mode.
        if (c.mode == 1)
            space(*bar).getViewRange()->setMinuteBarMode();
        if (c.mode == 2)
            space(*bar).getViewRange()->setDayBarMode();
        bar->setFlag(canvas::Canvas::FlagBufferStale, true);
        bar->paint();
        // The bar covers columns 10 to 609, so scanning up to 640 also catches a tick drawn past
        // its right end.
        const std::vector<int> found = tickColumns(host.backBuffer(), 2, 40, 640);
        EXPECT_EQ(found, c.ticks);
        host.panel->removeItem(bar, true);
    }
    data.setDayList(kIntradayPage, {});
}

TEST_F(TimeBarTest, SingleDayDrawsFiveGridTicks)
{
    canvas::manager::DataManager::getInstance().setDayList(kIntradayPage, {20121121});
    auto bar = makeBar(kIntradayPage);
    bar->setFlag(canvas::Canvas::FlagBufferStale, true);
    bar->paint();
    EXPECT_EQ(bar->tickMarks().size(), 10u);
    std::vector<int> expected;
    // The marks come in pairs of points, one pair per tick, so ten points are five ticks and
    // indices 0, 2, 4, 6 and 8 give their columns. Comparing them with the painted row ties the
    // stored marks to the pixels.
    for (size_t i = 0; i < bar->tickMarks().size(); i += 2)
        expected.push_back(bar->tickMarks()[i].x());
    EXPECT_EQ(tickColumns(host.backBuffer(), 2, 40, 640), expected);
    canvas::manager::DataManager::getInstance().setDayList(kIntradayPage, {});
}

TEST_F(TimeBarTest, CursorDateBoxStaysInsideTheAxis)
{
    // The bar sits at y = 60 here, which leaves room above it for a pointer at y = 20 over the
    // charts.
    auto bar = makeBar(kIntradayPage, 0, QRect(10, 60, 600, 24));
    bar->setFlag(canvas::Canvas::FlagBufferStale, true);
    bar->paint();
    host.panel->setFlag(canvas::Canvas::FlagHovered, true);
    QRect a = bar->axisRect();
    a.setBottom(a.bottom() - 1);
    // The sample text only supplies the width of the box; its date and weekday are not compared
    // with what is drawn.
    const int w = utils::textWidth(bar->fontId(), QStringLiteral("2012.11.21(五) "));
    // The pointer over the charts near the right end of the axis.
    bar->paintCursorDate(QPoint(a.right() - 3, 20));
    const QImage image = host.backBuffer();
    const auto &colours = canvas::manager::ColorManager::instance();
    const int y = bar->geometry().top() + 2;
    // With the axis ending at 600 and w = 100, a box centred on the pointer at 597 would reach
    // about 647. Held inside, it covers 499 to 599, so columns 597 and 500 must have the box
    // colour while 601 and 497 must not.
    EXPECT_PIXEL_NEAR(image, a.right() - 3, y, colours.color(8), 8);
    EXPECT_PIXEL_NEAR(image, a.right() - w, y, colours.color(8), 8);
    // The box spans a.right - w - 1 to a.right - 1: nothing of it beyond.
    EXPECT_FALSE(kxtest::nearColor(image.pixelColor(a.right() + 1, y), colours.color(8), 8));
    EXPECT_FALSE(kxtest::nearColor(image.pixelColor(a.right() - w - 3, y), colours.color(8), 8));
}

TEST_F(TimeBarTest, CursorDateBoxHidesTheLabelItWouldCoverInPart)
{
    canvas::manager::DataManager::getInstance().setDayList(kIntradayPage, {20121121});
    // A plain skin under the bar, as a page has: what is erased shows it.
    host.panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    auto bar = makeBar(kIntradayPage, 0, QRect(10, 60, 600, 24));
    bar->setFlag(canvas::Canvas::FlagBufferStale, true);
    bar->paint();
    host.panel->setFlag(canvas::Canvas::FlagHovered, true);
    ASSERT_GE(bar->labelBoxes().size(), 3u);
    // The second label is used, and at least three are required, so it has a neighbour on both
    // sides.
    const QRect label = bar->labelBoxes()[1];
    const int w = utils::textWidth(bar->fontId(), QStringLiteral("2012.11.21(五) "));
    // The cursor's box reaches a few pixels into the label from its left.
    const int x = label.left() + 4 - w / 2;
    // Where the label shows beside the box: differs from the bar's background
    // just after the label, row by row, when text is there.
    const auto marked = [&](const QImage &image) {
        // Counts only columns the box does not reach. With the label's left edge at 200 and w =
        // 100, x is 154, the box ends near 204 and counting starts at 206. The background is
        // sampled on the same row, so shading from row to row does not count as text.
        int count = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            const QColor background = image.pixelColor(label.right() + 3, y);
            for (int column = x + w / 2 + 2; column <= label.right(); ++column)
                count += !kxtest::nearColor(image.pixelColor(column, y), background, 12);
        }
        return count;
    };
    // Without this check, the zero expected below would also hold for a label that was never
    // drawn.
    EXPECT_GT(marked(host.backBuffer()), 10) << "the label is drawn";
    bar->paintCursorDate(QPoint(x, 20));
    // Zero means the uncovered rest of the label was erased too, not just the few pixels under the
    // box.
    EXPECT_EQ(marked(host.backBuffer()), 0);
    canvas::manager::DataManager::getInstance().setDayList(kIntradayPage, {});
}

} // namespace
