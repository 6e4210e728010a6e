#include "control/quotecommander/QuoteReferenceLoader.h"

#include <algorithm>

#include "control/quotecommander/ColumnDecoders.h"
#include "control/quotecommander/DataDefinitions.h"
#include "control/quotecommander/IRequestSender.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "data/fast/DataType.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

using ::data::fast::kLastCloseMeta;
using ::data::fast::kSectorListMeta;
using ::data::fast::kStockListMeta;
using ::data::fast::kTradeDateMeta;

// The whole market, in place of a code list.
const char *const kWholeMarket = "XXXXXX";
// The open end of a trade-day request: 2^31 - 16.
constexpr int kOpenEnd = 2147483632;

const char *const kDefaultMarkets[] = {"SH", "SZ", "IF", "BK"};
// Sector lists are loaded from the start; the commander only asks again.
const char *const kSectorMarket = "BK";
const char *const kTradeDateMarkets[] = {"SH", "SZ", "IF"};

const std::vector<int> kTradeDateFlags = {1};
const std::vector<int> kStockListFlags = {2, 3};
const std::vector<int> kSectorListFlags = {4, 5, 6};
const std::vector<int> kLastCloseFlags = {7, 8, 9, 10, 11};
const int kLastCloseFields[] = {1, 2, 3, 6, 7};

int lastCloseFlag(int fieldId)
{
    switch (fieldId) {
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 9;
    case 6:
        return 10;
    case 7:
        return 11;
    default:
        return 0;
    }
}

double *lastCloseValue(StockReferenceInfo &stock, int fieldId)
{
    switch (fieldId) {
    case 1:
        return &stock.previousClose;
    case 2:
        return &stock.value2;
    case 3:
        return &stock.value3;
    case 6:
        return &stock.value6;
    case 7:
        return &stock.value7;
    default:
        return nullptr;
    }
}

bool isDefaultMarket(const QString &market)
{
    for (const char *known : kDefaultMarkets) {
        if (market == QLatin1String(known))
            return true;
    }
    return false;
}

MarketInfo defaultMarket(const QString &market)
{
    MarketInfo info;
    info.code = market;
    info.tradeDay = 0;
    info.status = 0;
    if (market == QLatin1String(kSectorMarket)) {
        for (int flag = 1; flag <= MarketInfo::kReceivedFlagCount; ++flag)
            info.setReceived(flag);
    }
    return info;
}

} // namespace

QuoteReferenceLoader::QuoteReferenceLoader(KxRequestRegistry &registry, IRequestSender &sender,
                                           std::function<qint32()> nextSeq)
    : m_registry(registry)
    , m_sender(sender)
    , m_nextSeq(std::move(nextSeq))
    , m_curTradeDay(0)
{
}

void QuoteReferenceLoader::syncInitMarketInfo()
{
    m_marketTable.clear();
    for (const char *market : kDefaultMarkets)
        m_marketTable.insert(QLatin1String(market), defaultMarket(QLatin1String(market)));
}

void QuoteReferenceLoader::clear()
{
    m_marketTable.clear();
    m_curTradeDay = -1;
    m_loadDay = 0;
}

void QuoteReferenceLoader::forgetTradeDay()
{
    m_curTradeDay = -1;
}

QuoteReferenceLoader::MarketStatus QuoteReferenceLoader::applyMarketStatus(const QString &market, qint32 day,
                                                                           qint32 status)
{
    // Only the four markets are loaded and checked; an entry for any other
    // could never be marked loaded and would hold the login for ever.
    if (!isDefaultMarket(market)) {
        kxlib::kStdFileLog.warn(
            boost::format("Market status of unknown market %1% ignored (day %2%, status %3%)")
            % market.toLatin1().constData() % day % status);
        return MarketStatus::Ignored;
    }
    if (m_curTradeDay < day) {
        m_curTradeDay = day;
        m_registry.setTradingDay(day);
    }
    MarketInfo &entry = marketEntry(market);
    const bool held = entry.tradeDay > 0;
    // An entry never goes back: a server of the group still on the day
    // before (a reconnect may land on any of them) has nothing to say about
    // data loaded for a later day.
    if (day <= entry.tradeDay)
        return MarketStatus::Unchanged;
    entry.tradeDay = day;
    entry.status = status;
    // A change of day is judged against the day the data is loaded for,
    // which outlives the entries' reset at a reload: the markets that
    // announce the same new day after the first are part of the reload it
    // started, and servers that disagree never make the data reload in turn.
    if (day <= m_loadDay)
        return MarketStatus::Unchanged;
    // A day later than the one an entry holds is a new trade day whatever
    // the status: a client that logs in again after the change (a reconnect
    // across midnight) hears of the new day only as the status of now. A
    // fresh entry (day 0) is being loaded, for the newest day heard, and has
    // nothing stale.
    m_loadDay = day;
    return status == 1 || held ? MarketStatus::NewTradeDay : MarketStatus::Unchanged;
}

