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
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "QuoteServerChild.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

namespace {

using kxtest::ClientWindows;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kAlt = 0xffe9;
constexpr std::uint32_t kControl = 0xffe3;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kF4 = 0xffc1;

constexpr int kPatienceMs = kxtest::kEventTimeoutMs;

// Where the title bar of the main window is empty, from its top left.
const QPoint kTitle(560, 18);

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// trayer, the system tray of a light desktop's panel, on the display of the
// test: the owner of the screen's tray selection, which docks the programs'
// icons (XEmbed) into its window at the foot of the screen.
class TrayHost
{
public:
    ~TrayHost()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kPatienceMs);
        }
        xcb_disconnect(m_connection);
    }

    bool start()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        m_pidAtom = atom("_NET_WM_PID");
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Of a fixed width: its icons keep their place as it docks and
        // drops them.
        m_process.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width",
                                   "96", "--height", "32", "--SetDockType", "true", "--transparent", "false"});
        if (!m_process.waitForStarted(kPatienceMs))
            return false;
        return kxtest::waitUntil(
            [this] {
                const auto owner = reply(xcb_get_selection_owner_reply(
                    m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
                return owner && owner->owner != XCB_WINDOW_NONE;
            },
            kPatienceMs);
    }

    // The window a program docked in the tray, with its place on the
    // screen; none when it has docked none that is shown.
    Shown iconOf(qint64 pid) const
    {
        Shown icon;
        find(m_root, false, pid, icon);
        return icon;
    }

    // Whether it holds no program's icon (those of the programs before
    // have gone).
    bool isEmpty() const
    {
        Shown icon;
        return !find(m_root, false, 0, icon);
    }

private:
    std::uint32_t atom(const char *name) const
    {
        const auto answer = reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return answer ? answer->atom : uint32_t(XCB_ATOM_NONE);
    }

    qint64 pidOf(xcb_window_t window) const
    {
        const auto property = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return 0;
        return *static_cast<uint32_t *>(xcb_get_property_value(property.get()));
    }

    // Below a window of the tray: the program's viewable window (any
    // program's for 0).
    bool find(xcb_window_t window, bool inTray, qint64 pid, Shown &icon) const
    {
        const qint64 owner = pidOf(window);
        if (inTray && owner != 0 && owner != m_process.processId() && (pid == 0 || owner == pid)) {
            const auto attributes = reply(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
            const auto geometry = reply(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
            const auto place = reply(xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
            if (!attributes || !geometry || !place || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                return false;
            icon = {window, QRect(place->dst_x, place->dst_y, geometry->width, geometry->height)};
            return true;
        }
        inTray = inTray || (owner != 0 && owner == m_process.processId());
        const auto tree
            = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (find(children[i], inTray, pid, icon))
                return true;
        return false;
    }

    QProcess m_process;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// One kxterminal on a data folder, with a person's pointer and keys.
class Client
{
public:
    explicit Client(TrayHost &tray)
        : m_tray(tray)
    {
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kPatienceMs);
        }
    }

    // Started and logged in, its main window shown and its icon in the
    // tray; nothing touched.
    void start(const QString &dir, kxtest::QuoteServer &server)
    {
        ASSERT_TRUE(m_input.isValid()) << "the X server has no XTEST";
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_tray.isEmpty(); }, kPatienceMs))
            << "the icon of a program before stayed in the tray";
        m_dir = dir;
        kxtest::startKxterminal(m_process, dir, kxtest::terminalEnvironment(dir));
        ASSERT_TRUE(m_process.waitForStarted(kPatienceMs));
        m_windows = std::make_unique<ClientWindows>(m_process.processId());
        ASSERT_TRUE(m_windows->isValid());
        ASSERT_TRUE(kxtest::waitUntil([&] { return kxtest::startPageSubscribed(server); }, kPatienceMs))
            << "the start-up page was not subscribed";
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                for (const Shown &window : shown())
                    if (window.rect.width() >= 632 && window.rect.height() >= 474)
                        m_main = window;
                return m_main.id != 0;
            },
            kPatienceMs))
            << "the main window did not show";
        ASSERT_TRUE(kxtest::waitUntil([&] { return (m_icon = m_tray.iconOf(m_process.processId())).id != 0; },
                                      kPatienceMs))
            << "no icon in the tray";
    }

    // The program's windows shown, from the bottom up, its tray icon aside.
    std::vector<Shown> shown() const
    {
        std::vector<Shown> windows;
        for (const Shown &window : m_windows->shown())
            if (window.id != m_icon.id)
                windows.push_back(window);
        return windows;
    }
    // Those other than the main window.
    std::vector<Shown> others() const
    {
        std::vector<Shown> windows;
        for (const Shown &window : shown())
            if (window.id != m_main.id)
                windows.push_back(window);
        return windows;
    }
    bool mainShown() const
    {
        for (const Shown &window : shown())
            if (window.id == m_main.id)
                return true;
        return false;
    }

    static std::string rectText(const QRect &rect)
    {
        return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
    }
    std::string shownText() const
    {
        std::string text;
        for (const Shown &window : m_windows->shown())
            text += std::to_string(window.id) + (window.id == m_main.id ? " (main)" : "") + " at "
                + rectText(window.rect) + "; ";
        return text;
    }

    // A double-click on the tray icon, as a hand gives it.
    void doubleClickIcon()
    {
        m_icon = m_tray.iconOf(m_process.processId());
        m_input.click(m_icon.rect.center());
        m_input.click(m_icon.rect.center());
    }

    // The icon double-clicked until the main window is shown or not, as a
    // hand tries again when a click went astray (a tool tip the pointer
    // left closes on the first click): whether it is, once the program and
    // the window manager have handled the clicks.
    bool iconMakes(bool shown)
    {
        for (int tries = 0; tries < 3; ++tries) {
            doubleClickIcon();
            if (!isRunning() || !m_windows->pingProgram(m_main.id, kPatienceMs)
                || !m_windows->pingManager(kPatienceMs))
                return false;
            if (kxtest::waitUntil([&] { return mainShown() == shown; }, tries < 2 ? 0 : kPatienceMs))
                return true;
            std::printf("the icon's double-click left the main window %s\n", shown ? "hidden" : "shown");
        }
        return false;
    }

    // The main window put away into the tray by its icon.
    void putAway()
    {
        ASSERT_TRUE(iconMakes(false)) << "the icon did not put the main window away; the icon at "
                                      << rectText(m_icon.rect) << ", the windows shown: " << shownText();
        ASSERT_TRUE(isRunning());
    }

    // A window other than the main window that has come up, the topmost.
    bool waitForOther(Shown &other, const std::function<bool(const Shown &)> &match = nullptr)
    {
        bool found = false;
        kxtest::waitUntil(
            [&] {
                if (!isRunning())
                    return true;
                const std::vector<Shown> windows = others();
                for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                    if (!match || match(*it)) {
                        other = *it;
                        found = true;
                        return true;
                    }
                return false;
            },
            kPatienceMs);
        return found;
    }

    bool waitUntilGone(std::uint32_t window)
    {
        return kxtest::waitUntil(
            [&] {
                for (const Shown &shownWindow : shown())
                    if (shownWindow.id == window)
                        return false;
                return true;
            },
            kPatienceMs);
    }

    // The window made the active one, by a click on it when it is not.
    bool activate(const Shown &window, const QPoint &click)
    {
        if (m_windows->activeWindow() != window.id)
            m_input.click(click);
        return kxtest::waitUntil([&] { return m_windows->activeWindow() == window.id; }, kPatienceMs);
    }

    // Still running, and its event loop answers: whatever it had to do
    // with what reached it before is done.
    bool runsOn() { return isRunning() && m_windows->pingProgram(m_main.id, kPatienceMs) && isRunning(); }

    // The main window back from the tray, then closed with Alt+F4: exit 0.
    void bringBackAndClose()
    {
        ASSERT_TRUE(iconMakes(true)) << "the icon did not bring the main window back";
        ASSERT_TRUE(activate(m_main, m_main.rect.topLeft() + kTitle));
        m_input.chord(kAlt, kF4);
        expectEndedWithZero();
    }

    // What it said, for a failure's report: its standard error and the end
    // of its log.
    std::string said() const
    {
        const QByteArray log = kxtest::readFile(m_dir + "/log/client.log");
        return "kxterminal " + std::string(isRunning() ? "runs" : "has ended")
            + "; its standard error:\n" + kxtest::readFile(kxtest::terminalErrorsPath(m_dir)).toStdString()
            + "\nthe end of its log:\n" + log.right(3000).toStdString();
    }

    void expectEndedWithZero()
    {
        const bool ended = m_process.waitForFinished(kPatienceMs);
        EXPECT_TRUE(ended) << "still running";
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
        EXPECT_EQ(kxtest::releaseFaultsOf(m_dir), "");
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    const Shown &mainWindow() const { return m_main; }
    kxtest::X11Input &input() { return m_input; }
    ClientWindows &windows() { return *m_windows; }

private:
    TrayHost &m_tray;
    kxtest::X11Input m_input;
    QProcess m_process;
    QString m_dir;
    std::unique_ptr<ClientWindows> m_windows;
    Shown m_main;
    Shown m_icon;
};

class KxterminalTrayTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        s_server = std::make_unique<kxtest::QuoteServer>();
        ASSERT_TRUE(s_root->isValid());
        ASSERT_TRUE(kxtest::serveRuntime(s_root->path(), *s_server)) << "kx-quote-server did not start";
        s_manager = std::make_unique<kxtest::WindowManager>();
        ASSERT_TRUE(s_manager->start()) << "openbox did not take the display";
        s_tray = std::make_unique<TrayHost>();
        ASSERT_TRUE(s_tray->start()) << "trayer did not take the tray";
    }
    static void TearDownTestSuite()
    {
        s_tray.reset();
        s_manager.reset();
        s_server.reset();
        s_root.reset();
    }

    void TearDown() override { finishClient(); }

    void finishClient()
    {
        if (HasFailure() && m_client)
            std::printf("%s\n", m_client->said().c_str());
        m_client.reset();
        // A server stopped by a case is back for the next.
        if (s_server->port() && !kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs))
            ADD_FAILURE() << "the server kept a client's subscriptions";
    }

    // A data folder as a local run makes it, the guest notice first due
    // firstMs after the first page and then every periodMs.
    QString dataFolder(const QString &name, int firstMs, int periodMs)
    {
        const QString dir = s_root->path() + "/" + name;
        if (!kxtest::makeDataFolder(dir, s_server->port()))
            return QString();
        const QByteArray settings = kxtest::readFile(dir + "/config/client.ini");
        const QByteArray notice = "\n[notice]\nfirstMs=" + QByteArray::number(firstMs)
            + "\nperiodMs=" + QByteArray::number(periodMs) + "\n";
        return kxtest::writeFile(dir + "/config/client.ini", settings + notice) ? dir : QString();
    }

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<kxtest::QuoteServer> s_server;
    static inline std::unique_ptr<kxtest::WindowManager> s_manager;
    static inline std::unique_ptr<TrayHost> s_tray;

    std::unique_ptr<Client> m_client;
};

