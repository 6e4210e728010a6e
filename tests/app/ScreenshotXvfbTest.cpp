// The screenshot path on a real X display: Ctrl+Alt+Q through the
// application object opens the overlay, as the shown quote page asks, which
// freezes the desktop through the window-rectangle provider; a window of a
// known colour shows lightened in place and is a snap target; Esc ends it.
// Under a window manager, Ctrl+` puts the overlay away, into a system tray
// or minimised, and that ends the capture too.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/MyApp.h"
#include "app/ScreenShotsView.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/components/MarqueeView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

namespace {

using app::MyApp;
using app::ScreenShotsView;

const QColor kWindowColour(200, 40, 90);
const QRect kWindowRect(100, 120, 300, 200);

QColor lightened(const QColor &c)
{
    auto blend = [](int v) { return static_cast<int>(0.618 * v + 0.382 * 255 + 0.5); };
    return QColor(blend(c.red()), blend(c.green()), blend(c.blue()));
}

bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The program's wiring of the overlay, as main makes it.
class Screenshot : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
        paths.setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
        canvas::manager::ImageManager::instance().pixmap(161);
        canvas::manager::FontManager::instance();
        canvas::manager::ColorManager::instance();
        ASSERT_TRUE(m_dataDir.isValid());
        paths.setRoot(m_dataDir.path());
        m_user = std::make_unique<ui::manager::UserContext>(m_dataDir.path() + "/");
        ASSERT_TRUE(m_user->setUser("xtester", "pw"));
        paths.setUserContext(m_user.get());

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

        overlay = std::make_unique<ScreenShotsView>(&window);
        overlay->setGeometry(utils::availableDesktopRect());
        auto *application = qobject_cast<MyApp *>(qApp);
        ASSERT_TRUE(application);
        QObject::connect(application, &MyApp::sigVis, overlay.get(), &ScreenShotsView::slotVis);
        QObject::connect(overlay.get(), &ScreenShotsView::sigComplete, application, &MyApp::sigComplete);
        // The share key asks for the overlay, as the shown quote page answers it.
        QObject::connect(application, &MyApp::sigShare, application, [application](bool on) {
            if (on)
                emit application->sigVis(true);
        });
    }
    void TearDown() override
    {
        overlay.reset();
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
    }

    QWidget window;
    std::unique_ptr<ScreenShotsView> overlay;

private:
    QTemporaryDir m_dataDir;
    std::unique_ptr<ui::manager::UserContext> m_user;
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
        const QColor shown = background.pixelColor(inside - origin);
        EXPECT_TRUE(near(shown, expected))
            << qPrintable(shown.name()) << " expected " << qPrintable(expected.name());
    }
    EXPECT_FALSE(near(background.pixelColor(kWindowRect.topLeft() - QPoint(1, 1) - origin), expected));
    EXPECT_FALSE(near(background.pixelColor(kWindowRect.bottomRight() + QPoint(1, 1) - origin), expected));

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

    const QImage saved(ui::manager::PathManager::getInstance().newImagePath(0));
    ASSERT_EQ(saved.size(), kWindowRect.size());
    EXPECT_TRUE(near(saved.pixelColor(0, 0), kWindowColour, 0));
    EXPECT_TRUE(near(saved.pixelColor(299, 199), kWindowColour, 0));
}

// The program's windows on a desktop, as a person has them: a window manager
// (openbox) runs from before the first of them is shown.
class Desktop : public testing::Environment
{
public:
    void SetUp() override
    {
        m_manager = std::make_unique<kxtest::WindowManager>();
        ASSERT_TRUE(m_manager->start()) << "openbox did not start";
    }
    void TearDown() override { m_manager.reset(); }

private:
    std::unique_ptr<kxtest::WindowManager> m_manager;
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

// Waits until the window has the keyboard focus, so that the keys the X
// server is given next go to it. Qt takes a window for active while the
// window it is transient for (the overlay's parent) has the focus, so
// QTest::qWaitForWindowActive would pass before the window manager has
// focused the overlay.
bool waitForKeyFocus(QWidget *window)
{
    return kxtest::waitUntil([window] {
        return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    });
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
        m_input.click(kWindowRect.topLeft() + QPoint(20, 20));
        ASSERT_TRUE(waitForKeyFocus(&window));
        m_input.chord({kControl, kAlt}, 'q');
        ASSERT_TRUE(kxtest::waitUntil([this] { return overlay->isVisible() && !overlay->isMinimized(); }));
        EXPECT_TRUE(canvas::screenshotMode());
        ASSERT_TRUE(waitForKeyFocus(overlay.get())) << "the overlay did not get the keyboard focus";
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
        share();

        // The post window waiting for the picture learns that none comes, the
        // charts get their crosshair back.
        m_input.chord(kControl, kGrave);
        ASSERT_TRUE(kxtest::waitForSignal(complete)) << "Ctrl+` left the capture running";
        EXPECT_FALSE(complete[0][0].toBool());
        EXPECT_FALSE(canvas::screenshotMode());
        // Off the screen and out of the task bar, minimised or not: nobody
        // waits for it any more.
        EXPECT_TRUE(kxtest::waitUntil([this] {
            return !overlay->isVisible() && !inTaskBar(overlay->winId());
        })) << "the overlay stays in the task bar after its capture";

        // Asked for again, it comes back, and Esc ends it as usual.
        share();
        m_input.key(kEscape);
        ASSERT_TRUE(kxtest::waitForSignal(complete, 2));
        EXPECT_FALSE(complete[1][0].toBool());
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(canvas::screenshotMode());
        EXPECT_EQ(complete.count(), 2);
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
        m_input.moveTo(kWindowRect.center() + QPoint(1, 1));
        m_input.moveTo(kWindowRect.center());
        m_input.click(kWindowRect.center(), 3);
        // A result ends the overlay's run; the count below judges it.
        kxtest::waitUntil([&] { return complete.count() > 1 || !overlay->isVisible(); });
    }
    EXPECT_EQ(complete.count(), 1) << "a result came after the capture had ended";
    for (const QList<QVariant> &report : complete)
        EXPECT_FALSE(report[0].toBool());
}

} // namespace

// The application object is the program's, so that its key chords reach the
// overlay; this main takes the place of the shared one. A breach of the
// release rule fails the test it comes in.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    MyApp application(argc, argv);
    kxtest::failTestsOnReleaseFaults();
    return RUN_ALL_TESTS();
}