void QuoteReferenceLoader::syncRequestTradeDates()
{
    for (const char *market : kTradeDateMarkets) {
        const qint32 seq = m_nextSeq();
        m_sender.requestStockly(market, kWholeMarket, kTradeDateMeta, 1, 0, kOpenEnd, false, seq);
        m_registry.recordReference(seq, QLatin1String(market), kTradeDateMeta, 1);
        kxlib::kStdFileLog.debug(boost::format("Request Market %1% tradedatelist") % market);
    }
}

void QuoteReferenceLoader::syncRequestStockList()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.find(key);
        const std::string market = it->code.toLatin1().toStdString();
        qint32 seq = m_nextSeq();
        it->tradeDay = m_curTradeDay;
        m_sender.requestDailyBySectorList(market, wholeMarket, kStockListMeta, 1, m_curTradeDay, false, seq);
        m_registry.recordReference(seq, it->code, kStockListMeta, 1);
        seq = m_nextSeq();
        m_sender.requestDailyBySectorList(market, wholeMarket, kStockListMeta, 2, m_curTradeDay, false, seq);
        m_registry.recordReference(seq, it->code, kStockListMeta, 2);
    }
}

void QuoteReferenceLoader::syncRequestSectorList()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.constFind(key);
        const std::string market = it->code.toLatin1().toStdString();
        for (int field = 1; field <= 3; ++field) {
            const qint32 seq = m_nextSeq();
            m_sender.requestDailyBySectorList(market, wholeMarket, kSectorListMeta, field, 0, false, seq);
            m_registry.recordReference(seq, it->code, kSectorListMeta, field);
        }
        kxlib::kStdFileLog.debug(boost::format("Request %1% Sectorlist") % market);
    }
}

void QuoteReferenceLoader::syncRequestLastClose()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.find(key);
        const std::string market = it->code.toLatin1().toStdString();
        it->tradeDay = m_curTradeDay;
        for (int field : kLastCloseFields) {
            const qint32 seq = m_nextSeq();
            m_sender.requestDailyBySectorList(market, wholeMarket, kLastCloseMeta, field, m_curTradeDay,
                                              false, seq);
            m_registry.recordReference(seq, it->code, kLastCloseMeta, field);
            if (field == 3)
                kxlib::kStdFileLog.debug(boost::format("Request %1% LastClose") % market);
        }
    }
}

QStringList QuoteReferenceLoader::loadingOrder() const
{
    // BK counts as loaded from the start, so a step may end before its
    // answers are in: asked first, they are answered before the answers that
    // end the step, and the record built on entering WORKING holds them.
    QStringList order;
    if (m_marketTable.contains(QLatin1String(kSectorMarket)))
        order.append(QLatin1String(kSectorMarket));
    for (const char *market : kDefaultMarkets) {
        if (market != std::string(kSectorMarket) && m_marketTable.contains(QLatin1String(market)))
            order.append(QLatin1String(market));
    }
    for (auto it = m_marketTable.cbegin(); it != m_marketTable.cend(); ++it) {
        if (!order.contains(it.key()))
            order.append(it.key());
    }
    return order;
}

bool QuoteReferenceLoader::allMarketsHold(const std::vector<int> &flags) const
{
    for (auto it = m_marketTable.cbegin(); it != m_marketTable.cend(); ++it) {
        for (int flag : flags) {
            if (!it->isReceived(flag))
                return false;
        }
    }
    return true;
}

bool QuoteReferenceLoader::isTradedateOkay() const
{
    return allMarketsHold(kTradeDateFlags);
}

bool QuoteReferenceLoader::isStocklistOkay() const
{
    return allMarketsHold(kStockListFlags);
}

bool QuoteReferenceLoader::isSectorlistOkay() const
{
    return allMarketsHold(kSectorListFlags);
}

bool QuoteReferenceLoader::isLastCloseOkay() const
{
    return allMarketsHold(kLastCloseFlags);
}

MarketInfo &QuoteReferenceLoader::marketEntry(const QString &market)
{
    auto found = m_marketTable.find(market);
    if (found == m_marketTable.end())
        found = m_marketTable.insert(market, defaultMarket(market));
    return *found;
}

