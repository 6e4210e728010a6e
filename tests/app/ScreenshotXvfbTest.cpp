// The screenshot path on a real X display: Ctrl+Alt+Q through the
// application object opens the overlay, as the shown quote page asks, which
// freezes the desktop through the window-rectangle provider; a window of a
// known colour shows lightened in place and is a snap target; Esc ends it.
// Under a window manager, Ctrl+` puts the overlay away, into a system tray
// or minimised, and that ends the capture too. With the pointer and keys of
// the X server: the overlay shows the whole frozen screen, the window under
// the pointer is outlined in its place, the magnifier reads the pixel under
// the pointer and a marquee saves the screen's own pixels. ctest runs the
// program also on screens that Qt scales by 2 and by 1.5, where the window
// system counts device pixels and the program does not.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <malloc.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include "ClientWindows.h"
#include "app/MyApp.h"
#include "app/ScreenShotsView.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/components/MagnifierView.h"
#include "canvas/components/MarqueeView.h"
#include "canvas/components/ToolBar.h"
#include "support/ProcessMemory.h"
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

const QColor kWindowColour(200, 40, 90);
const QRect kWindowRect(100, 120, 300, 200);



// The X server counts device pixels: the program's pixels times the screen's
// ratio, edges rounded as Qt places a window.
qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

QPoint devicePoint(const QPoint &p)
{
    return QPoint(qRound(p.x() * screenRatio()), qRound(p.y() * screenRatio()));
}

QRect deviceRect(const QRect &rect)
{
    const QPoint topLeft = devicePoint(rect.topLeft());
    const QPoint end = devicePoint(rect.topLeft() + QPoint(rect.width(), rect.height()));
    return QRect(topLeft, end - QPoint(1, 1));
}

// A buffer's pixel at a point of the program, whatever the buffer's ratio.
QColor pixelAt(const QImage &image, const QPoint &p)
{
    return image.pixelColor(p * image.devicePixelRatio());
}

// What the X server shows.
class Screen
{
public:
    QImage grab(const QRect &device) const { return m_windows.grab(device); }
    QColor at(const QPoint &device) const { return grab(QRect(device, QSize(1, 1))).pixelColor(0, 0); }
    QImage whole() const
    {
        const QSize size = deviceRect(QGuiApplication::primaryScreen()->geometry()).size();
        return grab(QRect(QPoint(0, 0), size));
    }

private:
    kxtest::ClientWindows m_windows {QCoreApplication::applicationPid()};
};

// Solid cells of distinct colours: where a picture lands shows.
class Tiles : public QWidget
{
public:
    static constexpr int kCell = 80;

    Tiles()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
    }
    static QColor colour(int column, int row)
    {
        return QColor::fromHsv((column * 47 + row * 101) % 360, 150 + (row % 2) * 80,
                               120 + (column % 3) * 60);
    }
    // The cells' centres, global.
    std::vector<QPoint> centres() const
    {
        std::vector<QPoint> out;
        for (int row = 0; (row + 1) * kCell <= height(); ++row) {
            for (int column = 0; (column + 1) * kCell <= width(); ++column)
                out.push_back(mapToGlobal(QPoint(column * kCell + kCell / 2, row * kCell + kCell / 2)));
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        for (int row = 0; row * kCell < height(); ++row) {
            for (int column = 0; column * kCell < width(); ++column)
                painter.fillRect(QRect(column * kCell, row * kCell, kCell, kCell), colour(column, row));
        }
    }
};


// The program's wiring of the overlay, as main makes it.
class Screenshot : public testing::Test
{
protected:
    // Before the windows, which it outlives.
    kxtest::ScreenshotUser m_user;

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_user.isValid());

        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kWindowColour);
        window.setPalette(palette);
        window.setGeometry(kWindowRect);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        ASSERT_TRUE(
            kxtest::waitUntil([this] { return window.mapToGlobal(QPoint(0, 0)) == kWindowRect.topLeft(); }));
        QTest::qWait(100);

        overlay = kxtest::wiredOverlay(&window);
        ASSERT_TRUE(overlay);
    }
    void TearDown() override
    {
        overlay.reset();
    }

    QWidget window;
    std::unique_ptr<ScreenShotsView> overlay;
};

