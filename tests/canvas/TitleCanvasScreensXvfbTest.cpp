// Two screens side by side, 1920x1080 at ratio 1 and 3840x2160 at ratio 2
// beside it (tests/support/two-screens.sh), under a window manager, with a
// person's pointer through the X server. A window dragged by its title bar
// from one screen to the other and back follows the pointer: after each step
// the pointer is on the pixel of the bar it pressed, and the window keeps its
// logical size, in the program and on the X server alike. So does a window
// the window manager moves across.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/PanelCanvas.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/popview/MessageBoxView.h"
#include "platform/WindowRectProvider.h"
#include "support/SignalWaiter.h"

namespace {

using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Where the X server has a window, in device pixels.
QRect serverRect(const QWidget &window)
{
    platform::NativeWindowRect rect;
    if (!platform::windowRectProvider()->windowRect(window.winId(), rect))
        return QRect();
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// The window as the program has it and as the X server shows it: its
// logical size, the device pixels of that size at its screen's ratio, and
// the pixel of host under the pointer.
struct Seen
{
    QSize size;
    QSize serverSize;
    QSize expectedServerSize;
    QPoint pointerPixel;
    QPoint serverPlace;

    std::string text() const
    {
        return "size " + std::to_string(size.width()) + "x" + std::to_string(size.height())
            + ", on the server " + std::to_string(serverSize.width()) + "x"
            + std::to_string(serverSize.height()) + " for " + std::to_string(expectedServerSize.width()) + "x"
            + std::to_string(expectedServerSize.height()) + " at " + std::to_string(serverPlace.x()) + ","
            + std::to_string(serverPlace.y()) + ", the pointer on pixel " + std::to_string(pointerPixel.x())
            + "," + std::to_string(pointerPixel.y());
    }
};

Seen seen(const QWidget &window, const QWidget &host, const QPoint &pointer)
{
    Seen s;
    s.size = window.size();
    const QRect server = serverRect(window);
    s.serverSize = server.size();
    s.serverPlace = server.topLeft();
    const qreal ratio = window.screen() ? window.screen()->devicePixelRatio() : 1.0;
    s.expectedServerSize = window.size() * ratio;
    const QPointF inHost
        = QPointF(pointer - server.topLeft()) / ratio - QPointF(host.mapTo(&window, QPoint()));
    s.pointerPixel = QPoint(int(std::floor(inHost.x())), int(std::floor(inHost.y())));
    return s;
}

// A box to drag, gone with the test however it ends.
std::unique_ptr<canvas::popview::MessageBoxView> shownBox()
{
    auto box
        = std::make_unique<canvas::popview::MessageBoxView>(nullptr, QString::fromUtf8("以下数据未能保存"));
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk);
    box->createUi();
    box->show();
    return box;
}

// The button and the keys held by a test, let go however it ends.
struct Held
{
    kxtest::X11Input &input;
    bool button = false;
    std::vector<std::uint32_t> keys;

    ~Held()
    {
        if (button)
            input.release();
        for (const std::uint32_t key : keys)
            input.keyUp(key);
    }
};

struct DragCase
{
    const char *name;
    // Empty: the box at its own size.
    QSize size;
};

class WindowDragAcrossScreens : public testing::TestWithParam<DragCase>
{
};

TEST_P(WindowDragAcrossScreens, TheWindowFollowsThePointerThereAndBackAndKeepsItsSize)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the program does not see two screens";
    ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
    ASSERT_EQ(screens[1]->geometry(), QRect(1920, 0, 1920, 1080));

