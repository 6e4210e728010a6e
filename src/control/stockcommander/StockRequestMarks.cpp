/*
 * Keeps notes on requests in ordered maps, so that code handling an answer can look up by sequence
 * number what was asked. A mark call writes the map of its kind and, for flagged queries, a flag
 * map that the query kinds share; the find calls read them back and report a miss instead of
 * inserting. The query and removal maps are used without a lock, while pending fund transfers and
 * bank-balance queries each go through their own mutex. Only fund-transfer marks can be deleted;
 * the other maps keep an entry for each key marked.
 */
#include "control/stockcommander/StockRequestMarks.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

namespace {

using Guard = boost::lock_guard<boost::mutex>;

// Leaves out untouched on a miss, so a value the caller preset survives. Uses find because
// operator[] would insert a missing key and cannot be called on a const map.
template<typename Map, typename Value> bool findIn(const Map &map, std::int32_t seqNo, Value &out)
{
    auto found = map.find(seqNo);
    if (found == map.end())
        return false;
    out = found->second;
    return true;
}

} // namespace

void StockRequestMarks::markQueryOrder(std::int32_t seqNo, const std::string &entrustNo, unsigned char flag)
{
    m_orderMarks[seqNo] = entrustNo;
    // One number holds one flag, whatever the kind of query. Marking 7 as an order query with flag
    // 1 and then as a position query with flag 2 keeps both texts, but findQueryFlag(7) gives 2.
    m_queryFlags[seqNo] = flag;
}

void StockRequestMarks::markQueryPosition(std::int32_t seqNo, const std::string &text, unsigned char flag)
{
    m_positionMarks[seqNo] = text;
    m_queryFlags[seqNo] = flag;
}

void StockRequestMarks::markQueryTransaction(std::int32_t seqNo, const std::string &code, unsigned char flag)
{
    m_transactionMarks[seqNo] = code;
    m_queryFlags[seqNo] = flag;
}

void StockRequestMarks::markQueryStockAccount(std::int32_t seqNo, const std::string &text, unsigned char flag)
{
    m_stockAccountMarks[seqNo] = text;
    m_queryFlags[seqNo] = flag;
}

void StockRequestMarks::markQueryHistoryOrder(std::int32_t seqNo, std::int32_t begin, std::int32_t end,
                                              unsigned char flag)
{
    // The dates are stored as given; their order is not checked.
    m_historyOrderMarks[seqNo] = {begin, end};
    m_queryFlags[seqNo] = flag;
}

void StockRequestMarks::markQueryHistoryTransaction(std::int32_t seqNo, std::int32_t begin, std::int32_t end,
                                                    unsigned char flag)
{
    m_historyTransactionMarks[seqNo] = {begin, end};
    m_queryFlags[seqNo] = flag;
}

// Writes the same map as markQueryTransaction but leaves m_queryFlags alone: a flag set earlier
// under this number stays, and a number without one still misses in findQueryFlag.
void StockRequestMarks::markTransactionCode(std::int32_t seqNo, const std::string &code)
{
    m_transactionMarks[seqNo] = code;
}

void StockRequestMarks::markHistoryOrderInterval(std::int32_t seqNo, std::int32_t begin, std::int32_t end)
{
    m_historyOrderMarks[seqNo] = {begin, end};
}

void StockRequestMarks::markRemoval(const std::string &entrustNo, boost::shared_ptr<Order> order)
{
    // The map shares ownership, so the order lives at least until a later removal for the same
    // entrust number replaces it.
    m_removalMarks[entrustNo] = order;
}

bool StockRequestMarks::findOrderMark(std::int32_t seqNo, std::string &entrustNo) const
{
    return findIn(m_orderMarks, seqNo, entrustNo);
}

bool StockRequestMarks::findPositionMark(std::int32_t seqNo, std::string &text) const
{
    return findIn(m_positionMarks, seqNo, text);
}

bool StockRequestMarks::findTransactionMark(std::int32_t seqNo, std::string &code) const
{
    return findIn(m_transactionMarks, seqNo, code);
}

bool StockRequestMarks::findStockAccountMark(std::int32_t seqNo, std::string &text) const
{
    return findIn(m_stockAccountMarks, seqNo, text);
}

