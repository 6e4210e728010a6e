// The screenshot overlay on a desktop of two screens of different ratios, as
// many people have one: a 1920x1080 screen and beside it a 3840x2160 one that
// Qt scales by 2 (one Xvfb screen split into two monitors with xrandr by
// tests/support/two-screens.sh, seen by Qt through Xinerama). Ctrl+Alt+Q
// with the X server's keys opens the overlay; with its pointer: the second
// screen shows the frozen desktop lightened and takes the presses, a window
// is outlined where it is on each screen, one across both too, and a marquee
// drawn there saves that screen's own pixels.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include "ClientWindows.h"
#include "app/MyApp.h"
#include "app/ScreenShotsView.h"
#include "canvas/components/MagnifierView.h"
#include "canvas/components/MarqueeView.h"
#include "canvas/components/ToolBar.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "ScreenshotFixture.h"

namespace {

using kxtest::lightened;
using kxtest::near;
using kxtest::Pattern;
using kxtest::waitForKeyFocus;
using app::MyApp;
using app::ScreenShotsView;

// The second screen, in the program's pixels and in the X server's.
const QRect kSecond(1920, 0, 1920, 1080);
const QRect kSecondDevice(1920, 0, 3840, 2160);

const QColor kMainColour(200, 40, 90);
const QRect kMainRect(100, 120, 300, 200);



// The X server's pixel of a point of the program: on the screen that holds
// it, scaled about that screen's corner.
QPoint devicePoint(const QPoint &p)
{
    const QScreen *screen = QGuiApplication::screenAt(p);
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return origin + QPoint(qRound((p.x() - origin.x()) * ratio), qRound((p.y() - origin.y()) * ratio));
}

// A rectangle on one screen.
QRect deviceRect(const QRect &rect)
{
    const QPoint topLeft = devicePoint(rect.topLeft());
    const QScreen *screen = QGuiApplication::screenAt(rect.topLeft());
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return QRect(topLeft, QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
}

class Screen
{
public:
    QImage grab(const QRect &device) const { return m_windows.grab(device); }
    QColor at(const QPoint &device) const { return grab(QRect(device, QSize(1, 1))).pixelColor(0, 0); }

private:
    kxtest::ClientWindows m_windows {QCoreApplication::applicationPid()};
};

class Solid : public QWidget
{
public:
    Solid(const QColor &colour, const QRect &geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setGeometry(geometry);
    }
};



// The program's wiring of the overlay, as main makes it, its window on the
// first screen.
class TwoScreens : public testing::Test
{
protected:
    // Before the windows, which it outlives.
    kxtest::ScreenshotUser m_user;

    void SetUp() override
    {
        ASSERT_TRUE(m_input.isValid()) << "no XTEST on the display";
        const QList<QScreen *> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "the display is not split into two screens";
        ASSERT_EQ(screens[1]->geometry(), kSecond);
        ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
        ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);

        ASSERT_TRUE(m_user.isValid());

        window = std::make_unique<Solid>(kMainColour, kMainRect);
        showPainted(*window, {{QPoint(1, 1), kMainColour}});

        overlay = kxtest::wiredOverlay(window.get());
        ASSERT_TRUE(overlay);
    }
    void TearDown() override
    {
        overlay.reset();
        window.reset();
    }

    // Shows a window and waits until the X server shows what it painted at
    // the given points of it.
    static void showPainted(QWidget &shown, const std::vector<std::pair<QPoint, QColor>> &marks)
    {
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kxtest::kEventTimeoutMs));
        const Screen screen;
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return std::all_of(marks.begin(), marks.end(), [&](const std::pair<QPoint, QColor> &mark) {
                return screen.at(devicePoint(shown.mapToGlobal(mark.first))).rgb() == mark.second.rgb();
            });
        })) << "the window was not painted";
    }

    // Ctrl+Alt+Q on the program's window, made the active one by a click.
    void share()
    {
        m_input.click(devicePoint(window->geometry().topLeft() + QPoint(20, 20)));
        ASSERT_TRUE(waitForKeyFocus(window.get()));
        m_input.chord({kControl, kAlt}, 'q');
        ASSERT_TRUE(kxtest::waitUntil([this] { return overlay->isVisible() && !overlay->isMinimized(); }));
        ASSERT_TRUE(waitForKeyFocus(overlay.get())) << "the overlay did not get the keyboard focus";
    }

    // The overlay that covers a point, once shown.
    ScreenShotsView *overlayAt(const QPoint &global) const
    {
        std::vector<ScreenShotsView *> all = overlay->otherScreens();
        all.push_back(overlay.get());
        for (ScreenShotsView *view : all) {
            if (view->isVisible() && view->geometry().contains(global))
                return view;
        }
        return nullptr;
    }

    // Moves the X server's pointer to a point and waits until the overlay
    // there has taken the move (its magnifier follows the pointer).
    ScreenShotsView *pointTo(const QPoint &global)
    {
        m_input.moveTo(devicePoint(global));
        ScreenShotsView *view = nullptr;
        const bool taken = kxtest::waitUntil([&] {
            view = overlayAt(global);
            return view && view->marquee()->magnifier()->lastPoint() == global;
        });
        EXPECT_TRUE(taken) << "no overlay took the pointer at " << global.x() << "," << global.y();
        return taken ? view : nullptr;
    }

    // Waits until the X server shows each colour at its point; names those
    // that it does not.
    static void expectShown(const std::vector<std::pair<QPoint, QColor>> &marks, const char *what)
    {
        const Screen screen;
        auto shows = [&](const std::pair<QPoint, QColor> &mark) {
            return near(screen.at(devicePoint(mark.first)), mark.second);
        };
        const bool all = kxtest::waitUntil([&] { return std::all_of(marks.begin(), marks.end(), shows); });
        EXPECT_TRUE(all) << what;
        if (!all) {
            for (const auto &mark : marks)
                EXPECT_TRUE(shows(mark)) << mark.first.x() << "," << mark.first.y() << ": "
                                         << qPrintable(screen.at(devicePoint(mark.first)).name())
                                         << " expected " << qPrintable(mark.second.name());
        }
    }

    // Off every screen, the other screens' overlays gone.
    bool closed()
    {
        return kxtest::waitUntil([this] { return !overlay->isVisible() && overlay->otherScreens().empty(); });
    }

    void escape()
    {
        m_input.key(kEscape);
        EXPECT_TRUE(closed());
    }

    static constexpr std::uint32_t kControl = 0xffe3;
    static constexpr std::uint32_t kAlt = 0xffe9;
    static constexpr std::uint32_t kEscape = 0xff1b;

    std::unique_ptr<Solid> window;
    std::unique_ptr<ScreenShotsView> overlay;
    kxtest::X11Input m_input;
};

