/*
 * Checks the stock session state machine by firing events at it and recording which handler hooks
 * run. A table of transitions drives two tests: one fires each row and the other fires the pairs
 * the table leaves out, so together they cover states 1 to 16 with events 0 to 15. Both put the
 * machine straight into the starting state, while the session test moves it by events alone. The
 * handler has to be set before an event is fired, since a machine without one stays where it is.
 */
#include "control/stockcommander/StockFsm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CapturingAppender.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Writes m_state directly, so a test can start anywhere without firing events or leaving hook
// calls in the record. States 7 and 13 need this, as no row of kTransitions leads to them.
class StockFsmTestAccess
{
public:
    static void place(StockFsm &fsm, StockStates state) { fsm.m_state = state; }
};

} // namespace stockcommander
} // namespace control
} // namespace client2

namespace {

using namespace client2::control::stockcommander;

// Records each hook with the state the machine is in while it runs.
class RecordingHandler : public IStockHandler
{
public:
    // Keeps a reference to the machine, so the machine has to be declared first and outlive the
    // handler.
    explicit RecordingHandler(const StockFsm &fsm)
        : m_fsm(fsm)
    {
    }

    struct Call
    {
        std::string hook;
        StockStates stateDuring;
        // The defaults lie outside the ranges the tests use, states from 1 and events from 0, so
        // an entry without a report can't pass for one.
        int unceptionState = 0;
        int unceptionEvent = -1;
    };
    std::vector<Call> calls;