TEST_F(Screenshot, TheWindowShowsLightenedInPlaceAndEscEndsTheCapture)
{
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(canvas::screenshotMode());
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), kxtest::kEventTimeoutMs));

    const std::vector<QRect> &snaps = overlay->marquee()->windowRects();
    EXPECT_NE(std::find(snaps.begin(), snaps.end(), kWindowRect), snaps.end());

    // The lightened picture, aligned with the window: its corner pixel is the
    // window's, the one diagonally outside is not.
    const QPoint origin = overlay->mapToGlobal(QPoint(0, 0));
    const QImage background = overlay->getBackDC()->toImage();
    const QColor expected = lightened(kWindowColour);
    for (const QPoint &inside : {kWindowRect.topLeft(), kWindowRect.center(), kWindowRect.bottomRight()}) {
        const QColor shown = pixelAt(background, inside - origin);
        EXPECT_TRUE(near(shown, expected))
            << qPrintable(shown.name()) << " expected " << qPrintable(expected.name());
    }
    EXPECT_FALSE(near(pixelAt(background, kWindowRect.topLeft() - QPoint(1, 1) - origin), expected));
    EXPECT_FALSE(near(pixelAt(background, kWindowRect.bottomRight() + QPoint(1, 1) - origin), expected));

    // Shown again while shown: the frozen picture stays, later changes do
    // not reach it.
    const qint64 frozen = overlay->desktopPixmap()->cacheKey();
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    window.setPalette(palette);
    window.repaint();
    overlay->slotVis(true);
    EXPECT_EQ(overlay->desktopPixmap()->cacheKey(), frozen);

    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    QTest::keyClick(overlay.get(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(canvas::screenshotMode());
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
}

TEST_F(Screenshot, ARightClickOnTheWindowSavesIt)
{
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), kxtest::kEventTimeoutMs));
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));

    const QPoint at = kWindowRect.center() - overlay->mapToGlobal(QPoint(0, 0));
    overlay->marquee()->mouseMove(Qt::NoButton, at);
    QTest::mouseClick(overlay.get(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(complete.count(), 1);
    EXPECT_TRUE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect(), kWindowRect.translated(-overlay->mapToGlobal(QPoint(0, 0))));
    EXPECT_FALSE(overlay->isVisible());

    // At the screen's resolution.
    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    ASSERT_EQ(saved.size(), deviceRect(kWindowRect).size());
    EXPECT_TRUE(near(saved.pixelColor(0, 0), kWindowColour, 0));
    EXPECT_TRUE(near(saved.pixelColor(saved.width() - 1, saved.height() - 1), kWindowColour, 0));
}

// The program's windows on a desktop, as a person has them: a window manager
// (openbox) runs from before the program connects to the display, started
// with the program's statics, before main makes the application object.
class Desktop : public testing::Environment
{
public:
    Desktop()
        : m_manager(std::make_unique<kxtest::WindowManager>())
        , m_managed(m_manager->start())
    {
    }
    void SetUp() override { ASSERT_TRUE(m_managed) << "openbox did not start"; }
    void TearDown() override { m_manager.reset(); }

private:
    std::unique_ptr<kxtest::WindowManager> m_manager;
    bool m_managed = false;
};

const testing::Environment *const kDesktop = testing::AddGlobalTestEnvironment(new Desktop);

// A system tray as a desktop panel offers one: the owner of the screen's
// tray selection, which is all Qt asks to tell that there is a tray.
class SystemTray
{
public:
    SystemTray()
    {
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
        if (!atom)
            return;
        xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        m_valid = owner && owner->owner == m_window;
        std::free(owner);
        std::free(atom);
    }
    ~SystemTray()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    SystemTray(const SystemTray &) = delete;
    SystemTray &operator=(const SystemTray &) = delete;

