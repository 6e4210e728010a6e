/*
 * Keeps one user's trading data in memory as shared records, in maps where a key identifies a
 * record and in sequences where arrival order counts. Setters store the caller's pointer and
 * getters hand out the same pointers, so a field changed through one holder is seen by the others.
 * The locks cover the containers and the field changes made here, not what a caller does with a
 * record afterwards. Reductions of funds and positions change the stored records in place, until
 * newer records replace them.
 */
#include "control/stockcommander/AccountDataStore.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

namespace {

using Guard = boost::lock_guard<boost::mutex>;

// The fields an answer fills; the local id, the creation time and the
// private text say nothing about the order itself.
bool sameAnswerFields(const Order &a, const Order &b)
{
    // A field that answers start to fill has to be added here as well, otherwise updateOrder
    // reports no change when only that field differs.
    return a.positionStr == b.positionStr && a.entrustNo == b.entrustNo && a.tag2800 == b.tag2800
        && a.code == b.code && a.bsFlag == b.bsFlag && a.price == b.price && a.amount == b.amount
        && a.tag3000 == b.tag3000 && a.tag3100 == b.tag3100 && a.status == b.status && a.tag5100 == b.tag5100
        && a.tag1500 == b.tag1500 && a.tag3700 == b.tag3700 && a.tag3200 == b.tag3200
        && a.tag6800 == b.tag6800 && a.tag3300 == b.tag3300 && a.stockAccount == b.stockAccount;
}

// Decides which orders getActiveOrders leaves out; a status outside these four, even one never
// seen before, counts as active.
bool endsOrder(unsigned char status)
{
    return status == '5' || status == '6' || status == '8' || status == '9';
}

} // namespace

// The user record exists from the start and setUserInfo refuses null, which is why the other user
// methods use m_userInfo without a check.
AccountDataStore::AccountDataStore()
    : m_userInfo(boost::make_shared<UserInfo>())
{
}

AccountDataStore::~AccountDataStore() = default;

// ---- User record -------------------------------------------------------

AccountDataStore::UserInfoPtr AccountDataStore::getUserInfo()
{
    Guard guard(m_userLock);
    // The pointer is copied under the lock, but the fields the caller reads through it are not
    // covered.
    return m_userInfo;
}

void AccountDataStore::setUserInfo(UserInfoPtr user)
{
    if (!user)
        return;
    Guard guard(m_userLock);
    // Whoever still holds the earlier record keeps it; later setters write only to the new one.
    m_userInfo = user;
}

void AccountDataStore::setAccount(const std::string &account)
{
    Guard guard(m_userLock);
    m_userInfo->account = account;
}

void AccountDataStore::setTag0800(std::int32_t value)
{
    Guard guard(m_userLock);
    m_userInfo->tag0800 = value;
}

void AccountDataStore::setTag0900(const std::string &value)
{
    Guard guard(m_userLock);
    m_userInfo->tag0900 = value;
}

void AccountDataStore::setUserText(const std::string &text)
{
    Guard guard(m_userLock);
    m_userInfo->userText = text;
}

std::string AccountDataStore::getTag0900()
{
    Guard guard(m_userLock);
    return m_userInfo->tag0900;
}

void AccountDataStore::addStockAccount(StockAccountPtr account)
{
    if (!account)
        return;
    Guard guard(m_userLock);
    // emplace leaves an existing entry alone, so a second record with the same number is dropped
    // silently.
    m_userInfo->accounts.emplace(account->stockAccount, account);
}

void AccountDataStore::getStockAccounts(std::vector<StockAccountPtr> &out, unsigned char exchangeType)
{
    Guard guard(m_userLock);
    out.clear();
    for (const auto &entry : m_userInfo->accounts)
        if (exchangeType == '0' || entry.second->exchangeType == exchangeType)
            out.push_back(entry.second);
}

// Takes the user lock itself. boost::mutex is not recursive, so calling this from a method that
// already holds m_userLock would deadlock.
unsigned char AccountDataStore::moneyType()
{
    Guard guard(m_userLock);
    return '0';
}

// ---- Funds -------------------------------------------------------------

void AccountDataStore::addFund(FundPtr fund)
{
    if (!fund)
        return;
    Guard guard(m_fundLock);
    // No check for duplicates: without clearFunds first, a second answer for the same money type
    // is added behind the old one, and getFund goes on returning the old one.
    m_accountStatus.funds.push_back(fund);
}

void AccountDataStore::getFunds(std::vector<FundPtr> &out)
{
    Guard guard(m_fundLock);
    out = m_accountStatus.funds;
}

