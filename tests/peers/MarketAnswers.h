#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <QByteArray>
#include <QtGlobal>

#include "peers/MarketValues.h"
#include "peers/PricePath.h"
#include "peers/SyntheticMarket.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace kxpeer {

// The package types the market speaks.
enum PackageType : quint16 {
    kLogout = 0x0002,
    kKeepAlive = 0x0006,
    kAddressRequest = 0x0024,
    kAddressOffer = 0x1043,
    kAddressInfo = 0x1039,
    kMarketStatus = 0x0011,
    kMonitor = 0x0028,
    kHistory = 0x4001,
    kStocklyRequest = 0x3001,
    kDailyByStocks = 0x3002,
    kDailyBySectors = 0x3003,
    kCancel = 0x3010,
    kRealtimeDaily = 0x4002,
    kRealtimeStockly = 0x4003,
};

// Seconds in a day.
constexpr qint32 kDay = 86400;

// A quote request as it arrived.
struct MarketRequest
{
    int connection = 0;
    quint16 type = 0;
    std::string market;
    std::vector<std::string> codes;
    int meta = 0;
    int field = 0;
    int start = 0;
    int end = 0; // intraday requests only
    bool subscribe = false;
    int seq = 0;
};

// A reading of the market clock: the current day, the session second
// reached, and the time nothing of an answer may pass.
struct MarketMoment
{
    qint32 day = 0;
    int second = 0;
    qint32 limit = 0;
};

// The bodies the synthetic market answers and pushes with, written with the
// record encoder of the definitions installed in this program's compressor
// module: reference columns, status records, series and day bars as at a
// reading of the clock, ticks and day-bar increases.
class MarketAnswers
{
public:
    static constexpr int kStatusMeta = 30;
    static constexpr int kMaxSeriesPoints = 20000;

    MarketAnswers(std::shared_ptr<const SyntheticMarket> market,
                  boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser);

    // Whether definitions define the status and reference metas with the
    // fields and value types written here; otherwise the reason.
    static bool usable(const std::string &dataDefText, std::string &problem);
    static bool isReferenceMeta(int meta);

    const SyntheticMarket &market() const { return *m_market; }
    const MarketValues &values() const { return m_values; }

    // Whether a reference request is answered for the whole market, whatever
    // its codes: the sector and trade-day lists always, the others when they
    // name "XXXXXX".
    static bool answersWholeMarket(const MarketRequest &request);
    // A reference answer for the whole market or, with codes, for those of
    // them the market holds, in their order.
    QByteArray referenceBody(const std::string &market, int meta, int field, qint32 day,
                             const std::vector<std::string> *codes = nullptr) const;
    // The day a reference request is answered for: the day it asks for;
    // the current day for the trade dates and for a request of no day.
    static qint32 referenceDay(const MarketRequest &request, qint32 currentDay);
    // The reference answer of a request for its day: lists of stocks, or
    // sectors for their members, get those stocks; the sector list is always
    // whole. The previous close of a day not traded or not reached has no
    // rows.
    QByteArray referenceAnswer(const MarketRequest &request, qint32 currentDay) const;
    QByteArray statusBody(const std::string &market, qint32 day, qint32 status) const;
    // Series or day bars as at the moment; nothing for codes the market does
    // not list, nor for a day a security did not trade or the moment has not
    // reached. Dates may be given as YYYYMMDD or in seconds.
    QByteArray dataBody(const MarketRequest &request, const MarketMoment &moment) const;
    // One tick of a series with the fields (the definitions' own, ascending),
    // the tick before it at fromSecond of the moment's day; empty when none
    // of them can be written or the market does not list the code.
    QByteArray tickBody(const std::string &market, const std::string &code, int meta,
                        const std::vector<int> &fields, int fromSecond, const MarketMoment &moment) const;
    // The day-bar increases of a subscription's field since fromSecond;
    // nothing for a subscription to another day.
    QByteArray increaseBody(const MarketRequest &subscription, int fromSecond,
                            const MarketMoment &moment) const;
    // Whether a subscription's series moves on the day: a day bar's is that
    // day's, an intraday one reaches it.
    static bool movesOn(const MarketRequest &subscription, qint32 day);

    // A field's value at a time of the moment's day or before: the current
    // day's point of a daily meta, the current day named as a day and the
    // minute in progress stand where the clock is; empty after the moment's
    // day.
    boost::any valueAt(int meta, int field, const std::string &code, qint32 time, const MarketMoment &moment,
                       const std::string &market = std::string()) const;
    // Whether the code has values of its own for the day as at the moment:
    // a day it traded, not after the moment's.
    bool hasDay(const std::string &code, qint32 day, const MarketMoment &moment,
                const std::string &market = std::string()) const;
    // Time tags of an intraday request up to the moment's limit: trading
    // minutes of the weekdays for a real-time meta, weekday starts for the
    // others, none before the market's first trade day; a negative start
    // takes that many points up to end. The minute in progress carries the
    // limit's own time.
    std::vector<qint32> seriesTimes(int meta, int start, int end, const MarketMoment &moment) const;
    // The stocks a day-bar request covers, in answer order.
    std::vector<std::string> dailyCodes(const MarketRequest &request) const;

private:
    std::shared_ptr<const SyntheticMarket> m_market;
    MarketValues m_values;
};

} // namespace kxpeer
