// The splitter between a day-bar page's chart and its side part, unscaled
// and on scaled screens (this program runs again at QT_SCALE_FACTOR 1.25,
// 1.5, 1.75 and 2 on screens of 1920x1080 logical pixels, see
// CMakeLists.txt), under a window manager with a person's pointer through
// the X server: the gap is one logical pixel, one or two device pixels, and
// every device pixel of it that shows the split cursor takes the press that
// drags it.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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
    const auto page = show(202);
    ASSERT_TRUE(page && page->rightToggle());
    if (page->rightToggle()->isChecked())
        page->slotRightShow(0);
    ASSERT_TRUE(page->isPlaced(page->sidePart()));
    kxtest::X11Input &input = DesktopEnvironment::input();

    // The device pixels the host shows the gap on: it paints its logical
    // pixel x on its device pixels [qRound(r * x), qRound(r * (x + 1))).
    // The screen's device pixels are the X server's.
    const auto gapColumns = [&](const QRect &gap) {
        const int x = gap.x() - m_host->mapToGlobal(QPoint()).x();
        const int left = input.placeOf(m_host->winId()).x();
        return std::make_pair(left + qRound(x * ratio), left + qRound((x + 1) * ratio));
    };
    ASSERT_EQ(gapOnScreen(*page).width(), 1);
    std::vector<int> tried;
    // At 1.25 and 1.75 four logical pixels make whole device pixels: the
    // gap at each of the four places between.
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(testing::Message() << "the gap at " << gapOnScreen(*page).x());
        // Qt rounds the strip's window to the device pixels on its own: it may
        // reach a device pixel past those the host shows the gap on.
        for (int offset = -1; offset <= 2; ++offset) {
            SCOPED_TRACE(testing::Message() << "device pixel " << offset << " of the gap");
            const QRect gap = gapOnScreen(*page);
            const auto shown = gapColumns(gap);
            const int y = qRound((gap.center().y() + 0.5) * ratio);
            const QPoint target(shown.first + offset, y);
            // A hand that comes from the chart and rests on the gap: on the
            // pixel tried where the host shows the gap there, else on the gap's
            // first one, then onto the strip's pixel tried.
            const bool onGap = target.x() < shown.second && offset >= 0;
            const int rest = onGap ? target.x() : shown.first;
            input.moveTo(QPoint(shown.first - int(30 * ratio), y));
            ASSERT_TRUE(waitUntil([] { return shownStrip() == nullptr; }));
            int moves = 0;
            // A hand is never quite still there: the window manager may still be
            // taking the last strip's frame away when the first move comes.
            ASSERT_TRUE(waitUntil([&] {
                if (shownStrip())
                    return true;
                input.moveTo(QPoint(rest, y + moves++ % 2));
                return false;
            })) << "no strip over the gap at "
                << gap.x() << "," << gap.y() << " " << gap.width() << "x" << gap.height()
                << " (device pixels " << shown.first << " to " << shown.second - 1 << "); the pointer at "
                << input.pointer().x() << "," << input.pointer().y() << "; shown:" << shownWindows();
            input.moveTo(QPoint(rest, y));
            // The moves that came before the strip was there offer it anew:
            // the one shown last stays.
            SpliterBar *strip = nullptr;
            QRect place;
            ASSERT_TRUE(waitUntil([&] {
                strip = shownStrip();
                if (!strip || !strip->windowHandle() || !strip->windowHandle()->isExposed())
                    return false;
                place = input.placeOf(strip->winId());
                return place.isValid();
            })) << "no strip under the pointer";
            // What shows the split cursor: the strip's window, over the gap.
            // Qt gives a window one logical pixel wide one device pixel at
            // 1.25, where the host may show the gap on two: the other one
            // shows the host's cursor.
            ASSERT_TRUE(place.left() < shown.second && place.right() >= shown.first)
                << "the strip's window is at " << place.x() << " to " << place.right() << ", the gap at "
                << shown.first << " to " << shown.second - 1;
            if (!place.contains(target))
                continue;
            tried.push_back(target.x());
            input.moveTo(target);
            ASSERT_TRUE(QTest::qWaitFor([&] { return input.pointer() == target; }, kxtest::kEventTimeoutMs));
            EXPECT_EQ(strip->x(), gap.x());
            EXPECT_EQ(strip->width(), 1);
            EXPECT_EQ(strip->cursor().shape(), Qt::SplitHCursor);

            const int before = page->rightWidth();
            int expected = 0;
            ASSERT_TRUE(canvas::panel::splitterWidth(before, kDrag, m_host->height() / 768.0,
                                                     page->geometry().width(), expected));
            QSignalSpy moved(strip, &SpliterBar::sigPosChange);
            input.press();
            // Whole device pixels for whole logical ones at every ratio tried.
            const QPoint end(target.x() + qRound(kDrag * ratio), target.y());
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
        const int gap = gapOnScreen(*page).x();
        page->slotRightPosChange(-1);
        ASSERT_EQ(gapOnScreen(*page).x(), gap - 1);
    }
    // Every device pixel of the strip's window, two at 1.5 and above.
    EXPECT_GE(tried.size(), 4 * std::size_t(qRound(ratio)));
}

} // namespace
