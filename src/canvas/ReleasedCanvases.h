#pragma once

#include <vector>

#include "canvas/Canvas.h"

class QObject;

namespace canvas {

// Canvases removed from a panel are parked here, so that a canvas removed
// from within one of its own handlers stays valid until the handler has
// returned. The list is emptied after the current event once no call into a
// canvas tree is running (a handler may run a nested event loop, a modal
// dialog); a canvas nothing else holds is freed then.
std::vector<CanvasPtr> &releasedCanvases();
void addReleasedCanvas(const CanvasPtr &canvas);

// A window or widget that goes away by itself (a pop-up closed or left by the
// pointer, an inline editor that lost its focus) is deleted later, but while
// a call into a canvas tree runs it is parked the same way and deleted only
// after. Qt's own deferred deletion would be delivered by the next modal
// loop, and a handler that opens a modal window (a box telling why a choice
// was refused) may sit below that loop in a handler of the very object: a
// menu's entry, an editor's key. The object should be hidden already; one
// parked twice is deleted once.
void releaseLater(QObject *object);

// How long a release waits while a handler is still running (production
// 100 ms).
void setReleaseRetryInterval(int ms);

// Marks a call into a canvas tree for its length; the hosts wrap every call
// they make into their trees in one.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;

    static int depth();
};

} // namespace canvas
