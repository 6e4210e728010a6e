#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "control/quotecommander/QuoteFsmTypes.h"
#include "control/quotecommander/QuoteInitData.h"

namespace client2 {
namespace control {
namespace quote {

class IRequestSender;
class KxRequestRegistry;
struct ReferenceRequest;

// The reference data the quote commander loads after each login, market by
// market: the market table and the current trade day, the requests of each
// loading step, and the reading of their answers into the table. The
// commander's machine decides when a step runs; this class only says when
// an answer completes its step. Used only in the commander's thread.
class QuoteReferenceLoader
{
public:
    // What a market-status message meant for the load.
    enum class MarketStatus {
        // A market outside the four that are loaded: nothing was recorded.
        Ignored,
        // No new trade day was announced.
        Unchanged,
        // The market starts a new trade day: the loaded data is stale.
        NewTradeDay
    };

    // Requests go out through sender and are recorded in registry under
    // numbers from nextSeq.
    QuoteReferenceLoader(KxRequestRegistry &registry, IRequestSender &sender,
                         std::function<qint32()> nextSeq);

    // Empties the table and enters the default markets "SH", "SZ", "IF" and
    // "BK"; "BK" counts as loaded from the start.
    void syncInitMarketInfo();
    // Empties the table and forgets the trade day (-1, so that the next
    // status message sets it again) and the day the data was loaded for.
    void clear();
    void forgetTradeDay();

    // Raises the current trade day (and the registry's window) and records
    // day and status in the market's entry when the day is later than the
    // entry's. A new trade day is a day later than the one the data is
    // loaded for, announced with status 1 or found while data is held; each
    // is reported once, whichever market brings it first.
    MarketStatus applyMarketStatus(const QString &market, qint32 day, qint32 status);

    void syncRequestTradeDates();
    void syncRequestStockList();
    void syncRequestSectorList();
    void syncRequestLastClose();

    // Reads a reference answer into the table. The flag of the answer is set
    // before its columns are read, so an answer that cannot be read (a
    // definition lookup that throws is logged) still counts. True, with the
    // group's ready event, when the answer completes its group; false for a
    // meta that is not reference data or a group still waiting.
    bool handleReferenceAnswer(const ReferenceRequest &record, const std::vector<quint8> &body, Event &ready);

    // True when every market of the table holds every flag of the group
    // (true for an empty table).
    bool isTradedateOkay() const;
    bool isStocklistOkay() const;
    bool isSectorlistOkay() const;
    bool isLastCloseOkay() const;

    const MarketTable &marketTable() const { return m_marketTable; }
    // The market's entry, entered with all flags clear when missing.
    MarketInfo &marketEntry(const QString &market);
    qint32 currentTradeDay() const { return m_curTradeDay; }

    // The markets in the order their requests go out.
    QStringList loadingOrder() const;

private:
    void handleTradeDates(const QString &market, const std::vector<quint8> &body);
    void handleStockList(const QString &market, int fieldId, const std::vector<quint8> &body);
    void handleSectorList(const QString &market, int fieldId, const std::vector<quint8> &body);
    void handleLastClose(const QString &market, int fieldId, const std::vector<quint8> &body);
    bool allMarketsHold(const std::vector<int> &flags) const;

    KxRequestRegistry &m_registry;
    IRequestSender &m_sender;
    std::function<qint32()> m_nextSeq;
    MarketTable m_marketTable;
    qint32 m_curTradeDay;
    // The newest day a market entry took since the last clear: the day the
    // data held, or being loaded, is for. 0 before any.
    qint32 m_loadDay = 0;
};

} // namespace quote
} // namespace control
} // namespace client2
