#include "canvas/ReleasedCanvases.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <dlfcn.h>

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
    // The widget the entry runs in; unknown entries have none. Every
    // widget's free is seen (its Destroy event), which clears it here.
    QObject *target = nullptr;
    // The canvas it runs in, when the call went to one; cleared as the
    // canvas is freed.
    const Canvas *canvas = nullptr;
    bool known = false;
    // The entry is its target's own deferred delete.
    bool targetGoes = false;
    // How many event loops ran when it was opened.
    int level = 0;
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
std::size_t passesRun = 0;
bool inPass = false;
unsigned long parkSerial = 0;
// What the pending pass may free: items parked before it was posted.
unsigned long passCovers = 0;

// On every delivery's path: plain globals, not statics of functions.
std::vector<Entry> g_entries;

std::vector<Entry> &entries()
{
    return g_entries;
}

// The order of loop starts and makings: what has a higher tick came later.
unsigned long tick = 0;
// A loop returned since the last entry closed: what it held may go.
bool loopsEnded = false;
// Nothing parked can go before the stack is this deep or a loop returns.
int wakeDepth = 0;

// When each running event loop began, outermost first: the loop whose
// nesting is i + 1 began at loopStarts()[i].
std::vector<unsigned long> g_loopStarts;

// A modal run's loop about to begin (LoopScope): its nesting and when it
// began; none when level is 0.
struct AnnouncedLoop
{
    int level = 0;
    unsigned long start = 0;
};
AnnouncedLoop g_announcedLoop;

// Frees the rule lets through under entries: the pass's, those of a
// deferred delete it let through, and whatever those take along; the
// application's end.
int g_allowedFrees = 0;

std::vector<unsigned long> &loopStarts()
{
    return g_loopStarts;
}

struct Stamp
{
    // Null once the object went: its address may be another's now.
    QPointer<QObject> object;
    unsigned long made = 0;
};

// When objects were made, only for those made inside a loop that runs
// over an entry; anything else counts as made before every loop.
std::unordered_map<const QObject *, Stamp> &stamps()
{
    static std::unordered_map<const QObject *, Stamp> made;
    return made;
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Brings the record of running loops up to the nesting seen now. A modal
// run's loop begins as its run announces it (LoopScope) and ends as the run
// returns; any other loop is seen at the first delivery inside it, and one
// that ended at a delivery of the loop below.
void syncLoops(int level)
{
    std::vector<unsigned long> &starts = loopStarts();
    const auto running = static_cast<std::size_t>(std::max(level, 0));
    if (starts.size() == running)
        return;
    if (starts.size() < running) {
        while (starts.size() < running) {
            const bool announced = g_announcedLoop.level == static_cast<int>(starts.size()) + 1;
            starts.push_back(announced ? g_announcedLoop.start : ++tick);
            if (announced)
                g_announcedLoop = AnnouncedLoop();
        }
        return;
    }
    // What was made inside the loops that returned counts as older than the
    // loops still running: they hold it a little longer.
    loopsEnded = true;
    const unsigned long ended = starts[running];
    starts.resize(running);
    std::unordered_map<const QObject *, Stamp> &made = stamps();
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.made > ended || !it->second.object)
            it = made.erase(it);
        else
            ++it;
    }
}

// Whether the innermost loop runs over an entry, which it must not free
// anything under.
bool loopOverEntries(int level)
{
    return !entries().empty() && entries().front().level < level;
}

void stampMaking(QObject *object)
{
    if (entries().empty())
        return;
    const int level = loopLevel();
    syncLoops(level);
    if (!loopOverEntries(level))
        return;
    std::unordered_map<const QObject *, Stamp> &made = stamps();
    // A long modal window makes and frees many: the stamps of those gone go
    // now and then.
    static std::size_t sweepAt = 256;
    if (made.size() >= sweepAt) {
        for (auto it = made.begin(); it != made.end();)
            it = it->second.object ? std::next(it) : made.erase(it);
        sweepAt = std::max<std::size_t>(256, made.size() * 2);
    }
    made[object] = Stamp {object, ++tick};
}

