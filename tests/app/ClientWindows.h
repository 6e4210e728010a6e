#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QtGlobal>

struct xcb_connection_t;

namespace kxtest {

// Where a window stands on the screen (the root window given), while it is
// viewable; false when it is not (or is gone).
bool viewablePlace(xcb_connection_t *connection, std::uint32_t root, std::uint32_t window, QRect &place);

// A program's top-level windows on the X display named by DISPLAY, as a
// window manager's desktop shows them: found by _NET_WM_PID at the top of
// the tree or inside the manager's frames, with their place on the screen
// and their stacking. Also the two round trips a walker waits on: one
// through the program's event loop and one through the window manager's.
class ClientWindows
{
public:
    struct Shown
    {
        std::uint32_t id = 0;
        // On the root window.
        QRect rect;
    };

    explicit ClientWindows(qint64 pid);
    ~ClientWindows();
    ClientWindows(const ClientWindows &) = delete;
    ClientWindows &operator=(const ClientWindows &) = delete;

    bool isValid() const { return m_valid; }

    // The viewable ones, from the bottom of the stack to the top.
    std::vector<Shown> shown() const;
    // Whether a window is a modal dialog (_NET_WM_STATE_MODAL).
    bool isModal(std::uint32_t window) const;
    // What the screen shows in a rectangle of the root window.
    QImage grab(const QRect &rect) const;
    // Whether the window manager manages a window: it never closes an
    // override-redirect one (Qt's pop-ups).
    bool isManaged(std::uint32_t window) const;
    // The window the manager has made active; none without one.
    std::uint32_t activeWindow() const;
    // The manager asked to close a window, as a task bar's close box asks
    // it (_NET_CLOSE_WINDOW): it sends the program WM_DELETE_WINDOW, as on
    // Alt+F4.
    void closeByManager(std::uint32_t window);

    // Returns once the program's event loop has handled what reached it
    // before: a _NET_WM_PING sent to its window comes back. False when it
    // does not within the time (the program hangs or is gone).
    bool pingProgram(std::uint32_t window, int timeoutMs);
    // Returns once the window manager has handled what reached it before
    // (the map request of a window the program has just shown): it answers
    // a _NET_REQUEST_FRAME_EXTENTS for a window of ours.
    bool pingManager(int timeoutMs);

private:
    std::uint32_t atom(const char *name) const;
    bool ownerIs(std::uint32_t window) const;
    // The program's window at or below a window of the root, within depth
    // levels (a manager's frame holds it); none when there is none.
    std::uint32_t ownedWithin(std::uint32_t window, int depth) const;
    // Events of our connection until one matches or the time is up.
    template<typename Match> bool waitForEvent(Match match, int timeoutMs);

    qint64 m_pid;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_probe = 0;
    std::uint32_t m_pidAtom = 0;
    std::uint32_t m_protocolsAtom = 0;
    std::uint32_t m_pingAtom = 0;
    std::uint32_t m_extentsRequestAtom = 0;
    std::uint32_t m_extentsAtom = 0;
    std::uint32_t m_serial = 0;
    bool m_valid = false;
};

} // namespace kxtest