    bool isValid() const { return m_valid; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_valid = false;
};

// Whether the window manager lists the window among its clients
// (_NET_CLIENT_LIST), as a task bar shows them.
bool inTaskBar(WId window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool found = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "_NET_CLIENT_LIST";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(sizeof name - 1), name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *list = atom
            ? xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
                nullptr)
            : nullptr;
        if (list) {
            const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
            const int count = xcb_get_property_value_length(list) / int(sizeof(xcb_window_t));
            found = std::find(windows, windows + count, xcb_window_t(window)) != windows + count;
        }
        std::free(list);
        std::free(atom);
    }
    xcb_disconnect(connection);
    return found;
}


// The same wiring with a person's keys through the X server.
class ScreenshotOnADesktop : public Screenshot
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_input.isValid()) << "no XTEST on the display";
        Screenshot::SetUp();
    }

    // Ctrl+Alt+Q on the window, made the active one by a click as a person
    // would: the overlay comes up in front.
    void share()
    {
        m_input.click(devicePoint(kWindowRect.topLeft() + QPoint(20, 20)));
        ASSERT_TRUE(waitForKeyFocus(&window));
        m_input.chord({kControl, kAlt}, 'q');
        ASSERT_TRUE(kxtest::waitUntil([this] { return overlay->isVisible() && !overlay->isMinimized(); }));
        EXPECT_TRUE(canvas::screenshotMode());
        ASSERT_TRUE(waitForKeyFocus(overlay.get())) << "the overlay did not get the keyboard focus";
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

    // Moves the pointer to a global point and waits until the overlay has
    // taken the move (the magnifier follows the pointer).
    void pointTo(const QPoint &global)
    {
        m_input.moveTo(devicePoint(global));
        ASSERT_TRUE(kxtest::waitUntil([&] { return overlay->marquee()->magnifier()->lastPoint() == global; }))
            << "the overlay did not take the move to " << global.x() << "," << global.y();
    }

    static constexpr std::uint32_t kControl = 0xffe3;
    static constexpr std::uint32_t kAlt = 0xffe9;
    static constexpr std::uint32_t kGrave = 0x60;
    static constexpr std::uint32_t kEscape = 0xff1b;

    kxtest::X11Input m_input;
};