bool madeSince(const QObject *object, unsigned long start)
{
    const auto found = stamps().find(object);
    return found != stamps().end() && found->second.object == object && found->second.made > start;
}

// Whether freeing the object or the canvas frees only what was made since
// start: itself and every widget or canvas it takes along.
bool allMadeSince(const QObject *object, unsigned long start)
{
    if (!madeSince(object, start))
        return false;
    const QList<QWidget *> widgets = object->findChildren<QWidget *>();
    return std::all_of(widgets.begin(), widgets.end(),
                       [start](const QWidget *widget) { return madeSince(widget, start); });
}

bool allMadeSince(const Canvas &canvas, unsigned long start)
{
    if (!madeSince(&canvas, start))
        return false;
    return std::all_of(canvas.children().begin(), canvas.children().end(),
                       [start](const CanvasPtr &child) { return !child || allMadeSince(*child, start); });
}

// Whether the object is older than the innermost loop that runs over an
// entry: code suspended below that loop may run in it.
bool olderThanTheLoopOverEntries(const QObject *object)
{
    const int level = loopLevel();
    syncLoops(level);
    int below = -1;
    for (const Entry &entry : entries()) {
        if (entry.level < level)
            below = std::max(below, entry.level);
    }
    return below >= 0 && !madeSince(object, loopStarts()[static_cast<std::size_t>(below)]);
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
// host, the widget that owns an object; null when there is none. canvas:
// the canvas on the way, if any.
QObject *resolveTarget(QObject *target, const Canvas **canvas = nullptr)
{
    for (QObject *object = target; object; object = object->parent()) {
        if (object->isWidgetType())
            return object;
        if (auto *found = qobject_cast<Canvas *>(object)) {
            if (canvas)
                *canvas = found;
            return found->hostWidget();
        }
    }
    return nullptr;
}

bool mayRunIn(const Entry &entry, const Parked &item)
{
    if (!entry.known)
        return true;
    const QObject *target = entry.target;
    // A target freed under its own entry: nothing can be told any more.
    if (!target)
        return !entry.targetGoes;
    if (!item.anchored)
        return true;
    return item.anchor && isInside(target, item.anchor);
}

// Code suspended below an event loop can run only in what existed when the
// loop began, whichever way the call reached it: inside a loop that runs
// over entries only what was made inside it may go. Entries opened inside
// the innermost loop and still open (a handler that turns the loop itself)
// hold what they run in, by their target.
//
// Returns -1 when no entry holds the item; otherwise the entry whose close
// may let it go (all the holds above it end no sooner), or the loops' end.
int wakeIndex(const Parked &item)
{
    const std::vector<Entry> &stack = entries();
    if (stack.empty())
        return -1;
    const int level = loopLevel();
    syncLoops(level);
    int below = -1;
    int lastBelow = -1;
    int targetHolder = -1;
    for (std::size_t i = 0; i < stack.size() && targetHolder < 0; ++i) {
        if (stack[i].level < level) {
            below = std::max(below, stack[i].level);
            lastBelow = static_cast<int>(i);
        } else if (mayRunIn(stack[i], item)) {
            targetHolder = static_cast<int>(i);
        }
    }
    if (below >= 0) {
        const unsigned long start = loopStarts()[static_cast<std::size_t>(below)];
        const bool loopHolds = item.canvas ? !allMadeSince(*item.canvas, start)
                                           : !item.object || !allMadeSince(item.object, start);
        if (!loopHolds)
            lastBelow = -1;
    }
    return std::max(targetHolder, lastBelow);
}

bool isHeld(const Parked &item)
{
    return wakeIndex(item) >= 0;
}

bool isGone(const Parked &item)
{
    return !item.object && !item.canvas;
}

void runPass();
void postPass();
class ReleasePass;
// The pass's object, a child of the application object; cleared as it goes.
ReleasePass *g_passObject = nullptr;

// Whether anything parked may go now; if nothing may, when to look again.
bool anyMayGo()
{
    loopsEnded = false;
    int wake = -1;
    for (const Parked &item : parked()) {
        if (isGone(item))
            continue;
        const int index = wakeIndex(item);
        if (index < 0)
            return true;
        wake = std::max(wake, index);
    }
    wakeDepth = wake;
    return false;
}

// Whether a delivery now comes from a nested processEvents or
// sendPostedEvents under a handler of this loop rather than from the loop
// itself; such a handler may run in anything, whatever its target.
bool dispatchedUnderAHandler(int level)
{
    return !entries().empty() && entries().back().level >= level;
}

// A pass dispatched under a handler frees nothing: what is parked waits
// until the handlers of this loop have returned.
void deferPassToTheLoop(int level)
{
    ++passesRun;
    passPosted = false;
    const auto first = std::find_if(entries().begin(), entries().end(),
                                    [level](const Entry &entry) { return entry.level >= level; });
    wakeDepth = static_cast<int>(first - entries().begin());
}

// Frees what is parked from the event loop, where no entry above the
// loop can be running.
class ReleasePass : public QObject
{
public:
    using QObject::QObject;
    ~ReleasePass() override { g_passObject = nullptr; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kPassEvent)
            return QObject::event(event);
        const int level = loopLevel();
        if (dispatchedUnderAHandler(level))
            deferPassToTheLoop(level);
        else
            runPass();
        return true;
    }
};

