#pragma once

#include <cstdint>
#include <list>
#include <memory>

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
    // Expires when the centre goes: a subscriber that may outlive it keeps
    // this beside its pointer and leaves a centre that is gone alone.
    std::weak_ptr<const void> lifetime() const { return m_alive; }

private:
    std::list<MsgSubscription *> m_subscriptions;
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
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
