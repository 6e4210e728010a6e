/*
 * Checks a registry that hands out message translators by name, and the dispatch inside one
 * translator. A translator is made at the first request and can be removed only while it has no
 * receivers. Dispatch is tested with recorders that share one log, so the order of calls and the
 * point where they stop are both visible.
 */
#include "ui/manager/KxMsgTranslateMgr.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgTranslate.h"
#include "ui/manager/MsgCenterBaseData.h"

namespace {

using ui::manager::KxMsgTranslateMgr;
using ui::pubdef::KxMsgTranslate;
using ui::pubdef::MsgCenterBaseData;

class Recorder : public ui::pubdef::IMsgReceive
{
public:
    Recorder(std::string name, std::vector<std::string> &log, bool handles)
        : m_name(std::move(name))
        , m_log(log)
        , m_handles(handles)
    {
    }
    bool recvMsg(MsgCenterBaseData *) override
    {
        // Logged before the answer is given, so the receiver that stops the dispatch still appears
        // in the log.
        m_log.push_back(m_name);
        return m_handles;
    }

private:
    std::string m_name;
    std::vector<std::string> &m_log;
    bool m_handles;
};

TEST(KxMsgTranslateMgrTest, TranslatorsAreMadeOnRequestAndRemovedOnlyWhenEmpty)
{
    KxMsgTranslateMgr registry;
    EXPECT_FALSE(registry.removeTranslator("quote"));

    KxMsgTranslate *quote = registry.translator("quote");
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(registry.translator("quote"), quote);
    EXPECT_TRUE(registry.removeTranslator("quote"));
    EXPECT_FALSE(registry.removeTranslator("quote"));

    // An empty slot gets a new translator.
    KxMsgTranslate *again = registry.translator("quote");
    ASSERT_NE(again, nullptr);
    std::vector<std::string> log;
    Recorder receiver("r", log, false);
    // Both masks have all bits set, so no id is filtered out; here the receiver only has to occupy
    // the translator.
    again->addReceiver(&receiver, &receiver, ~0u, ~0u, false);
    // A refused removal must leave the translator in place, since again is still used below.
    EXPECT_FALSE(registry.removeTranslator("quote"));
    again->removeReceiver(&receiver);
    EXPECT_EQ(again->count(), 0);
    EXPECT_TRUE(registry.removeTranslator("quote"));
}

TEST(KxMsgTranslateMgrTest, DispatchMatchesByMasksSkipsTheSenderAndStopsWhenHandled)
{
    std::vector<std::string> log;
    Recorder back("back", log, false);
    Recorder front("front", log, false);
    Recorder narrow("narrow", log, false);
    Recorder handler("handler", log, true);
    Recorder late("late", log, false);
    // Its address is the handler's owner, which lets a message come from that owner without being
    // sent by the recorder itself.
    int sender = 0;

    KxMsgTranslate translate;
    translate.addReceiver(&back, &back, 0xFF, 0xFF, false);
    translate.addReceiver(&front, &front, 0xFF, 0xFF, true);
    // Id 0x11 has bit 0x10 outside 0x0F and is turned away; 0x01 lies wholly inside and passes.
    translate.addReceiver(&narrow, &narrow, 0x0F, 0xFF, false);
    translate.addReceiver(&sender, &handler, 0xFF, 0x01, false);
    // Registered behind the handler, so it is reached only when the handler is skipped or filtered
    // out.
    translate.addReceiver(&late, &late, 0xFF, 0xFF, false);
    EXPECT_EQ(translate.count(), 5);

    struct Case
    {
        int id;
        int secondId;
        void *from;
        std::vector<std::string> reached;
        // Expected result of dispatch: true once a receiver has handled the message, false if none
        // did, even when several were called.
        bool handled;
    };
    // Id 0x100 lies outside both 0xFF and 0x0F, so the last row reaches nobody and is not handled.
    const Case cases[] = {
        // 0x11 has a bit outside narrow's id mask.
        {0x11, 0x01, nullptr, {"front", "back", "handler"}, true},
        {0x01, 0x01, nullptr, {"front", "back", "narrow", "handler"}, true},
        // The second id 2 is outside the handler's second mask.
        {0x11, 0x02, nullptr, {"front", "back", "late"}, false},
        // The handler's own message passes it by.
        {0x11, 0x01, &sender, {"front", "back", "late"}, false},
        {0x100, 0x01, nullptr, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.secondId);
        // All rows use the same translator and log, so the calls of the row before have to go.
        log.clear();
        MsgCenterBaseData msg(c.id, c.secondId, c.from);
        EXPECT_EQ(translate.dispatch(&msg), c.handled);
        EXPECT_EQ(log, c.reached);
    }

    translate.removeReceiver(&front);
    log.clear();
    MsgCenterBaseData msg(0x11, 0x01, nullptr);
    translate.dispatch(&msg);
    // With front gone the rest keep their order: narrow's mask still rejects 0x11, and the handler
    // stops the message before late.
    EXPECT_EQ(log, (std::vector<std::string> {"back", "handler"}));
}

} // namespace