bool QuoteReferenceLoader::handleReferenceAnswer(const ReferenceRequest &record,
                                                 const std::vector<quint8> &body, Event &ready)
{
    try {
        switch (record.metaId) {
        case kTradeDateMeta:
            handleTradeDates(record.market, body);
            break;
        case kStockListMeta:
            handleStockList(record.market, record.fieldId, body);
            break;
        case kSectorListMeta:
            handleSectorList(record.market, record.fieldId, body);
            break;
        case kLastCloseMeta:
            handleLastClose(record.market, record.fieldId, body);
            break;
        default:
            return false;
        }
    } catch (const kxexception::KxException &error) {
        kxlib::kStdFileLog.warn(boost::format("Recv %1% answer of meta %2% field %3% unreadable: %4%")
                                % record.market.toLatin1().constData() % record.metaId % record.fieldId
                                % error.message);
    }
    switch (record.metaId) {
    case kTradeDateMeta:
        ready = TRADEDATESREADY;
        return isTradedateOkay();
    case kStockListMeta:
        ready = STOCKLISTREADY;
        return isStocklistOkay();
    case kSectorListMeta:
        ready = SECTORLISTREADY;
        return isSectorlistOkay();
    default:
        ready = LASTCLOSEREADY;
        return isLastCloseOkay();
    }
}

void QuoteReferenceLoader::handleTradeDates(const QString &market, const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% tradedatelist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    entry.setReceived(1);
    int pos = 0;
    std::vector<int> days;
    decompressTradeList(*installedDefinitions(), body, pos, days);
    entry.tradeDays.insert(entry.tradeDays.end(), days.begin(), days.end());
    if (!entry.tradeDays.empty() && entry.tradeDays.back() < m_curTradeDay)
        entry.tradeDays.push_back(m_curTradeDay);
    if (market == QLatin1String("SH")) {
        MarketInfo &sectors = marketEntry(QLatin1String(kSectorMarket));
        sectors.tradeDays = entry.tradeDays;
        sectors.tradeDay = entry.tradeDay;
    }
}

void QuoteReferenceLoader::handleStockList(const QString &market, int fieldId,
                                           const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% stocklist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    if (fieldId != 1 && fieldId != 2)
        return;
    entry.setReceived(fieldId == 1 ? 2 : 3);
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    decompressStockList(*installedDefinitions(), body, pos, fieldId, codes, texts);
    const std::size_t count = std::min(codes.size(), texts.size());
    // Answers list a market's codes in order: each is placed right after the
    // one before, without a search.
    auto hint = entry.stocks.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const auto stock = entry.stocks.try_emplace(hint, codes[i]);
        (fieldId == 1 ? stock->second.secondText : stock->second.name) = std::move(texts[i]);
        hint = std::next(stock);
    }
}

void QuoteReferenceLoader::handleSectorList(const QString &market, int fieldId,
                                            const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% sectorlist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    int pos = 0;
    std::vector<std::string> codes;
    if (fieldId == 1) {
        entry.setReceived(4);
        std::vector<std::string> names;
        decompressSectorList(*installedDefinitions(), body, pos, fieldId, codes, names);
        const std::size_t count = std::min(codes.size(), names.size());
        for (std::size_t i = 0; i < count; ++i) {
            SectorInfo &sector = entry.sectors[codes[i]];
            sector.code = codes[i];
            sector.name = names[i];
        }
    } else if (fieldId == 2 || fieldId == 3) {
        entry.setReceived(fieldId == 2 ? 5 : 6);
        std::vector<std::vector<std::string>> lists;
        decompressSectorList(*installedDefinitions(), body, pos, fieldId, codes, lists);
        const std::size_t count = std::min(codes.size(), lists.size());
        for (std::size_t i = 0; i < count; ++i) {
            SectorInfo &sector = entry.sectors[codes[i]];
            sector.code = codes[i];
            (fieldId == 2 ? sector.children : sector.stocks) = lists[i];
        }
    }
}

void QuoteReferenceLoader::handleLastClose(const QString &market, int fieldId,
                                           const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% lastclose") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    const int flag = lastCloseFlag(fieldId);
    if (flag == 0)
        return;
    entry.setReceived(flag);
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<double> values;
    decompressLastClose(*installedDefinitions(), body, pos, fieldId, codes, values);
    const std::size_t count = std::min(codes.size(), values.size());
    // In the order of the stock list as a rule: each code is tried right
    // after the one before first.
    auto next = entry.stocks.begin();
    for (std::size_t i = 0; i < count; ++i) {
        auto stock
            = next != entry.stocks.end() && next->first == codes[i] ? next : entry.stocks.find(codes[i]);
        if (stock == entry.stocks.end())
            continue;
        *lastCloseValue(stock->second, fieldId) = values[i];
        next = std::next(stock);
    }
}

} // namespace quote
} // namespace control
} // namespace client2