    void onFsmEnterInit() override { record("onFsmEnterInit"); }
    void onFsmLeaveInit() override { record("onFsmLeaveInit"); }
    void onFsmAbnormal(StockStates) override { record("onFsmAbnormal"); }
    void onFsmEnterConnect() override { record("onFsmEnterConnect"); }
    void onFsmEnterConnectOkay() override { record("onFsmEnterConnectOkay"); }
    void onFsmEnterConnectFailed() override { record("onFsmEnterConnectFailed"); }
    void onFsmEnterNegotiate() override { record("onFsmEnterNegotiate"); }
    void onFsmEnterNegotiateOkay() override { record("onFsmEnterNegotiateOkay"); }
    void onFsmEnterNegotiateFailed() override { record("onFsmEnterNegotiateFailed"); }
    void onFsmEnterUserinfo() override { record("onFsmEnterUserinfo"); }
    void onFsmEnterUserinfoOkay() override { record("onFsmEnterUserinfoOkay"); }
    void onFsmEnterUserinfoFailed() override { record("onFsmEnterUserinfoFailed"); }
    void onFsmEnterLogin() override { record("onFsmEnterLogin"); }
    void onFsmEnterLoginOkay() override { record("onFsmEnterLoginOkay"); }
    void onFsmEnterLoginFailed() override { record("onFsmEnterLoginFailed"); }
    void onFsmEnterLogout() override { record("onFsmEnterLogout"); }
    void onFsmEnterLogoutOkay() override { record("onFsmEnterLogoutOkay"); }
    void onFsmEnterLogoutFailed() override { record("onFsmEnterLogoutFailed"); }
    void onFsmEnterWorking() override { record("onFsmEnterWorking"); }
    void onFsmLeaveWorking() override { record("onFsmLeaveWorking"); }
    void onFsmUnception(StockStates state, StockEvent event) override
    {
        record("onFsmUnception");
        // record() has just appended an entry, so back() is this call's own. Written before it,
        // these values would land in an earlier entry or in an empty vector.
        calls.back().unceptionState = state;
        calls.back().unceptionEvent = event;
    }

private:
    void record(const char *hook) { calls.push_back({hook, m_fsm.getState()}); }
    const StockFsm &m_fsm;
};

struct TransitionCase
{
    int from;
    int event;
    int to;
    const char *hook;
    // Differs from to where the hook runs before the move: event 3 in state 2 ends in 4 but its
    // hook sees 2, whereas event 3 in state 12 calls the same hook with 4 already set.
    int stateDuringHook;
};

const TransitionCase kTransitions[] = {
    {1, 1, 2, "onFsmLeaveInit", 2},
    {2, 2, 3, "onFsmEnterConnectOkay", 3},
    // The failed connect reports while still connecting.
    {2, 3, 4, "onFsmEnterConnectFailed", 2},
    {3, 4, 5, "onFsmEnterNegotiate", 5},
    {5, 5, 6, "onFsmEnterNegotiateOkay", 6},
    {5, 3, 10, "onFsmEnterNegotiateFailed", 10},
    {6, 7, 8, "onFsmEnterUserinfo", 8},
    {8, 8, 9, "onFsmEnterUserinfoOkay", 9},
    {8, 9, 10, "onFsmEnterUserinfoFailed", 10},
    {9, 10, 11, "onFsmEnterLogin", 11},
    {11, 11, 12, "onFsmEnterLoginOkay", 12},
    {12, 3, 4, "onFsmEnterConnectFailed", 4},
    {12, 13, 14, "onFsmEnterLogout", 14},
    {14, 14, 15, "onFsmEnterLogoutOkay", 15},
    {14, 15, 16, "onFsmEnterLogoutFailed", 16},
    {15, 0, 1, "onFsmEnterInit", 1},
};

TEST(StockFsmTest, ListedTransitionsMoveAndCallTheirHookOnce)
{
    for (const TransitionCase &c : kTransitions) {
        SCOPED_TRACE(testing::Message() << "state " << c.from << ", event " << c.event);
        StockFsm fsm;
        RecordingHandler handler(fsm);
        fsm.setHandler(&handler);
        StockFsmTestAccess::place(fsm, static_cast<StockStates>(c.from));
        fsm.fire(static_cast<StockEvent>(c.event));
        EXPECT_EQ(fsm.getState(), c.to);
        // Stops the test if no hook ran, as calls[0] would then read past the end.
        ASSERT_EQ(handler.calls.size(), 1u);
        EXPECT_EQ(handler.calls[0].hook, c.hook);
        EXPECT_EQ(handler.calls[0].stateDuring, c.stateDuringHook);
    }
}

TEST(StockFsmTest, UnlistedEventsReportAndOnlyTheFirstTwoStatesFallBack)
{
    for (int state = 1; state <= 16; ++state) {
        for (int event = 0; event <= 15; ++event) {
            bool listed = false;
            // The pairs to skip come from the table itself, so a row added there leaves this test
            // and enters the one above.
            for (const TransitionCase &c : kTransitions)
                listed = listed || (c.from == state && c.event == event);
            if (listed)
                continue;
            SCOPED_TRACE(testing::Message() << "state " << state << ", event " << event);
            StockFsm fsm;
            RecordingHandler handler(fsm);
            fsm.setHandler(&handler);
            StockFsmTestAccess::place(fsm, static_cast<StockStates>(state));
            fsm.fire(static_cast<StockEvent>(event));
            if (state == 16) {
                // Past the last state nothing is even reported.
                EXPECT_TRUE(handler.calls.empty());
                EXPECT_EQ(fsm.getState(), 16);
                continue;
            }
            ASSERT_EQ(handler.calls.size(), 1u);
            EXPECT_EQ(handler.calls[0].hook, "onFsmUnception");
            EXPECT_EQ(handler.calls[0].unceptionState, state);
            EXPECT_EQ(handler.calls[0].unceptionEvent, event);
            // State 2 with event 7 is reported as state 2 and ends in 1, while state 3 with event
            // 7 is reported and stays 3.
            EXPECT_EQ(fsm.getState(), state <= 2 ? 1 : state);
        }
    }
}

TEST(StockFsmTest, AWholeSessionWalksToWorkingAndBack)
{
    StockFsm fsm;
    RecordingHandler handler(fsm);
    fsm.setHandler(&handler);
    for (StockEvent event :
         {STOCK_EV_CONNECT, STOCK_EV_CONNECT_OKAY, STOCK_EV_NEGOTIATE, STOCK_EV_NEGOTIATE_OKAY,
          STOCK_EV_USERINFO, STOCK_EV_USERINFO_OKAY, STOCK_EV_LOGIN, STOCK_EV_LOGIN_OKAY})
        fsm.fire(event);
    EXPECT_EQ(fsm.getState(), STOCK_WORKING);
    for (StockEvent event : {STOCK_EV_LOGOUT, STOCK_EV_LOGOUT_OKAY, STOCK_EV_INIT})
        fsm.fire(event);
    EXPECT_EQ(fsm.getState(), STOCK_INIT);
    // Eight events up and three back, with one hook each, make 11 calls.
    EXPECT_EQ(handler.calls.size(), 11u);

    fsm.fire(STOCK_EV_CONNECT);
    fsm.reset();
    EXPECT_EQ(fsm.getState(), STOCK_INIT);
    // The connect adds the twelfth call; reset() returns to STOCK_INIT without calling a hook.
    EXPECT_EQ(handler.calls.size(), 12u);
}

TEST(StockFsmTest, WithoutAHandlerNothingMoves)
{
    // Has to exist before fire() runs, or the logged line would be missed.
    kxtest::LogCapture logs;
    StockFsm fsm;
    EXPECT_FALSE(fsm.hasHandler());
    fsm.fire(STOCK_EV_CONNECT);
    EXPECT_EQ(fsm.getState(), STOCK_INIT);
    EXPECT_TRUE(logs.contains("has no handler"));
}

} // namespace