TEST_F(TwoScreens, TheSecondScreenShowsTheFrozenDesktopAndTakesAPressOnAWindowThere)
{
    const QColor colour(30, 140, 200);
    const QRect placed(kSecond.left() + 400, 200, 400, 300);
    Solid other(colour, placed);
    showPainted(other, {{QPoint(1, 1), colour}, {QPoint(placed.width() - 2, placed.height() - 2), colour}});
    const Screen screen;
    const QImage before = screen.grab(kSecondDevice);
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    share();

    // Lightened in place: the window, the desktop beside it and the
    // screen's far corner.
    std::vector<std::pair<QPoint, QColor>> marks;
    for (const QPoint &p : {placed.center(), placed.topLeft(), placed.bottomRight(), QPoint(2100, 900),
                            kSecond.bottomRight() - QPoint(2, 2)}) {
        const QColor was = before.pixelColor(devicePoint(p) - kSecondDevice.topLeft());
        marks.emplace_back(p, lightened(was));
    }
    expectShown(marks, "the second screen does not show the overlay");

    // The window there is a snap target; a right press saves it, at the
    // screen's resolution.
    const QPointer<ScreenShotsView> there = pointTo(placed.center());
    ASSERT_TRUE(there);
    EXPECT_NE(there, overlay.get());
    m_input.click(devicePoint(placed.center()), 3);
    ASSERT_TRUE(kxtest::waitForSignal(complete)) << "the press did not reach the overlay";
    ASSERT_TRUE(complete[0][0].toBool());
    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    EXPECT_EQ(saved.size(), deviceRect(placed).size());
    EXPECT_TRUE(near(saved.pixelColor(0, 0), colour, 0));
    EXPECT_TRUE(near(saved.pixelColor(saved.width() - 1, saved.height() - 1), colour, 0));
    EXPECT_TRUE(closed());
    // With its screen-sized pictures.
    EXPECT_TRUE(kxtest::waitUntil([&] { return there.isNull(); })) << "the second screen's overlay stays";
}