void postPass()
{
    if (passPosted)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown()) {
        // No event loop turns any more to deliver a pass: now, and again as
        // each entry that holds something closes.
        passCovers = parkSerial;
        runPass();
        return;
    }
    // Marked first: making the pass's object is itself an event.
    passPosted = true;
    passCovers = parkSerial;
    if (!g_passObject)
        g_passObject = new ReleasePass(application);
    QCoreApplication::postEvent(g_passObject, new QEvent(kPassEvent));
}

void runPass()
{
    ++passesRun;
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
    ++g_allowedFrees;
    // From the event loop, with no entry above it that could run in them.
    for (Parked &item : freeing)
        delete item.object.data();
    // Canvases nothing else holds go now; theirs may park more.
    freeing.clear();
    --g_allowedFrees;
    inPass = false;
    // At the application's end what an entry still holds goes as that entry
    // closes.
    if (anyMayGo())
        postPass();
}

// The calling thread, if it is the application object's; asked of Qt once
// a thread and application object.
QThread *guiThread()
{
    thread_local const QCoreApplication *askedFor = nullptr;
    thread_local QThread *gui = nullptr;
    const QCoreApplication *application = QCoreApplication::instance();
    if (askedFor != application) {
        askedFor = application;
        QThread *current = QThread::currentThread();
        gui = application && current == application->thread() ? current : nullptr;
    }
    return gui;
}

