#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "control/stockcommander/AccountStatus.h"
#include "control/stockcommander/Bank.h"
#include "control/stockcommander/Fund.h"
#include "control/stockcommander/FundTransRecord.h"
#include "control/stockcommander/Order.h"
#include "control/stockcommander/Position.h"
#include "control/stockcommander/StockAccount.h"
#include "control/stockcommander/Transaction.h"
#include "kxlib/KxExport.h"
#include "protocol/broker/UserInfo.h"

namespace client2 {
namespace control {
namespace stockcommander {

// The trading account of one logged-in user: the user record, funds, orders,
// transactions, positions, the history of the last query, stock holder
// accounts, banks, fund transfers and bank balances.
//
// Every container has a lock of its own, held for the whole operation; the
// records themselves are not locked. Lists handed out share the records.
// The only nesting is the fund lock, then the user lock (getFund,
// reduceFund); no operation takes them the other way round.
class KXCONTROL_EXPORT AccountDataStore
{
public:
    using UserInfoPtr = boost::shared_ptr<UserInfo>;
    using OrderPtr = boost::shared_ptr<Order>;
    using FundPtr = boost::shared_ptr<Fund>;
    using PositionPtr = boost::shared_ptr<Position>;
    using TransactionPtr = boost::shared_ptr<Transaction>;
    using StockAccountPtr = boost::shared_ptr<StockAccount>;
    using BankPtr = boost::shared_ptr<Bank>;
    using FundTransRecordPtr = boost::shared_ptr<FundTransRecord>;

    AccountDataStore();
    ~AccountDataStore();
    AccountDataStore(const AccountDataStore &) = delete;
    AccountDataStore &operator=(const AccountDataStore &) = delete;

    // User record.
    UserInfoPtr getUserInfo();
    // A null record is ignored: every request reads the user.
    void setUserInfo(UserInfoPtr user);
    void setAccount(const std::string &account);
    void setTag0800(std::int32_t value);
    void setTag0900(const std::string &value);
    void setUserText(const std::string &text);
    std::string getTag0900();
    // The first record of an account number stays.
    void addStockAccount(StockAccountPtr account);
    // Every account for exchange type '0', else those of the exchange type.
    void getStockAccounts(std::vector<StockAccountPtr> &out, unsigned char exchangeType);
    // The money type of the order bookkeeping.
    unsigned char moneyType();

    // Funds.
    void addFund(FundPtr fund);
    void getFunds(std::vector<FundPtr> &out);
    // The first fund of moneyType(), or a new zeroed one that is not stored.
    FundPtr getFund();
    // Lowers the available balance of every fund of moneyType().
    void reduceFund(double value);
    void clearFunds();

    // Orders. updateOrder gives (status changed, anything changed).
    std::pair<bool, bool> updateOrder(OrderPtr order);
    // The stored order, or a new empty one that is not stored.
    OrderPtr getOrder(const std::string &entrustNo);
    OrderPtr getOrderById(std::int32_t id);
    // An empty entrust number gives every order but the cancel requests.
    void getOrders(std::vector<OrderPtr> &out, const std::string &entrustNo);
    void getActiveOrders(std::vector<OrderPtr> &out);
    void updateHistoryOrder(OrderPtr order);
    void getHistoryOrders(std::vector<OrderPtr> &out);
    void clearHistoryOrders();

    // Transactions. The first record of a key stays.
    void addTransaction(TransactionPtr transaction);
    void getTransactions(std::vector<TransactionPtr> &out, const std::string &code);
    void addHistoryTransaction(TransactionPtr transaction);
    void getHistoryTransactions(std::vector<TransactionPtr> &out);
    void clearHistoryTransactions();

    // Positions. getPositions appends to out.
    void setPosition(PositionPtr position);
    void getPositions(std::vector<PositionPtr> &out, const std::string &code);
    // False when there is no position of the code.
    bool reducePosition(const std::string &code, double amount);

    // Banks, transfers and balances. getBankBalances appends to out.
    void addBank(BankPtr bank);
    void addFundTransRecord(FundTransRecordPtr record);
    void addBankBalance(FundTransRecordPtr record);
    void getBanks(std::vector<BankPtr> &out);
    void getFundTransRecords(std::vector<FundTransRecordPtr> &out);
    void getBankBalances(std::vector<FundTransRecordPtr> &out, const std::string &bankNo);
    void clearBanks();
    void clearFundTransRecords();
    void clearBankBalances();

    // Empties the trading lists and the funds; the user, the banks and the
    // bank balances stay.
    void clearAll();

private:
    UserInfoPtr m_userInfo;
    AccountStatus m_accountStatus;
    std::map<std::string, OrderPtr> m_orders;
    std::map<std::string, TransactionPtr> m_transactions;
    std::map<std::string, PositionPtr> m_positions;
    std::vector<OrderPtr> m_historyOrders;
    std::list<TransactionPtr> m_historyTransactions;
    std::vector<FundTransRecordPtr> m_fundTransRecords;
    std::vector<BankPtr> m_banks;
    std::vector<FundTransRecordPtr> m_bankBalances;

    boost::mutex m_userLock;
    boost::mutex m_fundLock;
    boost::mutex m_positionLock;
    boost::mutex m_transactionLock;
    boost::mutex m_historyOrderLock;
    boost::mutex m_historyTransactionLock;
    boost::mutex m_orderLock;
    boost::mutex m_transferLock;
    boost::mutex m_bankLock;
    boost::mutex m_balanceLock;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