AccountDataStore::FundPtr AccountDataStore::getFund()
{
    Guard guard(m_fundLock);
    const unsigned char wanted = moneyType();
    for (const FundPtr &fund : m_accountStatus.funds)
        if (fund->moneyType == wanted)
            return fund;
    // Spares callers a null check, but changes made to this fund never reach the store.
    return boost::make_shared<Fund>();
}

// With 1000 available, a value of 250 leaves 750 at once, also for holders of the same record.
// Without a matching fund nothing happens.
void AccountDataStore::reduceFund(double value)
{
    Guard guard(m_fundLock);
    const unsigned char wanted = moneyType();
    for (const FundPtr &fund : m_accountStatus.funds)
        if (fund->moneyType == wanted)
            fund->availableBalance -= value;
}

void AccountDataStore::clearFunds()
{
    Guard guard(m_fundLock);
    m_accountStatus.funds.clear();
}

// ---- Orders ------------------------------------------------------------

std::pair<bool, bool> AccountDataStore::updateOrder(OrderPtr order)
{
    if (!order)
        return {false, false};
    Guard guard(m_orderLock);
    // The entrust number is the identity of an order: a second record with the same number
    // replaces the first.
    auto found = m_orders.find(order->entrustNo);
    if (found == m_orders.end()) {
        m_orders.emplace(order->entrustNo, order);
        return {false, true};
    }
    // Keeps the old record alive for the comparisons below, after the map entry has been
    // overwritten.
    const OrderPtr old = found->second;
    // The local id moves to the new record before it is stored, so getOrderById still finds the
    // order under the id given out earlier.
    order->setId(old->getId());
    found->second = order;
    // Status '2' replaced by '8' gives (true, true), the same status with another price (false,
    // true), and an identical answer (false, false). Passing the stored record itself, edited in
    // place, also gives (false, false), as it is compared with itself.
    const bool statusChanged = old->status != order->status;
    // A known order whose other fields were replaced has changed too.
    return {statusChanged, statusChanged || !sameAnswerFields(*old, *order)};
}

AccountDataStore::OrderPtr AccountDataStore::getOrder(const std::string &entrustNo)
{
    Guard guard(m_orderLock);
    auto found = m_orders.find(entrustNo);
    return found == m_orders.end() ? boost::make_shared<Order>() : found->second;
}

AccountDataStore::OrderPtr AccountDataStore::getOrderById(std::int32_t id)
{
    Guard guard(m_orderLock);
    // The map is keyed by entrust number, so an id needs a walk through the orders.
    for (const auto &entry : m_orders)
        if (entry.second->getId() == id)
            return entry.second;
    return boost::make_shared<Order>();
}

void AccountDataStore::getOrders(std::vector<OrderPtr> &out, const std::string &entrustNo)
{
    Guard guard(m_orderLock);
    out.clear();
    // Asking by number skips the tag5100 filter below, so a cancel request can still be fetched
    // this way.
    if (!entrustNo.empty()) {
        auto found = m_orders.find(entrustNo);
        if (found != m_orders.end())
            out.push_back(found->second);
        return;
    }
    for (const auto &entry : m_orders)
        if (entry.second->tag5100 != '2')
            out.push_back(entry.second);
}

void AccountDataStore::getActiveOrders(std::vector<OrderPtr> &out)
{
    Guard guard(m_orderLock);
    out.clear();
    // Looks at the status alone; tag5100 plays no part here, unlike in getOrders.
    for (const auto &entry : m_orders)
        if (!endsOrder(entry.second->status))
            out.push_back(entry.second);
}

void AccountDataStore::updateHistoryOrder(OrderPtr order)
{
    if (!order)
        return;
    Guard guard(m_historyOrderLock);
    // A known number is replaced in its place and a new one goes to the end, so the list keeps the
    // order of first arrival. Unlike updateOrder, no local id is carried over.
    for (OrderPtr &stored : m_historyOrders) {
        if (stored->entrustNo == order->entrustNo) {
            stored = order;
            return;
        }
    }
    m_historyOrders.push_back(order);
}

void AccountDataStore::getHistoryOrders(std::vector<OrderPtr> &out)
{
    Guard guard(m_historyOrderLock);
    out = m_historyOrders;
}

void AccountDataStore::clearHistoryOrders()
{
    Guard guard(m_historyOrderLock);
    m_historyOrders.clear();
}

// ---- Transactions --------------------------------------------------------

void AccountDataStore::addTransaction(TransactionPtr transaction)
{
    if (!transaction)
        return;
    Guard guard(m_transactionLock);
    // A transaction delivered again under the same tag3200 changes nothing, not even when its
    // other fields differ.
    m_transactions.emplace(transaction->tag3200, transaction);
}

