#include "canvas/manager/DataManager.h"

#include <algorithm>
#include <cstdio>

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "control/quotecommander/QuoteInitData.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/Manager.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace manager {

using ui::manager::DailyRows;
using ui::manager::StocklySeries;

namespace {

DataManager *g_instance = nullptr;

const char kTradeMarket[] = "SH";
// A multi-day page takes every day its trade days allow.
constexpr int kAllDays = 1048576;

} // namespace

constexpr int DataManager::kMultiDayKeys[];

DataManager &DataManager::getInstance()
{
    static DataManager instance;
    g_instance = &instance;
    return instance;
}

DataManager *DataManager::existingInstance()
{
    return g_instance;
}

DataManager::DataManager(ui::manager::IKxQuoteDataMgr *quotes, QObject *parent)
    : QObject(parent)
    , m_quotes(nullptr)
    , m_quotesSet(false)
{
    if (quotes)
        setQuoteDataMgr(quotes);
}

DataManager::~DataManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void DataManager::setQuoteDataMgr(ui::manager::IKxQuoteDataMgr *quotes)
{
    if (auto *previous = dynamic_cast<ui::manager::KxQuoteDataMgrImp *>(m_quotes))
        disconnect(previous, nullptr, this, nullptr);
    m_quotes = quotes;
    m_quotesSet = true;
    auto *imp = dynamic_cast<ui::manager::KxQuoteDataMgrImp *>(quotes);
    if (!imp)
        return;
    connect(imp, &ui::manager::KxQuoteDataMgrImp::sigReferenceData, this, &DataManager::slotReferenceData);
    // The login usually completes before the first canvas asks for data.
    if (imp->initData())
        slotReferenceData(imp->initData());
}

ui::manager::IKxQuoteDataMgr *DataManager::quoteDataMgr()
{
    if (!m_quotesSet && this == g_instance) {
        ui::manager::Manager *services = ui::manager::Manager::instance();
        setQuoteDataMgr(services ? services->quoteDataMgr() : nullptr);
    }
    return m_quotes;
}

// --- requests ---------------------------------------------------------------

void DataManager::requestDailyData(const ui::manager::DailyRequestParam &param,
                                   QPointer<command::IRequest> request, int &id)
{
    ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr();
    if (!quotes)
        return;
    DailyRows rows;
    bool complete = false;
    quotes->requestDaily(rows, param, this, &id, &complete);
    std::printf("%s %d %d\n", "canvas::manager::DataManager::requestDailyData", id, complete ? 1 : 0);
    addPending(id, request);
    // What the store held goes on only when it is the whole table: answers of
    // some fields may be in before the last field is asked for, and passed on
    // as a complete answer that part would stand for the table (the sector
    // tree is built once, from the first answer). The tree answers the whole
    // table when its last field comes.
    if (complete && !rows.empty() && request) {
        if (auto *receiver = dynamic_cast<ui::manager::IDailyReceiver *>(request.data()))
            receiver->onDailyData(id, ui::manager::DailyComplete, rows);
    }
}

void DataManager::requestStocklyData(const ui::manager::StocklyRequestParam &param,
                                     QPointer<command::IRequest> request, int &id)
{
    ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr();
    if (!quotes)
        return;
    StocklySeries series;
    bool complete = false;
    quotes->requestStockly(series, param, this, nullptr, &id, &complete);
    addPending(id, request);
    // What the store held goes on only when it is the whole series: with some
    // fields still asked for, their columns would be empty and read as 0, and
    // a receiver may act on the first answer it gets. The tree answers the
    // whole series when its last part comes.
    if (complete && !series.empty() && request) {
        if (auto *receiver = dynamic_cast<ui::manager::IStocklyReceiver *>(request.data()))
            receiver->onStocklyData(id, ui::manager::MergeReplace, series);
    }
}

void DataManager::unrequest(int &id)
{
    if (id < 0)
        return;
    std::printf("%s %d\n", "canvas::manager::DataManager::unrequest", id);
    const auto found = findPending(id);
    if (found != m_pending.end() && found->id == id)
        m_pending.erase(found);
    if (ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr())
        quotes->cancelRequest(id);
    id = -1;
}

bool DataManager::isPending(int id) const
{
    const auto found
        = std::lower_bound(m_pending.begin(), m_pending.end(), id,
                           [](const PendingRequest &entry, int value) { return entry.id < value; });
    return found != m_pending.end() && found->id == id;
}

