#include "control/ControlInstances.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include "data/KxData.h"
#include "kxlib/KxThreadPool.h"

namespace client2 {
namespace control {

namespace {

template<typename T> struct Instance
{
    QMutex lock;
    QSharedPointer<T> object;
};

Instance<data::KxData> &dataSlot()
{
    static Instance<data::KxData> slot;
    return slot;
}

Instance<kxlib::KxThreadPool> &poolSlot()
{
    static Instance<kxlib::KxThreadPool> slot;
    return slot;
}

// The object if it was made; never makes one.
template<typename T> QSharedPointer<T> existing(Instance<T> &slot)
{
    QMutexLocker locker(&slot.lock);
    return slot.object;
}

void releaseAtApplicationEnd()
{
    // The pool's threads end first: none may still write into the store being
    // saved, or send and log while OpenSSL's or log4cxx's own clean-up runs.
    if (const QSharedPointer<kxlib::KxThreadPool> pool = existing(poolSlot()))
        pool->stop();
    releaseDataInstance();
}

// The first object made while an application object exists ties the release
// of both to it, so that they end in order before main returns, not in the
// exit handlers, whose order follows the order of first use.
void releaseWithApplication()
{
    static const bool registered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseAtApplicationEnd);
        return true;
    }();
    Q_UNUSED(registered);
}

// Looked at only under the lock: an unlocked first look would race with the
// thread that creates the object.
template<typename T> QSharedPointer<T> instanceOf(Instance<T> &slot)
{
    releaseWithApplication();
    QMutexLocker locker(&slot.lock);
    if (!slot.object)
        slot.object.reset(new T);
    return slot.object;
}

} // namespace

QSharedPointer<data::KxData> dataInstance()
{
    return instanceOf(dataSlot());
}

void releaseDataInstance()
{
    if (const QSharedPointer<data::KxData> data = existing(dataSlot())) {
        data->saveToDisk();
        data->closeDiskDB();
    }
}

QSharedPointer<kxlib::KxThreadPool> threadPoolInstance()
{
    return instanceOf(poolSlot());
}

} // namespace control
} // namespace client2
