/*
 * Keeps an ordered list of heap-allocated subscriptions and walks it for each message, calling
 * receivers directly until one returns true. List order is therefore priority, and registering at
 * the front puts a receiver ahead of those already there.
 */
#include "ui/manager/KxMsgCenterMgr.h"

#include "kxlib/KxLogger.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/MsgCenterBaseData.h"

namespace ui {
namespace manager {

namespace {

// Console debugging of dispatch is silent unless its key is the console's.
constexpr int kDispatchLogKey = 1;

} // namespace

KxMsgCenterMgr::KxMsgCenterMgr() = default;

KxMsgCenterMgr::~KxMsgCenterMgr()
{
    for (MsgSubscription *subscription : m_subscriptions)
        delete subscription;
}

// The returned entry stays the centre's: it is deleted by unregisterReceiver or with the centre,
// and the pointer must not be used after that.
MsgSubscription *KxMsgCenterMgr::registerReceiver(void *owner, pubdef::IMsgReceive *receiver, int32_t id,
                                                  int32_t secondMask, bool atFront)
{
    auto *subscription = new MsgSubscription {owner, receiver, id, secondMask, {}};
    subscription->position = atFront ? m_subscriptions.insert(m_subscriptions.begin(), subscription)
                                     : m_subscriptions.insert(m_subscriptions.end(), subscription);
    return subscription;
}

void KxMsgCenterMgr::unregisterReceiver(pubdef::IMsgReceive *receiver)
{
    // Erase hands back the next position, so the loop steps forward itself only when it keeps an
    // entry.
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if ((*it)->receiver == receiver) {
            delete *it;
            it = m_subscriptions.erase(it);
        } else {
            ++it;
        }
    }
}

void KxMsgCenterMgr::sendMsg(pubdef::MsgCenterBaseData *msg)
{
    client2::kxlib::KxLogger::logConsoleDebug(kDispatchLogKey, "id = %d, second_id = %d", msg->id,
                                              msg->secondId);
    for (MsgSubscription *subscription : m_subscriptions) {
        // A null owner equals a null sender, so such an entry misses messages sent without one.
        if (subscription->owner == msg->sender)
            continue;
        if (subscription->id != msg->id)
            continue;
        // Every bit of the second id must be in the mask: mask 10 takes 0, 2, 8 and 10 but not 3.
        if ((msg->secondId & subscription->secondMask) != msg->secondId)
            continue;
        if (subscription->receiver->recvMsg(msg))
            return;
    }
}

} // namespace manager
} // namespace ui