void AccountDataStore::getTransactions(std::vector<TransactionPtr> &out, const std::string &code)
{
    Guard guard(m_transactionLock);
    out.clear();
    // The result follows the map's text order of tag3200, in which "10" comes before "9".
    for (const auto &entry : m_transactions)
        if (code.empty() || entry.second->code == code)
            out.push_back(entry.second);
}

void AccountDataStore::addHistoryTransaction(TransactionPtr transaction)
{
    if (!transaction)
        return;
    Guard guard(m_historyTransactionLock);
    // History records are not compared by key, so repeating a query without
    // clearHistoryTransactions adds them again.
    m_historyTransactions.push_back(transaction);
}

void AccountDataStore::getHistoryTransactions(std::vector<TransactionPtr> &out)
{
    Guard guard(m_historyTransactionLock);
    out.assign(m_historyTransactions.begin(), m_historyTransactions.end());
}

void AccountDataStore::clearHistoryTransactions()
{
    Guard guard(m_historyTransactionLock);
    m_historyTransactions.clear();
}

// ---- Positions -----------------------------------------------------------

void AccountDataStore::setPosition(PositionPtr position)
{
    if (!position)
        return;
    Guard guard(m_positionLock);
    // Replaces the whole record, including any enableAmount that reducePosition had lowered.
    m_positions[position->code] = position;
}

void AccountDataStore::getPositions(std::vector<PositionPtr> &out, const std::string &code)
{
    Guard guard(m_positionLock);
    if (!code.empty()) {
        auto found = m_positions.find(code);
        if (found != m_positions.end())
            out.push_back(found->second);
        // An unknown code adds nothing, and what out already held stays.
        return;
    }
    for (const auto &entry : m_positions)
        out.push_back(entry.second);
}

bool AccountDataStore::reducePosition(const std::string &code, double amount)
{
    Guard guard(m_positionLock);
    auto found = m_positions.find(code);
    if (found == m_positions.end())
        return false;
    // Changes the shared record in place: an enableAmount of 500 less 200 becomes 300 for every
    // holder.
    found->second->enableAmount -= amount;
    return true;
}

// ---- Banks, transfers and balances -------------------------------------

void AccountDataStore::addBank(BankPtr bank)
{
    if (!bank)
        return;
    Guard guard(m_bankLock);
    // Banks are appended without a duplicate check; clearBanks has to come before a refill.
    m_banks.push_back(bank);
}

void AccountDataStore::addFundTransRecord(FundTransRecordPtr record)
{
    if (!record)
        return;
    Guard guard(m_transferLock);
    m_fundTransRecords.push_back(record);
}

void AccountDataStore::addBankBalance(FundTransRecordPtr record)
{
    if (!record)
        return;
    Guard guard(m_balanceLock);
    m_bankBalances.push_back(record);
}

void AccountDataStore::getBanks(std::vector<BankPtr> &out)
{
    Guard guard(m_bankLock);
    out = m_banks;
}

void AccountDataStore::getFundTransRecords(std::vector<FundTransRecordPtr> &out)
{
    Guard guard(m_transferLock);
    out = m_fundTransRecords;
}

void AccountDataStore::getBankBalances(std::vector<FundTransRecordPtr> &out, const std::string &bankNo)
{
    Guard guard(m_balanceLock);
    // An empty bank number selects every record. As out is not cleared, a caller reusing a vector
    // must empty it first.
    for (const FundTransRecordPtr &record : m_bankBalances)
        if (bankNo.empty() || record->bankNo == bankNo)
            out.push_back(record);
}

void AccountDataStore::clearBanks()
{
    Guard guard(m_bankLock);
    m_banks.clear();
}

void AccountDataStore::clearFundTransRecords()
{
    Guard guard(m_transferLock);
    m_fundTransRecords.clear();
}

void AccountDataStore::clearBankBalances()
{
    Guard guard(m_balanceLock);
    m_bankBalances.clear();
}

// ---- Reset -------------------------------------------------------------

void AccountDataStore::clearAll()
{
    {
        // Each block releases its lock before the next one is taken, so no two are held together.
        // In between, another thread can find the positions gone while the orders are still there.
        Guard guard(m_positionLock);
        m_positions.clear();
    }
    {
        Guard guard(m_orderLock);
        m_orders.clear();
    }
    {
        Guard guard(m_transactionLock);
        m_transactions.clear();
    }
    {
        Guard guard(m_historyOrderLock);
        m_historyOrders.clear();
    }
    {
        Guard guard(m_historyTransactionLock);
        m_historyTransactions.clear();
    }
    {
        Guard guard(m_transferLock);
        m_fundTransRecords.clear();
    }
    {
        Guard guard(m_fundLock);
        // A fresh status drops the list of funds; a fund somebody still holds lives on outside the
        // store.
        m_accountStatus = AccountStatus();
    }
}

} // namespace stockcommander
} // namespace control
} // namespace client2
