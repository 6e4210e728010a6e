// kxterminal put away in the desktop's tray, on a desktop (Xvfb with openbox
// and trayer, a system tray as a panel offers one), logged in to
// kx-quote-server run as a child, driven with the X server's pointer and
// keys. The tray icon's double-click hides the main window; whatever window
// then comes and goes (a box answered or closed, the login dialog it opens,
// one that closes by itself, the post window, the screenshot overlay) leaves
// the program running in the tray, and the icon brings the main window back,
// whatever box is up, the box over it. Only its close ends it, with 0. And
// while the close asks about what could not be saved, nothing new comes up
// over the box: the guest notice that comes due meanwhile shows no window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "DesktopTest.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"

namespace {

using kxtest::DesktopClient;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kControl = 0xffe3;
constexpr std::uint32_t kEscape = 0xff1b;

constexpr int kPatienceMs = kxtest::kEventTimeoutMs;

class KxterminalTrayTest : public kxtest::DesktopTest
{
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startDesktop(true)); }

    // A data folder as a local run makes it, the guest notice first due
    // firstMs after the first page and then every periodMs.
    QString dataFolder(const QString &name, int firstMs, int periodMs)
    {
        const QString dir = s_root->path() + "/" + name;
        return kxtest::makeDataFolder(dir, s_server->port()) && kxtest::setGuestNotice(dir, firstMs, periodMs)
            ? dir
            : QString();
    }

    // A kxterminal with its icon in the tray on a data folder made so.
    void startClient(const QString &name, int firstMs, int periodMs)
    {
        const QString dir = dataFolder(name, firstMs, periodMs);
        ASSERT_FALSE(dir.isEmpty());
        m_client = std::make_unique<DesktopClient>(kxtest::TerminalErrors::Written, s_tray.get());
        ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
    }

    // The server stopped: the reconnect box comes up; the server back on
    // its port while it is up.
    static void reconnectBox(DesktopClient &client, Shown &box)
    {
        s_server->halt();
        ASSERT_TRUE(client.waitForBox(box)) << "no reconnect box";
        ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    }
};

// The middle of a pop-up's title strip, where a click acts on nothing.
QPoint titleOf(const Shown &window)
{
    return window.rect.topLeft() + QPoint(window.rect.width() / 2, 12);
}

// A pop-up made the active window by a click on its title, then Esc: it
// goes.
void escapeFrom(DesktopClient &client, const Shown &window)
{
    ASSERT_TRUE(client.activate(window, titleOf(window)));
    client.input().key(kEscape);
    ASSERT_TRUE(client.waitUntilGone(window.id));
}

// Ctrl+Alt+Q in the active window: the screenshot overlay, left with Esc.
void leaveTheScreenshotOverlay(DesktopClient &client)
{
    client.input().chord({kControl, DesktopClient::kAlt}, 'q');
    Shown overlay;
    ASSERT_TRUE(client.waitForOther(overlay, [](const Shown &window) {
        return window.rect.width() >= 1280 && window.rect.height() >= 900;
    })) << "no screenshot overlay";
    client.input().key(kEscape);
    ASSERT_TRUE(client.waitUntilGone(overlay.id));
}

// A day: the guest notice comes once.
constexpr int kOnce = 24 * 60 * 60 * 1000;