TEST_F(TwoScreens, TheProgramsWindowOnTheSecondScreenIsUnderTheOverlayThere)
{
    // The quote window kept on the second screen, the active one when the
    // capture is asked for: that screen's overlay comes over it.
    const QRect placed(kSecond.left() + 300, 300, kMainRect.width(), kMainRect.height());
    window->setGeometry(placed);
    const Screen screen;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return screen.at(devicePoint(placed.center())).rgb() == kMainColour.rgb()
            && screen.at(devicePoint(placed.topLeft() + QPoint(2, 2))).rgb() == kMainColour.rgb();
    })) << "the window did not go to the second screen";
    ASSERT_NO_FATAL_FAILURE(share());
    // Under the pointer since its click, it is the snap target, outlined on
    // the overlay; the desktop beside it shows lightened.
    const QPoint middle = placed.center();
    expectShown({{QPoint(placed.right(), middle.y()), Qt::red},
                 {QPoint(middle.x(), placed.top()), Qt::red},
                 {QPoint(middle.x(), placed.bottom()), Qt::red},
                 {placed.bottomRight() + QPoint(40, 40), lightened(Qt::black)}},
                "the program's window shows over the second screen's overlay");
    escape();
}

TEST_F(TwoScreens, AWindowIsOutlinedWhereItIsOnEachScreen)
{
    // On the second screen alone, and one across both: its part on the
    // first is 420 px wide, on the second 380 device pixels (190 of the
    // program's) from the screens' edge, and half as high there.
    const QColor onColour(40, 170, 60);
    const QRect on(kSecond.left() + 500, 500, 300, 200);
    Solid onSecond(onColour, on);
    showPainted(onSecond, {{QPoint(1, 1), onColour}});
    const QColor acrossColour(230, 200, 20);
    const QRect across(1500, 300, 800, 400);
    Solid acrossBoth(acrossColour, across);
    showPainted(acrossBoth, {{QPoint(1, 1), acrossColour}});
    const Screen screen;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return screen.at(QPoint(2299, 699)).rgb() == acrossColour.rgb()
            && screen.at(QPoint(2300, 700)).rgb() != acrossColour.rgb();
    })) << "the window across the screens is not where it was placed in device pixels";
    share();

    const struct
    {
        const char *name;
        QRect outline;
        QColor colour;
    } cases[] = {
        {"on the second screen", on, onColour},
        {"across, its part on the first", QRect(1500, 300, 420, 400), acrossColour},
        {"across, its part on the second", QRect(1920, 150, 190, 200), acrossColour},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint middle = c.outline.center();
        ScreenShotsView *view = pointTo(middle + QPoint(0, 10));
        ASSERT_TRUE(view);
        pointTo(middle);
        EXPECT_EQ(view->marquee()->hoverRect().translated(view->mapToGlobal(QPoint(0, 0))), c.outline);
        const QRect &r = c.outline;
        expectShown({{QPoint(r.right(), middle.y()), Qt::red},
                     {QPoint(middle.x(), r.top()), Qt::red},
                     {QPoint(middle.x(), r.bottom()), Qt::red},
                     {QPoint(r.right() - 10, middle.y()), c.colour},
                     {QPoint(middle.x(), r.bottom() - 10), c.colour}},
                    "the outline is not where the window is");
    }
    escape();
}

