/*
 * Each request goes out as one message through the sender, unless it is an intraday subscription
 * that joins a series already led by another. History requests are only sent, while subscriptions
 * first register one series per stock in the registry, then send and mark the request as sent. A
 * sector subscription needs the market table to find its stocks, so the series it registers depend
 * on what that table holds at the time of the call. No state is kept here beyond references to the
 * registry and the sender, so both must outlive the router.
 */
#include "control/quotecommander/QuoteRequestRouter.h"

#include <set>
#include <vector>

#include "control/quotecommander/IRequestSender.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

// The whole market, in place of a sector code.
const char *const kWholeMarket = "XXXXXX";

} // namespace

QuoteRequestRouter::QuoteRequestRouter(KxRequestRegistry &registry, IRequestSender &sender)
    : m_registry(registry)
    , m_sender(sender)
{
}

// Only an intraday subscription can return true. False covers a request just sent, one that
// follows a leader still waiting for its history, and one that was dropped, so the caller cannot
// tell these apart by the result.
bool QuoteRequestRouter::syncRequestAux(int seq, int sendSeq, const data::RequestParam &param, bool subscribe,
                                        int type, const MarketTable &markets)
{
    switch (type) {
    case data::STOCKLY:
        // The intraday routes name the first code.
        if (param.codes.empty())
            return false;
        if (subscribe)
            return syncRequestRealTimeStocklyAux(seq, sendSeq, param);
        syncRequestHistoryStocklyAux(sendSeq, param);
        return false;
    case data::DAILY_STOCKLIST:
        if (subscribe)
            syncRequestRealTimeDailyByStockListAux(seq, sendSeq, param);
        else
            syncRequestHistoryDailyAux(sendSeq, param, type);
        return false;
    case data::DAILY_SECTORLIST:
        if (subscribe)
            syncRequestRealTimeDailyBySectorListAux(seq, sendSeq, param, markets);
        else
            syncRequestHistoryDailyAux(sendSeq, param, type);
        return false;
    default:
        return false;
    }
}

// Codes after the first are not sent. The list must not be empty, since front() on an empty vector
// is undefined; the dispatcher checks this before calling.
void QuoteRequestRouter::syncRequestHistoryStocklyAux(int sendSeq, const data::RequestParam &param)
{
    m_sender.requestStockly(param.market, param.codes.front(), param.metaId, param.fieldId, param.start,
                            param.end, false, sendSeq);
}

// Any type other than DAILY_STOCKLIST takes the sector form, so callers must pass one of the two
// daily types.
void QuoteRequestRouter::syncRequestHistoryDailyAux(int sendSeq, const data::RequestParam &param, int type)
{
    // The day-bar messages carry one day, the parameter's start.
    if (type == data::DAILY_STOCKLIST)
        m_sender.requestDailyByStockList(param.market, param.codes, param.metaId, param.fieldId, param.start,
                                         false, sendSeq);
    else
        m_sender.requestDailyBySectorList(param.market, param.codes, param.metaId, param.fieldId, param.start,
                                          false, sendSeq);
}

bool QuoteRequestRouter::registerSeries(int type, const data::RequestParam &param, const std::string &code,
                                        int seq, bool &answered)
{
    // The end of the range belongs to the atom even for day bars, although their messages carry
    // only the start.
    const RequestParamAtom atom(type, param.market, code, param.metaId, param.fieldId, param.start, param.end,
                                true);
    return m_registry.registerSeries(atom, seq, answered);
}

bool QuoteRequestRouter::syncRequestRealTimeStocklyAux(int seq, int sendSeq, const data::RequestParam &param)
{
    bool answered = false;
    // Registration comes before sending because its result decides whether anything is sent. A
    // follower leaves sendSeq unused and is not marked as sent.
    if (registerSeries(data::STOCKLY, param, param.codes.front(), seq, answered)) {
        // The leader's request stands for this one; once its history is in,
        // the store already holds what this one asked for.
        return answered;
    }
    m_sender.requestStockly(param.market, param.codes.front(), param.metaId, param.fieldId, param.start,
                            param.end, true, sendSeq);
    m_registry.markSent(seq);
    return false;
}

void QuoteRequestRouter::syncRequestRealTimeDailyByStockListAux(int seq, int sendSeq,
                                                                const data::RequestParam &param)
{
    // A code named twice is one series; registering it again would make the
    // request follow itself.
    std::set<std::string> registered;
    for (const std::string &code : param.codes) {
        bool answered = false;
        // The result and answered are dropped on purpose of the message: one request covers the
        // whole list, so it is sent even when some of its series already have a leader.
        if (registered.insert(code).second)
            registerSeries(data::DAILY_STOCKLIST, param, code, seq, answered);
    }
    m_sender.requestDailyByStockList(param.market, param.codes, param.metaId, param.fieldId, param.start,
                                     true, sendSeq);
    m_registry.markSent(seq);
}

void QuoteRequestRouter::syncRequestRealTimeDailyBySectorListAux(int seq, int sendSeq,
                                                                 const data::RequestParam &param,
                                                                 const MarketTable &markets)
{
    // value() yields a copy, or a default entry for a market not in the table. The request is
    // still sent in that case.
    const MarketInfo market = markets.value(QString::fromLatin1(param.market.c_str()));
    // Shared by all requested codes, unlike visited below, which starts afresh for each. With
    // sectors A and B both above C, C is walked once under each, but its stocks are registered
    // only the first time.
    std::set<std::string> registered;
    auto registerStock = [&](const std::string &code) {
        bool answered = false;
        if (registered.insert(code).second)
            registerSeries(data::DAILY_SECTORLIST, param, code, seq, answered);
    };
    for (const std::string &sectorCode : param.codes) {
        if (sectorCode == kWholeMarket) {
            for (const auto &stock : market.stocks)
                registerStock(stock.first);
            continue;
        }
        // Breadth first below the sector; a sector met again (server data
        // that forms a cycle, or a sector under two parents) is walked once.
        std::set<std::string> visited;
        std::vector<std::string> queue;
        // An unknown sector leaves the queue empty and registers nothing, yet its code stays in
        // the message.
        if (market.sectors.count(sectorCode)) {
            queue.push_back(sectorCode);
            visited.insert(sectorCode);
        }
        // The queue grows during the loop, so it is walked by index; push_back could invalidate an
        // iterator. If A lists B and C, and B lists C again, the queue ends as A, B, C.
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const SectorInfo &sector = market.sectors.at(queue[next]);
            for (const std::string &stock : sector.stocks)
                registerStock(stock);
            for (const std::string &child : sector.children) {
                // Children without an entry must be skipped here, because at() above would throw
                // for them.
                if (!market.sectors.count(child))
                    continue;
                if (visited.insert(child).second)
                    queue.push_back(child);
                else
                    kxlib::kStdFileLog.debug(boost::format("Sector %1% met twice below %2%; walked once")
                                             % child % sectorCode);
            }
        }
    }
    m_sender.requestDailyBySectorList(param.market, param.codes, param.metaId, param.fieldId, param.start,
                                      true, sendSeq);
    m_registry.markSent(seq);
}

} // namespace quote
} // namespace control
} // namespace client2