// Each kind of window that can be up while the main window waits in the
// tray, answered or closed as a user does, or closing by itself: the
// program runs on, the icon brings the main window back, its close ends
// with 0.
TEST_F(KxterminalTrayTest, AWindowClosedWhileInTheTrayLeavesTheProgramRunning)
{
    struct Case
    {
        const char *name;
        // The guest notice's first delay; a day keeps it away.
        int noticeMs;
        // Before the main window goes into the tray.
        std::function<void(DesktopClient &)> before;
        // While it is there.
        std::function<void(DesktopClient &)> meanwhile;
    };
    const auto nothing = [](DesktopClient &) {};
    // The guest notice ("请用注册帐号登录") coming due in the tray.
    const auto guestBox = [](DesktopClient &client, Shown &box) {
        ASSERT_TRUE(client.waitForBox(box)) << "the guest notice did not come";
    };
    const Case cases[] = {
        {"the guest notice answered with Esc", 1, nothing,
         [&](DesktopClient &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             ASSERT_NO_FATAL_FAILURE(escapeFrom(client, box));
         }},
        {"the guest notice closed by the window manager", 1, nothing,
         [&](DesktopClient &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             ASSERT_TRUE(kxtest::WindowManager::close(box.id));
             ASSERT_TRUE(client.waitUntilGone(box.id));
         }},
        {"the guest notice's 确定, then the login dialog's Esc", 1, nothing,
         [&](DesktopClient &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             const std::vector<QRect> captions = kxtest::MenuScan::captions(client.windows().grab(box.rect));
             ASSERT_EQ(captions.size(), 1u);
             client.input().click(box.rect.topLeft() + captions[0].center());
             Shown login;
             ASSERT_TRUE(client.waitForOther(login, [&](const Shown &window) { return window.id != box.id; }))
                 << "no login dialog";
             ASSERT_TRUE(client.waitUntilGone(box.id));
             ASSERT_NO_FATAL_FAILURE(escapeFrom(client, login));
         }},
        {"the reconnect box's text clicked, the login it opens closing by itself", kOnce, nothing,
         [&](DesktopClient &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(reconnectBox(client, box));
             client.input().click(box.rect.center());
             // The login dialog logs in by itself and goes.
             ASSERT_TRUE(
                 kxtest::waitUntil([&] { return kxtest::startPageSubscribed(*s_server); }, kPatienceMs))
                 << "the client did not log in again";
             ASSERT_TRUE(kxtest::waitUntil([&] { return client.others().empty() || !client.isRunning(); },
                                           kPatienceMs));
         }},
        {"the reconnect box closed with Esc", kOnce, nothing,
         [&](DesktopClient &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(reconnectBox(client, box));
             ASSERT_NO_FATAL_FAILURE(escapeFrom(client, box));
         }},
        {"the post window's ×, the screenshot overlay left with Esc over it", kOnce,
         [&](DesktopClient &client) {
             // Ctrl+Alt+Q: the overlay over the post window (发送微博),
             // which stays once the overlay is left.
             ASSERT_TRUE(client.activateMain());
             ASSERT_NO_FATAL_FAILURE(leaveTheScreenshotOverlay(client));
             Shown post;
             ASSERT_TRUE(client.waitForOther(post)) << "no post window";
         },
         [&](DesktopClient &client) {
             Shown post;
             ASSERT_TRUE(client.waitForOther(post)) << "the post window went with the main window";
             ASSERT_TRUE(client.activate(post, titleOf(post)));
             ASSERT_NO_FATAL_FAILURE(leaveTheScreenshotOverlay(client));
             ASSERT_TRUE(client.runsOn());
             // Its close button, at its top right corner.
             client.input().click(post.rect.topRight() + QPoint(-14, 15));
             ASSERT_TRUE(client.waitUntilGone(post.id));
         }},
    };
    // By hand, KX_TRAY_ONLY=TEXT runs the cases whose name holds TEXT.
    const QString only = qEnvironmentVariable("KX_TRAY_ONLY");
    for (const Case &c : cases) {
        if (!QString::fromUtf8(c.name).contains(only))
            continue;
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startClient(QString("case-%1").arg(&c - cases), c.noticeMs, kOnce));
        ASSERT_NO_FATAL_FAILURE(c.before(*m_client));
        ASSERT_NO_FATAL_FAILURE(m_client->putAway());
        ASSERT_NO_FATAL_FAILURE(c.meanwhile(*m_client));
        EXPECT_TRUE(m_client->runsOn()) << "the program ended";
        EXPECT_FALSE(m_client->mainShown());
        ASSERT_NO_FATAL_FAILURE(m_client->bringBackAndClose());
        finishClient();
    }
}