bool onGuiThread()
{
    return !QCoreApplication::instance() || guiThread();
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

void park(QObject *object)
{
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

} // namespace

void releaseLater(QObject *object)
{
    if (!object)
        return;
    if (!checkReleaseContext(object)) {
        // To the object's own thread, where its deferred delete waits its turn.
        object->deleteLater();
        return;
    }
    park(object);
}

void addReleasedCanvas(const CanvasPtr &canvas)
{
    if (!canvas)
        return;
    if (!checkReleaseContext(canvas.get())) {
        // Its last owner may be the caller: it goes on the GUI thread, which
        // its tree and host belong to.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [canvas] { addReleasedCanvas(canvas); }, Qt::QueuedConnection);
        return;
    }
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

void releaseDropped(const std::vector<CanvasPtr> &children)
{
    for (const CanvasPtr &child : children) {
        if (child && child.use_count() == 1)
            addReleasedCanvas(child);
    }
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
    ++g_allowedFrees;
    while (!parked().empty()) {
        std::vector<Parked> items;
        items.swap(parked());
        for (Parked &item : items)
            delete item.object.data();
    }
    --g_allowedFrees;
    passPosted = false;
}

std::size_t pendingReleases()
{
    return static_cast<std::size_t>(
        std::count_if(parked().begin(), parked().end(), [](const Parked &item) { return !isGone(item); }));
}

std::size_t releasePassesRun()
{
    return passesRun;
}

bool isReleasePending(const Canvas *canvas)
{
    return std::any_of(parked().begin(), parked().end(),
                       [canvas](const Parked &item) { return item.canvas.get() == canvas; });
}

namespace {

void openEntry(QObject *receiver, bool targetGoes, int level)
{
    Entry entry;
    entry.target = receiver ? resolveTarget(receiver, &entry.canvas) : nullptr;
    entry.known = entry.target != nullptr;
    entry.targetGoes = targetGoes;
    entry.level = level;
    entries().push_back(std::move(entry));
}

void closeEntry()
{
    entries().pop_back();
    // What this entry held may go now. Most entries hold nothing parked:
    // their close costs a comparison.
    if (parked().empty() || inPass || passPosted
        || (!loopsEnded && static_cast<int>(entries().size()) > wakeDepth))
        return;
    if (anyMayGo())
        postPass();
}

// The widgets of the program's own classes (not Qt's), with their class
// names: a widget's destructor has left nothing of its class by the time
// its free is seen. Each is told once it is made whole, as its first
// posted event (the polish request its constructor posts) reaches it.
std::unordered_map<const QObject *, const char *> &programWidgets()
{
    static std::unordered_map<const QObject *, const char *> widgets;
    return widgets;
}

bool isQtsOwn(const QObject *object);

void notePolishRequest(const QObject *widget)
{
    if (!isQtsOwn(widget))
        programWidgets()[widget] = widget->metaObject()->className();
}

bool freesAllowed()
{
    return g_allowedFrees > 0 || !QCoreApplication::instance() || QCoreApplication::closingDown();
}

// Every free of a widget on the GUI thread (inside its destructor) and of a
// canvas passes here, whoever frees it and however. One that an entry still
// runs in is a fault; so is one of the program's widgets or canvases freed
// outside the release pass, its own deferred delete and the application's
// end while code suspended below a running loop may run in it (it is older
// than the loop), whatever the entries' targets.
void noteFreed(const QObject *object, const char *programClass)
{
    for (Entry &entry : entries()) {
        if (entry.target == object) {
            entry.target = nullptr;
            if (!entry.targetGoes)
                reportFault(QStringLiteral("a widget was freed while a handler ran in it"));
        } else if (entry.canvas == object) {
            entry.canvas = nullptr;
            if (!entry.targetGoes)
                reportFault(QStringLiteral("a canvas was freed while a handler ran in it"));
        }
    }
    if (!programClass || entries().empty() || freesAllowed() || !olderThanTheLoopOverEntries(object))
        return;
    const QString name = object->objectName();
    reportFault(
        QStringLiteral("%1%2, older than the modal loop that runs, was freed under it")
            .arg(QString::fromLatin1(programClass), name.isEmpty() ? QString() : QLatin1Char(' ') + name));
}

bool knownToRunIn(const QObject *object)
{
    return std::any_of(entries().begin(), entries().end(), [object](const Entry &entry) {
        return entry.known && entry.target && isInside(entry.target, object);
    });
}

// Qt deletes objects of its own later (tool tips, animations); held, they
// wait like any other, but that is Qt's housekeeping, not a fault of ours.
// A class's table of virtual functions lies in the library that defines the
// class (the web engine's classes carry no type information to ask); asked
// once a class.
bool isQtsOwn(const QObject *object)
{
    const void *table = nullptr;
    std::memcpy(&table, object, sizeof table);
    static std::unordered_map<const void *, bool> told;
    const auto found = told.find(table);
    if (found != told.end())
        return found->second;
    Dl_info info;
    const bool qts
        = dladdr(table, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libQt5") != nullptr;
    told.emplace(table, qts);
    return qts;
}

Parked probeOf(QObject *object)
{
    Parked probe;
    probe.object = object;
    probe.anchor = object;
    probe.anchored = true;
    return probe;
}

} // namespace

void stampCreation(QObject *object)
{
    if (object && onGuiThread())
        stampMaking(object);
}

HandlerScope::HandlerScope(QObject *target)
{
    openEntry(target, false, loopLevel());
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
    return isHeld(probeOf(const_cast<QObject *>(object)));
}

DeliveryEntry::DeliveryEntry(QObject *receiver, QEvent *event)
{
    QThread *thread = guiThread();
    if (!thread || !receiver || receiver == g_passObject)
        return;
    const int level = thread->loopLevel();
    syncLoops(level);
    switch (event->type()) {
    case QEvent::Create:
        // Every widget's constructor sends it; its address may have been
        // another's, freed where no entry saw it.
        if (!programWidgets().empty())
            programWidgets().erase(receiver);
        if (loopOverEntries(level))
            stampMaking(receiver);
        break;
    case QEvent::PolishRequest:
        if (receiver->isWidgetType())
            notePolishRequest(receiver);
        break;
    case QEvent::Destroy: {
        // Inside the widget's destructor, where no guarded pointer to it may
        // be made any more (the entry's is a plain one).
        const auto program = programWidgets().find(receiver);
        const char *programClass = program != programWidgets().end() ? program->second : nullptr;
        if (programClass)
            programWidgets().erase(program);
        noteFreed(receiver, programClass);
        openEntry(receiver, true, level);
        m_open = true;
        return;
    }
    case QEvent::DeferredDelete: {
        // A widget deleted later by itself or by Qt (delete-on-close) that an
        // entry may still run in waits its turn, as does one whose delete a
        // nested processEvents or sendPostedEvents under a handler delivers;
        // any other object, one that an entry is known to run in (a timer
        // may end itself).
        const bool known = knownToRunIn(receiver);
        if (known
            || (receiver->isWidgetType() && (dispatchedUnderAHandler(level) || isHeld(probeOf(receiver))))) {
            if (known || !isQtsOwn(receiver))
                reportFault(
                    QStringLiteral("%1 was to be deleted while a handler ran in it").arg(describe(receiver)));
            park(receiver);
            m_refused = true;
            return;
        }
        openEntry(receiver, true, level);
        m_open = true;
        m_allowsFrees = true;
        ++g_allowedFrees;
        return;
    }
    default:
        break;
    }
    // A native window's events (real input first of all) pass the
    // application object's own handling before its widget's: an entry too,
    // whose target is not told.
    openEntry(receiver, false, level);
    m_open = true;
}

DeliveryEntry::~DeliveryEntry()
{
    if (m_allowsFrees)
        --g_allowedFrees;
    if (m_open)
        closeEntry();
}

void noteCanvasFreed(const Canvas *canvas)
{
    if (onGuiThread())
        noteFreed(canvas, "a canvas");
}

LoopScope::LoopScope()
{
    if (!onGuiThread())
        return;
    // A run that returned with no delivery since ends here, before this one
    // begins.
    const int level = loopLevel();
    syncLoops(level);
    g_announcedLoop = AnnouncedLoop {level + 1, ++tick};
    m_open = true;
}

LoopScope::~LoopScope()
{
    if (!m_open)
        return;
    g_announcedLoop = AnnouncedLoop();
    syncLoops(loopLevel());
}

void setReleaseFaultHandler(ReleaseFaultHandler handler)
{
    faultHandler() = std::move(handler);
}

} // namespace canvas
