/*
 * Drives QuoteFsm through its transitions and checks, for each event, the resulting state and the
 * exact list of handler calls. A recording handler logs operations as text together with the state
 * the machine reports at that moment. A table of rows gives the pairs of state and event that
 * cause a transition; one test walks the rows, another walks the remaining pairs. With nesting
 * switched on, the handler feeds follow-up events back into the machine, so a whole session runs
 * on outside events alone. The handler must be registered with the machine before events are sent.
 */
#include "control/quotecommander/QuoteFsm.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace client2::control::quote;

namespace {

// Joins the operation and the state it saw into one entry, so that both are compared at once:
// call("op", 5) gives "op@5". The handler and the expected lists build their text here and so
// can't drift apart in format.
std::string call(const std::string &op, int32_t stateSeen)
{
    return op + "@" + std::to_string(stateSeen);
}

// Formats the report of an undefined pair: unception(3, 12) gives "onFsmUnception(3,12)". There is
// no "@" part because the state is already the first argument.
std::string unception(int32_t state, int32_t event)
{
    return "onFsmUnception(" + std::to_string(state) + "," + std::to_string(event) + ")";
}

// Records every operation with the state the machine reports while it runs.
// With nesting on, the enter operations raise the events the commander's own
// handlers raise, so whole chains pass inside one processEvent call.
class RecordingHandler : public IFsmHandler
{
public:
    // Registers this object with the machine, so the machine has to exist first, and this object
    // has to stay at its address while the machine may still call it.
    explicit RecordingHandler(QuoteFsm &fsm)
        : m_fsm(fsm)
    {
        m_fsm.setHandler(this);
    }

    void setNesting(bool on) { m_nesting = on; }
    // Hands over the calls logged since the last take and leaves the log empty, because the swap
    // trades the full vector for the new empty one. A test therefore sees only the calls of its
    // latest event.
    std::vector<std::string> take()
    {
        std::vector<std::string> calls;
        calls.swap(m_calls);
        return calls;
    }

