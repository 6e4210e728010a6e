#pragma once

#include <cstdint>
#include <string>

#include <QPoint>

#include "ClientWindows.h"
#include "support/SignalWaiter.h"
#include "support/X11Input.h"

namespace kxtest {

// Types text into a box of a window as a hand does: a click on the box, End,
// the old text taken away with BackSpace, the text. The keys go once the
// program has had the click. The window manager holds the pointer while it
// looks at a click on a window (to raise and focus it) and gives the click
// on after, while keys go on at once: pressed right after the click they
// would reach the program before it, as no hand is fast enough to make
// them. True once the program has had the keys.
inline bool typeInto(X11Input &input, ClientWindows &windows, const ClientWindows::Shown &window,
                     const QPoint &box, const std::string &text)
{
    constexpr std::uint32_t kEnd = 0xff57;
    constexpr std::uint32_t kBackSpace = 0xff08;
    input.click(box);
    if (!windows.pingManager(kEventTimeoutMs) || !windows.pingProgram(window.id, kEventTimeoutMs))
        return false;
    input.key(kEnd);
    for (int i = 0; i < 32; ++i)
        input.key(kBackSpace);
    input.type(text);
    return windows.pingProgram(window.id, kEventTimeoutMs);
}

} // namespace kxtest