TEST_F(ScreenshotOnADesktop, PutAwayWithCtrlGraveItEndsTheCaptureAndOpensAgain)
{
    const struct
    {
        const char *name;
        // A tray to put the window into; without one it is minimised.
        bool tray;
    } cases[] = {{"minimised without a tray", false}, {"hidden into the tray", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SystemTray> tray;
        if (c.tray) {
            tray = std::make_unique<SystemTray>();
            ASSERT_TRUE(tray->isValid());
        }
        ASSERT_EQ(QSystemTrayIcon::isSystemTrayAvailable(), c.tray);
        QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
        ASSERT_NO_FATAL_FAILURE(share());

        // Put away and asked for again, several times over: how the window
        // manager's minimise and the withdrawal after it meet the next
        // showing varies from one round to the next, and the overlay must
        // come back with the keys after every one.
        constexpr int kRounds = 8;
        for (int round = 1; round <= kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // The post window waiting for the picture learns that none comes,
            // the charts get their crosshair back.
            m_input.chord(kControl, kGrave);
            ASSERT_TRUE(kxtest::waitForSignal(complete, round)) << "Ctrl+` left the capture running";
            EXPECT_FALSE(complete[round - 1][0].toBool());
            EXPECT_FALSE(canvas::screenshotMode());
            // Off the screen and out of the task bar, minimised or not: nobody
            // waits for it any more.
            ASSERT_TRUE(kxtest::waitUntil([this] {
                return !overlay->isVisible() && !inTaskBar(overlay->winId());
            })) << "the overlay stays in the task bar after its capture";

            // Asked for again, it comes back with the keys.
            ASSERT_NO_FATAL_FAILURE(share());
        }
        // Esc ends the last one as usual.
        m_input.key(kEscape);
        ASSERT_TRUE(kxtest::waitForSignal(complete, kRounds + 1));
        EXPECT_FALSE(complete[kRounds][0].toBool());
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(canvas::screenshotMode());
        EXPECT_EQ(complete.count(), kRounds + 1);
    }
}

// Minimised, the capture ended and the post window got its text back; a
// task bar that could bring the overlay back would let a click in it
// report a picture nobody asked for, over what the user typed since.
TEST_F(ScreenshotOnADesktop, AnOverlayPutAwayCannotBeBroughtBackToReportAPicture)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    share();
    const WId overlayWindow = overlay->winId();
    m_input.chord(kControl, kGrave);
    ASSERT_TRUE(kxtest::waitForSignal(complete));
    EXPECT_FALSE(complete[0][0].toBool());

    const bool withdrawn
        = kxtest::waitUntil([&] { return !overlay->isVisible() && !inTaskBar(overlayWindow); });
    EXPECT_TRUE(withdrawn) << "the overlay stays in the task bar after its capture";
    if (!withdrawn) {
        // As a task bar's button brings it back, then a right click on the
        // window under it, which the marquee takes for a capture of it.
        ASSERT_TRUE(kxtest::WindowManager::activate(overlayWindow));
        ASSERT_TRUE(waitForKeyFocus(overlay.get()));
        m_input.moveTo(devicePoint(kWindowRect.center() + QPoint(1, 1)));
        m_input.moveTo(devicePoint(kWindowRect.center()));
        m_input.click(devicePoint(kWindowRect.center()), 3);
        // A result ends the overlay's run; the count below judges it.
        kxtest::waitUntil([&] { return complete.count() > 1 || !overlay->isVisible(); });
    }
    EXPECT_EQ(complete.count(), 1) << "a result came after the capture had ended";
    for (const QList<QVariant> &report : complete)
        EXPECT_FALSE(report[0].toBool());
}

TEST_F(ScreenshotOnADesktop, TheOverlayShowsTheWholeFrozenScreenLightened)
{
    // Beside the window, over the rest of the screen down to its corner.
    const QRect available = utils::availableDesktopRect();
    Tiles tiles;
    tiles.setGeometry(QRect(QPoint(kWindowRect.right() + 40, available.top() + 20),
                            available.bottomRight() - QPoint(20, 20)));
    showPainted(tiles, {{QPoint(Tiles::kCell / 2, Tiles::kCell / 2), Tiles::colour(0, 0)}});
    const std::vector<QPoint> centres = tiles.centres();
    ASSERT_GE(centres.size(), 40u);
    const Screen screen;
    const QImage before = screen.whole();

    share();
    // Each cell as the screen showed it, lightened, in its place.
    auto shown = [&](const QPoint &centre) { return screen.at(devicePoint(centre)); };
    auto expected = [&](const QPoint &centre) { return lightened(before.pixelColor(devicePoint(centre))); };
    const bool all = kxtest::waitUntil([&] {
        return std::all_of(centres.begin(), centres.end(),
                           [&](const QPoint &c) { return near(shown(c), expected(c)); });
    });
    EXPECT_TRUE(all) << "the overlay does not show the frozen screen";
    if (!all) {
        for (const QPoint &c : centres)
            EXPECT_TRUE(near(shown(c), expected(c)))
                << c.x() << "," << c.y() << ": " << qPrintable(shown(c).name()) << " expected "
                << qPrintable(expected(c).name());
    }
    m_input.key(kEscape);
    EXPECT_TRUE(kxtest::waitUntil([this] { return !overlay->isVisible(); }));
}

