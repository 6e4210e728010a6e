#include "control/ControlInstances.h"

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

QSharedPointer<kxlib::KxThreadPool> threadPoolInstance()
{
    static QSharedPointer<kxlib::KxThreadPool> instance;
    static QMutex lock;
    return instanceOf(instance, lock);
}

} // namespace control
} // namespace client2
