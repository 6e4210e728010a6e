#pragma once

#include <string>

#include <boost/shared_ptr.hpp>
#include <log4cxx/logger.h>

#include <QObject>

#include "control/stockcommander/AccountDataStore.h"
#include "control/stockcommander/IOrderEvent.h"
#include "control/stockcommander/IStockHandler.h"
#include "control/stockcommander/StockFsm.h"
#include "control/stockcommander/StockRequestMarks.h"
#include "control/stockcommander/StockTypes.h"
#include "kxlib/KxExport.h"
#include "net/broker/KxStockClient.h"

namespace client2 {
namespace control {
namespace stockcommander {

class OrderEventFundTrans;
class OrderEventLogin;
class OrderEventLogout;
class OrderEventModifyPassword;
class OrderEventOrderConfirm;
class OrderEventOrderRemoval;
class OrderEventQueryBank;
class OrderEventQueryBankAvailable;
class OrderEventQueryFund;
class OrderEventQueryFundTrans;
class OrderEventQueryHistoryOrder;
class OrderEventQueryHistoryTransaction;
class OrderEventQueryOrder;
class OrderEventQueryPosition;
class OrderEventQueryStockAccount;
class OrderEventQueryTransaction;

// The control-layer front of securities trading. It takes trading request
// events, checks them, does the immediate bookkeeping in the account data
// store, remembers what the answers will need, and sends each request
// through its broker client. Broker answers come back through
// slotResposneHander, routed by command.
//
// Nothing here starts the broker client or drives the state machine: the
// owner starts and connects client(), negotiates the session, sets the store
// and the state-machine handler, and fires the machine's events. Until the
// store and the handler are set every request is refused; until the machine
// is working every request but the login is.
//
// Lives in one thread: requests made elsewhere cross to it as whole copies
// of the event.
class KXCONTROL_EXPORT StockCommander : public QObject, public IStockHandler
{
    Q_OBJECT

public:
    explicit StockCommander(log4cxx::LoggerPtr logger, QObject *parent = nullptr);
    ~StockCommander() override;

    void setStore(boost::shared_ptr<AccountDataStore> store);
    // The commander itself is a handler whose hooks do nothing.
    void setFsmHandler(IStockHandler *handler);
    // Commander's thread.
    void fireFsmEvent(StockEvent event);
    StockStates getState() const;

    net::KxStockClient &client() { return m_client; }

    // From any thread: the event is copied whole and handled in the
    // commander's thread.
    void sendRequest(const IOrderEvent &event);

    // Exchange type of a stock code; '0' when the code matches none.
    static unsigned char getExchangeType(const std::string &code);

    // Commander's thread: a password change has been sent and not answered.
    bool passwordChangePending() const { return m_passwordChangePending; }
    const StockRequestMarks &marks() const { return m_marks; }

    void onFsmEnterInit() override { }
    void onFsmLeaveInit() override { }
    void onFsmAbnormal(StockStates) override { }
    void onFsmEnterConnect() override { }
    void onFsmEnterConnectOkay() override { }
    void onFsmEnterConnectFailed() override { }
    void onFsmEnterNegotiate() override { }
    void onFsmEnterNegotiateOkay() override { }
    void onFsmEnterNegotiateFailed() override { }
    void onFsmEnterUserinfo() override { }
    void onFsmEnterUserinfoOkay() override { }
    void onFsmEnterUserinfoFailed() override { }
    void onFsmEnterLogin() override { }
    void onFsmEnterLoginOkay() override { }
    void onFsmEnterLoginFailed() override { }
    void onFsmEnterLogout() override { }
    void onFsmEnterLogoutOkay() override { }
    void onFsmEnterLogoutFailed() override { }
    void onFsmEnterWorking() override { }
    void onFsmLeaveWorking() override { }
    void onFsmUnception(StockStates, StockEvent) override { }

signals:
    void signalSendRequest(client2::control::stockcommander::OrderEventPtr event);
    void signalException(int eventType, client2::control::stockcommander::StockError error);
    // The bit of the query whose data the bookkeeping of a sent order changed.
    void signalBrokerResponse(int eventBit);

private slots:
    void slotRequestHandler(client2::control::stockcommander::OrderEventPtr event);
    void slotResposneHander(boost::shared_ptr<::net::broker::KxPackage> package);

private:
    using UserInfoPtr = boost::shared_ptr<UserInfo>;

    void handleRequest(const IOrderEvent &event);
    // Emit signalException and say false when the request may not go.
    bool checkWorking(const IOrderEvent &event);
    bool checkExchangeType(const IOrderEvent &event, const std::string &code, unsigned char &exchangeType);

    void sendLogin(const OrderEventLogin &event);
    void sendModifyPassword(const OrderEventModifyPassword &event);
    void sendQueryPosition(const OrderEventQueryPosition &event);
    void sendQueryFund(const OrderEventQueryFund &event);
    void sendOrderConfirm(const OrderEventOrderConfirm &event);
    void sendOrderRemoval(const OrderEventOrderRemoval &event);
    void sendQueryTransaction(const OrderEventQueryTransaction &event);
    void sendQueryHistoryTransaction(const OrderEventQueryHistoryTransaction &event);
    void sendQueryOrder(const OrderEventQueryOrder &event);
    void sendQueryHistoryOrder(const OrderEventQueryHistoryOrder &event);
    void sendLogout(const OrderEventLogout &event);
    void sendQueryStockAccount(const OrderEventQueryStockAccount &event);
    void sendQueryBank(const OrderEventQueryBank &event);
    void sendFundTrans(const OrderEventFundTrans &event);
    void sendQueryFundTrans(const OrderEventQueryFundTrans &event);
    void sendQueryBankAvailable(const OrderEventQueryBankAvailable &event);
    void sendHeartBeat();

    UserInfoPtr getUserInfo();
    void setUserInfo(UserInfoPtr user);
    void forgetNewPassword();
    // Fund transfers are not polled for their outcome yet.
    void checkFundTrans() { }

    void onLogin(::net::broker::KxPackage &package);
    void OnModifyPassword(::net::broker::KxPackage &package);
    void onLogout(::net::broker::KxPackage &package);
    void onOrderConfirm(::net::broker::KxPackage &package);
    void onOrderRemoval(::net::broker::KxPackage &package);
    void onQueryOrder(::net::broker::KxPackage &package);
    void onQueryTransaction(::net::broker::KxPackage &package);
    void onQueryPosition(::net::broker::KxPackage &package);
    void onQueryFund(::net::broker::KxPackage &package);
    void onQueryStockAccount(::net::broker::KxPackage &package);
    void OnQueryHistoryTransaction(::net::broker::KxPackage &package);
    void onQueryHistoryOrder(::net::broker::KxPackage &package);
    void onQueryBank(::net::broker::KxPackage &package);
    void onFundTrans(::net::broker::KxPackage &package);
    void onQueryFundTrans(::net::broker::KxPackage &package);
    void OnQueryBankAvailable(::net::broker::KxPackage &package);

    net::KxStockClient m_client;
    StockFsm m_fsm;
    log4cxx::LoggerPtr m_logger;
    boost::shared_ptr<AccountDataStore> m_store;
    // The new password of the change under way, and its request number;
    // both forgotten once the change is answered.
    std::string m_newPassword;
    std::int32_t m_newPasswordSeq = 0;
    bool m_passwordChangePending = false;
    StockRequestMarks m_marks;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
