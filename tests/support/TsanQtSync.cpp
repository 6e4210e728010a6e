// Loaded into every test of a ThreadSanitizer build (KX_SANITIZE=thread,
// LD_PRELOAD by kx_add_test). Qt is not instrumented: the sanitizer does not
// see how Qt orders what our threads do, and would report every value
// handed from one thread to another through a Qt mutex, event or signal as
// a race. This library tells it, in its own terms (release and acquire on
// an address):
//
// - a QMutex that our code locks orders what is done under it;
// - what a thread did before it posts an event, emits a signal, hands an
//   object on (deleteLater, moveToThread) or wakes another thread's event
//   loop is seen by every event delivered after that;
// - what a slot or functor handed to connect or invokeMethod did is seen
//   where Qt lets it go (a blocking call's caller, a sender's destructor);
// - a thread that waited for another to end (QThread::wait) sees every
//   post made before, the ended thread's last signals among them.
//
// Posts are not told apart by their receiver: a delivery sees every post
// made before it. That may hide a race between two threads that only talk
// to others, never one between accesses that overlap in time.
//
// The functions below replace Qt's for the callers outside Qt (our code);
// each calls the next definition, Qt's own.

#include <dlfcn.h>
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <sanitizer/tsan_interface.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QThread>

// Aligned as member functions are: a pointer to a member function with its
// lowest bit set is read as a virtual one, and code that takes the address
// of QObject::deleteLater gets this function's (the test code is built at
// -O1, where functions are not aligned otherwise).
#define KX_INTERPOSE extern "C" __attribute__((visibility("default"), aligned(16)))

