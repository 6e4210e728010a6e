#include "support/WindowManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <sys/types.h>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace kxtest {

namespace {

// A window manager that follows the desktop conventions names itself on the
// root window.
bool managed(xcb_connection_t *connection)
{
    bool found = false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        found = property && xcb_get_property_value_length(property) == 4;
        std::free(property);
    }
    std::free(atom);
    return found;
}

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// A manager sets WM_STATE on each window it has taken.
bool taken(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state)
{
    xcb_get_property_reply_t *property
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, state, state, 0, 2), nullptr);
    const bool found = property && xcb_get_property_value_length(property) > 0;
    std::free(property);
    return found;
}

// openbox names itself on the root window early in its start, before it
// takes windows, and a window mapped meanwhile may never be taken: a slow
// machine's first test window stayed unmapped for good. A window of our own,
// mapped again now and then until the manager has taken it, tells when it
// takes them.
bool takesWindows(xcb_connection_t *connection, const QElapsedTimer &elapsed, int timeoutMs)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t state = intern(connection, "WM_STATE");
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool found = false;
    while (!found && !elapsed.hasExpired(timeoutMs)) {
        xcb_map_window(connection, probe);
        QElapsedTimer round;
        round.start();
        while (!(found = taken(connection, probe, state)) && !round.hasExpired(500)
               && !elapsed.hasExpired(timeoutMs))
            QThread::msleep(20);
    }
    // Gone before the tests' windows come, with a round trip.
    std::free(xcb_request_check(connection, xcb_destroy_window_checked(connection, probe)));
    return found;
}

} // namespace

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    if (!m_process)
        return;
    // A grace for the polite end, then the kill, whose end is waited for.
    m_process->terminate();
    if (!m_process->waitForFinished(5000))
        m_process->kill();
    m_process->waitForFinished(kEventTimeoutMs);
}

WindowManager::Held::Held(WindowManager &manager)
    : m_manager(manager)
{
    signal(SIGSTOP);
}

WindowManager::Held::~Held()
{
    signal(SIGCONT);
}

void WindowManager::Held::signal(int number) const
{
    if (m_manager.m_process && m_manager.m_process->state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_manager.m_process->processId()), number);
}

bool WindowManager::start(int timeoutMs)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && application->inherits("QGuiApplication")) {
        std::fprintf(stderr, "openbox not started: this program connected to the display before it\n");
        return false;
    }
    return startForOtherPrograms(timeoutMs);
}

bool WindowManager::startForOtherPrograms(int timeoutMs)
{
    // Connected from before the manager starts until it manages the screen:
    // an X server whose last client leaves resets, and drops a client that
    // connects meanwhile, the manager among them.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool found = !xcb_connection_has_error(connection) && startOn(connection, timeoutMs);
    xcb_disconnect(connection);
    return found;
}

bool WindowManager::startOn(xcb_connection_t *connection, int timeoutMs)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // No session manager to talk to, no start-up programs of a desktop.
    m_process->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process->waitForStarted(timeoutMs))
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!managed(connection)) {
        if (elapsed.hasExpired(timeoutMs) || m_process->state() != QProcess::Running)
            return false;
        QThread::msleep(20);
    }
    return takesWindows(connection, elapsed, timeoutMs);
}

bool WindowManager::close(std::uint32_t window, int timeoutMs)
{
    // The time, then the source: a pager or task bar.
    return askAbout(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2}, timeoutMs);
}

bool WindowManager::activate(std::uint32_t window, int timeoutMs)
{
    // The source (a pager or task bar), then the time.
    return askAbout(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME}, timeoutMs);
}

bool WindowManager::askAbout(std::uint32_t window, const char *request, std::array<std::uint32_t, 2> data,
                             int timeoutMs)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    // A request about a window the manager has not taken yet is lost.
    const xcb_atom_t state = intern(connection, "WM_STATE");
    QElapsedTimer elapsed;
    elapsed.start();
    bool isTaken = taken(connection, window, state);
    while (!isTaken && !elapsed.hasExpired(timeoutMs)) {
        QThread::msleep(20);
        isTaken = taken(connection, window, state);
    }
    const xcb_atom_t atom = intern(connection, request);
    if (isTaken && atom != XCB_ATOM_NONE) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom;
        message.data.data32[0] = data[0];
        message.data.data32[1] = data[1];
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Checked, so that the server has delivered the request before the
        // connection goes: one that ends right after a flush may have its
        // last requests dropped unread.
        std::free(xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, root,
                                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                                   | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                               reinterpret_cast<const char *>(&message))));
    }
    xcb_disconnect(connection);
    return isTaken;
}

} // namespace kxtest