TEST_F(TwoScreens, AMarqueeOnTheSecondScreenSavesItsPixelsAtItsResolution)
{
    // At the screens' edge.
    const QRect placed(kSecond.left(), 150, 500, 400);
    Pattern pattern;
    pattern.setGeometry(placed);
    showPainted(pattern,
                {{QPoint(1, 1), Pattern::kFrameColour},
                 {QPoint(placed.width() - 2, placed.height() - 2), Pattern::kFrameColour}});
    const Screen screen;
    const QImage before = screen.grab(kSecondDevice);
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    share();

    // The magnifier reads the pixel under the pointer (its sample's centre
    // lies within a pixel of it), also where its sample reaches over the
    // edge into the first screen.
    for (const QPoint &at : {placed.topLeft() + QPoint(2, 100), placed.topLeft() + QPoint(200, 100)}) {
        ScreenShotsView *view = pointTo(at);
        ASSERT_TRUE(view);
        const QString read = view->marquee()->magnifier()->colourText();
        bool under = false;
        const QRect around
            = deviceRect(QRect(at - QPoint(1, 1), QSize(3, 3))).translated(-kSecondDevice.topLeft());
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const QColor c = before.pixelColor(x, y);
                under = under || read == QString::asprintf("RGB(%d,%d,%d)", c.red(), c.green(), c.blue());
            }
        }
        EXPECT_TRUE(under) << "at " << at.x() << "," << at.y() << " the magnifier reads " << qPrintable(read);
    }

    const QPoint from = placed.topLeft() + QPoint(40, 40);
    ScreenShotsView *view = pointTo(from);
    ASSERT_TRUE(view);
    const auto marquee = view->marquee();
    const QPoint to = from + QPoint(401, 302);
    m_input.press();
    m_input.moveTo(devicePoint((from + to) / 2));
    m_input.moveTo(devicePoint(to));
    m_input.release();
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return marquee->selection() && marquee->selection()->isComplete()
            && marquee->toolBarPopup()->isVisible();
    }));
    const QRect selected = marquee->selectionRect().translated(view->mapToGlobal(QPoint(0, 0)));
    EXPECT_NEAR(selected.left(), from.x(), 1);
    EXPECT_NEAR(selected.bottom(), to.y(), 1);

    // 完成 on its tool bar.
    const canvas::WidgetCanvas *bar = marquee->toolBarPopup();
    m_input.click(devicePoint(bar->mapToGlobal(marquee->toolBar()->children()[0]->geometry().center())));
    ASSERT_TRUE(kxtest::waitForSignal(complete));
    ASSERT_TRUE(complete[0][0].toBool());

    // Two device pixels to the program's one, each the screen's own.
    const QRect region = deviceRect(selected).translated(-kSecondDevice.topLeft());
    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    ASSERT_EQ(saved.size(), region.size());
    int wrong = 0;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const QPoint at((saved.width() - 1) * i / steps, (saved.height() - 1) * j / steps);
            const QColor expected = before.pixelColor(region.topLeft() + at);
            if (saved.pixelColor(at) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << at.x() << "," << at.y() << ": "
                              << qPrintable(saved.pixelColor(at).name()) << " expected "
                              << qPrintable(expected.name());
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(closed());
}

} // namespace

// The window manager, then the application object, as a desktop of two
// screens starts; the display is split by the test's runner
// (tests/support/two-screens.sh).
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    kxtest::WindowManager manager;
    if (!manager.start()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    MyApp application(argc, argv);
    kxtest::failTestsOnReleaseFaults();
    return RUN_ALL_TESTS();
}
