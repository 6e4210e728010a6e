#include "control/ControlInstances.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include "data/KxData.h"
#include "kxlib/KxThreadPool.h"

namespace client2 {
namespace control {

namespace {

// Looked at only under the lock: an unlocked first look would race with the
// thread that creates the object.
template<typename T> QSharedPointer<T> instanceOf(QSharedPointer<T> &slot, QMutex &lock)
{
    {
        QMutexLocker locker(&lock);
        if (!slot)
            slot.reset(new T);
    }
    return slot;
}

} // namespace

QSharedPointer<data::KxData> dataInstance()
{
    static QSharedPointer<data::KxData> instance;
    static QMutex lock;
    return instanceOf(instance, lock);
}

namespace {

void stopThreadPool()
{
    threadPoolInstance()->stop();
}

} // namespace

QSharedPointer<kxlib::KxThreadPool> threadPoolInstance()
{
    static QSharedPointer<kxlib::KxThreadPool> instance;
    static QMutex lock;
    static const bool stopsWithApplication = [] {
        // The pool's threads must end while the libraries they call are
        // whole. Left to the exit handlers, a thread still sending or logging
        // could outlive OpenSSL's or log4cxx's own clean-up, which were
        // registered after this object. The application object goes first.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopThreadPool);
        return true;
    }();
    Q_UNUSED(stopsWithApplication);
    return instanceOf(instance, lock);
}

} // namespace control
} // namespace client2
