#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "canvas/Canvas.h"

class QEvent;
class QObject;
class QString;

namespace canvas {

// The one way a window, a widget of a window or a canvas goes away.
//
// Every call into the GUI's code is an entry: each event the application
// object delivers on the GUI thread (input at its native window and at its
// widget, timers, queued calls, the message centre's dispatch below them)
// and each modal run of a pop-up. An entry runs in its target: the widget
// the event went to, the host of a canvas it went to, the widget that owns
// the timer or object it went to, or the pop-up being run; an entry whose
// target cannot be told (a timer or a manager with no window, a native
// window) may run in anything.
//
// A released object is hidden by its caller and parked here, and freed from
// the event loop once no entry may run in it. Code suspended below a nested
// event loop may run in anything that existed when that loop began, reached
// by a signal or a call from anywhere: inside a loop that runs over entries
// only what was made inside it goes (a menu opened and closed in a modal
// window, with everything it takes along); anything older waits until every
// loop opened since it was made has returned. Entries opened inside the
// innermost loop hold their target and what it is inside. A pass or a
// deferred delete that a nested processEvents or sendPostedEvents delivers
// under a handler of the running loop frees nothing: it waits for the loop
// itself. A removed canvas counts as part of the host it had. One parked
// twice is freed once; one that went meanwhile with its parent is
// forgotten. What is released off the GUI thread is a fault and goes on the
// GUI thread; what is released once the application object is ending goes
// at once, or as the entry that holds it closes.
void releaseLater(QObject *object);
void addReleasedCanvas(const CanvasPtr &canvas);
// The children a container has just dropped (its cells, its content, its
// buttons replaced): each that nothing but the list holds any more goes by
// the rule instead of at once; one kept elsewhere stays with its owner.
void releaseDropped(const std::vector<CanvasPtr> &children);
// A widget given this goes the same way when it is closed (it must accept
// its closes).
void releaseOnClose(QObject *widget);

// When an object was made, for the rule above. Widgets are stamped as they
// are made (their constructor's Create event), canvases by their own
// constructor; an object without a stamp counts as older than every loop.
void stampCreation(QObject *object);
// Every canvas's free, from its destructor, as every widget's is seen (its
// Destroy event): one freed under a handler running in it, or older than a
// modal loop that runs and freed under it otherwise than through the
// release pass, is a fault.
void noteCanvasFreed(const Canvas *canvas);

// Frees everything parked at once; for the end of the application object,
// when no entry can run any more.
void releaseEverything();

// What is parked and not freed yet.
std::size_t pendingReleases();
// How many passes over what is parked have run, for measuring what the rule
// costs.
std::size_t releasePassesRun();
bool isReleasePending(const Canvas *canvas);

// A call into the GUI's code for its length. The application object opens
// one for every event it delivers; code that calls into a tree from
// elsewhere (a modal run, a layout forced from outside) opens its own.
// target: what the call runs in (a widget, a canvas, an object owned by a
// widget); null when that cannot be told.
class HandlerScope
{
public:
    explicit HandlerScope(QObject *target = nullptr);
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;

    static int depth();
    // True while an entry on the stack may run in object.
    static bool runsIn(const QObject *object);
};

// A modal run's event loop, around the run: the loop begins as the run
// starts it, not at its first delivery, and ends as the run returns, so two
// runs one after the other with nothing delivered between them are two
// loops.
class LoopScope
{
public:
    LoopScope();
    ~LoopScope();
    LoopScope(const LoopScope &) = delete;
    LoopScope &operator=(const LoopScope &) = delete;

private:
    bool m_open = false;
};

// One delivery of an event by the application object (its notify), as an
// entry into the receiver for the delivery's length; other threads' events
// pass as they are. A deferred delete of a widget an entry may still run in
// (or of any object an entry's target is inside), or that a nested
// processEvents or sendPostedEvents under a handler delivers, is refused and
// the object parked instead: the event is not delivered; it is a fault
// unless the widget is one of Qt's own.
class DeliveryEntry
{
public:
    DeliveryEntry(QObject *receiver, QEvent *event);
    ~DeliveryEntry();
    DeliveryEntry(const DeliveryEntry &) = delete;
    DeliveryEntry &operator=(const DeliveryEntry &) = delete;

    bool refused() const { return m_refused; }

private:
    bool m_open = false;
    bool m_refused = false;
    // A deferred delete let through: what it frees goes by the rule.
    bool m_allowsFrees = false;
};

// Breaches of the rule above: an object freed while an entry ran in it (by
// any means: every widget's and canvas's free is watched), one of the
// program's widgets or canvases freed under a modal loop it is older than
// otherwise than through the release pass, a deferred delete refused, a
// release off the GUI thread, a release outside every entry while the event
// loop runs (an application object that does not open entries). Production
// logs them; the tests fail on them.
using ReleaseFaultHandler = std::function<void(const QString &what)>;
void setReleaseFaultHandler(ReleaseFaultHandler handler);

} // namespace canvas
