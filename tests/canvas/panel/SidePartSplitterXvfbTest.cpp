// The splitter between a day-bar page's chart and its side part on a scaled
// screen (this program runs at QT_SCALE_FACTOR 2 on a 3840x2160 screen and
// at 1.5 on 2880x1620, see CMakeLists.txt), under a window manager with a
// person's pointer through the X server: the gap is one logical pixel, two
// or one and a half device pixels, and every device pixel of it that shows
// the split cursor takes the press that drags it.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "MainPanelHost.h"
#include "canvas/BufferPixmap.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/QuotePageRules.h"
#include "canvas/button/Button.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::index::SpliterBar;
using canvas::panel::BasePanel;
using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The logical pixels the split is dragged by, to the left: the side part
// grows.
constexpr int kDrag = -12;

class SidePartSplitterTest : public kxtest::LoggedInPagesTest
{
protected:
    void SetUp() override
    {
        LoggedInPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        openPanel();
        if (HasFatalFailure())
            return;
        m_host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_host.get(), kxtest::kEventTimeoutMs));
    }

    std::shared_ptr<BasePanel> show(int pageId)
    {
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        return m_panel->currentPage();
    }

    // The gap between the main pane and the side part, on the screen.
    QRect gapOnScreen(const BasePanel &page) const
    {
        const QRect side = page.sidePart()->geometry();
        const QRect gap(QPoint(page.mainPane()->geometry().right() + 1, side.top()),
                        QPoint(side.left() - 1, side.bottom()));
        return QRect(m_host->mapToGlobal(gap.topLeft()), gap.size());
    }

    static SpliterBar *shownStrip() { return kxtest::shownWindow<SpliterBar>(); }

    // The windows shown, for a failure's report.
    static std::string shownWindows()
    {
        std::string text;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            const QRect r = widget->geometry();
            text += std::string(" ") + widget->metaObject()->className() + "@" + std::to_string(r.x()) + ","
                + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
        }
        return text;
    }
};

TEST_F(SidePartSplitterTest, EveryDevicePixelOfTheGapThatShowsTheSplitCursorTakesThePress)
{
    const qreal ratio = m_host->devicePixelRatioF();
    ASSERT_GT(ratio, 1.0) << "the program runs unscaled";
    const auto page = show(202);
    ASSERT_TRUE(page && page->rightToggle());
    if (page->rightToggle()->isChecked())
        page->slotRightShow(0);
    ASSERT_TRUE(page->isPlaced(page->sidePart()));
    kxtest::X11Input &input = DesktopEnvironment::input();

    const QRect first = gapOnScreen(*page);
    ASSERT_EQ(first.width(), 1);
    // The gap's device pixels, counted from its left one; the screen's
    // device pixels are the X server's.
    const int columns = canvas::deviceCells(first, ratio).width();
    ASSERT_GE(columns, 1);
    for (int column = 0; column < columns; ++column) {
        SCOPED_TRACE(column);
        const QRect gap = gapOnScreen(*page);
        const QRect cells = canvas::deviceCells(gap, ratio);
        const QPoint target(cells.left() + column, cells.center().y());
        // From the chart, as a hand comes: onto the gap's first device
        // pixel, where the strip comes up, then onto the one tried. A hand
        // is never quite still there: the window manager may still be
        // taking the last strip's frame away when the first move comes.
        input.moveTo(QPoint(cells.left() - int(30 * ratio), target.y()));
        ASSERT_TRUE(waitUntil([] { return shownStrip() == nullptr; }));
        int moves = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (shownStrip())
                return true;
            input.moveTo(QPoint(cells.left(), target.y() + moves++ % 2));
            return false;
        })) << "no strip over the gap at "
            << gap.x() << "," << gap.y() << " " << gap.width() << "x" << gap.height() << "; the pointer at "
            << input.pointer().x() << "," << input.pointer().y() << "; shown:" << shownWindows();
        input.moveTo(target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return input.pointer() == target; }, kxtest::kEventTimeoutMs));
        // The moves that came before the strip was there offer it anew:
        // the one shown last stays.
        SpliterBar *strip = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            strip = shownStrip();
            return strip && strip->windowHandle() && strip->windowHandle()->isExposed();
        })) << "no strip under the pointer";
        // What shows the split cursor there: the strip's window.
        EXPECT_EQ(strip->x(), gap.x());
        EXPECT_EQ(strip->width(), 1);
        EXPECT_TRUE(canvas::deviceCells(strip->geometry(), ratio).contains(target));
        EXPECT_EQ(strip->cursor().shape(), Qt::SplitHCursor);

        const int before = page->rightWidth();
        int expected = 0;
        ASSERT_TRUE(canvas::panel::splitterWidth(before, kDrag, m_host->height() / 768.0,
                                                 page->geometry().width(), expected));
        QSignalSpy moved(strip, &SpliterBar::sigPosChange);
        input.press();
        const QPoint end(target.x() + int(kDrag * ratio), target.y());
        for (int step = 1; step <= 4; ++step)
            input.moveTo(QPoint(target.x() + (end.x() - target.x()) * step / 4, target.y()));
        // The strip follows the pointer sideways while the button is down.
        EXPECT_TRUE(waitUntil([&] { return !shownStrip() || shownStrip()->x() == gap.x() + kDrag; }))
            << "the strip is at " << (shownStrip() ? shownStrip()->x() : -1) << " for "
            << gap.x() + kDrag;
        input.release();
        ASSERT_TRUE(waitUntil([&] { return moved.count() > 0; })) << "the release reported nothing";
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.front().at(0).toInt(), kDrag);
        EXPECT_EQ(page->rightWidth(), expected);
        EXPECT_EQ(gapOnScreen(*page).x(), gap.x() + kDrag);
        ASSERT_TRUE(waitUntil([] { return shownStrip() == nullptr; }));
    }
}

} // namespace