bool StockRequestMarks::findHistoryOrderMark(std::int32_t seqNo, DateInterval &interval) const
{
    return findIn(m_historyOrderMarks, seqNo, interval);
}

bool StockRequestMarks::findHistoryTransactionMark(std::int32_t seqNo, DateInterval &interval) const
{
    return findIn(m_historyTransactionMarks, seqNo, interval);
}

bool StockRequestMarks::findQueryFlag(std::int32_t seqNo, unsigned char &flag) const
{
    return findIn(m_queryFlags, seqNo, flag);
}

boost::shared_ptr<Order> StockRequestMarks::findRemoval(const std::string &entrustNo) const
{
    auto found = m_removalMarks.find(entrustNo);
    return found == m_removalMarks.end() ? boost::shared_ptr<Order>() : found->second;
}

void StockRequestMarks::markQueryFundTrans(std::int32_t seqNo, FundTransQueryPtr query)
{
    m_fundTransQueryMarks[seqNo] = query;
}

bool StockRequestMarks::markQueryFundTransOnce(std::int32_t seqNo, FundTransQueryPtr query)
{
    // emplace does nothing when the key is taken: the first call for number 5 stores and returns
    // true, a second returns false and the first query stays.
    return m_fundTransQueryMarks.emplace(seqNo, query).second;
}

StockRequestMarks::FundTransQueryPtr StockRequestMarks::findFundTransQuery(std::int32_t seqNo) const
{
    auto found = m_fundTransQueryMarks.find(seqNo);
    return found == m_fundTransQueryMarks.end() ? FundTransQueryPtr() : found->second;
}

void StockRequestMarks::markQueryBankAvailable(std::int32_t seqNo, BankAvailablePtr query)
{
    Guard guard(m_bankBalanceLock);
    m_bankBalanceMarks[seqNo] = query;
}

StockRequestMarks::BankAvailablePtr StockRequestMarks::findBankAvailable(std::int32_t seqNo) const
{
    // The lock covers the lookup and the copy of the pointer, not the query it points to, which
    // the caller then shares with the map.
    Guard guard(m_bankBalanceLock);
    auto found = m_bankBalanceMarks.find(seqNo);
    return found == m_bankBalanceMarks.end() ? BankAvailablePtr() : found->second;
}

void StockRequestMarks::markFundTrans(std::int32_t seqNo, const std::string &bankNo)
{
    // Built before locking, so allocation does not lengthen the wait of other threads. The new
    // mark has an empty detail, so marking a number again drops the detail it had.
    auto mark = boost::make_shared<YZZZMark>();
    mark->bankNo = bankNo;
    Guard guard(m_fundTransLock);
    m_fundTransMarks[seqNo] = mark;
}

std::int32_t StockRequestMarks::updateFundTransMark(std::int32_t seqNo, const std::string &detail)
{
    Guard guard(m_fundTransLock);
    auto found = m_fundTransMarks.find(seqNo);
    if (found == m_fundTransMarks.end())
        return -1;
    // Written in place under the lock that findFundTransMark copies under, so a reader cannot meet
    // a half-written string.
    found->second->detail = detail;
    return 0;
}

void StockRequestMarks::deleteFundTransMark(std::int32_t seqNo)
{
    Guard guard(m_fundTransLock);
    m_fundTransMarks.erase(seqNo);
}

// True from markFundTrans until deleteFundTransMark; recording a detail does not end it.
bool StockRequestMarks::isAutoCheck(std::int32_t seqNo) const
{
    Guard guard(m_fundTransLock);
    return m_fundTransMarks.count(seqNo) != 0;
}

bool StockRequestMarks::findFundTransMark(std::int32_t seqNo, YZZZMark &mark) const
{
    Guard guard(m_fundTransLock);
    auto found = m_fundTransMarks.find(seqNo);
    if (found == m_fundTransMarks.end())
        return false;
    // Copied by value, since a shared pointer would let the caller read the detail while
    // updateFundTransMark changes it.
    mark = *found->second;
    return true;
}

} // namespace stockcommander
} // namespace control
} // namespace client2
