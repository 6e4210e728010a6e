/*
 * Checks which receivers the message centre calls, and in what order. Recorders append to one
 * shared log, so a single comparison covers both who was reached and the sequence. Most of the
 * rules sit in a table: each row registers its subscriptions in order on a new centre, sends its
 * messages and lists the expected calls. Separate tests cover unregistering and copying a message.
 */
#include "ui/manager/KxMsgCenterMgr.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/manager/IMsgReceive.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"

namespace {

using ui::manager::KxMsgCenterMgr;
using ui::pubdef::MsgCenterBaseData;

// Notes its name and the second id of every message it receives.
class Recorder : public ui::pubdef::IMsgReceive
{
public:
    // The log is held by reference and must outlive the recorder; handles is the fixed answer
    // recvMsg gives to every message.
    Recorder(std::string name, bool handles, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_handles(handles)
        , m_log(log)
    {
    }

    bool recvMsg(MsgCenterBaseData *msg) override
    {
        m_log.push_back(m_name + ":" + std::to_string(msg->secondId));
        // True tells the centre that the message is dealt with, so later receivers do not get it.
        return m_handles;
    }

private:
    std::string m_name;
    bool m_handles;
    std::vector<std::string> &m_log;
};

// Only the addresses of these two matter: they serve as distinct owners and senders, and their
// values are not read.
int ownerA;
int ownerB;

struct Subscription
{
    const char *name;
    void *owner;
    int32_t id;
    // Second ids this subscription accepts: with 64, second id 64 passes and 128 does not, while 0
    // passes too although it shares no bit with the mask.
    int32_t mask;
    // True puts the subscription ahead of those already registered, false behind them.
    bool atFront;
    bool handles;
};

struct Message
{
    int32_t id;
    int32_t secondId;
    void *sender;
};

struct DispatchCase
{
    const char *what;
    std::vector<Subscription> subscriptions;
    std::vector<Message> messages;
    // Expected log, in call order, as name:secondId; an empty list means that nobody may be
    // called.
    std::vector<std::string> calls;
};

TEST(KxMsgCenterMgr, DispatchesByIdMaskOwnerAndOrder)
{
    // In the quit row the monitor registers first, but the manager goes to the front and hears
    // second id 2 before it. The close message, second id 4, comes from ownerB, the monitor's
    // owner, so only "manager:4" follows. A null sender matches a null owner in the same way,
    // which is why "a:4" is missing from the second row.
    const std::vector<DispatchCase> cases = {
        {"the sender's own subscription is skipped",
         {{"a", &ownerA, 1, -1, false, false}, {"b", &ownerB, 1, -1, false, false}},
         {{1, 2, &ownerA}},
         {"b:2"}},
        {"an empty owner hears every sender but the empty one",
         {{"a", nullptr, 1, -1, false, false}},
         {{1, 2, &ownerA}, {1, 4, nullptr}},
         {"a:2"}},
        {"mask -1 takes every second id, mask 64 only 64 and 0",
         {{"all", nullptr, 1, -1, false, false}, {"quick", nullptr, 1, 64, false, false}},
         {{1, 64, &ownerA}, {1, 128, &ownerA}, {1, 0, &ownerA}},
         {"all:64", "quick:64", "all:128", "all:0", "quick:0"}},
        {"front subscriptions come before older ones, back after",
         {{"a", nullptr, 5, -1, false, false},
          {"b", nullptr, 5, -1, true, false},
          {"c", nullptr, 5, -1, false, false}},
         {{5, 1, &ownerA}},
         {"b:1", "a:1", "c:1"}},
        {"the first to handle stops dispatch",
         {{"panel", nullptr, 1, -1, true, true}, {"login", nullptr, 1, -1, false, false}},
         {{1, 1024, &ownerA}},
         {"panel:1024"}},
        {"the Manager at the front hears quit before the monitor at the back",
         {{"monitor", &ownerB, ui::pubdef::MSG_SYSTEM, -1, false, false},
          {"manager", &ownerA, ui::pubdef::MSG_SYSTEM, -1, true, false}},
         {{ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_SAVE_AND_QUIT, nullptr},
          {ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_CLOSE_STORE, &ownerB}},
         {"manager:2", "monitor:2", "manager:4"}},
        {"other ids reach nobody",
         {{"a", nullptr, 1, -1, false, false}},
         {{ui::pubdef::MSG_SELFSECTOR, 1, &ownerA}},
         {}},
    };
    for (const DispatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        // The centre is given plain pointers, so the recorders live on the heap, where growth of
        // the vector does not move them. The centre is declared after them and is therefore
        // destroyed first.
        std::vector<std::unique_ptr<Recorder>> recorders;
        KxMsgCenterMgr centre;
        for (const Subscription &s : c.subscriptions) {
            recorders.push_back(std::make_unique<Recorder>(s.name, s.handles, log));
            centre.registerReceiver(s.owner, recorders.back().get(), s.id, s.mask, s.atFront);
        }
        for (const Message &m : c.messages) {
            MsgCenterBaseData msg(m.id, m.secondId, m.sender);
            centre.sendMsg(&msg);
        }
        EXPECT_EQ(log, c.calls);
    }
}

TEST(KxMsgCenterMgr, UnregisterRemovesEverySubscriptionOfTheReceiver)
{
    std::vector<std::string> log;
    Recorder twice("twice", false, log);
    Recorder other("other", false, log);
    KxMsgCenterMgr centre;
    centre.registerReceiver(nullptr, &twice, 1, -1, false);
    centre.registerReceiver(nullptr, &other, 1, -1, false);
    // Registering the same receiver again for the same id adds a second subscription, so one
    // message reaches it twice, with other in between.
    centre.registerReceiver(nullptr, &twice, 1, -1, false);
    centre.registerReceiver(nullptr, &twice, 5, -1, true);

    // The sender is just some non-null address; a null one would equal the null owners and every
    // subscription would be skipped.
    MsgCenterBaseData msg(1, 2, &log);
    centre.sendMsg(&msg);
    EXPECT_EQ(log, (std::vector<std::string> {"twice:2", "other:2", "twice:2"}));

    log.clear();
    centre.unregisterReceiver(&twice);
    centre.sendMsg(&msg);
    // Id 5 had only the receiver just removed, so this message must add nothing to the log.
    MsgCenterBaseData login(5, 1, &log);
    centre.sendMsg(&login);
    EXPECT_EQ(log, (std::vector<std::string> {"other:2"}));
}

TEST(KxMsgCenterMgr, MessagesCopyEveryField)
{
    // The numbers 3, 4 and 7 differ so that a mix-up among wParam, lParam and extra would show.
    MsgCenterBaseData msg(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_CONNECTING, &ownerA, 3, 4,
                          QString::fromUtf8(ui::pubdef::kTextConnecting), 7);
    const MsgCenterBaseData copy(msg);
    // Plain numbers here also pin the values of MSG_QUOTE and QUOTE_CONNECTING.
    EXPECT_EQ(copy.id, 1);
    EXPECT_EQ(copy.secondId, 1);
    EXPECT_EQ(copy.sender, &ownerA);
    EXPECT_EQ(copy.wParam, 3);
    EXPECT_EQ(copy.lParam, 4);
    EXPECT_EQ(copy.text, QString::fromUtf8("正在连接服务器..."));
    EXPECT_EQ(copy.extra, 7);
}

} // namespace