std::deque<DataManager::PendingRequest>::iterator DataManager::findPending(int id)
{
    return std::lower_bound(m_pending.begin(), m_pending.end(), id,
                            [](const PendingRequest &entry, int value) { return entry.id < value; });
}

void DataManager::addPending(int id, const QPointer<command::IRequest> &request)
{
    // A refused request has no id and never answers.
    if (id < 0)
        return;
    // Ids grow, so appending keeps the queue sorted; an id met again
    // replaces its entry.
    const auto found = findPending(id);
    if (found != m_pending.end() && found->id == id)
        found->request = request;
    else
        m_pending.insert(found, PendingRequest {id, request});
}

command::IRequest *DataManager::routeTarget(int id)
{
    const auto found = findPending(id);
    if (found == m_pending.end() || found->id != id)
        return nullptr;
    if (found->request)
        return found->request.data();
    // Its request went without withdrawing: nobody will ever take these
    // answers, so the server need not send them.
    m_pending.erase(found);
    if (m_quotes)
        m_quotes->cancelRequest(id);
    return nullptr;
}

void DataManager::onDailyData(int id, int backType, const DailyRows &rows)
{
    if (auto *receiver = dynamic_cast<ui::manager::IDailyReceiver *>(routeTarget(id)))
        receiver->onDailyData(id, backType, rows);
}

void DataManager::onStocklyData(int id, int mergeType, StocklySeries &series)
{
    if (auto *receiver = dynamic_cast<ui::manager::IStocklyReceiver *>(routeTarget(id)))
        receiver->onStocklyData(id, mergeType, series);
}

// --- dates -------------------------------------------------------------------

int DataManager::tradeDate(const std::string &market)
{
    ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr();
    return quotes ? quotes->getTradeDate(market) : kUnknownDate;
}

int DataManager::currentDate(int key)
{
    const auto found = m_currentDates.find(key);
    if (found != m_currentDates.end())
        return found->second;
    const int date = tradeDate(kTradeMarket);
    // Until the reference data arrive the date is unknown; keeping it would
    // pin the key to it for good.
    if (date != kUnknownDate)
        m_currentDates[key] = date;
    return date;
}

bool DataManager::setCurrentDate(int key, int date)
{
    const auto found = m_currentDates.find(key);
    const bool changed = found == m_currentDates.end() || found->second != date;
    m_currentDates[key] = date;
    if (changed) {
        const int n = isMultiDayPage(key) ? kAllDays : int(dayList(key).size());
        rebuildDayList(key, n);
    }
    return changed;
}

int DataManager::resolveDate(int key, int mode, int offset)
{
    if (mode == kModeFixedDate)
        return utils::dateTimeToSeconds(0, kFixedDate);
    if (mode == kModeTradeDate)
        return tradeDate(kTradeMarket);
    if (mode < 0)
        offset += -mode;
    if (offset < 1)
        return currentDate(key);
    const std::vector<int> days = tradeDays(key);
    const int current = currentDate(key);
    const auto found = std::lower_bound(days.begin(), days.end(), current);
    if (found == days.end() || *found != current)
        return 0;
    const long long i = found - days.begin();
    // The first trade day counts too.
    return i - offset >= 0 ? days[std::size_t(i - offset)] : 0;
}

std::vector<int> DataManager::tradeDays(int key)
{
    const int today = tradeDate(kTradeMarket);
    auto found = m_tradeDayLists.find(key);
    if (found == m_tradeDayLists.end()) {
        std::vector<int> days;
        if (ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr()) {
            const std::vector<int32_t> all = quotes->getTradeDates(kTradeMarket);
            days.assign(all.begin(), all.end());
        }
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        if (!days.empty() && days.front() == 0)
            days.erase(days.begin());
        // Without reference data there is nothing worth keeping.
        if (today == kUnknownDate)
            return days;
        found = m_tradeDayLists.emplace(key, std::move(days)).first;
    }
    std::vector<int> &days = found->second;
    // A new trade day joins at the end; the unknown date never does.
    if (today != kUnknownDate && (days.empty() || days.back() < today))
        days.push_back(today);
    return days;
}

bool DataManager::setTradeDays(int key, const std::vector<int> &days)
{
    const std::vector<int> previous = tradeDays(key);
    m_tradeDayLists[key] = days;
    return previous == days;
}