// A box up while the main window is in the tray (the guest notice): the
// icon brings the main window back all the same, and the box comes back
// over it, with the keys; its Esc answers it.
TEST_F(KxterminalTrayTest, TheIconBringsTheMainWindowBackUnderTheBoxThatIsUp)
{
    ASSERT_NO_FATAL_FAILURE(startClient("box-up", 1, kOnce));
    ASSERT_NO_FATAL_FAILURE(m_client->putAway());
    Shown box;
    ASSERT_TRUE(m_client->waitForBox(box)) << "the guest notice did not come";
    ASSERT_TRUE(m_client->iconMakes(true))
        << "the icon did not bring the main window back while the box is up";
    // Whatever the program and the window manager still had to do is done.
    ASSERT_TRUE(m_client->settle());
    ASSERT_TRUE(m_client->settle());
    EXPECT_EQ(m_client->stack(), (std::vector<std::uint32_t> {m_client->mainWindow().id, box.id}))
        << "from the bottom up";
    EXPECT_EQ(m_client->windows().activeWindow(), box.id);
    m_client->input().key(kEscape);
    ASSERT_TRUE(m_client->waitUntilGone(box.id));
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    m_client->expectEndedWithZero();
}

// While the close asks about what could not be saved (the pages' file
// cannot be written: a folder stands in its place), the guest notice comes
// due: no window comes up over the box, which stays the one asking; its 取消
// ends with 0.
TEST_F(KxterminalTrayTest, NothingNewComesUpWhileTheCloseAsks)
{
    // A user's earlier session, ended as usual: the pages' file is there.
    const QString dir = dataFolder("close-asks", kOnce, kOnce);
    ASSERT_FALSE(dir.isEmpty());
    ASSERT_NO_FATAL_FAILURE(runEarlierSession(dir, false));
    const QString pages = kxtest::findFile(dir + "/users", "index_user.xml");
    ASSERT_FALSE(pages.isEmpty());
    ASSERT_TRUE(QFile::remove(pages));
    ASSERT_TRUE(QDir().mkpath(pages + "/in-the-way"));
    // The guest notice now comes due every few seconds, each time a box.
    constexpr int kNoticeMs = 5000;
    QByteArray settings = kxtest::readFile(dir + "/config/client.ini");
    settings.replace("firstMs=" + QByteArray::number(kOnce), "firstMs=" + QByteArray::number(kNoticeMs));
    settings.replace("periodMs=" + QByteArray::number(kOnce), "periodMs=" + QByteArray::number(kNoticeMs));
    ASSERT_TRUE(kxtest::writeFile(dir + "/config/client.ini", settings));

    m_client = std::make_unique<DesktopClient>(kxtest::TerminalErrors::Written, s_tray.get());
    ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
    DesktopClient &client = *m_client;
    // The close with Alt+F4; a notice that comes first is answered, and the
    // close given again.
    Shown box;
    std::vector<QRect> captions;
    for (int round = 0; round < 10 && captions.size() != 2; ++round) {
        if (client.others().empty()) {
            ASSERT_NO_FATAL_FAILURE(client.closeWithAltF4());
        }
        ASSERT_TRUE(client.waitForBox(box)) << "no box";
        // The guest notice has one button, the close's box two: read once
        // the box is drawn whole (the same picture before and after the
        // program has handled all it had).
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                const QImage before = client.windows().grab(box.rect);
                if (!client.runsOn())
                    return true;
                const QImage after = client.windows().grab(box.rect);
                captions = kxtest::MenuScan::captions(after);
                return before == after && (captions.size() == 1 || captions.size() == 2);
            },
            kPatienceMs));
        ASSERT_TRUE(client.isRunning());
        if (captions.size() == 1) {
            ASSERT_NO_FATAL_FAILURE(escapeFrom(client, box));
        }
    }
    ASSERT_EQ(captions.size(), 2u) << "the close did not ask";
    // The notice comes due while the box asks: counted in the log, which
    // tells each window held back.
    const QString log = dir + "/log/client.log";
    const auto heldBack
        = [&] { return kxtest::readFile(log).count("MessageBoxView not shown while the end asks"); };
    const int before = heldBack();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return heldBack() > before || client.others().size() > 1; }, kPatienceMs))
        << "the notice never came due";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(client.stack(), (std::vector<std::uint32_t> {client.mainWindow().id, box.id}))
        << "from the bottom up";
    EXPECT_EQ(client.windows().activeWindow(), box.id);
    client.input().click(box.rect.topLeft() + captions[1].center());
    client.expectEndedWithZero();
}

} // namespace
