#include "canvas/ReleasedCanvases.h"

#include <algorithm>
#include <vector>

#include <boost/format.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "kxlib/LogWriter.h"

namespace canvas {

namespace {

struct Entry
{
    // The widget the entry runs in; unknown entries have none.
    QPointer<QObject> target;
    bool known = false;
    // The entry is its target's own deferred delete.
    bool targetGoes = false;
};

struct Parked
{
    QPointer<QObject> object;
    CanvasPtr canvas;
    // What it counts as part of: the object itself, or the host the canvas
    // had. A canvas that had none may be reached by any entry.
    QPointer<QObject> anchor;
    bool anchored = false;
    // In the order of parking: a pass frees only what was parked before it
    // was posted, so what is released goes after every call queued before
    // its release (an entry's choice queued before its pop-up closes).
    unsigned long serial = 0;
};

const QEvent::Type kPassEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

bool passPosted = false;
bool inPass = false;
unsigned long parkSerial = 0;
// What the pending pass may free: items parked before it was posted.
unsigned long passCovers = 0;

std::vector<Entry> &entries()
{
    static std::vector<Entry> stack;
    return stack;
}

// Never destroyed: what is still parked when the process ends must not be
// freed by the exit handlers, after the singletons it uses are gone.
std::vector<Parked> &parked()
{
    static auto *items = new std::vector<Parked>;
    return *items;
}

ReleaseFaultHandler &faultHandler()
{
    static ReleaseFaultHandler handler;
    return handler;
}

void reportFault(const QString &what)
{
    if (faultHandler()) {
        faultHandler()(what);
        return;
    }
    client2::kxlib::kStdFileLog.warn(boost::format("Release fault: %1%") % what.toStdString());
    qCritical("release fault: %s", qPrintable(what));
}

QString describe(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className())
        + (object->objectName().isEmpty() ? QString() : QLatin1Char(' ') + object->objectName());
}

bool isInside(const QObject *object, const QObject *container)
{
    for (; object; object = object->parent()) {
        if (object == container)
            return true;
    }
    return false;
}

// The widget a call into target runs in: the widget itself, a canvas's
// host, the widget that owns an object; null when there is none.
QObject *resolveTarget(QObject *target)
{
    for (QObject *object = target; object; object = object->parent()) {
        if (object->isWidgetType())
            return object;
        if (auto *canvas = qobject_cast<Canvas *>(object))
            return canvas->hostWidget();
    }
    return nullptr;
}

bool mayRunIn(const Entry &entry, const Parked &item)
{
    if (!entry.known)
        return true;
    const QObject *target = entry.target.data();
    // A target freed under its own entry: nothing can be told any more.
    if (!target)
        return !entry.targetGoes;
    if (!item.anchored)
        return true;
    return item.anchor && isInside(target, item.anchor);
}

bool isHeld(const Parked &item)
{
    return std::any_of(entries().begin(), entries().end(),
                       [&item](const Entry &entry) { return mayRunIn(entry, item); });
}

bool isGone(const Parked &item)
{
    return !item.object && !item.canvas;
}

void runPass();

// Frees what is parked from the event loop, where no entry above the
// loop can be running.
class ReleasePass : public QObject
{
public:
    using QObject::QObject;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kPassEvent)
            return QObject::event(event);
        runPass();
        return true;
    }
};

QPointer<QObject> &passObject()
{
    static QPointer<QObject> object;
    return object;
}

void postPass()
{
    if (passPosted)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        // Without an event loop nothing can be on the stack of one.
        passCovers = parkSerial;
        runPass();
        return;
    }
    // Marked first: making the pass's object is itself an event.
    passPosted = true;
    passCovers = parkSerial;
    if (!passObject())
        passObject() = new ReleasePass(application);
    QCoreApplication::postEvent(passObject(), new QEvent(kPassEvent));
}

void runPass()
{
    passPosted = false;
    std::vector<Parked> items;
    items.swap(parked());
    std::vector<Parked> freeing;
    for (Parked &item : items) {
        if (isGone(item))
            continue;
        if (item.serial >= passCovers || isHeld(item))
            parked().push_back(std::move(item));
        else
            freeing.push_back(std::move(item));
    }
    inPass = true;
    // From the event loop, with no entry above it that could run in them.
    for (Parked &item : freeing)
        delete item.object.data();
    // Canvases nothing else holds go now; theirs may park more.
    freeing.clear();
    inPass = false;
    if (std::any_of(parked().begin(), parked().end(), [](const Parked &item) { return !isHeld(item); }))
        postPass();
}

bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// Every release on the GUI thread while its event loop runs comes from
// inside an entry.
bool checkReleaseContext(const QObject *released)
{
    if (!onGuiThread()) {
        reportFault(QStringLiteral("%1 released off the GUI thread").arg(describe(released)));
        return false;
    }
    if (entries().empty() && !inPass && QThread::currentThread()->loopLevel() > 0)
        reportFault(QStringLiteral("%1 released outside every entry while the event loop runs")
                        .arg(describe(released)));
    return true;
}

} // namespace

void releaseLater(QObject *object)
{
    if (!object)
        return;
    if (!checkReleaseContext(object)) {
        object->deleteLater();
        return;
    }
    std::vector<Parked> &items = parked();
    if (std::any_of(items.begin(), items.end(),
                    [object](const Parked &item) { return item.object == object; }))
        return;
    Parked item;
    item.object = object;
    item.anchor = object;
    item.anchored = true;
    item.serial = parkSerial++;
    items.push_back(std::move(item));
    postPass();
}

void addReleasedCanvas(const CanvasPtr &canvas)
{
    if (!canvas || !checkReleaseContext(canvas.get()))
        return;
    std::vector<Parked> &items = parked();
    if (std::any_of(items.begin(), items.end(),
                    [&canvas](const Parked &item) { return item.canvas == canvas; }))
        return;
    Parked item;
    item.canvas = canvas;
    item.anchor = canvas->hostWidget();
    item.anchored = item.anchor != nullptr;
    item.serial = parkSerial++;
    items.push_back(std::move(item));
    postPass();
}

namespace {

class ReleaseOnClose : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Close)
            releaseLater(watched);
        return false;
    }
};

} // namespace

void releaseOnClose(QObject *widget)
{
    if (widget)
        widget->installEventFilter(new ReleaseOnClose(widget));
}

void releaseEverything()
{
    // Nothing may post a pass meanwhile: what these free and park goes too.
    passPosted = true;
    while (!parked().empty()) {
        std::vector<Parked> items;
        items.swap(parked());
        for (Parked &item : items)
            delete item.object.data();
    }
    passPosted = false;
}

std::size_t pendingReleases()
{
    return static_cast<std::size_t>(
        std::count_if(parked().begin(), parked().end(), [](const Parked &item) { return !isGone(item); }));
}

bool isReleasePending(const Canvas *canvas)
{
    return std::any_of(parked().begin(), parked().end(),
                       [canvas](const Parked &item) { return item.canvas.get() == canvas; });
}

namespace {

void openEntry(QObject *target, bool targetGoes)
{
    Entry entry;
    entry.target = target;
    entry.known = target != nullptr;
    entry.targetGoes = targetGoes;
    entries().push_back(std::move(entry));
}

void closeEntry()
{
    const Entry entry = entries().back();
    entries().pop_back();
    if (entry.known && !entry.target && !entry.targetGoes)
        reportFault(QStringLiteral("a widget was freed while a handler ran in it"));
    // What this entry held may go now.
    if (std::any_of(parked().begin(), parked().end(),
                    [&entry](const Parked &item) { return !isGone(item) && mayRunIn(entry, item); }))
        postPass();
}

} // namespace

HandlerScope::HandlerScope(QObject *target)
{
    openEntry(target ? resolveTarget(target) : nullptr, false);
}

HandlerScope::~HandlerScope()
{
    closeEntry();
}

int HandlerScope::depth()
{
    return static_cast<int>(entries().size());
}

bool HandlerScope::runsIn(const QObject *object)
{
    Parked probe;
    probe.anchor = const_cast<QObject *>(object);
    probe.anchored = true;
    return isHeld(probe);
}

DeliveryEntry::DeliveryEntry(QObject *receiver, QEvent *event)
{
    if (!receiver || !QCoreApplication::instance() || !onGuiThread() || receiver == passObject()
        || receiver->isWindowType())
        // A native window hands its events on to its widget, as entries.
        return;
    if (event->type() != QEvent::DeferredDelete) {
        openEntry(resolveTarget(receiver), false);
        m_open = true;
        return;
    }
    // A handler known to run in the object is still on the stack: an object
    // deleted later by itself or by Qt (delete-on-close) waits its turn.
    const bool knownHolder = std::any_of(entries().begin(), entries().end(), [receiver](const Entry &entry) {
        return entry.known && entry.target && isInside(entry.target, receiver);
    });
    if (knownHolder) {
        reportFault(QStringLiteral("%1 was to be deleted while a handler ran in it").arg(describe(receiver)));
        releaseLater(receiver);
        m_refused = true;
        return;
    }
    openEntry(resolveTarget(receiver), true);
    m_open = true;
}

DeliveryEntry::~DeliveryEntry()
{
    if (m_open)
        closeEntry();
}

void setReleaseFaultHandler(ReleaseFaultHandler handler)
{
    faultHandler() = std::move(handler);
}

} // namespace canvas
