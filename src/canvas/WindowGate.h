#pragma once

#include <functional>

class QWidget;

namespace canvas {

// Whether a new window may come up. Once the program's end has begun (the
// saving notice, then the box asking about what could not be saved), the
// window the end shows is the one asking: a timed box, a login dialog, a
// reconnect box, a bubble, a calendar, a web page's own box or a screenshot
// coming up meanwhile would cover it and start work the end no longer waits
// for. So every window the program shows asks here before it shows, and the
// end shuts the gate, admitting its own windows. A window already shown
// stays, but no modal run starts over the end's: its loop would hold the
// end's until someone answered it. GUI thread only.
namespace WindowGate {

// From now on only admitted windows come up.
void shut();
// Every window may come up again (a test's next case).
void open();
bool isShut();
// One of the end's own windows: it may come up while the gate is shut.
void admit(QWidget *window);
// Whether the window may be shown now.
bool mayShow(const QWidget *window);
// Whether a modal run of the window may start now, shown already or not.
bool mayRun(const QWidget *window);

// Told of every answer mayShow gives, so that a check can hold every window
// shown to having asked. Returns the watcher it replaces.
using Watcher = std::function<void(const QWidget *window, bool allowed)>;
Watcher setWatcher(Watcher watcher);

} // namespace WindowGate
} // namespace canvas
