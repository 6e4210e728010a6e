#pragma once

#include <memory>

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

    // True once it manages the screen.
    bool start(int timeoutMs = 10000);

private:
    bool startOn(xcb_connection_t *connection, int timeoutMs);

    std::unique_ptr<QProcess> m_process;
};

} // namespace kxtest