    const std::unique_ptr<canvas::popview::MessageBoxView> box = shownBox();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), kxtest::kEventTimeoutMs));
    const QSize size = GetParam().size.isEmpty() ? box->size() : GetParam().size;
    box->setGeometry(QRect(QPoint(300, 150), size));
    ASSERT_TRUE(waitUntil([&] { return serverRect(*box) == QRect(QPoint(300, 150), size); }))
        << "the box did not take its place";
    std::shared_ptr<canvas::TitleCanvas> bar;
    for (const canvas::CanvasPtr &child : box->contentPanel()->children()) {
        if (!bar)
            bar = std::dynamic_pointer_cast<canvas::TitleCanvas>(child);
    }
    ASSERT_TRUE(bar && bar->isMovable());
    canvas::WidgetCanvas *host = box->widgetCanvas();
    // Left of the bar's middle: no window button there.
    const QPoint onBar(bar->geometry().left() + bar->geometry().width() / 4, bar->geometry().center().y());
    const QPoint pressAt = host->mapToGlobal(onBar);

    kxtest::X11Input &input = DesktopEnvironment::input();
    input.moveTo(pressAt);
    ASSERT_TRUE(waitUntil([&] { return input.pointer() == pressAt; }));
    Held held {input, true, {}};
    input.press();
    ASSERT_TRUE(waitUntil([&] { return bar->isDragging(); })) << "the press on the bar was not taken";
    // Far into the screen at 2 and back, in device pixels.
    const QPoint way(2600, 400);
    constexpr int kSteps = 30;
    const auto stepTo = [&](const QPoint &to, const std::string &where) {
        input.moveTo(to);
        const bool followed = waitUntil([&] {
            const Seen now = seen(*box, *host, input.pointer());
            return now.pointerPixel == onBar && now.size == size && now.serverSize == now.expectedServerSize;
        });
        return followed ? testing::AssertionSuccess()
                        : testing::AssertionFailure()
                << where << ": " << seen(*box, *host, input.pointer()).text() << " for the pixel "
                << onBar.x() << "," << onBar.y() << " of " << size.width() << "x" << size.height();
    };
    for (int step = 1; step <= kSteps; ++step)
        ASSERT_TRUE(stepTo(pressAt + way * step / kSteps, "there, step " + std::to_string(step)));
    EXPECT_EQ(box->screen(), screens[1]);
    for (int step = kSteps - 1; step >= 0; --step)
        ASSERT_TRUE(stepTo(pressAt + way * step / kSteps, "back, step " + std::to_string(kSteps - step)));
    EXPECT_EQ(box->screen(), screens[0]);
    held.button = false;
    input.release();
    ASSERT_TRUE(waitUntil([&] { return !bar->isDragging(); }));
    EXPECT_EQ(serverRect(*box), QRect(QPoint(300, 150), size));
}

// The window manager moves a window across (Alt and a drag, in device
// pixels), as a person may move any window: there and back it keeps its
// logical size, at each screen's ratio on the X server.
TEST(WindowMovedAcrossScreens, AWindowTheManagerMovesToTheOtherScreenAndBackKeepsItsSize)
{
    constexpr std::uint32_t kAlt = 0xffe9;
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the program does not see two screens";
    const std::unique_ptr<canvas::popview::MessageBoxView> box = shownBox();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), kxtest::kEventTimeoutMs));
    const QSize size(600, 400);
    box->setGeometry(QRect(QPoint(300, 150), size));
    ASSERT_TRUE(waitUntil([&] { return serverRect(*box) == QRect(QPoint(300, 150), size); }))
        << "the box did not take its place";
    kxtest::X11Input &input = DesktopEnvironment::input();
    // Through the window manager: Alt held over the window's body.
    const auto moveBy = [&](const QPoint &way) {
        const QPoint from = serverRect(*box).center();
        input.moveTo(from);
        if (!input.keyDown(kAlt))
            return testing::AssertionFailure() << "no Alt key";
        Held held {input, true, {kAlt}};
        input.press();
        int moved = 0;
        for (int step = 1; step <= 10; ++step) {
            const QRect before = serverRect(*box);
            const QPoint to = from + way * step / 10;
            // Moved again by a pixel until the manager follows: it takes
            // the pointer's moves it finds waiting as one.
            bool nudged = false;
            if (!waitUntil([&] {
                    input.moveTo(to + QPoint(nudged ? 1 : 0, 0));
                    nudged = !nudged;
                    return serverRect(*box).topLeft() != before.topLeft();
                }))
                break;
            ++moved;
        }
        return moved == 10 ? testing::AssertionSuccess()
                           : testing::AssertionFailure()
                << "the window manager moved the window " << moved << " steps of 10";
    };
    const auto kept = [&](QScreen *on) {
        const bool same = waitUntil([&] {
            return box->screen() == on && box->size() == size
                && serverRect(*box).size() == size * on->devicePixelRatio();
        });
        const QRect server = serverRect(*box);
        return same ? testing::AssertionSuccess()
                    : testing::AssertionFailure()
                << "size " << box->size().width() << "x" << box->size().height() << ", on the server "
                << server.width() << "x" << server.height() << " at " << server.x() << "," << server.y()
                << ", ratio " << (box->screen() ? box->screen()->devicePixelRatio() : 0.0);
    };
    ASSERT_TRUE(moveBy(QPoint(2400, 200)));
    ASSERT_TRUE(kept(screens[1])) << "there";
    ASSERT_TRUE(moveBy(QPoint(-2400, -200)));
    EXPECT_TRUE(kept(screens[0])) << "back";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowDragAcrossScreens,
                         testing::Values(DragCase {"ABox", QSize()},
                                         DragCase {"AMainWindowsSize", QSize(1024, 768)}),
                         [](const testing::TestParamInfo<DragCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
