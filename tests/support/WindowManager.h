#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "support/SignalWaiter.h"

class QProcess;
struct xcb_connection_t;

namespace kxtest {

// A window manager (openbox) on the X display named by DISPLAY for the
// length of a test: windows get their frames, placement, focus and stacking
// from it as on a desktop. Stopped with the object.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // True once it manages the screen. For the windows of this program
    // too: started before its application object connects to the display,
    // as on a person's desktop, where the manager is there before any
    // program. Qt learns what the manager supports when it connects; one
    // connected earlier gives its windows the keys through the X server
    // instead of asking the manager, with a time a busy machine makes
    // stale, and the server turns that down. False, starting nothing, once
    // this program has a GUI application object.
    bool start(int timeoutMs = kEventTimeoutMs);
    // The same for other programs' windows only, whatever this one has.
    bool startForOtherPrograms(int timeoutMs = kEventTimeoutMs);

    // Holds the manager still for its life, as a manager slow to answer
    // does: what it would do for a window, a move the program asks among
    // them, waits until it goes on.
    class Held
    {
    public:
        explicit Held(WindowManager &manager);
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        void signal(int number) const;

        WindowManager &m_manager;
    };

    // Asks the window manager that runs to close a window of a program, as
    // a task bar asks it (_NET_CLOSE_WINDOW), once it manages the window:
    // the program gets the manager's WM_DELETE_WINDOW, as when the user
    // closes it. False when the manager did not take the window in time.
    static bool close(std::uint32_t window, int timeoutMs = kEventTimeoutMs);
    // Asks it to bring a window back and make it active, as a task bar's
    // button does for a minimised window (_NET_ACTIVE_WINDOW).
    static bool activate(std::uint32_t window, int timeoutMs = kEventTimeoutMs);

private:
    // A task bar's request about a window the manager manages, with its
    // first two data words.
    static bool askAbout(std::uint32_t window, const char *request, std::array<std::uint32_t, 2> data,
                         int timeoutMs);
    bool startOn(xcb_connection_t *connection, int timeoutMs);

    std::unique_ptr<QProcess> m_process;
};

} // namespace kxtest