    // Logs the report and raises nothing, whatever the nesting flag says. The state passed in has
    // to be the one the machine still reports, so an undefined pair must not have moved it.
    void onFsmUnception(States state, Event event) override
    {
        m_calls.push_back(unception(state, event));
        EXPECT_EQ(m_fsm.getState(), state);
    }

// Defines one override that logs its own name: #op turns the method name into text. That text must
// equal the strings in kTable, in the raises map and in the expected lists, so a renamed operation
// has to be changed there too. The override keyword makes the compiler reject a name that
// IFsmHandler doesn't declare.
#define KX_RECORD(op)                                                                                        \
    void op() override                                                                                       \
    {                                                                                                        \
        record(#op);                                                                                         \
    }
    KX_RECORD(onFsmEnterInit)
    KX_RECORD(onFsmLeaveInit)
    KX_RECORD(onFsmEnterLogout)
    KX_RECORD(onFsmEnterLogin)
    KX_RECORD(onFsmEnterError)
    KX_RECORD(onFsmEnterConnecting)
    KX_RECORD(onFsmLeaveConnecting)
    KX_RECORD(onFsmEnterConnected)
    KX_RECORD(onFsmEnterLoginning)
    KX_RECORD(onFsmEnterReceivedCurTradeDate)
    KX_RECORD(onFsmEnterReceivedTradeDates)
    KX_RECORD(onFsmEnterReceivedStockList)
    KX_RECORD(onFsmEnterReceivedSectorList)
    KX_RECORD(onFsmEnterReceivedLastClose)
    KX_RECORD(onFsmEnterRequestCurTradeDate)
    KX_RECORD(onFsmEnterRequestTradeDates)
    KX_RECORD(onFsmEnterRequestStockList)
    KX_RECORD(onFsmEnterRequestSectorList)
    KX_RECORD(onFsmEnterRequestLastClose)
    KX_RECORD(onFsmEnterWorking)
    KX_RECORD(onFsmLeaveWorking)
    KX_RECORD(onFsmEnterStopWork)
    KX_RECORD(onFsmLeaveStopWork)
    KX_RECORD(onFsmEnterStopworkconnecting)
    KX_RECORD(onFsmLeaveStopworkconnecting)
    KX_RECORD(onFsmEnterStopworkconnected)
    KX_RECORD(onFsmLeaveStopworkconnected)
    KX_RECORD(onFsmEnterStopworklogining)
    KX_RECORD(onFsmLeaveStopworklogining)
    KX_RECORD(onFsmEnterStopworklogined)
    KX_RECORD(onFsmLeaveStopworklogined)
    KX_RECORD(onFsmEnterRequestUserConfig)
    KX_RECORD(onFsmEnterReceiveUserConfig)
    KX_RECORD(onFsmEnterReceiveTradeDateChange)
#undef KX_RECORD

private:
    // Writes the log entry first and only then raises the follow-up event, so an outer operation
    // stands before the operations it triggers. The state is read during the call, which is how
    // the tests see that the machine updates it before calling the handler.
    void record(const char *op)
    {
        m_calls.push_back(call(op, m_fsm.getState()));
        if (!m_nesting)
            return;
        // The events the commander's enter operations raise (with valid
        // credentials and reconnect budget left).
        static const std::map<std::string, Event> raises = {
            {"onFsmEnterInit", CONNECT},
            {"onFsmEnterConnected", LOGIN},
            {"onFsmEnterLogin", CURDATENEED},
            {"onFsmEnterReceivedCurTradeDate", USERCONFIGNEED},
            {"onFsmEnterReceiveUserConfig", TRADEDATESNEED},
            {"onFsmEnterReceivedTradeDates", STOCKLISTNEED},
            {"onFsmEnterReceivedStockList", SECTORLISTNEED},
            {"onFsmEnterReceivedSectorList", LASTCLOSENEED},
            {"onFsmEnterReceivedLastClose", START},
            {"onFsmEnterStopWork", CONNECT},
            {"onFsmEnterStopworkconnected", LOGIN},
            {"onFsmEnterStopworklogined", START},
            {"onFsmEnterReceiveTradeDateChange", CURDATENEED},
        };
        // Each raised event has a row for the state just entered, such as LOGIN in
        // CONNECTEDWAITLOGIN. The enter operations reached by these rows have no entry themselves,
        // so the recursion stops after one nested event.
        const auto it = raises.find(op);
        if (it != raises.end())
            m_fsm.processEvent(it->second);
    }

    // Refers to the fixture's machine, which putInto overwrites in place, so the reference stays
    // valid for each new starting state.
    QuoteFsm &m_fsm;
    bool m_nesting = false;
    std::vector<std::string> m_calls;
};

struct Row
{
    int number;
    int32_t from;
    int32_t event;
    int32_t to;
    // Null when the row expects no leave call. This belongs to the transition and not to the state
    // being left: WORKING with LOGOUT expects onFsmLeaveWorking (row 70), while WORKING with
    // TRADEDATECHANGE expects no leave call (row 74).
    const char *leave;
    // Must not be null, because the table test passes it to call without a check. A row that stays
    // in its state needs it as well: in row 127 the enter operation runs again.
    const char *enter;
};

// The transition table, transcribed once more: the machine takes its enter
// operations from the per-state table, the rows here name them per row.
// clang-format off
const Row kTable[] = {
    {1, INIT, CONNECT, CONNECTINGWAITLOGIN, "onFsmLeaveInit", "onFsmEnterConnecting"},
    {2, INIT, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {3, CONNECTINGWAITLOGIN, LOGOUT, LOGOUTED, "onFsmLeaveConnecting", "onFsmEnterLogout"},
    {4, CONNECTINGWAITLOGIN, CONNECTOKAY, CONNECTEDWAITLOGIN, "onFsmLeaveConnecting", "onFsmEnterConnected"},
    {5, CONNECTINGWAITLOGIN, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {6, CONNECTINGWAITLOGIN, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {7, CONNECTEDWAITLOGIN, LOGIN, LOGINNING, nullptr, "onFsmEnterLoginning"},
    {8, CONNECTEDWAITLOGIN, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {9, CONNECTEDWAITLOGIN, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {10, CONNECTEDWAITLOGIN, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {11, CONNECTEDWAITLOGIN, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {12, LOGINNING, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {13, LOGINNING, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {14, LOGINNING, LOGINOKAY, LOGINED, nullptr, "onFsmEnterLogin"},
    {15, LOGINNING, LOGINFAIL, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {16, LOGINNING, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {17, LOGINNING, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {18, LOGINED, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {19, LOGINED, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {20, LOGINED, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {21, LOGINED, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {22, LOGINED, CURDATENEED, REQUESTCURDATE, nullptr, "onFsmEnterRequestCurTradeDate"},
    {23, REQUESTTRADEDATES, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {24, REQUESTTRADEDATES, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {25, REQUESTTRADEDATES, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {26, REQUESTTRADEDATES, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {27, REQUESTTRADEDATES, TRADEDATESREADY, RECEIVEDTRADEDATES, nullptr, "onFsmEnterReceivedTradeDates"},
    {28, REQUESTTRADEDATES, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {29, RECEIVEDTRADEDATES, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {30, RECEIVEDTRADEDATES, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {31, RECEIVEDTRADEDATES, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {32, RECEIVEDTRADEDATES, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {33, RECEIVEDTRADEDATES, STOCKLISTNEED, REQUESTSTOCKLIST, nullptr, "onFsmEnterRequestStockList"},
    {34, RECEIVEDTRADEDATES, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {35, REQUESTSTOCKLIST, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {36, REQUESTSTOCKLIST, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {37, REQUESTSTOCKLIST, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {38, REQUESTSTOCKLIST, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {39, REQUESTSTOCKLIST, STOCKLISTREADY, RECEIVEDSTOCKLIST, nullptr, "onFsmEnterReceivedStockList"},
    {40, REQUESTSTOCKLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {41, RECEIVEDSTOCKLIST, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {42, RECEIVEDSTOCKLIST, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {43, RECEIVEDSTOCKLIST, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {44, RECEIVEDSTOCKLIST, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {45, RECEIVEDSTOCKLIST, SECTORLISTNEED, REQUESTSECTORLIST, nullptr, "onFsmEnterRequestSectorList"},
    {46, RECEIVEDSTOCKLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {47, REQUESTSECTORLIST, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {48, REQUESTSECTORLIST, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {49, REQUESTSECTORLIST, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {50, REQUESTSECTORLIST, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {51, REQUESTSECTORLIST, SECTORLISTREADY, RECEIVEDSECTORLIST, nullptr, "onFsmEnterReceivedSectorList"},
    {52, REQUESTSECTORLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {53, RECEIVEDSECTORLIST, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {54, RECEIVEDSECTORLIST, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {55, RECEIVEDSECTORLIST, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {56, RECEIVEDSECTORLIST, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {57, RECEIVEDSECTORLIST, LASTCLOSENEED, REQUESTLASTCLOSE, nullptr, "onFsmEnterRequestLastClose"},
    {58, RECEIVEDSECTORLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {59, REQUESTCURDATE, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {60, REQUESTCURDATE, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {61, REQUESTCURDATE, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {62, REQUESTCURDATE, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {63, REQUESTCURDATE, CURDATEREADY, RECEIVEDCURDATE, nullptr, "onFsmEnterReceivedCurTradeDate"},
    {64, RECEIVEDCURDATE, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {65, RECEIVEDCURDATE, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {66, RECEIVEDCURDATE, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {67, RECEIVEDCURDATE, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {68, RECEIVEDCURDATE, USERCONFIGNEED, REQUESTUSERCONFIG, nullptr, "onFsmEnterRequestUserConfig"},
    {69, RECEIVEDCURDATE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {70, WORKING, LOGOUT, LOGOUTED, "onFsmLeaveWorking", "onFsmEnterLogout"},
    {71, WORKING, KICKOUT, LOGOUTED, "onFsmLeaveWorking", "onFsmEnterLogout"},
    {72, WORKING, CONNECTFAIL, STOPWORK, "onFsmLeaveWorking", "onFsmEnterStopWork"},
    {73, WORKING, NETWORKERROR, STOPWORK, "onFsmLeaveWorking", "onFsmEnterStopWork"},
    {74, WORKING, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {75, REQUESTLASTCLOSE, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {76, REQUESTLASTCLOSE, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {77, REQUESTLASTCLOSE, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {78, REQUESTLASTCLOSE, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {79, REQUESTLASTCLOSE, LASTCLOSEREADY, RECEIVEDLASTCLOSE, nullptr, "onFsmEnterReceivedLastClose"},
    {80, REQUESTLASTCLOSE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {81, RECEIVEDLASTCLOSE, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {82, RECEIVEDLASTCLOSE, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {83, RECEIVEDLASTCLOSE, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {84, RECEIVEDLASTCLOSE, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {85, RECEIVEDLASTCLOSE, START, WORKING, nullptr, "onFsmEnterWorking"},
    {86, RECEIVEDLASTCLOSE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {87, STOPWORK, CONNECT, STOPWORKCONNECTING, "onFsmLeaveStopWork", "onFsmEnterStopworkconnecting"},
    {88, STOPWORK, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {89, STOPWORKCONNECTING, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {90, STOPWORKCONNECTING, CONNECTOKAY, STOPWORKCONNECTED, "onFsmLeaveStopworkconnecting", "onFsmEnterStopworkconnected"},
    {91, STOPWORKCONNECTING, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {92, STOPWORKCONNECTING, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {93, STOPWORKCONNECTED, LOGIN, STOPWORKLOGINING, nullptr, "onFsmEnterStopworklogining"},
    {94, STOPWORKCONNECTED, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {95, STOPWORKCONNECTED, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {96, STOPWORKCONNECTED, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {97, STOPWORKCONNECTED, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {98, STOPWORKLOGINING, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {99, STOPWORKLOGINING, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {100, STOPWORKLOGINING, LOGINOKAY, STOPWORKLOGINED, nullptr, "onFsmEnterStopworklogined"},
    {101, STOPWORKLOGINING, LOGINFAIL, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {102, STOPWORKLOGINING, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {103, STOPWORKLOGINING, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {104, STOPWORKLOGINED, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {105, STOPWORKLOGINED, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {106, STOPWORKLOGINED, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {107, STOPWORKLOGINED, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {108, STOPWORKLOGINED, START, WORKING, "onFsmLeaveStopworklogined", "onFsmEnterWorking"},
    {109, STOPWORKLOGINED, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {110, REQUESTUSERCONFIG, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {111, REQUESTUSERCONFIG, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {112, REQUESTUSERCONFIG, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {113, REQUESTUSERCONFIG, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {114, REQUESTUSERCONFIG, USERCONFIGREADY, RECEIVEDUSERCONFIG, nullptr, "onFsmEnterReceiveUserConfig"},
    {115, REQUESTUSERCONFIG, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {116, RECEIVEDUSERCONFIG, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {117, RECEIVEDUSERCONFIG, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {118, RECEIVEDUSERCONFIG, CONNECTFAIL, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {119, RECEIVEDUSERCONFIG, NETWORKERROR, STOPWORK, nullptr, "onFsmEnterStopWork"},
    {120, RECEIVEDUSERCONFIG, TRADEDATESNEED, REQUESTTRADEDATES, nullptr, "onFsmEnterRequestTradeDates"},
    {121, RECEIVEDUSERCONFIG, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
    {122, RECEIVETRADECHANGE, LOGOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {123, RECEIVETRADECHANGE, KICKOUT, LOGOUTED, nullptr, "onFsmEnterLogout"},
    {124, RECEIVETRADECHANGE, CONNECTFAIL, INIT, nullptr, "onFsmEnterInit"},
    {125, RECEIVETRADECHANGE, NETWORKERROR, INIT, nullptr, "onFsmEnterInit"},
    {126, RECEIVETRADECHANGE, CURDATENEED, REQUESTCURDATE, nullptr, "onFsmEnterRequestCurTradeDate"},
    {127, RECEIVETRADECHANGE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr, "onFsmEnterReceiveTradeDateChange"},
};
// clang-format on

bool ignoredPair(int32_t state, int32_t event)
{
    // Tells which pairs without a row the machine must drop silently, with no call and no state
    // change; the others must be reported through onFsmUnception. INIT drops just these two
    // events, while LOGIN in INIT, for example, is reported.
    if (state == INIT)
        return event == CONNECTFAIL || event == NETWORKERROR;
    // WORKING is described by exception: the five events named here have rows 70 to 74, and the
    // other 26 - 5 = 21 are dropped. An event added to the enumeration would count as ignored
    // here, so the totals in the test below would have to follow.
    if (state == WORKING)
        return event != LOGOUT && event != KICKOUT && event != CONNECTFAIL && event != NETWORKERROR
            && event != TRADEDATECHANGE;
    // These two values drop all 26 events. LOGOUTED is not among them: no row starts there either,
    // but its events are reported.
    return state == ERRORSTATE || state == 1;
}

// Gives each test a machine with the recording handler attached. GoogleTest builds a new fixture
// for every test, so neither the state nor the nesting flag carries over to the next one.
class QuoteFsmTest : public testing::Test
{
protected:
    QuoteFsm fsm;
    // Must be declared after fsm: members are built in declaration order, and this constructor
    // already calls into the machine.
    RecordingHandler handler {fsm};

    // Starts the machine in the given state without walking there. The handler is attached again
    // because the assigned machine was built without one, and the log is emptied last so that
    // earlier calls can't enter the next comparison. The nesting flag stays as it was.
    void putInto(int32_t state)
    {
        fsm = QuoteFsm(state);
        fsm.setHandler(&handler);
        handler.take();
    }
};

// Runs each row alone, from a machine put directly into its starting state. Nesting is off, so the
// log holds a single transition: row 1 gives onFsmLeaveInit and then onFsmEnterConnecting, both
// seeing CONNECTINGWAITLOGIN.
TEST_F(QuoteFsmTest, EveryTransitionOfTheTable)
{
    ASSERT_EQ(sizeof(kTable) / sizeof(kTable[0]), 127u);
    for (const Row &row : kTable) {
        SCOPED_TRACE("row " + std::to_string(row.number));
        putInto(row.from);
        fsm.processEvent(static_cast<Event>(row.event));
        EXPECT_EQ(fsm.getState(), row.to);
        std::vector<std::string> expected;
        // The leave operation already sees the target state.
        if (row.leave)
            expected.push_back(call(row.leave, row.to));
        // Enter follows leave; comparing whole vectors checks the order and also fails on an extra
        // call.
        expected.push_back(call(row.enter, row.to));
        EXPECT_EQ(handler.take(), expected);
    }
}

// Covers the complement of the table, so that together with the rows each combination of the 27
// states and 26 events is tried.
TEST_F(QuoteFsmTest, EveryOtherPairIsIgnoredOrReported)
{
    std::set<std::pair<int32_t, int32_t>> transitions;
    for (const Row &row : kTable)
        transitions.insert({row.from, row.event});
    // The set drops duplicates, so two rows with the same state and event would leave fewer than
    // 127 entries.
    ASSERT_EQ(transitions.size(), 127u) << "each pair has at most one transition";

    int ignored = 0;
    int reported = 0;
    // Runs over the raw values, which include 1, a value without a name, and ERRORSTATE, which no
    // row enters or leaves.
    for (int32_t state = 0; state < kStateCount; ++state) {
        for (int32_t event = 0; event < kEventCount; ++event) {
            if (transitions.count({state, event}))
                continue;
            SCOPED_TRACE(std::string(QuoteFsm::getStateName(state)) + QuoteFsm::getEventName(event));
            putInto(state);
            fsm.processEvent(static_cast<Event>(event));
            EXPECT_EQ(fsm.getState(), state);
            const std::vector<std::string> calls = handler.take();
            // The state must stay the same in both branches; they differ in whether the handler
            // hears of the event. Comparing the whole list also rules out a leave or enter call
            // next to the report.
            if (ignoredPair(state, event)) {
                ++ignored;
                EXPECT_TRUE(calls.empty());
            } else {
                ++reported;
                EXPECT_EQ(calls, std::vector<std::string> {unception(state, event)});
            }
        }
    }
    // INIT 2, WORKING 21, ERRORSTATE and the reserved value 26 each.
    EXPECT_EQ(ignored, 2 + 21 + 26 + 26);
    // 27 * 26 = 702 pairs, less 127 transitions and 75 ignored pairs, leaves 500 reports. The
    // literals also tie the test to the sizes of the enumerations, so a new state or event needs
    // new totals here.
    EXPECT_EQ(reported, 27 * 26 - 127 - ignored);
}

// Starts from WORKING because a transition out of it can log onFsmLeaveWorking, and a transition
// into INIT logs onFsmEnterInit. The empty log shows that reset causes neither call.
TEST_F(QuoteFsmTest, ResetReturnsToInitWithoutCallingTheHandler)
{
    putInto(WORKING);
    fsm.reset();
    EXPECT_EQ(fsm.getState(), INIT);
    EXPECT_TRUE(handler.take().empty());
}

// One life of the commander, driven by the events from outside only; the
// enter operations raise the rest, nested inside each call.
TEST_F(QuoteFsmTest, NestedChainsRunToCompletionInsideTheOuterCall)
{
    // One event from outside and its outcome once the nested events are done: the state after is
    // the final one, while the calls show the states passed on the way.
    struct Step
    {
        Event event;
        States after;
        std::vector<std::string> calls;
    };
    // The machine isn't put back between steps, so each step relies on the state reached by the
    // one before it. Step 1 shows the pattern: CONNECTOKAY moves to CONNECTEDWAITLOGIN,
    // onFsmEnterConnected raises LOGIN, and the call returns in LOGINNING. Step 0 has to send
    // CONNECT itself, because the machine starts in INIT without an enter call that could raise
    // it.
    const std::vector<Step> life = {
        {CONNECT,
         CONNECTINGWAITLOGIN,
         {call("onFsmLeaveInit", CONNECTINGWAITLOGIN), call("onFsmEnterConnecting", CONNECTINGWAITLOGIN)}},
        {CONNECTOKAY,
         LOGINNING,
         {call("onFsmLeaveConnecting", CONNECTEDWAITLOGIN), call("onFsmEnterConnected", CONNECTEDWAITLOGIN),
          call("onFsmEnterLoginning", LOGINNING)}},
        {LOGINOKAY,
         REQUESTCURDATE,
         {call("onFsmEnterLogin", LOGINED), call("onFsmEnterRequestCurTradeDate", REQUESTCURDATE)}},
        {CURDATEREADY,
         REQUESTUSERCONFIG,
         {call("onFsmEnterReceivedCurTradeDate", RECEIVEDCURDATE),
          call("onFsmEnterRequestUserConfig", REQUESTUSERCONFIG)}},
        {USERCONFIGREADY,
         REQUESTTRADEDATES,
         {call("onFsmEnterReceiveUserConfig", RECEIVEDUSERCONFIG),
          call("onFsmEnterRequestTradeDates", REQUESTTRADEDATES)}},
        {TRADEDATESREADY,
         REQUESTSTOCKLIST,
         {call("onFsmEnterReceivedTradeDates", RECEIVEDTRADEDATES),
          call("onFsmEnterRequestStockList", REQUESTSTOCKLIST)}},
        {STOCKLISTREADY,
         REQUESTSECTORLIST,
         {call("onFsmEnterReceivedStockList", RECEIVEDSTOCKLIST),
          call("onFsmEnterRequestSectorList", REQUESTSECTORLIST)}},
        {SECTORLISTREADY,
         REQUESTLASTCLOSE,
         {call("onFsmEnterReceivedSectorList", RECEIVEDSECTORLIST),
          call("onFsmEnterRequestLastClose", REQUESTLASTCLOSE)}},
        {LASTCLOSEREADY,
         WORKING,
         {call("onFsmEnterReceivedLastClose", RECEIVEDLASTCLOSE), call("onFsmEnterWorking", WORKING)}},
        // Status messages without a new day are ignored while working.
        {CURDATEREADY, WORKING, {}},
        // Lost connection: reconnect without reloading.
        {CONNECTFAIL,
         STOPWORKCONNECTING,
         {call("onFsmLeaveWorking", STOPWORK), call("onFsmEnterStopWork", STOPWORK),
          call("onFsmLeaveStopWork", STOPWORKCONNECTING),
          call("onFsmEnterStopworkconnecting", STOPWORKCONNECTING)}},
        {CONNECTFAIL,
         STOPWORKCONNECTING,
         {call("onFsmEnterStopWork", STOPWORK), call("onFsmLeaveStopWork", STOPWORKCONNECTING),
          call("onFsmEnterStopworkconnecting", STOPWORKCONNECTING)}},
        {CONNECTOKAY,
         STOPWORKLOGINING,
         {call("onFsmLeaveStopworkconnecting", STOPWORKCONNECTED),
          call("onFsmEnterStopworkconnected", STOPWORKCONNECTED),
          call("onFsmEnterStopworklogining", STOPWORKLOGINING)}},
        {LOGINOKAY,
         WORKING,
         {call("onFsmEnterStopworklogined", STOPWORKLOGINED), call("onFsmLeaveStopworklogined", WORKING),
          call("onFsmEnterWorking", WORKING)}},
        // A new trade day reloads everything, without leaving WORKING's way.
        {TRADEDATECHANGE,
         REQUESTCURDATE,
         {call("onFsmEnterReceiveTradeDateChange", RECEIVETRADECHANGE),
          call("onFsmEnterRequestCurTradeDate", REQUESTCURDATE)}},
        // Not a defined pair while waiting for the day.
        {TRADEDATECHANGE, REQUESTCURDATE, {unception(REQUESTCURDATE, TRADEDATECHANGE)}},
        // Lost before working: back to INIT, which reconnects at once.
        {NETWORKERROR,
         CONNECTINGWAITLOGIN,
         {call("onFsmEnterInit", INIT), call("onFsmLeaveInit", CONNECTINGWAITLOGIN),
          call("onFsmEnterConnecting", CONNECTINGWAITLOGIN)}},
        {KICKOUT, CONNECTINGWAITLOGIN, {unception(CONNECTINGWAITLOGIN, KICKOUT)}},
        {LOGOUT, LOGOUTED, {call("onFsmLeaveConnecting", LOGOUTED), call("onFsmEnterLogout", LOGOUTED)}},
        {CONNECT, LOGOUTED, {unception(LOGOUTED, CONNECT)}},
    };

    // Without nesting, step 1 would stop in CONNECTEDWAITLOGIN and the later steps would start
    // from the wrong state.
    handler.setNesting(true);
    for (std::size_t i = 0; i < life.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // Nested events are finished when this returns, so the state can be checked right away.
        // For this the machine must store the new state before the enter call and not write it
        // afterwards, or the outer transition would overwrite the result of the nested one.
        fsm.processEvent(life[i].event);
        EXPECT_EQ(fsm.getState(), life[i].after);
        EXPECT_EQ(handler.take(), life[i].calls);
    }
}

// LOGINFAIL takes row 101 straight to LOGOUTED, whereas CONNECTFAIL in the same state leads to
// STOPWORK, whose enter operation raises CONNECT. Nesting is on so that a retry would show up as
// further calls; the single expected entry rules it out.
TEST_F(QuoteFsmTest, RefusedLoginOnReconnectEndsLoggedOut)
{
    handler.setNesting(true);
    putInto(STOPWORKLOGINING);
    fsm.processEvent(LOGINFAIL);
    EXPECT_EQ(fsm.getState(), LOGOUTED);
    EXPECT_EQ(handler.take(), std::vector<std::string> {call("onFsmEnterLogout", LOGOUTED)});
}

TEST(QuoteFsmNamesTest, NamesArePaddedEnumeratorTexts)
{
    // The index is the numeric state, so the order must follow the enumeration. The empty entry
    // holds place 1; without it the later names would be off by one.
    const char *states[] = {"INIT",
                            "",
                            "CONNECTINGWAITLOGIN",
                            "CONNECTEDWAITLOGIN",
                            "LOGINNING",
                            "LOGINED",
                            "LOGOUTED",
                            "ERRORSTATE",
                            "REQUESTTRADEDATES",
                            "RECEIVEDTRADEDATES",
                            "REQUESTSTOCKLIST",
                            "RECEIVEDSTOCKLIST",
                            "REQUESTSECTORLIST",
                            "RECEIVEDSECTORLIST",
                            "REQUESTCURDATE",
                            "RECEIVEDCURDATE",
                            "WORKING",
                            "REQUESTLASTCLOSE",
                            "RECEIVEDLASTCLOSE",
                            "STOPWORK",
                            "STOPWORKCONNECTING",
                            "STOPWORKCONNECTED",
                            "STOPWORKLOGINING",
                            "STOPWORKLOGINED",
                            "REQUESTUSERCONFIG",
                            "RECEIVEDUSERCONFIG",
                            "RECEIVETRADECHANGE"};
    const char *events[]
        = {"CONNECT",        "LOGIN",           "LOGOUT",        "KICKOUT",        "INITDATA",
           "CONNECTOKAY",    "LOGINOKAY",       "LOGOUTOKAY",    "LOGINFAIL",      "CONNECTFAIL",
           "NETWORKERROR",   "TRADEDATESNEED",  "STOCKLISTNEED", "SECTORLISTNEED", "TRADEDATESREADY",
           "STOCKLISTREADY", "SECTORLISTREADY", "CURDATENEED",   "CURDATEREADY",   "START",
           "LASTCLOSENEED",  "LASTCLOSEREADY",  "RECONNECT",     "USERCONFIGNEED", "USERCONFIGREADY",
           "TRADEDATECHANGE"};
    // A missing name stops compilation here, before the loops below could read past the end of an
    // array.
    static_assert(sizeof(states) / sizeof(states[0]) == kStateCount, "one name per state");
    static_assert(sizeof(events) / sizeof(events[0]) == kEventCount, "one name per event");
    for (int32_t i = 0; i < kStateCount; ++i) {
        SCOPED_TRACE(i);
        std::string padded(states[i]);
        // 19 is the length of the longest name, CONNECTINGWAITLOGIN, which gets no padding; INIT
        // gets 15 spaces, and value 1 becomes 19 spaces. Since resize would cut a longer name, the
        // width has to grow with one.
        padded.resize(19, ' ');
        EXPECT_EQ(QuoteFsm::getStateName(i), padded);
    }
    for (int32_t i = 0; i < kEventCount; ++i) {
        SCOPED_TRACE(i);
        std::string padded(events[i]);
        // The longest event names, such as TRADEDATECHANGE, have 15 characters, so at least 3
        // spaces follow each name.
        padded.resize(18, ' ');
        EXPECT_EQ(QuoteFsm::getEventName(i), padded);
    }
    // Values out of range, one past the end or negative, give a string of length zero, unlike
    // value 1 with its 19 spaces.
    EXPECT_STREQ(QuoteFsm::getStateName(kStateCount), "");
    EXPECT_STREQ(QuoteFsm::getEventName(-1), "");
}

} // namespace