// A modal box of the program, the topmost: the guest notice, the reconnect
// box, the login dialog.
bool isBox(Client &client, const Shown &window)
{
    return client.windows().isModal(window.id);
}

// The middle of a pop-up's title strip, where a click acts on nothing.
QPoint titleOf(const Shown &window)
{
    return window.rect.topLeft() + QPoint(window.rect.width() / 2, 12);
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
        std::function<void(Client &)> before;
        // While it is there.
        std::function<void(Client &)> meanwhile;
    };
    const auto nothing = [](Client &) {};
    // The guest notice ("请用注册帐号登录") coming due in the tray.
    const auto guestBox = [](Client &client, Shown &box) {
        ASSERT_TRUE(client.waitForOther(box, [&](const Shown &window) { return isBox(client, window); }))
            << "the guest notice did not come";
    };
    const Case cases[] = {
        {"the guest notice answered with Esc", 1, nothing,
         [&](Client &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             ASSERT_TRUE(client.activate(box, titleOf(box)));
             client.input().key(kEscape);
             ASSERT_TRUE(client.waitUntilGone(box.id));
         }},
        {"the guest notice closed by the window manager", 1, nothing,
         [&](Client &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             ASSERT_TRUE(kxtest::WindowManager::close(box.id));
             ASSERT_TRUE(client.waitUntilGone(box.id));
         }},
        {"the guest notice's 确定, then the login dialog's Esc", 1, nothing,
         [&](Client &client) {
             Shown box;
             ASSERT_NO_FATAL_FAILURE(guestBox(client, box));
             const std::vector<QRect> captions = kxtest::MenuScan::captions(client.windows().grab(box.rect));
             ASSERT_EQ(captions.size(), 1u);
             client.input().click(box.rect.topLeft() + captions[0].center());
             Shown login;
             ASSERT_TRUE(client.waitForOther(login, [&](const Shown &window) { return window.id != box.id; }))
                 << "no login dialog";
             ASSERT_TRUE(client.waitUntilGone(box.id));
             ASSERT_TRUE(client.activate(login, titleOf(login)));
             client.input().key(kEscape);
             ASSERT_TRUE(client.waitUntilGone(login.id));
         }},
        {"the reconnect box's text clicked, the login it opens closing by itself", kOnce, nothing,
         [&](Client &client) {
             s_server->halt();
             Shown box;
             ASSERT_TRUE(client.waitForOther(box, [&](const Shown &window) { return isBox(client, window); }))
                 << "no reconnect box";
             ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
             client.input().click(box.rect.center());
             // The login dialog logs in by itself and goes.
             ASSERT_TRUE(kxtest::waitUntil([&] { return kxtest::startPageSubscribed(*s_server); }, kPatienceMs))
                 << "the client did not log in again";
             ASSERT_TRUE(kxtest::waitUntil([&] { return client.others().empty() || !client.isRunning(); },
                                           kPatienceMs));
         }},
        {"the reconnect box closed with Esc", kOnce, nothing,
         [&](Client &client) {
             s_server->halt();
             Shown box;
             ASSERT_TRUE(client.waitForOther(box, [&](const Shown &window) { return isBox(client, window); }))
                 << "no reconnect box";
             ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
             ASSERT_TRUE(client.activate(box, titleOf(box)));
             client.input().key(kEscape);
             ASSERT_TRUE(client.waitUntilGone(box.id));
         }},
        {"the post window's ×, the screenshot overlay left with Esc over it", kOnce,
         [&](Client &client) {
             // Ctrl+Alt+Q: the overlay over the post window (发送微博),
             // which stays once the overlay is left.
             ASSERT_TRUE(client.activate(client.mainWindow(), client.mainWindow().rect.topLeft() + kTitle));
             client.input().chord({kControl, kAlt}, 'q');
             Shown overlay;
             ASSERT_TRUE(client.waitForOther(
                 overlay, [](const Shown &window) { return window.rect.width() >= 1280 && window.rect.height() >= 900; }))
                 << "no screenshot overlay";
             client.input().key(kEscape);
             ASSERT_TRUE(client.waitUntilGone(overlay.id));
             Shown post;
             ASSERT_TRUE(client.waitForOther(post)) << "no post window";
         },
         [&](Client &client) {
             Shown post;
             ASSERT_TRUE(client.waitForOther(post)) << "the post window went with the main window";
             ASSERT_TRUE(client.activate(post, titleOf(post)));
             client.input().chord({kControl, kAlt}, 'q');
             Shown overlay;
             ASSERT_TRUE(client.waitForOther(
                 overlay, [](const Shown &window) { return window.rect.width() >= 1280 && window.rect.height() >= 900; }))
                 << "no screenshot overlay";
             client.input().key(kEscape);
             ASSERT_TRUE(client.waitUntilGone(overlay.id));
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
        const QString dir = dataFolder(QString("case-%1").arg(&c - cases), c.noticeMs, kOnce);
        ASSERT_FALSE(dir.isEmpty());
        m_client = std::make_unique<Client>(*s_tray);
        ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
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
    const QString dir = dataFolder("box-up", 1, kOnce);
    ASSERT_FALSE(dir.isEmpty());
    m_client = std::make_unique<Client>(*s_tray);
    ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
    ASSERT_NO_FATAL_FAILURE(m_client->putAway());
    Shown box;
    ASSERT_TRUE(m_client->waitForOther(box, [&](const Shown &window) { return isBox(*m_client, window); }))
        << "the guest notice did not come";
    ASSERT_TRUE(m_client->iconMakes(true)) << "the icon did not bring the main window back while the box is up";
    // Whatever the program and the window manager still had to do is done.
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_TRUE(m_client->windows().pingManager(kPatienceMs));
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_TRUE(m_client->windows().pingManager(kPatienceMs));
    std::vector<std::uint32_t> stack;
    for (const Shown &window : m_client->shown())
        stack.push_back(window.id);
    EXPECT_EQ(stack, (std::vector<std::uint32_t> {m_client->mainWindow().id, box.id})) << "from the bottom up";
    EXPECT_EQ(m_client->windows().activeWindow(), box.id);
    m_client->input().key(kEscape);
    ASSERT_TRUE(m_client->waitUntilGone(box.id));
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_TRUE(m_client->activate(m_client->mainWindow(), m_client->mainWindow().rect.topLeft() + kTitle));
    m_client->input().chord(kAlt, kF4);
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
    {
        Client earlier(*s_tray);
        ASSERT_NO_FATAL_FAILURE(earlier.start(dir, *s_server));
        ASSERT_TRUE(earlier.activate(earlier.mainWindow(), earlier.mainWindow().rect.topLeft() + kTitle));
        earlier.input().chord(kAlt, kF4);
        earlier.expectEndedWithZero();
    }
    ASSERT_TRUE(kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs));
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

    m_client = std::make_unique<Client>(*s_tray);
    ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
    Client &client = *m_client;
    // The close with Alt+F4; a notice that comes first is answered, and the
    // close given again.
    Shown box;
    std::vector<QRect> captions;
    for (int round = 0; round < 10 && captions.size() != 2; ++round) {
        if (client.others().empty()) {
            ASSERT_TRUE(client.activate(client.mainWindow(), client.mainWindow().rect.topLeft() + kTitle));
            client.input().chord(kAlt, kF4);
        }
        ASSERT_TRUE(client.waitForOther(box, [&](const Shown &window) { return isBox(client, window); }))
            << "no box";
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
            ASSERT_TRUE(client.activate(box, titleOf(box)));
            client.input().key(kEscape);
            ASSERT_TRUE(client.waitUntilGone(box.id));
        }
    }
    ASSERT_EQ(captions.size(), 2u) << "the close did not ask";
    // The notice comes due while the box asks: counted in the log, which
    // tells each window held back.
    const QString log = dir + "/log/client.log";
    const auto heldBack = [&] { return kxtest::readFile(log).count("MessageBoxView not shown while the end asks"); };
    const int before = heldBack();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return heldBack() > before || client.others().size() > 1; }, kPatienceMs))
        << "the notice never came due";
    ASSERT_TRUE(client.runsOn());
    ASSERT_TRUE(client.windows().pingManager(kPatienceMs));
    std::vector<std::uint32_t> stack;
    for (const Shown &window : client.shown())
        stack.push_back(window.id);
    EXPECT_EQ(stack, (std::vector<std::uint32_t> {client.mainWindow().id, box.id})) << "from the bottom up";
    EXPECT_EQ(client.windows().activeWindow(), box.id);
    client.input().click(box.rect.topLeft() + captions[1].center());
    client.expectEndedWithZero();
}

} // namespace
