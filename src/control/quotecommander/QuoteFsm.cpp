/*
 * Drives the quote commander through a fixed table of transitions, each row giving a state, an
 * event, the next state and an optional leave operation. processEvent finds the row, moves
 * m_state, then calls the handler's leave and enter operations, and an enter operation may feed in
 * the next event. A first login climbs from INIT through LOGINED and the loading steps to WORKING;
 * a connection lost in WORKING returns there through the STOPWORK states without repeating those
 * steps. An event without a row is dropped by isIgnored or handed to onFsmUnception.
 */
#include "control/quotecommander/QuoteFsm.h"

#include <cstddef>

namespace client2 {
namespace control {
namespace quote {

namespace {

// One row of a name table. The tables are read by position and id is not compared, so a row must
// stand at the index equal to its id; a swapped pair would give wrong names without any failure.
struct FsmName
{
    int32_t id;
    // Points to a string literal, so a caller may keep the pointer and must not free it.
    const char *name;
};

// clang-format off
// Stored names, padded on the right to 19 (states) and 18 (events)
// characters; the reserved state 1 is all blanks.
const FsmName kStateNames[kStateCount] = {
    {0, "INIT               "},
    {1, "                   "},
    {2, "CONNECTINGWAITLOGIN"},
    {3, "CONNECTEDWAITLOGIN "},
    {4, "LOGINNING          "},
    {5, "LOGINED            "},
    {6, "LOGOUTED           "},
    {7, "ERRORSTATE         "},
    {8, "REQUESTTRADEDATES  "},
    {9, "RECEIVEDTRADEDATES "},
    {10, "REQUESTSTOCKLIST   "},
    {11, "RECEIVEDSTOCKLIST  "},
    {12, "REQUESTSECTORLIST  "},
    {13, "RECEIVEDSECTORLIST "},
    {14, "REQUESTCURDATE     "},
    {15, "RECEIVEDCURDATE    "},
    {16, "WORKING            "},
    {17, "REQUESTLASTCLOSE   "},
    {18, "RECEIVEDLASTCLOSE  "},
    {19, "STOPWORK           "},
    {20, "STOPWORKCONNECTING "},
    {21, "STOPWORKCONNECTED  "},
    {22, "STOPWORKLOGINING   "},
    {23, "STOPWORKLOGINED    "},
    {24, "REQUESTUSERCONFIG  "},
    {25, "RECEIVEDUSERCONFIG "},
    {26, "RECEIVETRADECHANGE "},
};

// A new event needs a row here as well as a larger kEventCount: raising the count alone leaves a
// last row with a null name, which getEventName would return.
const FsmName kEventNames[kEventCount] = {
    {0, "CONNECT           "},
    {1, "LOGIN             "},
    {2, "LOGOUT            "},
    {3, "KICKOUT           "},
    {4, "INITDATA          "},
    {5, "CONNECTOKAY       "},
    {6, "LOGINOKAY         "},
    {7, "LOGOUTOKAY        "},
    {8, "LOGINFAIL         "},
    {9, "CONNECTFAIL       "},
    {10, "NETWORKERROR      "},
    {11, "TRADEDATESNEED    "},
    {12, "STOCKLISTNEED     "},
    {13, "SECTORLISTNEED    "},
    {14, "TRADEDATESREADY   "},
    {15, "STOCKLISTREADY    "},
    {16, "SECTORLISTREADY   "},
    {17, "CURDATENEED       "},
    {18, "CURDATEREADY      "},
    {19, "START             "},
    {20, "LASTCLOSENEED     "},
    {21, "LASTCLOSEREADY    "},
    {22, "RECONNECT         "},
    {23, "USERCONFIGNEED    "},
    {24, "USERCONFIGREADY   "},
    {25, "TRADEDATECHANGE   "},
};

// clang-format on

using Operation = void (IFsmHandler::*)();

// Enter operation of every state, by state value; none for the reserved 1.
const Operation kEnterOperations[kStateCount] = {
    &IFsmHandler::onFsmEnterInit,
    nullptr,
    &IFsmHandler::onFsmEnterConnecting,
    &IFsmHandler::onFsmEnterConnected,
    &IFsmHandler::onFsmEnterLoginning,
    &IFsmHandler::onFsmEnterLogin,
    &IFsmHandler::onFsmEnterLogout,
    &IFsmHandler::onFsmEnterError,
    &IFsmHandler::onFsmEnterRequestTradeDates,
    &IFsmHandler::onFsmEnterReceivedTradeDates,
    &IFsmHandler::onFsmEnterRequestStockList,
    &IFsmHandler::onFsmEnterReceivedStockList,
    &IFsmHandler::onFsmEnterRequestSectorList,
    &IFsmHandler::onFsmEnterReceivedSectorList,
    &IFsmHandler::onFsmEnterRequestCurTradeDate,
    &IFsmHandler::onFsmEnterReceivedCurTradeDate,
    &IFsmHandler::onFsmEnterWorking,
    &IFsmHandler::onFsmEnterRequestLastClose,
    &IFsmHandler::onFsmEnterReceivedLastClose,
    &IFsmHandler::onFsmEnterStopWork,
    &IFsmHandler::onFsmEnterStopworkconnecting,
    &IFsmHandler::onFsmEnterStopworkconnected,
    &IFsmHandler::onFsmEnterStopworklogining,
    &IFsmHandler::onFsmEnterStopworklogined,
    &IFsmHandler::onFsmEnterRequestUserConfig,
    &IFsmHandler::onFsmEnterReceiveUserConfig,
    &IFsmHandler::onFsmEnterReceiveTradeDateChange,
};

// One permitted step of the machine. The pair of from and event is the key and must occur once,
// since findTransition stops at the first match and would not reach a second row.
struct Transition
{
    States from;
    Event event;
    // Also selects the enter operation. It may equal from: TRADEDATECHANGE in RECEIVETRADECHANGE
    // keeps the state but runs its enter operation again.
    States to;
    // Null when leaving by this row calls nothing. It belongs to the row and not to the state:
    // INIT calls onFsmLeaveInit on CONNECT but nothing on LOGOUT.
    Operation leave;
};

// clang-format off
const Transition kTransitions[] = {
    {INIT, CONNECT, CONNECTINGWAITLOGIN, &IFsmHandler::onFsmLeaveInit},
    {INIT, LOGOUT, LOGOUTED, nullptr},
    {CONNECTINGWAITLOGIN, LOGOUT, LOGOUTED, &IFsmHandler::onFsmLeaveConnecting},
    {CONNECTINGWAITLOGIN, CONNECTOKAY, CONNECTEDWAITLOGIN, &IFsmHandler::onFsmLeaveConnecting},
    {CONNECTINGWAITLOGIN, CONNECTFAIL, INIT, nullptr},
    {CONNECTINGWAITLOGIN, NETWORKERROR, INIT, nullptr},
    {CONNECTEDWAITLOGIN, LOGIN, LOGINNING, nullptr},
    {CONNECTEDWAITLOGIN, LOGOUT, LOGOUTED, nullptr},
    {CONNECTEDWAITLOGIN, KICKOUT, LOGOUTED, nullptr},
    {CONNECTEDWAITLOGIN, CONNECTFAIL, INIT, nullptr},
    {CONNECTEDWAITLOGIN, NETWORKERROR, INIT, nullptr},
    {LOGINNING, LOGOUT, LOGOUTED, nullptr},
    {LOGINNING, KICKOUT, LOGOUTED, nullptr},
    {LOGINNING, LOGINOKAY, LOGINED, nullptr},
    {LOGINNING, LOGINFAIL, LOGOUTED, nullptr},
    {LOGINNING, CONNECTFAIL, INIT, nullptr},
    {LOGINNING, NETWORKERROR, INIT, nullptr},
    {LOGINED, LOGOUT, LOGOUTED, nullptr},
    {LOGINED, KICKOUT, LOGOUTED, nullptr},
    {LOGINED, CONNECTFAIL, INIT, nullptr},
    {LOGINED, NETWORKERROR, INIT, nullptr},
    {LOGINED, CURDATENEED, REQUESTCURDATE, nullptr},
    {REQUESTTRADEDATES, LOGOUT, LOGOUTED, nullptr},
    {REQUESTTRADEDATES, KICKOUT, LOGOUTED, nullptr},
    {REQUESTTRADEDATES, CONNECTFAIL, INIT, nullptr},
    {REQUESTTRADEDATES, NETWORKERROR, INIT, nullptr},
    {REQUESTTRADEDATES, TRADEDATESREADY, RECEIVEDTRADEDATES, nullptr},
    {REQUESTTRADEDATES, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVEDTRADEDATES, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDTRADEDATES, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDTRADEDATES, CONNECTFAIL, INIT, nullptr},
    {RECEIVEDTRADEDATES, NETWORKERROR, INIT, nullptr},
    {RECEIVEDTRADEDATES, STOCKLISTNEED, REQUESTSTOCKLIST, nullptr},
    {RECEIVEDTRADEDATES, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {REQUESTSTOCKLIST, LOGOUT, LOGOUTED, nullptr},
    {REQUESTSTOCKLIST, KICKOUT, LOGOUTED, nullptr},
    {REQUESTSTOCKLIST, CONNECTFAIL, INIT, nullptr},
    {REQUESTSTOCKLIST, NETWORKERROR, INIT, nullptr},
    {REQUESTSTOCKLIST, STOCKLISTREADY, RECEIVEDSTOCKLIST, nullptr},
    {REQUESTSTOCKLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVEDSTOCKLIST, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDSTOCKLIST, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDSTOCKLIST, CONNECTFAIL, INIT, nullptr},
    {RECEIVEDSTOCKLIST, NETWORKERROR, INIT, nullptr},
    {RECEIVEDSTOCKLIST, SECTORLISTNEED, REQUESTSECTORLIST, nullptr},
    {RECEIVEDSTOCKLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {REQUESTSECTORLIST, LOGOUT, LOGOUTED, nullptr},
    {REQUESTSECTORLIST, KICKOUT, LOGOUTED, nullptr},
    {REQUESTSECTORLIST, CONNECTFAIL, INIT, nullptr},
    {REQUESTSECTORLIST, NETWORKERROR, INIT, nullptr},
    {REQUESTSECTORLIST, SECTORLISTREADY, RECEIVEDSECTORLIST, nullptr},
    {REQUESTSECTORLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVEDSECTORLIST, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDSECTORLIST, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDSECTORLIST, CONNECTFAIL, INIT, nullptr},
    {RECEIVEDSECTORLIST, NETWORKERROR, INIT, nullptr},
    {RECEIVEDSECTORLIST, LASTCLOSENEED, REQUESTLASTCLOSE, nullptr},
    {RECEIVEDSECTORLIST, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {REQUESTCURDATE, LOGOUT, LOGOUTED, nullptr},
    {REQUESTCURDATE, KICKOUT, LOGOUTED, nullptr},
    {REQUESTCURDATE, CONNECTFAIL, INIT, nullptr},
    {REQUESTCURDATE, NETWORKERROR, INIT, nullptr},
    {REQUESTCURDATE, CURDATEREADY, RECEIVEDCURDATE, nullptr},
    {RECEIVEDCURDATE, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDCURDATE, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDCURDATE, CONNECTFAIL, INIT, nullptr},
    {RECEIVEDCURDATE, NETWORKERROR, INIT, nullptr},
    {RECEIVEDCURDATE, USERCONFIGNEED, REQUESTUSERCONFIG, nullptr},
    {RECEIVEDCURDATE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {WORKING, LOGOUT, LOGOUTED, &IFsmHandler::onFsmLeaveWorking},
    {WORKING, KICKOUT, LOGOUTED, &IFsmHandler::onFsmLeaveWorking},
    {WORKING, CONNECTFAIL, STOPWORK, &IFsmHandler::onFsmLeaveWorking},
    {WORKING, NETWORKERROR, STOPWORK, &IFsmHandler::onFsmLeaveWorking},
    {WORKING, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {REQUESTLASTCLOSE, LOGOUT, LOGOUTED, nullptr},
    {REQUESTLASTCLOSE, KICKOUT, LOGOUTED, nullptr},
    {REQUESTLASTCLOSE, CONNECTFAIL, INIT, nullptr},
    {REQUESTLASTCLOSE, NETWORKERROR, INIT, nullptr},
    {REQUESTLASTCLOSE, LASTCLOSEREADY, RECEIVEDLASTCLOSE, nullptr},
    {REQUESTLASTCLOSE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVEDLASTCLOSE, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDLASTCLOSE, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDLASTCLOSE, CONNECTFAIL, STOPWORK, nullptr},
    {RECEIVEDLASTCLOSE, NETWORKERROR, STOPWORK, nullptr},
    {RECEIVEDLASTCLOSE, START, WORKING, nullptr},
    {RECEIVEDLASTCLOSE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {STOPWORK, CONNECT, STOPWORKCONNECTING, &IFsmHandler::onFsmLeaveStopWork},
    {STOPWORK, LOGOUT, LOGOUTED, nullptr},
    {STOPWORKCONNECTING, LOGOUT, LOGOUTED, nullptr},
    {STOPWORKCONNECTING, CONNECTOKAY, STOPWORKCONNECTED, &IFsmHandler::onFsmLeaveStopworkconnecting},
    {STOPWORKCONNECTING, CONNECTFAIL, STOPWORK, nullptr},
    {STOPWORKCONNECTING, NETWORKERROR, STOPWORK, nullptr},
    {STOPWORKCONNECTED, LOGIN, STOPWORKLOGINING, nullptr},
    {STOPWORKCONNECTED, LOGOUT, LOGOUTED, nullptr},
    {STOPWORKCONNECTED, KICKOUT, LOGOUTED, nullptr},
    {STOPWORKCONNECTED, CONNECTFAIL, STOPWORK, nullptr},
    {STOPWORKCONNECTED, NETWORKERROR, STOPWORK, nullptr},
    {STOPWORKLOGINING, LOGOUT, LOGOUTED, nullptr},
    {STOPWORKLOGINING, KICKOUT, LOGOUTED, nullptr},
    {STOPWORKLOGINING, LOGINOKAY, STOPWORKLOGINED, nullptr},
    {STOPWORKLOGINING, LOGINFAIL, LOGOUTED, nullptr},
    {STOPWORKLOGINING, CONNECTFAIL, STOPWORK, nullptr},
    {STOPWORKLOGINING, NETWORKERROR, STOPWORK, nullptr},
    {STOPWORKLOGINED, LOGOUT, LOGOUTED, nullptr},
    {STOPWORKLOGINED, KICKOUT, LOGOUTED, nullptr},
    {STOPWORKLOGINED, CONNECTFAIL, STOPWORK, nullptr},
    {STOPWORKLOGINED, NETWORKERROR, STOPWORK, nullptr},
    {STOPWORKLOGINED, START, WORKING, &IFsmHandler::onFsmLeaveStopworklogined},
    {STOPWORKLOGINED, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {REQUESTUSERCONFIG, LOGOUT, LOGOUTED, nullptr},
    {REQUESTUSERCONFIG, KICKOUT, LOGOUTED, nullptr},
    {REQUESTUSERCONFIG, CONNECTFAIL, INIT, nullptr},
    {REQUESTUSERCONFIG, NETWORKERROR, INIT, nullptr},
    {REQUESTUSERCONFIG, USERCONFIGREADY, RECEIVEDUSERCONFIG, nullptr},
    {REQUESTUSERCONFIG, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVEDUSERCONFIG, LOGOUT, LOGOUTED, nullptr},
    {RECEIVEDUSERCONFIG, KICKOUT, LOGOUTED, nullptr},
    {RECEIVEDUSERCONFIG, CONNECTFAIL, STOPWORK, nullptr},
    {RECEIVEDUSERCONFIG, NETWORKERROR, STOPWORK, nullptr},
    {RECEIVEDUSERCONFIG, TRADEDATESNEED, REQUESTTRADEDATES, nullptr},
    {RECEIVEDUSERCONFIG, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
    {RECEIVETRADECHANGE, LOGOUT, LOGOUTED, nullptr},
    {RECEIVETRADECHANGE, KICKOUT, LOGOUTED, nullptr},
    {RECEIVETRADECHANGE, CONNECTFAIL, INIT, nullptr},
    {RECEIVETRADECHANGE, NETWORKERROR, INIT, nullptr},
    {RECEIVETRADECHANGE, CURDATENEED, REQUESTCURDATE, nullptr},
    {RECEIVETRADECHANGE, TRADEDATECHANGE, RECEIVETRADECHANGE, nullptr},
};
// clang-format on

constexpr std::size_t kTransitionCount = sizeof(kTransitions) / sizeof(kTransitions[0]);
// Breaks the build when a row is added or lost, so the number changes together with the table. It
// does not detect a repeated pair or a wrong target.
static_assert(kTransitionCount == 127, "the machine has 127 transitions");

// Scans the table from the top. The result points into the constant table, so it stays valid while
// processEvent runs nested events.
const Transition *findTransition(States state, Event event)
{
    for (const Transition &t : kTransitions) {
        if (t.from == state && t.event == event)
            return &t;
    }
    // Null covers a state without rows, such as LOGOUTED, as well as an event that does not fit
    // the state.
    return nullptr;
}

// Tells whether an event without a row is dropped quietly. It is asked only after findTransition
// has failed, so returning true for WORKING does not block LOGOUT or NETWORKERROR, which have rows
// there.
bool isIgnored(States state, Event event)
{
    switch (state) {
    case INIT:
        // Covers a second report of one failure: CONNECTFAIL takes CONNECTINGWAITLOGIN to INIT,
        // and a NETWORKERROR that follows is dropped here. A LOGIN in INIT is still reported.
        return event == CONNECTFAIL || event == NETWORKERROR;
    case WORKING:
        // Reached only for events without a transition out of WORKING.
        return true;
    // No row starts or ends in this state, so a machine started in it stays there until reset.
    case ERRORSTATE:
        return true;
    default:
        // True just for the reserved value 1, which has no enumerator to use as a case label but
        // can come in through the constructor that takes a start value.
        return static_cast<int32_t>(state) == 1;
    }
}

} // namespace

QuoteFsm::QuoteFsm()
    : m_state(INIT)
    , m_handler(nullptr)
{
}

// The enum has a fixed 32-bit underlying type, so the cast keeps a number that no enumerator has.
// With 99, for example, no row matches, each event goes to onFsmUnception and getStateName gives
// an empty text.
QuoteFsm::QuoteFsm(int32_t start)
    : m_state(static_cast<States>(start))
    , m_handler(nullptr)
{
}

// Does not take ownership, so the handler must outlive its use here. Setting it does not call the
// enter operation of the state already held.
void QuoteFsm::setHandler(IFsmHandler *handler)
{
    m_handler = handler;
}

// Within this class the only way on from LOGOUTED, as no row leaves that state. The handler stays
// set, and since no leave operation runs, whatever one would wind down is left to the caller.
void QuoteFsm::reset()
{
    m_state = INIT;
}

// During a leave operation this is already the target state; after processEvent returns it may be
// several states further on.
States QuoteFsm::getState() const
{
    return m_state;
}

// LOGINOKAY in LOGINNING, for example, sets LOGINED and calls onFsmEnterLogin; if that raises
// CURDATENEED, the outer call returns in REQUESTCURDATE or later. A leave operation must not raise
// events: the nested call would move the state on, and the outer call would still run the enter
// operation of its own, by then outdated, target.
void QuoteFsm::processEvent(Event event)
{
    const Transition *transition = findTransition(m_state, event);
    if (!transition) {
        // The state has not moved, so the handler is given the one that had no row for the event.
        if (!isIgnored(m_state, event) && m_handler)
            m_handler->onFsmUnception(m_state, event);
        return;
    }

    // The state changes first: the leave operation already sees the target.
    m_state = transition->to;
    // Without a handler the state has still moved, but by one step only, as no enter operation
    // raises the next event.
    if (!m_handler)
        return;
    if (transition->leave)
        (m_handler->*(transition->leave))();
    // The enter operation may run a nested chain of events; nothing may
    // touch the state after it returns.
    const Operation enter = kEnterOperations[transition->to];
    // Null only for the reserved state 1, which no row targets. The index needs no range check
    // because it comes from the table and not from m_state, which may hold any start value.
    if (enter)
        (m_handler->*enter)();
}

// Takes a plain integer, so raw values can be passed: 1 gives 19 blanks, 27 an empty text.
const char *QuoteFsm::getStateName(int32_t state)
{
    if (state < 0 || state >= kStateCount)
        return "";
    return kStateNames[state].name;
}

const char *QuoteFsm::getEventName(int32_t event)
{
    // With kEventCount at 26, the last valid index is 25; -1 and 26 both give the empty text
    // instead of a read outside the table.
    if (event < 0 || event >= kEventCount)
        return "";
    return kEventNames[event].name;
}

} // namespace quote
} // namespace control
} // namespace client2
