/*
 * Turns trading request events into broker client calls and routes the broker's answers by command
 * number. A request is cloned and passed through a signal into the commander's thread, where
 * handleRequest filters its type, tests that store and handler are set, and hands it to the send
 * function for its class. That function applies the checks on state, code and exchange type that
 * concern it, and only then touches the store, the marks or the pending password and calls the
 * client. Answers take the opposite path, from the client's signal through one switch to a handler
 * per command.
 */
#include "control/stockcommander/StockCommander.h"

#include <algorithm>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <log4cxx/logger.h>

#include "kxlib/LogWriter.h"
#include "control/stockcommander/OrderEventFundTrans.h"
#include "control/stockcommander/OrderEventLogin.h"
#include "control/stockcommander/OrderEventLogout.h"
#include "control/stockcommander/OrderEventModifyPassword.h"
#include "control/stockcommander/OrderEventOrderConfirm.h"
#include "control/stockcommander/OrderEventOrderRemoval.h"
#include "control/stockcommander/OrderEventQueryBank.h"
#include "control/stockcommander/OrderEventQueryBankAvailable.h"
#include "control/stockcommander/OrderEventQueryFund.h"
#include "control/stockcommander/OrderEventQueryFundTrans.h"
#include "control/stockcommander/OrderEventQueryHistoryOrder.h"
#include "control/stockcommander/OrderEventQueryHistoryTransaction.h"
#include "control/stockcommander/OrderEventQueryOrder.h"
#include "control/stockcommander/OrderEventQueryPosition.h"
#include "control/stockcommander/OrderEventQueryStockAccount.h"
#include "control/stockcommander/OrderEventQueryTransaction.h"
#include "protocol/broker/BrokerTags.h"

