#pragma once

#include <cstdint>
#include <list>

namespace ui {
namespace pubdef {
class IMsgReceive;
class MsgCenterBaseData;
} // namespace pubdef

namespace manager {

class MsgSubscription;

// The GUI program's synchronous publish-and-subscribe list. A message goes
// to the matching subscribers in list order, on the sender's thread, until
// one reports it handled. GUI thread only; no lock.
class KxMsgCenterMgr
{
public:
    KxMsgCenterMgr();
    virtual ~KxMsgCenterMgr();
    KxMsgCenterMgr(const KxMsgCenterMgr &) = delete;
    KxMsgCenterMgr &operator=(const KxMsgCenterMgr &) = delete;

    // owner: compared with a message's sender, which never receives its own
    // message; secondMask: -1 for every second id. Duplicates are allowed.
    MsgSubscription *registerReceiver(void *owner, pubdef::IMsgReceive *receiver, int32_t id,
                                      int32_t secondMask, bool atFront);
    // Removes every subscription of the receiver.
    void unregisterReceiver(pubdef::IMsgReceive *receiver);
    // Receivers must not change the list while a dispatch reaches them.
    void sendMsg(pubdef::MsgCenterBaseData *msg);

private:
    std::list<MsgSubscription *> m_subscriptions;
};

// One entry of the list, owned by the message centre.
class MsgSubscription
{
public:
    void *owner;
    pubdef::IMsgReceive *receiver;
    int32_t id;
    int32_t secondMask;
    std::list<MsgSubscription *>::iterator position;
};

} // namespace manager
} // namespace ui
