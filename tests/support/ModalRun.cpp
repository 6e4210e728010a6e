/*
 * Queues the work before exec() blocks, since the timer can then fire only in a running event
 * loop.
 */
#include "support/ModalRun.h"

#include <QDialog>
#include <QMetaObject>
#include <QTimer>

#include "support/ModalGuard.h"

namespace kxtest {

void runModalDoing(QDialog &modal, const std::function<void()> &inside)
{
    // metaObject() is virtual, so this names the dialog's most derived class.
    const ModalGuard::Expected expected(*modal.metaObject(), 1);
    QTimer::singleShot(0, &modal, [&modal, inside] {
        inside();
        QMetaObject::invokeMethod(
            &modal, [&modal] { modal.done(0); }, Qt::QueuedConnection);
    });
    modal.exec();
}

} // namespace kxtest