// Qt's hook for signal emissions (exported, declared in a private header).
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject *caller, int signal_or_method_index, void **argv);
    typedef void (*EndCallback)(QObject *caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

typedef struct _GMainContext GMainContext;

namespace {

// What every post releases and every delivery acquires.
char posted;

template<typename Function> Function next(const char *name)
{
    void *found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "kxtsanqt: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

#define KX_NEXT(type, name) static const auto real = next<type>(name)

void publish()
{
    __tsan_release(&posted);
}

// Signals being emitted, in all threads and in this one. A queued
// argument is copied after the emission began and published only with the
// wake-up after it is queued; a receiver already awake may take the event
// in between, so a delivery lets the emissions under way finish first.
std::atomic<int> emitting {0};
thread_local int emittingHere = 0;

void onSignalBegin(QObject *, int, void **)
{
    publish();
    ++emittingHere;
    emitting.fetch_add(1, std::memory_order_relaxed);
}

void onSignalEnd(QObject *, int)
{
    publish();
    --emittingHere;
    emitting.fetch_sub(1, std::memory_order_relaxed);
}

// Bounded: an emission may run a slot that waits for this very thread.
void letEmissionsFinish()
{
    for (int round = 0; round < 2000 && emitting.load(std::memory_order_relaxed) > emittingHere; ++round)
        sched_yield();
}

// Stands in for a slot or functor handed to connect or invokeMethod: what
// a call did is seen where the slot is let go. Qt counts the references to
// it in its own code, so that may be in another thread (a connection let
// go by a sender's destructor, a blocking call's functor let go by its
// caller once Qt's own semaphore let it go on) without the sanitizer
// seeing why that comes after the call.
class OrderedSlot : public QtPrivate::QSlotObjectBase
{
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase *inner)
        : QSlotObjectBase(&impl)
        , m_inner(inner)
    {
    }

private:
    static void impl(int which, QSlotObjectBase *self, QObject *receiver, void **args, bool *ret)
    {
        auto *slot = static_cast<OrderedSlot *>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(slot);
            slot->m_inner->destroyIfLastRef();
            delete slot;
            break;
        case Call:
            slot->m_inner->call(receiver, args);
            __tsan_release(slot);
            break;
        case Compare:
            *ret = slot->m_inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase *m_inner;
};

// Runs first in every delivery (QCoreApplication::notifyInternal2).
bool onEvent(void **data)
{
    auto *event = static_cast<QEvent *>(data[1]);
    if (event->type() == QEvent::MetaCall)
        letEmissionsFinish();
    __tsan_acquire(&posted);
    return false;
}

QSignalSpyCallbackSet signalHooks = {onSignalBegin, nullptr, onSignalEnd, nullptr};

struct Install
{
    Install()
    {
        QInternal::registerCallback(QInternal::EventNotifyCallback, onEvent);
        qt_register_signal_spy_callbacks(&signalHooks);
    }
} install;

} // namespace

// QMutex::lock(), tryLock(int), unlock()
KX_INTERPOSE void _ZN6QMutex4lockEv(QMutex *mutex)
{
    KX_NEXT(void (*)(QMutex *), "_ZN6QMutex4lockEv");
    real(mutex);
    __tsan_acquire(mutex);
}

KX_INTERPOSE bool _ZN6QMutex7tryLockEi(QMutex *mutex, int timeout)
{
    KX_NEXT(bool (*)(QMutex *, int), "_ZN6QMutex7tryLockEi");
    const bool locked = real(mutex, timeout);
    if (locked)
        __tsan_acquire(mutex);
    return locked;
}

KX_INTERPOSE void _ZN6QMutex6unlockEv(QMutex *mutex)
{
    KX_NEXT(void (*)(QMutex *), "_ZN6QMutex6unlockEv");
    __tsan_release(mutex);
    real(mutex);
}

// QCoreApplication::postEvent(QObject *, QEvent *, int)
KX_INTERPOSE void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject *receiver, QEvent *event,
                                                                     int priority)
{
    KX_NEXT(void (*)(QObject *, QEvent *, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    publish();
    real(receiver, event, priority);
    publish();
}

// QObject::deleteLater()
KX_INTERPOSE void _ZN7QObject11deleteLaterEv(QObject *object)
{
    KX_NEXT(void (*)(QObject *), "_ZN7QObject11deleteLaterEv");
    publish();
    real(object);
    publish();
}

// QObject::moveToThread(QThread *)
KX_INTERPOSE void _ZN7QObject12moveToThreadEP7QThread(QObject *object, QThread *thread)
{
    KX_NEXT(void (*)(QObject *, QThread *), "_ZN7QObject12moveToThreadEP7QThread");
    publish();
    real(object, thread);
}

// QObject::connectImpl(sender, signal, receiver, slotPtr, slot, type, types, senderMetaObject): the
// functor and member-function forms of connect.
KX_INTERPOSE QMetaObject::Connection
_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
    const QObject *sender, void **signal, const QObject *receiver, void **slotPtr,
    QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, const int *types,
    const QMetaObject *senderMetaObject)
{
    KX_NEXT(QMetaObject::Connection(*)(const QObject *, void **, const QObject *, void **,
                                       QtPrivate::QSlotObjectBase *, Qt::ConnectionType, const int *,
                                       const QMetaObject *),
            "_ZN7QObject11connectImplEPKS_PPvS1_S3_"
            "PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    auto *ordered = slot ? new OrderedSlot(slot) : nullptr;
    return real(sender, signal, receiver, slotPtr, ordered, type, types, senderMetaObject);
}

// QMetaObject::invokeMethodImpl(QObject *, QSlotObjectBase *, Qt::ConnectionType, void *): the
// functor form of invokeMethod.
KX_INTERPOSE bool
_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    KX_NEXT(
        bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *),
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    auto *ordered = slot ? new OrderedSlot(slot) : nullptr;
    publish();
    const bool invoked = real(object, ordered, type, ret);
    publish();
    return invoked;
}

// QThread::wait(QDeadlineTimer), QThread::wait(unsigned long)
KX_INTERPOSE bool _ZN7QThread4waitE14QDeadlineTimer(QThread *thread, QDeadlineTimer deadline)
{
    KX_NEXT(bool (*)(QThread *, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(thread, deadline);
    if (ended)
        __tsan_acquire(&posted);
    return ended;
}

KX_INTERPOSE bool _ZN7QThread4waitEm(QThread *thread, unsigned long time)
{
    KX_NEXT(bool (*)(QThread *, unsigned long), "_ZN7QThread4waitEm");
    const bool ended = real(thread, time);
    if (ended)
        __tsan_acquire(&posted);
    return ended;
}

// Qt wakes a thread's event loop right after it queued an event there,
// whoever posted it (a queued signal too).
KX_INTERPOSE void g_main_context_wakeup(GMainContext *context)
{
    KX_NEXT(void (*)(GMainContext *), "g_main_context_wakeup");
    publish();
    real(context);
}