TEST_F(ScreenshotOnADesktop, TheWindowUnderThePointerIsOutlinedInItsPlace)
{
    share();
    // The window system's rectangles are the program's, where the overlay
    // looks for them.
    const std::vector<QRect> &snaps = overlay->marquee()->windowRects();
    EXPECT_NE(std::find(snaps.begin(), snaps.end(), kWindowRect), snaps.end());

    const QPoint origin = overlay->mapToGlobal(QPoint(0, 0));
    pointTo(kWindowRect.center() + QPoint(0, 10));
    pointTo(kWindowRect.center());
    EXPECT_EQ(overlay->marquee()->hoverRect(), kWindowRect.translated(-origin));
    EXPECT_EQ(overlay->marquee()->sizeLabelText(),
              QStringLiteral("(%1,%2)").arg(kWindowRect.width()).arg(kWindowRect.height()));

    // On the screen: the red outline on the window's edges, the window clear
    // inside it.
    const Screen screen;
    const QPoint middle = kWindowRect.center();
    const std::pair<QPoint, QColor> marks[] = {
        {QPoint(kWindowRect.left(), middle.y()), Qt::red},
        {QPoint(kWindowRect.right(), middle.y()), Qt::red},
        {QPoint(middle.x() - 60, kWindowRect.top()), Qt::red},
        {QPoint(middle.x() - 60, kWindowRect.bottom()), Qt::red},
        {QPoint(kWindowRect.left() + 15, middle.y()), kWindowColour},
        {QPoint(middle.x() - 60, kWindowRect.bottom() - 15), kWindowColour},
    };
    auto shows = [&](const std::pair<QPoint, QColor> &mark) {
        return near(screen.at(devicePoint(mark.first)), mark.second);
    };
    const bool all
        = kxtest::waitUntil([&] { return std::all_of(std::begin(marks), std::end(marks), shows); });
    EXPECT_TRUE(all) << "the outline is not in the window's place";
    if (!all) {
        for (const auto &mark : marks)
            EXPECT_TRUE(shows(mark)) << mark.first.x() << "," << mark.first.y() << ": "
                                     << qPrintable(screen.at(devicePoint(mark.first)).name()) << " expected "
                                     << qPrintable(mark.second.name());
    }
    m_input.key(kEscape);
    EXPECT_TRUE(kxtest::waitUntil([this] { return !overlay->isVisible(); }));
}

TEST_F(ScreenshotOnADesktop, AMarqueeSavesAndCopiesTheScreensOwnPixels)
{
    const QRect placed(500, 150, 500, 400);
    Pattern pattern;
    pattern.setGeometry(placed);
    showPainted(pattern,
                {{QPoint(1, 1), Pattern::kFrameColour},
                 {QPoint(placed.width() - 2, placed.height() - 2), Pattern::kFrameColour}});
    const Screen screen;
    const QImage before = screen.whole();
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    share();
    const auto marquee = overlay->marquee();

    // The magnifier reads the pixel under the pointer (its sample's centre
    // lies within a pixel of it).
    const QPoint from = placed.topLeft() + QPoint(40, 40);
    pointTo(from);
    const QString read = marquee->magnifier()->colourText();
    bool under = false;
    const QRect around = deviceRect(QRect(from - QPoint(1, 1), QSize(3, 3)));
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor c = before.pixelColor(x, y);
            under = under || read == QString::asprintf("RGB(%d,%d,%d)", c.red(), c.green(), c.blue());
        }
    }
    EXPECT_TRUE(under) << "the magnifier reads " << qPrintable(read);

    // A marquee of 401 x 302 dragged with the left button.
    const QPoint to = from + QPoint(401, 302);
    m_input.press();
    m_input.moveTo(devicePoint((from + to) / 2));
    m_input.moveTo(devicePoint(to));
    m_input.release();
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return marquee->selection() && marquee->selection()->isComplete()
            && marquee->toolBarPopup()->isVisible();
    }));
    const QPoint origin = overlay->mapToGlobal(QPoint(0, 0));
    const QRect selected = marquee->selectionRect().translated(origin);
    EXPECT_NEAR(selected.left(), from.x(), 1);
    EXPECT_NEAR(selected.top(), from.y(), 1);
    EXPECT_NEAR(selected.right(), to.x(), 1);
    EXPECT_NEAR(selected.bottom(), to.y(), 1);

    // 完成 on the tool bar.
    const canvas::WidgetCanvas *bar = marquee->toolBarPopup();
    m_input.click(devicePoint(bar->mapToGlobal(marquee->toolBar()->children()[0]->geometry().center())));
    ASSERT_TRUE(kxtest::waitForSignal(complete));
    ASSERT_TRUE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect().translated(origin), selected);

    // The marked region at the screen's resolution, opaque, pixel for pixel
    // what the screen showed; the clipboard holds the same picture.
    const QRect region = deviceRect(selected);
    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    ASSERT_EQ(saved.size(), region.size());
    int seeThrough = 0;
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x)
            seeThrough += qAlpha(saved.pixel(x, y)) != 255;
    }
    EXPECT_EQ(seeThrough, 0);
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
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), saved.size());
    EXPECT_TRUE(copied.convertToFormat(QImage::Format_RGB32) == saved.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(kxtest::waitUntil([this] { return !overlay->isVisible(); }));
}

