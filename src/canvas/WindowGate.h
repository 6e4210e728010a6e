#pragma once

class QWidget;

namespace canvas {

// Whether a new window may come up. Once the program's end has begun (the
// saving notice, then the box asking about what could not be saved), the
// window the end shows is the one asking: a timed box, a login dialog, a
// reconnect box, a bubble or a screenshot coming up meanwhile would cover it
// and start work the end no longer waits for. So the window classes ask here
// before they show, and the end shuts the gate, admitting its own windows.
// A window already shown stays. GUI thread only.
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

} // namespace WindowGate
} // namespace canvas
