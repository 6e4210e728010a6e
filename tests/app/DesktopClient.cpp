#include "DesktopClient.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "X11Windows.h"

namespace kxtest {

namespace {

constexpr int kPatienceMs = kEventTimeoutMs;

template<typename T> std::unique_ptr<T, decltype(&std::free)> owned(T *value)
{
    return {value, &std::free};
}

std::string rectText(const QRect &rect)
{
    return QString("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

} // namespace

TrayHost::~TrayHost()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool TrayHost::start()
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
    m_pidAtom = atom(m_connection, "_NET_WM_PID");
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Of a fixed width: its icons keep their place as it docks and drops
    // them.
    m_process.start("trayer",
                    {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "96",
                     "--height", "32", "--SetDockType", "true", "--transparent", "false"});
    if (!m_process.waitForStarted(kPatienceMs))
        return false;
    return waitUntil(
        [this] {
            const auto owner = owned(xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
            return owner && owner->owner != XCB_WINDOW_NONE;
        },
        kPatienceMs);
}

ClientWindows::Shown TrayHost::iconOf(qint64 pid) const
{
    ClientWindows::Shown icon;
    find(m_root, false, pid, icon);
    return icon;
}

bool TrayHost::isEmpty() const
{
    ClientWindows::Shown icon;
    return !find(m_root, false, 0, icon);
}

qint64 TrayHost::pidOf(std::uint32_t window) const
{
    const auto property = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return 0;
    return *static_cast<uint32_t *>(xcb_get_property_value(property.get()));
}

bool TrayHost::find(std::uint32_t window, bool inTray, qint64 pid, ClientWindows::Shown &icon) const
{
    const qint64 owner = pidOf(window);
    if (inTray && owner != 0 && owner != m_process.processId() && (pid == 0 || owner == pid)) {
        QRect place;
        if (!viewablePlace(m_connection, m_root, window, place))
            return false;
        icon = {window, place};
        return true;
    }
    inTray = inTray || (owner != 0 && owner == m_process.processId());
    const auto tree
        = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (find(children[i], inTray, pid, icon))
            return true;
    return false;
}

DesktopClient::DesktopClient(TerminalErrors errors, TrayHost *tray)
    : m_errorsWhere(errors)
    , m_tray(tray)
{
    if (m_errorsWhere == TerminalErrors::Piped)
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { keepErrors(); });
}

DesktopClient::~DesktopClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }
    keepErrors();
}

void DesktopClient::start(const QString &dir, QuoteServer &server)
{
    ASSERT_TRUE(m_input.isValid()) << "the X server has no XTEST";
    if (m_tray) {
        ASSERT_TRUE(waitUntil([&] { return m_tray->isEmpty(); }, kPatienceMs))
            << "the icon of a program before stayed in the tray";
    }
    m_dir = dir;
    startKxterminal(m_process, dir, terminalEnvironment(dir), m_errorsWhere);
    ASSERT_TRUE(m_process.waitForStarted(kPatienceMs));
    m_windows = std::make_unique<ClientWindows>(m_process.processId());
    ASSERT_TRUE(m_windows->isValid());
    ASSERT_TRUE(waitUntil([&] { return startPageSubscribed(server); }, kPatienceMs))
        << "the start-up page was not subscribed";
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Shown &window : shown())
                if (window.rect.width() >= 632 && window.rect.height() >= 474)
                    m_main = window;
            return m_main.id != 0;
        },
        kPatienceMs))
        << "the main window did not show";
    if (m_tray) {
        ASSERT_TRUE(
            waitUntil([&] { return (m_icon = m_tray->iconOf(m_process.processId())).id != 0; }, kPatienceMs))
            << "no icon in the tray";
    }
}

void DesktopClient::openPages()
{
    ASSERT_TRUE(activateMain());
    for (const std::uint32_t key : {kF5, kF4, kF3}) {
        m_input.key(key);
        ASSERT_TRUE(settle());
    }
}