// A capture makes screen-sized pictures: the frozen desktop, the buffers
// painted from it, the canvases' copies of those and the window system's
// picture of the window. A closed overlay gives them back, the program's
// memory is about where it was before it opened, and the next capture
// works as the first.
TEST_F(ScreenshotOnADesktop, AClosedOverlayGivesItsPicturesBackAndCapturesAgain)
{
    const QSize screen = deviceRect(QGuiApplication::primaryScreen()->geometry()).size();
    const qint64 screenKb = qint64(screen.width()) * screen.height() * 4 / 1024;
    const qint64 before = kxtest::residentKb();
    ASSERT_GT(before, 0);
    QSignalSpy complete(qApp, SIGNAL(sigComplete(bool, QRect)));
    share();
    pointTo(kWindowRect.center() + QPoint(0, 10));
    const qint64 open = kxtest::residentKb();
    m_input.key(kEscape);
    ASSERT_TRUE(kxtest::waitForSignal(complete));
    ASSERT_TRUE(kxtest::waitUntil([this] { return !overlay->isVisible(); }));
    // What was posted on the way out has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(overlay->desktopPixmap()->isNull());
    EXPECT_TRUE(overlay->backBuffer()->isNull());
    EXPECT_TRUE(overlay->getBackDC()->isNull());
    EXPECT_TRUE(overlay->canvas()->buffer().isNull());
    EXPECT_TRUE(overlay->marquee()->buffer().isNull());
    const QBackingStore *store = overlay->backingStore();
    const QSize kept = store ? store->size() : QSize();
    EXPECT_LE(kept.width() * kept.height(), 1) << "the window's picture stays";
    const qint64 after = kxtest::residentKb();
    // The first capture also loads what any later one reuses (about 6 MB
    // on a screen at 1); the pictures held were five or more screens' worth.
    if (kxtest::kFreedMemoryLeaves) {
        EXPECT_LT(after - before, 8 * 1024 + screenKb)
            << "before " << before / 1024 << " MB, open " << open / 1024 << " MB, closed " << after / 1024
            << " MB";
    }

    // Again: the window under the pointer, right-clicked, saved.
    share();
    pointTo(kWindowRect.center() + QPoint(0, 10));
    pointTo(kWindowRect.center());
    m_input.click(devicePoint(kWindowRect.center()), 3);
    ASSERT_TRUE(kxtest::waitForSignal(complete, 2));
    ASSERT_TRUE(complete[1][0].toBool());
    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    ASSERT_EQ(saved.size(), deviceRect(kWindowRect).size());
    EXPECT_TRUE(near(saved.pixelColor(saved.width() / 2, saved.height() / 2), kWindowColour, 0));
    EXPECT_TRUE(kxtest::waitUntil([this] { return !overlay->isVisible(); }));
}

} // namespace

// The application object is the program's, so that its key chords reach the
// overlay; this main takes the place of the shared one. A breach of the
// release rule fails the test it comes in.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // As kxterminal sets it: freed pictures leave the resident size.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    MyApp application(argc, argv);
    kxtest::failTestsOnReleaseFaults();
    return RUN_ALL_TESTS();
}
