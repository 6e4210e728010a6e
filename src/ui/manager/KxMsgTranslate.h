#pragma once

#include <cstdint>
#include <list>

namespace ui {
namespace pubdef {

class IMsgReceive;
class MsgCenterBaseData;

// A named message translator: a subscription list like the message
// centre's, whose entries match by masks. GUI thread only; receivers must not
// change the list while a dispatch reaches them.
class KxMsgTranslate
{
public:
    KxMsgTranslate();
    virtual ~KxMsgTranslate();
    KxMsgTranslate(const KxMsgTranslate &) = delete;
    KxMsgTranslate &operator=(const KxMsgTranslate &) = delete;

    // owner: compared with a message's sender, which never receives its own
    // message.
    void addReceiver(void *owner, IMsgReceive *receiver, uint32_t idMask, uint32_t secondIdMask,
                     bool atFront);
    // Removes every entry of the receiver.
    void removeReceiver(IMsgReceive *receiver);
    // In list order to the entries whose masks hold every bit of the id and
    // of the second id, until one reports the message handled; true then.
    bool dispatch(MsgCenterBaseData *msg);
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry
    {
        void *owner;
        IMsgReceive *receiver;
        uint32_t idMask;
        uint32_t secondIdMask;
    };

    std::list<Entry> m_entries;
};

} // namespace pubdef
} // namespace ui
