#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "control/stockcommander/Order.h"
#include "control/stockcommander/OrderEventQueryBankAvailable.h"
#include "control/stockcommander/OrderEventQueryFundTrans.h"
#include "control/stockcommander/YZZZMark.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// What the trading commander remembers of the requests it sent, per
// sequence number (cancel requests per entrust number), for their answers.
// The query marks belong to the commander's thread and take no lock; the
// fund-transfer and bank-balance marks have a lock each.
class KXCONTROL_EXPORT StockRequestMarks
{
public:
    using DateInterval = std::pair<std::int32_t, std::int32_t>;
    using FundTransQueryPtr = boost::shared_ptr<OrderEventQueryFundTrans>;
    using BankAvailablePtr = boost::shared_ptr<OrderEventQueryBankAvailable>;

    // Query marks with their flag; each replaces an earlier one.
    void markQueryOrder(std::int32_t seqNo, const std::string &entrustNo, unsigned char flag);
    void markQueryPosition(std::int32_t seqNo, const std::string &text, unsigned char flag);
    void markQueryTransaction(std::int32_t seqNo, const std::string &code, unsigned char flag);
    void markQueryStockAccount(std::int32_t seqNo, const std::string &text, unsigned char flag);
    void markQueryHistoryOrder(std::int32_t seqNo, std::int32_t begin, std::int32_t end, unsigned char flag);
    void markQueryHistoryTransaction(std::int32_t seqNo, std::int32_t begin, std::int32_t end,
                                     unsigned char flag);
    // Marks without a flag, as a sent query leaves them.
    void markTransactionCode(std::int32_t seqNo, const std::string &code);
    void markHistoryOrderInterval(std::int32_t seqNo, std::int32_t begin, std::int32_t end);
    // Cancel requests, by entrust number; a later one replaces the earlier.
    void markRemoval(const std::string &entrustNo, boost::shared_ptr<Order> order);

    bool findOrderMark(std::int32_t seqNo, std::string &entrustNo) const;
    bool findPositionMark(std::int32_t seqNo, std::string &text) const;
    bool findTransactionMark(std::int32_t seqNo, std::string &code) const;
    bool findStockAccountMark(std::int32_t seqNo, std::string &text) const;
    bool findHistoryOrderMark(std::int32_t seqNo, DateInterval &interval) const;
    bool findHistoryTransactionMark(std::int32_t seqNo, DateInterval &interval) const;
    bool findQueryFlag(std::int32_t seqNo, unsigned char &flag) const;
    // Null when there is none.
    boost::shared_ptr<Order> findRemoval(const std::string &entrustNo) const;

    // Copies of fund-transfer queries. markQueryFundTrans replaces;
    // markQueryFundTransOnce keeps an earlier copy and says whether it stored.
    void markQueryFundTrans(std::int32_t seqNo, FundTransQueryPtr query);
    bool markQueryFundTransOnce(std::int32_t seqNo, FundTransQueryPtr query);
    FundTransQueryPtr findFundTransQuery(std::int32_t seqNo) const;

    // Copies of bank-balance queries, under their own lock.
    void markQueryBankAvailable(std::int32_t seqNo, BankAvailablePtr query);
    BankAvailablePtr findBankAvailable(std::int32_t seqNo) const;

    // Pending fund transfers, under their own lock.
    void markFundTrans(std::int32_t seqNo, const std::string &bankNo);
    // -1 when no transfer waits under the number, else 0.
    std::int32_t updateFundTransMark(std::int32_t seqNo, const std::string &detail);
    void deleteFundTransMark(std::int32_t seqNo);
    bool isAutoCheck(std::int32_t seqNo) const;
    // A copy of the mark; false when there is none.
    bool findFundTransMark(std::int32_t seqNo, YZZZMark &mark) const;

private:
    std::map<std::string, boost::shared_ptr<Order>> m_removalMarks;
    std::map<std::int32_t, std::string> m_orderMarks;
    std::map<std::int32_t, std::string> m_transactionMarks;
    std::map<std::int32_t, std::string> m_positionMarks;
    std::map<std::int32_t, DateInterval> m_historyOrderMarks;
    std::map<std::int32_t, DateInterval> m_historyTransactionMarks;
    std::map<std::int32_t, FundTransQueryPtr> m_fundTransQueryMarks;
    std::map<std::int32_t, std::string> m_stockAccountMarks;
    std::map<std::int32_t, unsigned char> m_queryFlags;
    std::map<std::int32_t, boost::shared_ptr<YZZZMark>> m_fundTransMarks;
    mutable boost::mutex m_fundTransLock;
    std::map<std::int32_t, BankAvailablePtr> m_bankBalanceMarks;
    mutable boost::mutex m_bankBalanceLock;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