namespace client2 {
namespace control {
namespace stockcommander {

namespace command = ::net::broker::command;
using ::net::broker::KxPackage;

namespace {

// Serves both as the "no match" result of getExchangeType and as the starting value of the locals
// that checkExchangeType fills in.
constexpr unsigned char kNoExchangeType = '0';

bool startsWith(const std::string &text, const char *prefix)
{
    // compare clips the range to the text's own length, so a text shorter than the prefix is
    // simply unequal: "6" against "60" gives false, and an empty text gives false without
    // throwing.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Calls send with the event as its own class; an event whose class does not
// match its type bit is dropped.
template<typename Event, typename Send> void dispatchAs(const IOrderEvent &event, Send send)
{
    // The pointer form of the cast yields null on a mismatch, where the reference form would throw
    // std::bad_cast.
    if (const auto *typed = dynamic_cast<const Event *>(&event)) {
        send(*typed);
        return;
    }
    // A drop is written to the log only; no signalException goes out for it.
    client2::kxlib::kStdFileLog.warn(
        boost::format("==>Trading request %1% of type 0x%2$X is not of its class, dropped.") % event.seqNo
        % event.type);
}

} // namespace

StockCommander::StockCommander(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_client(logger)
    , m_logger(logger)
{
    // A queued connection copies its arguments through Qt's meta-type system, which has to know
    // the types. Both the qualified and the short spelling are registered, so a lookup by either
    // name succeeds.
    qRegisterMetaType<OrderEventPtr>("client2::control::stockcommander::OrderEventPtr");
    qRegisterMetaType<OrderEventPtr>("OrderEventPtr");
    qRegisterMetaType<StockError>("client2::control::stockcommander::StockError");
    qRegisterMetaType<StockError>("StockError");
    // The default connection type decides at each emit: from the commander's own thread the slot
    // runs before emit returns, from another thread the event waits for the commander's event
    // loop.
    QObject::connect(this, &StockCommander::signalSendRequest, this, &StockCommander::slotRequestHandler);
    // Answers are read in the commander's thread, whichever thread the
    // client runs in.
    QObject::connect(&m_client, &net::KxStockClient::sigBrokerResponse, this,
                     &StockCommander::slotResposneHander);
    // A closed connection answers no pending password change any more.
    QObject::connect(&m_client, &net::KxStockClient::sigConnectionClose, this,
                     [this] { forgetNewPassword(); });
}

StockCommander::~StockCommander()
{
    // The answer that would have cleared a pending password can no longer be handled, so the text
    // is wiped here.
    forgetNewPassword();
}

void StockCommander::setStore(boost::shared_ptr<AccountDataStore> store)
{
    // The shared pointer keeps the store alive for as long as it is set here. Setting a null one
    // makes handleRequest refuse requests again.
    m_store = store;
}

void StockCommander::setFsmHandler(IStockHandler *handler)
{
    // The machine calls this handler from inside fireFsmEvent, so the object must still exist
    // whenever a later event is fired.
    m_fsm.setHandler(handler);
}

void StockCommander::fireFsmEvent(StockEvent event)
{
    // Runs the transition and its hook synchronously; the hook has returned by the time this call
    // does.
    m_fsm.fire(event);
}

StockStates StockCommander::getState() const
{
    return m_fsm.getState();
}

void StockCommander::sendRequest(const IOrderEvent &event)
{
    // The clone lets the caller's event go out of scope right after this call, even if the slot
    // runs later. dispatchAs tests the concrete class, so clone has to return the event's own
    // class and not a copy of its base.
    emit signalSendRequest(event.clone());
}

// Decides by the leading digits of the code, except for one code that is matched whole. No two
// prefixes in the tests overlap, so their order does not affect the result. For example "600000"
// gives '1', "000001" gives '2', "900901" gives 'D' and "200002" gives 'H'.
unsigned char StockCommander::getExchangeType(const std::string &code)
{
    // "510" is not covered by "50": "510300" matches only the third test, while "511010" matches
    // nothing in this function and ends as '0'.
    if (startsWith(code, "60") || startsWith(code, "50") || startsWith(code, "510"))
        return '1';
    for (const char *prefix : {"00", "30", "18", "15", "16"})
        if (startsWith(code, prefix))
            return '2';
    if (startsWith(code, "90"))
        return 'D';
    if (startsWith(code, "20"))
        return 'H';
    // The whole code has to match here, so "799998" gets no exchange type.
    if (code == "799999")
        return '1';
    // An empty code ends here too, which is why each query that calls checkExchangeType needs a
    // code.
    return kNoExchangeType;
}

// ---- Requests ----------------------------------------------------------

void StockCommander::slotRequestHandler(OrderEventPtr event)
{
    // handleRequest takes a reference, so an empty pointer has to stop here.
    if (event)
        handleRequest(*event);
}

void StockCommander::handleRequest(const IOrderEvent &event)
{
    // This switch only filters; the one further down dispatches. A new request type has to be
    // added to both: missing here, it is dropped without a signal; missing there, it passes the
    // checks and nothing is sent.
    switch (event.type) {
    case eventbit::LOGIN:
    case eventbit::MODIFY_PASSWORD:
    case eventbit::QUERY_POSITION:
    case eventbit::QUERY_FUND:
    case eventbit::ORDER_CONFIRM:
    case eventbit::ORDER_REMOVAL:
    case eventbit::QUERY_TRANSACTION:
    case eventbit::QUERY_HISTORY_TRANSACTION:
    case eventbit::QUERY_ORDER:
    case eventbit::QUERY_HISTORY_ORDER:
    case eventbit::LOGOUT:
    case eventbit::QUERY_STOCK_ACCOUNT:
    case eventbit::QUERY_BANK:
    case eventbit::FUND_TRANS:
    case eventbit::QUERY_FUND_TRANS:
    case eventbit::QUERY_BANK_AVAILABLE:
        break;
    default:
        return;
    }

    // Every request reads the store's user, and the state check means
    // nothing without a handler that can bring the machine to work.
    if (!m_store || !m_fsm.hasHandler()) {
        // The store is tested first in the message, so when both are missing the log names only
        // the account store.
        client2::kxlib::kStdFileLog.warn(
            boost::format("==>Trading request %1% refused: the commander has no %2%.") % event.seqNo
            % (m_store ? "state-machine handler" : "account store"));
        emit signalException(event.type, STOCK_ERROR_NOT_READY);
        return;
    }

    // The type bit picks the send function and dispatchAs confirms the class, so an event with a
    // wrong bit cannot reach a function that expects other fields.
    switch (event.type) {
    case eventbit::LOGIN:
        dispatchAs<OrderEventLogin>(event, [this](const OrderEventLogin &e) { sendLogin(e); });
        break;
    case eventbit::MODIFY_PASSWORD:
        dispatchAs<OrderEventModifyPassword>(
            event, [this](const OrderEventModifyPassword &e) { sendModifyPassword(e); });
        break;
    case eventbit::QUERY_POSITION:
        dispatchAs<OrderEventQueryPosition>(
            event, [this](const OrderEventQueryPosition &e) { sendQueryPosition(e); });
        break;
    case eventbit::QUERY_FUND:
        dispatchAs<OrderEventQueryFund>(event, [this](const OrderEventQueryFund &e) { sendQueryFund(e); });
        break;
    case eventbit::ORDER_CONFIRM:
        dispatchAs<OrderEventOrderConfirm>(event,
                                           [this](const OrderEventOrderConfirm &e) { sendOrderConfirm(e); });
        break;
    case eventbit::ORDER_REMOVAL:
        dispatchAs<OrderEventOrderRemoval>(event,
                                           [this](const OrderEventOrderRemoval &e) { sendOrderRemoval(e); });
        break;
    case eventbit::QUERY_TRANSACTION:
        dispatchAs<OrderEventQueryTransaction>(
            event, [this](const OrderEventQueryTransaction &e) { sendQueryTransaction(e); });
        break;
    case eventbit::QUERY_HISTORY_TRANSACTION:
        dispatchAs<OrderEventQueryHistoryTransaction>(
            event, [this](const OrderEventQueryHistoryTransaction &e) { sendQueryHistoryTransaction(e); });
        break;
    case eventbit::QUERY_ORDER:
        dispatchAs<OrderEventQueryOrder>(event, [this](const OrderEventQueryOrder &e) { sendQueryOrder(e); });
        break;
    case eventbit::QUERY_HISTORY_ORDER:
        dispatchAs<OrderEventQueryHistoryOrder>(
            event, [this](const OrderEventQueryHistoryOrder &e) { sendQueryHistoryOrder(e); });
        break;
    case eventbit::LOGOUT:
        dispatchAs<OrderEventLogout>(event, [this](const OrderEventLogout &e) { sendLogout(e); });
        break;
    case eventbit::QUERY_STOCK_ACCOUNT:
        dispatchAs<OrderEventQueryStockAccount>(
            event, [this](const OrderEventQueryStockAccount &e) { sendQueryStockAccount(e); });
        break;
    case eventbit::QUERY_BANK:
        dispatchAs<OrderEventQueryBank>(event, [this](const OrderEventQueryBank &e) { sendQueryBank(e); });
        break;
    case eventbit::FUND_TRANS:
        dispatchAs<OrderEventFundTrans>(event, [this](const OrderEventFundTrans &e) { sendFundTrans(e); });
        break;
    case eventbit::QUERY_FUND_TRANS:
        dispatchAs<OrderEventQueryFundTrans>(
            event, [this](const OrderEventQueryFundTrans &e) { sendQueryFundTrans(e); });
        break;
    case eventbit::QUERY_BANK_AVAILABLE:
        dispatchAs<OrderEventQueryBankAvailable>(
            event, [this](const OrderEventQueryBankAvailable &e) { sendQueryBankAvailable(e); });
        break;
    default:
        break;
    }
}

// In the machine's table the working state is entered only from STOCK_LOGINING, so sendLogin
// cannot ask for it and does not call this.
bool StockCommander::checkWorking(const IOrderEvent &event)
{
    if (m_fsm.getState() == STOCK_WORKING)
        return true;
    emit signalException(event.type, STOCK_ERROR_NOT_WORKING);
    return false;
}

// Writes exchangeType in both outcomes. The code "600000" stores '1' and returns true; an empty
// code stores '0', emits the signal and returns false, after which the caller must not send.
bool StockCommander::checkExchangeType(const IOrderEvent &event, const std::string &code,
                                       unsigned char &exchangeType)
{
    exchangeType = getExchangeType(code);
    if (exchangeType != kNoExchangeType)
        return true;
    // The broker client would drop the request without a word.
    emit signalException(event.type, STOCK_ERROR_NO_EXCHANGE_TYPE);
    return false;
}

// Each send operation checks first and touches the store and the marks only
// once the request is sure to go out.

void StockCommander::sendLogin(const OrderEventLogin &event)
{
    UserInfoPtr user = boost::make_shared<UserInfo>(event.tag0800, event.tag0000, event.tag0B00,
                                                    event.account, event.password, event.tag0E00);
    // The store gets the user before the broker has answered, because the requests that follow
    // take it from there through getUserInfo.
    setUserInfo(user);
    m_client.sendLogin(user, event.seqNo);
}

void StockCommander::sendModifyPassword(const OrderEventModifyPassword &event)
{
    if (!checkWorking(event))
        return;
    // Wipes the text of an earlier change before its string is reused. There is room for one
    // pending change only: if request 8 follows request 7 unanswered, the answer to 7 changes
    // nothing here and the answer to 8 clears the password.
    forgetNewPassword();
    m_newPassword = event.newPassword;
    // Number and flag are set before the send, so that OnModifyPassword finds them whenever the
    // answer is handled.
    m_newPasswordSeq = event.seqNo;
    m_passwordChangePending = true;
    m_client.sendModifyPassword(getUserInfo(), event.tag5A00, event.password, event.newPassword, event.seqNo);
}

void StockCommander::sendQueryPosition(const OrderEventQueryPosition &event)
{
    unsigned char exchangeType = kNoExchangeType;
    // The short circuit limits a refusal to one signal: when the machine is not working, the
    // exchange type is not looked up. The other queries that need a code use the same form.
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    // Stored positions are left alone by this query, unlike the funds in sendQueryFund, which are
    // cleared first.
    m_client.sendQueryPosition(getUserInfo(), event.code, event.flagA, event.flagB, event.count,
                               event.positionStr, event.seqNo, exchangeType);
}

void StockCommander::sendQueryFund(const OrderEventQueryFund &event)
{
    if (!checkWorking(event))
        return;
    // Cleared only after the state check, so a refused query leaves the old figures in place.
    m_store->clearFunds();
    m_client.sendQueryFund(getUserInfo(), event.seqNo);
}

void StockCommander::sendOrderConfirm(const OrderEventOrderConfirm &event)
{
    if (!checkWorking(event))
        return;
    // Tested ahead of the exchange type, which would refuse an empty code as well, but with
    // STOCK_ERROR_NO_EXCHANGE_TYPE instead of the more exact error.
    if (event.code.empty()) {
        emit signalException(event.type, STOCK_ERROR_EMPTY_CODE);
        return;
    }
    // Lives only for this call, to carry the values to the client and to the bookkeeping below. It
    // is not put into the marks, unlike the order in sendOrderRemoval.
    Order order;
    order.code = event.code;
    order.price = event.price;
    order.amount = event.amount;
    order.tag1500 = event.tag1500;
    order.bsFlag = event.bsFlag;
    order.tag2800 = event.tag2800;
    order.status = '0';
    order.setId(event.seqNo);

    unsigned char exchangeType = kNoExchangeType;
    if (!checkExchangeType(event, order.code, exchangeType))
        return;
    m_client.sendOrderConfirm(getUserInfo(), order.code, order.price, order.amount, order.bsFlag,
                              order.tag1500, event.seqNo, exchangeType);

    // The order holds its shares and money at once; a refused order must
    // hold nothing, so this comes only after the send.
    if (order.bsFlag == '1') {
        // '1' is a sale and takes the amount from the stored position; '0' is a purchase and takes
        // money. An order with another flag is sent as well but holds nothing.
        m_store->reducePosition(order.code, order.amount);
        emit signalBrokerResponse(eventbit::QUERY_POSITION);
    } else if (order.bsFlag == '0') {
        // The hold is price times amount with nothing added: 200 shares at 10.5 lower the funds by
        // 2100.
        m_store->reduceFund(order.price * order.amount);
        emit signalBrokerResponse(eventbit::QUERY_FUND);
    }
}

void StockCommander::sendOrderRemoval(const OrderEventOrderRemoval &event)
{
    if (!checkWorking(event))
        return;
    if (event.code.empty()) {
        emit signalException(event.type, STOCK_ERROR_EMPTY_CODE);
        return;
    }
    // Allocated as a shared object because the mark has to keep it after this function returns.
    auto order = boost::make_shared<Order>();
    order->entrustNo = event.entrustNo;
    order->code = event.code;
    order->tag5100 = '2';
    order->status = '0';
    order->setId(event.seqNo);
    // Filed under the entrust number of the order to be withdrawn, not under this request's
    // number, which the order carries as its id. It comes before the send so that the mark exists
    // by the time an answer is handled.
    m_marks.markRemoval(event.entrustNo, order);
    m_client.sendOrderRemoval(getUserInfo(), event.entrustNo, event.code, event.seqNo,
                              getExchangeType(event.code));
}

void StockCommander::sendQueryTransaction(const OrderEventQueryTransaction &event)
{
    unsigned char exchangeType = kNoExchangeType;
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    // Ties the code to the request number, which goes out with the query too and so can link an
    // answer to the code that was asked for.
    m_marks.markTransactionCode(event.seqNo, event.code);
    m_client.sendQueryTransaction(getUserInfo(), event.code, event.flagA, event.flagB, event.count,
                                  event.positionStr, event.seqNo, exchangeType);
}

void StockCommander::sendQueryHistoryTransaction(const OrderEventQueryHistoryTransaction &event)
{
    unsigned char exchangeType = kNoExchangeType;
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    // Rows of an earlier query go only once both checks have passed; a refused request leaves them
    // readable.
    m_store->clearHistoryTransactions();
    m_client.sendQueryHistoryTransaction(getUserInfo(), event.code, event.flagA, event.flagB, event.count,
                                         event.positionStr, event.beginDate, event.endDate, event.seqNo,
                                         exchangeType);
}

void StockCommander::sendQueryOrder(const OrderEventQueryOrder &event)
{
    unsigned char exchangeType = kNoExchangeType;
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    std::string marked;
    // A clash is logged and the query still goes out. If number 12 is marked with "A1" and the
    // event asks for "A2", the line is written; a number without a mark is not compared at all.
    if (m_marks.findOrderMark(event.seqNo, marked) && marked != event.entrustNo) {
        LOG4CXX_ERROR(log4cxx::Logger::getLogger("KxStdFile"),
                      (boost::format("==>Seqno conflicted [%1%], entrust no[%2% VS %3%]") % event.seqNo
                       % marked % event.entrustNo)
                          .str());
    }
    // The flags go out in the order A, D, C, B, not by letter. If their types convert to each
    // other, a swap would compile unnoticed, so compare with the client's declaration before
    // changing this call.
    m_client.sendQueryOrder(getUserInfo(), event.code, event.entrustNo, event.flagA, event.flagD, event.flagC,
                            event.flagB, event.count, event.positionStr, event.seqNo, exchangeType);
}

void StockCommander::sendQueryHistoryOrder(const OrderEventQueryHistoryOrder &event)
{
    unsigned char exchangeType = kNoExchangeType;
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    m_store->clearHistoryOrders();
    // Keeps the date range by request number, as the order's own number is not known for a query
    // over a span of days.
    m_marks.markHistoryOrderInterval(event.seqNo, event.beginDate, event.endDate);
    m_client.sendQueryHistoryOrder(getUserInfo(), event.code, event.flagA, event.flagB, event.flagC,
                                   event.count, event.positionStr, event.beginDate, event.endDate,
                                   event.seqNo, exchangeType);
}

void StockCommander::sendLogout(const OrderEventLogout &event)
{
    if (!checkWorking(event))
        return;
    // Has to be handled before STOCK_EV_LOGOUT is fired: that event moves the machine to
    // STOCK_LOGOUTING, where checkWorking refuses the request. Sending the logout does not move
    // the machine by itself.
    m_client.sendLogout(getUserInfo(), event.seqNo);
}

void StockCommander::sendQueryStockAccount(const OrderEventQueryStockAccount &event)
{
    unsigned char exchangeType = kNoExchangeType;
    // Even a query for accounts needs a stock code, since the exchange type sent with it is
    // derived from the code.
    if (!checkWorking(event) || !checkExchangeType(event, event.code, exchangeType))
        return;
    m_client.sendQueryStockAccount(getUserInfo(), event.code, event.count, event.positionStr, event.flagA,
                                   event.seqNo, exchangeType);
}

void StockCommander::sendQueryBank(const OrderEventQueryBank &event)
{
    if (!checkWorking(event))
        return;
    // Follows the state check for the same reason as in sendQueryFund.
    m_store->clearBanks();
    m_client.sendQueryBank(getUserInfo(), event.seqNo);
}

void StockCommander::sendFundTrans(const OrderEventFundTrans &event)
{
    if (!checkWorking(event))
        return;
    // Only the bank number is remembered, by request number. The stored funds stay as they are, in
    // contrast to a purchase, which lowers them at once.
    m_marks.markFundTrans(event.seqNo, event.bankNo);
    m_client.sendFundTrans(getUserInfo(), event.tag8200, event.tag8000, event.moneyType, event.bankNo,
                           event.tag7F00, event.transferAmount, event.seqNo);
}

void StockCommander::sendQueryFundTrans(const OrderEventQueryFundTrans &event)
{
    if (!checkWorking(event))
        return;
    // The list is emptied on each accepted query, also when the request number repeats and the
    // mark below keeps its earlier copy.
    m_store->clearFundTransRecords();
    // A repeated request number keeps the copy of its first query.
    m_marks.markQueryFundTransOnce(event.seqNo, boost::make_shared<OrderEventQueryFundTrans>(event));
    m_client.sendQueryFundTrans(getUserInfo(), event.tag8000, event.beginDate, event.endDate, event.bankNo,
                                event.entrustNo, event.flagA, event.count, event.positionStr, event.seqNo);
}

void StockCommander::sendQueryBankAvailable(const OrderEventQueryBankAvailable &event)
{
    if (!checkWorking(event))
        return;
    m_store->clearBankBalances();
    // The mark needs a copy of its own, because the event is only borrowed for the duration of
    // this call.
    m_marks.markQueryBankAvailable(event.seqNo, boost::make_shared<OrderEventQueryBankAvailable>(event));
    m_client.sendQueryBankAvailable(getUserInfo(), event.tag8200, event.tag8000, event.moneyType,
                                    event.bankNo, event.entrustNo, event.seqNo);
}

void StockCommander::sendHeartBeat()
{
    // Reads neither the store nor the machine's state, so it does not depend on the checks that
    // handleRequest makes.
    m_client.sendHeartBeat();
}

StockCommander::UserInfoPtr StockCommander::getUserInfo()
{
    // Requires a store. The send functions may call this without a test because handleRequest has
    // already turned the request away if none is set.
    return m_store->getUserInfo();
}

void StockCommander::setUserInfo(UserInfoPtr user)
{
    m_store->setUserInfo(user);
}

// Does no harm when nothing is pending, so the destructor and the connection-close handler call it
// without asking first. The overwrite must come before clear, because afterwards begin equals end
// and there would be nothing left to fill.
void StockCommander::forgetNewPassword()
{
    // Overwritten before it is let go, so the text does not linger in the
    // freed buffer.
    std::fill(m_newPassword.begin(), m_newPassword.end(), '\0');
    m_newPassword.clear();
    m_newPasswordSeq = 0;
    m_passwordChangePending = false;
}

// ---- Answers -------------------------------------------------------------

void StockCommander::slotResposneHander(boost::shared_ptr<KxPackage> package)
{
    // The handlers take a reference, so an empty pointer is dropped before the switch.
    if (!package)
        return;
    // Initialised so that the switch reads a defined value even if getCommand leaves the number
    // unset.
    int commandNumber = 0;
    package->getCommand(commandNumber);
    switch (commandNumber) {
    case command::LOGIN:
        onLogin(*package);
        break;
    case command::MODIFY_PASSWORD:
        OnModifyPassword(*package);
        break;
    case command::LOGOUT:
        onLogout(*package);
        break;
    case command::ORDER_CONFIRM:
        onOrderConfirm(*package);
        break;
    case command::ORDER_REMOVAL:
        onOrderRemoval(*package);
        break;
    case command::QUERY_ORDER:
        onQueryOrder(*package);
        break;
    case command::QUERY_TRANSACTION:
        onQueryTransaction(*package);
        break;
    case command::QUERY_POSITION:
        onQueryPosition(*package);
        break;
    case command::QUERY_FUND:
        onQueryFund(*package);
        break;
    case command::QUERY_STOCK_ACCOUNT:
        onQueryStockAccount(*package);
        break;
    case command::QUERY_HISTORY_TRANSACTION:
        OnQueryHistoryTransaction(*package);
        break;
    case command::QUERY_HISTORY_ORDER:
        onQueryHistoryOrder(*package);
        break;
    case command::BANK_QUERY:
        onQueryBank(*package);
        break;
    case command::FUND_TRANSFER:
        onFundTrans(*package);
        break;
    case command::QUERY_FUND_TRANSFER:
        onQueryFundTrans(*package);
        break;
    case command::QUERY_BANK_BALANCE:
        OnQueryBankAvailable(*package);
        break;
    // A command without a case is ignored with neither a log line nor a signal.
    default:
        break;
    }
}

// The answers' contents are not taken into the store yet; only the
// password change has something to settle.

void StockCommander::onLogin(KxPackage &) { }

// The flag is tested along with the number because m_newPasswordSeq is 0 when nothing is pending,
// and the number alone could not tell that from a change sent as request 0. An answer to an older
// change fails the comparison and leaves the current one pending.
void StockCommander::OnModifyPassword(KxPackage &package)
{
    // Whatever the outcome, the new password has nothing more to do here.
    if (m_passwordChangePending && package.requestId() == m_newPasswordSeq)
        forgetNewPassword();
}

void StockCommander::onLogout(KxPackage &) { }
void StockCommander::onOrderConfirm(KxPackage &) { }
void StockCommander::onOrderRemoval(KxPackage &) { }
void StockCommander::onQueryOrder(KxPackage &) { }
void StockCommander::onQueryTransaction(KxPackage &) { }
void StockCommander::onQueryPosition(KxPackage &) { }
void StockCommander::onQueryFund(KxPackage &) { }
void StockCommander::onQueryStockAccount(KxPackage &) { }
void StockCommander::OnQueryHistoryTransaction(KxPackage &) { }
void StockCommander::onQueryHistoryOrder(KxPackage &) { }
void StockCommander::onQueryBank(KxPackage &) { }
void StockCommander::onFundTrans(KxPackage &) { }
void StockCommander::onQueryFundTrans(KxPackage &) { }
void StockCommander::OnQueryBankAvailable(KxPackage &) { }

} // namespace stockcommander
} // namespace control
} // namespace client2
