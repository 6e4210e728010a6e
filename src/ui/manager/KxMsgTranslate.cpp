/*
 * Passes a message along its entries in list order until a receiver returns true, skipping entries
 * owned by the sender. Unlike the message centre it masks the main id as well.
 */
#include "ui/manager/KxMsgTranslate.h"

#include "ui/manager/IMsgReceive.h"
#include "ui/manager/MsgCenterBaseData.h"

namespace ui {
namespace pubdef {

KxMsgTranslate::KxMsgTranslate() = default;

KxMsgTranslate::~KxMsgTranslate() = default;

void KxMsgTranslate::addReceiver(void *owner, IMsgReceive *receiver, uint32_t idMask, uint32_t secondIdMask,
                                 bool atFront)
{
    const Entry entry {owner, receiver, idMask, secondIdMask};
    if (atFront)
        m_entries.push_front(entry);
    else
        m_entries.push_back(entry);
}

void KxMsgTranslate::removeReceiver(IMsgReceive *receiver)
{
    m_entries.remove_if([receiver](const Entry &entry) { return entry.receiver == receiver; });
}

// The ids are made unsigned to be compared with the masks bit by bit.
bool KxMsgTranslate::dispatch(MsgCenterBaseData *msg)
{
    const auto id = static_cast<uint32_t>(msg->id);
    const auto secondId = static_cast<uint32_t>(msg->secondId);
    for (const Entry &entry : m_entries) {
        if (entry.owner == msg->sender)
            continue;
        // An id mask of 6 takes 2, 4 and 6, and also 0, which has no bit to miss.
        if ((id & entry.idMask) != id || (secondId & entry.secondIdMask) != secondId)
            continue;
        if (entry.receiver->recvMsg(msg))
            return true;
    }
    return false;
}

} // namespace pubdef
} // namespace ui