std::vector<DesktopClient::Shown> DesktopClient::shown() const
{
    std::vector<Shown> windows;
    for (const Shown &window : m_windows->shown())
        if (window.id != m_icon.id)
            windows.push_back(window);
    return windows;
}

std::vector<std::uint32_t> DesktopClient::stack() const
{
    std::vector<std::uint32_t> ids;
    for (const Shown &window : shown())
        ids.push_back(window.id);
    return ids;
}

std::vector<DesktopClient::Shown> DesktopClient::others() const
{
    std::vector<Shown> windows;
    for (const Shown &window : shown())
        if (window.id != m_main.id)
            windows.push_back(window);
    return windows;
}

bool DesktopClient::mainShown() const
{
    for (const Shown &window : shown())
        if (window.id == m_main.id)
            return true;
    return false;
}

int DesktopClient::boxesShown() const
{
    int boxes = 0;
    for (const Shown &window : others())
        boxes += m_windows->isModal(window.id);
    return boxes;
}

std::string DesktopClient::shownText() const
{
    std::string text;
    for (const Shown &window : m_windows->shown())
        text += std::to_string(window.id) + (window.id == m_main.id ? " (main)" : "") + " at "
            + rectText(window.rect) + "; ";
    return text;
}

bool DesktopClient::waitForOther(Shown &other, const std::function<bool(const Shown &)> &match)
{
    bool found = false;
    waitUntil(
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

bool DesktopClient::waitForBox(Shown &box)
{
    return waitForOther(box, [this](const Shown &window) { return m_windows->isModal(window.id); });
}

bool DesktopClient::waitUntilGone(std::uint32_t window)
{
    return waitUntil(
        [&] {
            for (const Shown &shownWindow : shown())
                if (shownWindow.id == window)
                    return false;
            return true;
        },
        kPatienceMs);
}

bool DesktopClient::activate(const Shown &window, const QPoint &click)
{
    if (m_windows->activeWindow() != window.id)
        m_input.click(click);
    return waitUntil([&] { return m_windows->activeWindow() == window.id; }, kPatienceMs);
}

bool DesktopClient::activateMain()
{
    return activate(m_main, m_main.rect.topLeft() + kTitle);
}

void DesktopClient::closeWithAltF4()
{
    ASSERT_TRUE(activateMain());
    m_input.chord(kAlt, kF4);
}

bool DesktopClient::runsOn()
{
    return isRunning() && m_windows->pingProgram(m_main.id, kPatienceMs) && isRunning();
}

bool DesktopClient::settle()
{
    return runsOn() && m_windows->pingManager(kPatienceMs);
}

void DesktopClient::endWithoutBox()
{
    ASSERT_NO_FATAL_FAILURE(closeWithAltF4());
    // Ended, or a box came up instead (the close box).
    ASSERT_TRUE(waitUntil([&] { return !isRunning() || boxesShown() > 0; }, kPatienceMs)) << "still running";
    ASSERT_EQ(boxesShown(), 0) << "a box asked at the end";
    expectEndedWithZero();
}

void DesktopClient::expectEndedWithZero()
{
    // Ended already when an event loop ran since: waitForFinished then
    // tells no more.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kPatienceMs);
    EXPECT_TRUE(ended) << "still running";
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    keepErrors();
    EXPECT_EQ(releaseFaultsOf(m_dir), "");
}

void DesktopClient::doubleClickIcon()
{
    m_icon = m_tray->iconOf(m_process.processId());
    m_input.click(m_icon.rect.center());
    m_input.click(m_icon.rect.center());
}

bool DesktopClient::iconMakes(bool shown)
{
    for (int tries = 0; tries < 3; ++tries) {
        doubleClickIcon();
        if (!isRunning() || !m_windows->pingProgram(m_main.id, kPatienceMs)
            || !m_windows->pingManager(kPatienceMs))
            return false;
        if (waitUntil([&] { return mainShown() == shown; }, tries < 2 ? 0 : kPatienceMs))
            return true;
        std::printf("the icon's double-click left the main window %s\n", shown ? "hidden" : "shown");
    }
    return false;
}

void DesktopClient::putAway()
{
    ASSERT_TRUE(iconMakes(false)) << "the icon did not put the main window away; the icon at "
                                  << rectText(m_icon.rect) << ", the windows shown: " << shownText();
    ASSERT_TRUE(isRunning());
}

void DesktopClient::bringBackAndClose()
{
    ASSERT_TRUE(iconMakes(true)) << "the icon did not bring the main window back";
    ASSERT_NO_FATAL_FAILURE(closeWithAltF4());
    expectEndedWithZero();
}

bool DesktopClient::signal(int number)
{
    return ::kill(pid_t(m_process.processId()), number) == 0;
}

QByteArray DesktopClient::errors()
{
    keepErrors();
    return readFile(terminalErrorsPath(m_dir));
}

std::string DesktopClient::said()
{
    const QByteArray log = readFile(m_dir + "/log/client.log");
    return "kxterminal " + std::string(isRunning() ? "runs" : "has ended") + "; its standard error:\n"
        + errors().toStdString() + "\nthe end of its log:\n" + log.right(3000).toStdString();
}

void DesktopClient::keepErrors()
{
    if (m_errorsWhere != TerminalErrors::Piped || m_dir.isEmpty())
        return;
    const QByteArray piped = m_process.readAllStandardError();
    QFile file(terminalErrorsPath(m_dir));
    if (!piped.isEmpty() && file.open(QIODevice::Append))
        file.write(piped);
}

void DesktopTest::startDesktop(bool tray)
{
    s_root = std::make_unique<QTemporaryDir>();
    s_server = std::make_unique<QuoteServer>();
    ASSERT_TRUE(s_root->isValid());
    ASSERT_TRUE(serveRuntime(s_root->path(), *s_server)) << "kx-quote-server did not start";
    s_manager = std::make_unique<WindowManager>();
    ASSERT_TRUE(s_manager->start()) << "openbox did not take the display";
    if (tray) {
        s_tray = std::make_unique<TrayHost>();
        ASSERT_TRUE(s_tray->start()) << "trayer did not take the tray";
    }
}

void DesktopTest::TearDownTestSuite()
{
    s_tray.reset();
    s_manager.reset();
    s_server.reset();
    s_root.reset();
}

void DesktopTest::runEarlierSession(const QString &dir, bool openPages)
{
    {
        DesktopClient earlier(TerminalErrors::Written, s_tray.get());
        ASSERT_NO_FATAL_FAILURE(earlier.start(dir, *s_server));
        if (openPages) {
            ASSERT_NO_FATAL_FAILURE(earlier.openPages());
        }
        ASSERT_NO_FATAL_FAILURE(earlier.endWithoutBox());
    }
    ASSERT_TRUE(QDir(dir + "/run").removeRecursively());
    ASSERT_TRUE(QFile::remove(terminalErrorsPath(dir)));
    ASSERT_TRUE(serverFreed());
}

void DesktopTest::startAfterAnEarlierSession()
{
    ASSERT_NO_FATAL_FAILURE(startDesktop());
    s_session = s_root->path() + "/earlier";
    ASSERT_TRUE(makeDataFolder(s_session, s_server->port()));
    ASSERT_NO_FATAL_FAILURE(runEarlierSession(s_session));
}

bool DesktopTest::serverFreed()
{
    return !s_server || s_server->port() == 0
        || waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs);
}

void DesktopTest::finishClient()
{
    if (HasFailure() && m_client)
        std::printf("%s\n", m_client->said().c_str());
    m_client.reset();
    if (!serverFreed())
        ADD_FAILURE() << "the server kept a client's subscriptions";
}

} // namespace kxtest
