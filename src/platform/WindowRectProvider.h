#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// An opaque window of the desktop: an X window id here.
using WindowHandle = std::uintptr_t;

// A window's rectangle as the window system gives it: right and bottom are
// exclusive.
struct NativeWindowRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool visible = false;
};

// Stand-in for the Windows window tree that the screenshot tool walks to
// snap its selection to other programs' windows.
class IWindowRectProvider
{
public:
    virtual ~IWindowRectProvider() = default;
    // The root of the tree; 0 when there is no window system to ask.
    virtual WindowHandle desktopWindow() = 0;
    // The children of a window, topmost first.
    virtual std::vector<WindowHandle> children(WindowHandle window) = 0;
    // False when the window is gone.
    virtual bool windowRect(WindowHandle window, NativeWindowRect &rect) = 0;
};

// The provider in use: one that asks the X server when the application runs
// on X11, one that knows no windows otherwise (offscreen, Wayland).
std::shared_ptr<IWindowRectProvider> windowRectProvider();
// Replaces the provider, for tests; null restores the system's.
void setWindowRectProvider(std::shared_ptr<IWindowRectProvider> provider);

} // namespace platform
