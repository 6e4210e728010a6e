/*
 * Moves a trading session from state to state by looking up the current state and the event in a
 * fixed table. The matching row gives the next state and the handler hook to call, and fire takes
 * at most one row per call. A pair without a row goes to onFsmUnception instead, and without a
 * handler nothing moves.
 */
#include "control/stockcommander/StockFsm.h"

#include <boost/format.hpp>

#include "kxlib/LogWriter.h"

namespace client2 {
namespace control {
namespace stockcommander {

namespace {

using Hook = void (IStockHandler::*)();

struct Transition
{
    StockStates from;
    StockEvent event;
    StockStates to;
    // Called through the handler pointer, so virtual dispatch picks the handler's own override.
    Hook hook;
};

// Each pair of from and event occurs once; fire stops at the first match, so a second row for a
// pair would have no effect.
const Transition kTransitions[] = {
    {STOCK_INIT, STOCK_EV_CONNECT, STOCK_CONNECTING, &IStockHandler::onFsmLeaveInit},
    {STOCK_CONNECTING, STOCK_EV_CONNECT_OKAY, STOCK_CONNECTED, &IStockHandler::onFsmEnterConnectOkay},
    {STOCK_CONNECTING, STOCK_EV_FAILED, STOCK_CONNECT_FAILED, &IStockHandler::onFsmEnterConnectFailed},
    {STOCK_CONNECTED, STOCK_EV_NEGOTIATE, STOCK_NEGOTIATING, &IStockHandler::onFsmEnterNegotiate},
    {STOCK_NEGOTIATING, STOCK_EV_NEGOTIATE_OKAY, STOCK_NEGOTIATED, &IStockHandler::onFsmEnterNegotiateOkay},
    {STOCK_NEGOTIATING, STOCK_EV_FAILED, STOCK_FAILED, &IStockHandler::onFsmEnterNegotiateFailed},
    {STOCK_NEGOTIATED, STOCK_EV_USERINFO, STOCK_SENDING_USERINFO, &IStockHandler::onFsmEnterUserinfo},
    {STOCK_SENDING_USERINFO, STOCK_EV_USERINFO_OKAY, STOCK_USERINFO_SENT,
     &IStockHandler::onFsmEnterUserinfoOkay},
    {STOCK_SENDING_USERINFO, STOCK_EV_USERINFO_FAILED, STOCK_FAILED,
     &IStockHandler::onFsmEnterUserinfoFailed},
    {STOCK_USERINFO_SENT, STOCK_EV_LOGIN, STOCK_LOGINING, &IStockHandler::onFsmEnterLogin},
    {STOCK_LOGINING, STOCK_EV_LOGIN_OKAY, STOCK_WORKING, &IStockHandler::onFsmEnterLoginOkay},
    {STOCK_WORKING, STOCK_EV_FAILED, STOCK_CONNECT_FAILED, &IStockHandler::onFsmEnterConnectFailed},
    {STOCK_WORKING, STOCK_EV_LOGOUT, STOCK_LOGOUTING, &IStockHandler::onFsmEnterLogout},
    {STOCK_LOGOUTING, STOCK_EV_LOGOUT_OKAY, STOCK_LOGOUTED, &IStockHandler::onFsmEnterLogoutOkay},
    {STOCK_LOGOUTING, STOCK_EV_LOGOUT_FAILED, STOCK_LOGOUT_FAILED, &IStockHandler::onFsmEnterLogoutFailed},
    {STOCK_LOGOUTED, STOCK_EV_INIT, STOCK_INIT, &IStockHandler::onFsmEnterInit},
};

} // namespace

void StockFsm::fire(StockEvent event)
{
    if (!m_handler) {
        client2::kxlib::kStdFileLog.warn(
            boost::format("==>Trading state machine has no handler, event %1% ignored.") % event);
        return;
    }
    // Relies on the numeric order of the states; outside these bounds an event is ignored without
    // a hook.
    if (m_state < STOCK_INIT || m_state > STOCK_LOGOUTED)
        return;

    for (const Transition &t : kTransitions) {
        if (t.from != m_state || t.event != event)
            continue;
        // A failed connect attempt reports before it leaves the connecting
        // state; every other hook sees the new state already.
        if (t.from == STOCK_CONNECTING && t.event == STOCK_EV_FAILED) {
            (m_handler->*t.hook)();
            // Assigned last, so it replaces any state that a nested fire inside the hook has set.
            m_state = t.to;
        } else {
            m_state = t.to;
            (m_handler->*t.hook)();
        }
        return;
    }

    // Copied because the hook may fire events itself. STOCK_EV_LOGIN while connecting falls back
    // to STOCK_INIT; while working it leaves the state alone.
    const StockStates state = m_state;
    m_handler->onFsmUnception(state, event);
    if (state == STOCK_INIT || state == STOCK_CONNECTING)
        m_state = STOCK_INIT;
}

} // namespace stockcommander
} // namespace control
} // namespace client2