std::vector<int> DataManager::dayList(int key)
{
    const auto found = m_dayLists.find(key);
    if (found != m_dayLists.end() && !found->second.empty())
        return found->second;
    if (isMultiDayPage(key))
        return found != m_dayLists.end() ? found->second : std::vector<int>();
    return rebuildDayList(key, 1);
}

void DataManager::setDayList(int key, const std::vector<int> &days)
{
    m_dayLists[key] = days;
    if (days.empty())
        TimeAxisManager::getInstance().setFactors(key, {});
}

std::vector<int> DataManager::rebuildDayList(int key, int n)
{
    const bool multi = isMultiDayPage(key);
    n = std::min(std::max(n, 1), multi ? kMaxMultiDays : kMaxDays);
    const std::vector<int> days = tradeDays(key);
    if (multi && !days.empty()) {
        const int last = utils::secondsToDate(days.back());
        const int months = last / 10000 * 12 + (last % 10000 / 100 - 1) - kMultiDayMonths;
        const int fromDate = (months / 12) * 10000 + (months % 12 + 1) * 100 + 1;
        const int from
            = std::max(utils::dateTimeToSeconds(0, fromDate), utils::dateTimeToSeconds(0, kEarliestMultiDay));
        const auto first = std::lower_bound(days.begin(), days.end(), from);
        n = first == days.end() ? int(days.size()) : int(days.end() - first);
    }
    std::vector<int> list;
    const int current = currentDate(key);
    const auto found = std::lower_bound(days.begin(), days.end(), current);
    if (found != days.end() && *found == current) {
        for (auto it = found + 1; it != days.begin() && int(list.size()) < n;)
            list.push_back(*--it);
    }
    m_dayLists[key] = list;
    return list;
}

bool DataManager::isMultiDayPage(int key)
{
    return key == kMultiDayKeys[0] || key == kMultiDayKeys[1];
}

void DataManager::slotReferenceData(QSharedPointer<client2::control::quote::QuoteInitData> initData)
{
    SectorManager::getInstance().setInitData(initData);
    // Another trade day in the data: a later one, whether announced while
    // working or found at a login or reconnect after the change, or an
    // earlier one, from a login to a server of the group still on the day
    // before, whose trade days end there. Every key that showed the current
    // day follows the data's day, so that it shows that day with its data;
    // one on a day the user picked stays there.
    const int before = m_tradeDateSeen;
    const int today = tradeDate(kTradeMarket);
    const bool moved = before != kUnknownDate && today != kUnknownDate && today != before;
    if (moved) {
        for (auto &entry : m_currentDates) {
            if (entry.second == before)
                entry.second = today;
        }
    }
    if (today != kUnknownDate)
        m_tradeDateSeen = today;
    // Trade days and day lists made before the dates were known are empty or
    // stale: build them again from the new reference data.
    m_tradeDayLists.clear();
    std::vector<std::pair<int, int>> rebuild;
    for (const auto &entry : m_dayLists)
        rebuild.emplace_back(entry.first, isMultiDayPage(entry.first) ? kAllDays : int(entry.second.size()));
    for (const auto &entry : rebuild)
        rebuildDayList(entry.first, entry.second);
    if (moved)
        emit sigTradeDayMoved(before, today);
}

// --- look-ups ------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> DataManager::defaultStockList() const
{
    return SectorManager::getInstance().stockList(SectorManager::kIndexList);
}

QString DataManager::stockName(const std::string &market, const std::string &code)
{
    ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr();
    ui::manager::IKxQuoteDataMgr::StockReferenceInfo info;
    if (!quotes || !quotes->getStockReferenceInfo(market, code, info))
        return QString();
    return utils::fromGbkString(info.name);
}

double DataManager::referenceValue(const std::string &market, const std::string &code)
{
    ui::manager::IKxQuoteDataMgr *quotes = quoteDataMgr();
    ui::manager::IKxQuoteDataMgr::StockReferenceInfo info;
    if (!quotes || !quotes->getStockReferenceInfo(market, code, info))
        return 0;
    // A price the server did not deliver is as unknown as the stock.
    return info.previousClose == info.notDelivered() ? 0 : info.previousClose;
}

std::pair<int, int> DataManager::stocklyMetaPair(const std::string &market, const std::string &code)
{
    if (utils::isIndexCode(QString::fromStdString(market), QString::fromStdString(code)))
        return {2, 1};
    return {1, 1};
}

} // namespace manager
} // namespace canvas
