/*
 * Requests intraday series for a list of stocks and keeps the merged result. setTimeRange has to
 * come first, as it creates the m_param that addSubRequest, updateDates and request work on and
 * without which they do nothing. Answers enter through onStocklyData, are merged into m_cache and
 * go to the notify target, then the owner is told; replay sends the cache again without a new
 * request. updateStock compares the stock references and dates with m_param and, on a difference,
 * drops the cache and withdraws the request.
 */
#include "canvas/data/StocklyRequest.h"

#include <limits>

#include <QPointer>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "kxlib/TimeHelpers.h"

namespace canvas {
namespace data {

using manager::DataManager;
using ui::manager::StocklySeries;

namespace {

// 23:59:59, counted in seconds from the start of the day.
constexpr int kLastSecondOfDay = 86399;
// The earliest day of the intraday history.
constexpr int kFirstHistoryDate = 20050104;

} // namespace

StocklyRequest::StocklyRequest(std::weak_ptr<command::INotify> owner, bool wholeDay)
    : DataRequest(std::move(owner))
    , m_wholeDay(wholeDay)
{
}

int StocklyRequest::endOfRange(int day) const
{
    // The unknown trade date (the largest int) stays as it is instead of
    // overflowing.
    if (!m_wholeDay || day > std::numeric_limits<int>::max() - kLastSecondOfDay)
        return day;
    return day + kLastSecondOfDay;
}

void StocklyRequest::setTimeRange(int startMode, int endMode)
{
    m_startMode = startMode;
    m_endMode = endMode;
    m_param = std::make_shared<ui::manager::StocklyRequestParam>();
    const int day = DataManager::getInstance().tradeDate("SH");
    m_param->end = endOfRange(day);
    // A provisional range until updateDates resolves the two modes: the trade day alone for end
    // mode 0, otherwise everything since the first history day.
    m_param->start = endMode == 0 ? day : utils::dateTimeToSeconds(0, kFirstHistoryDate);
}

void StocklyRequest::addSubRequest(int metaId, int fieldId, bool subscribe,
                                   const std::shared_ptr<GetCode> &stockRef)
{
    if (!m_param)
        return;
    ui::manager::StocklySubParam sub;
    if (stockRef) {
        sub.market = stockRef->market();
        sub.code = stockRef->code();
    }
    sub.metaId = metaId;
    sub.fieldId = fieldId;
    sub.subscribe = subscribe;
    m_param->subParams.push_back(sub);
    // Pushed even when null, so that this list grows in step with the sub-parameters; updateStock
    // pairs the two by index and leaves an entry without a reference alone.
    m_stockRefs.push_back(stockRef);
}

void StocklyRequest::request()
{
    if (!m_param || isIssued())
        return;
    // The QPointer turns null when this request is destroyed, so a late answer cannot reach a dead
    // object through it.
    DataManager::getInstance().requestStocklyData(*m_param, QPointer<command::IRequest>(this), m_requestId);
}

void StocklyRequest::cancel()
{
    unrequest();
    m_param.reset();
}

bool StocklyRequest::isValid() const
{
    return m_param && !m_param->subParams.empty();
}

bool StocklyRequest::updateStock()
{
    bool stockChanged = false;
    if (m_param) {
        for (std::size_t i = 0; i < m_param->subParams.size() && i < m_stockRefs.size(); ++i) {
            const std::shared_ptr<GetCode> &ref = m_stockRefs[i];
            ui::manager::StocklySubParam &sub = m_param->subParams[i];
            if (!ref || (sub.market == ref->market() && sub.code == ref->code()))
                continue;
            sub.market = ref->market();
            sub.code = ref->code();
            stockChanged = true;
        }
    }
    // updateDates stands first so that the range is brought up to date even when a stock has
    // already changed.
    const bool changed = updateDates() || stockChanged;
    if (changed) {
        m_cache.clear();
        unrequest();
    }
    return changed;
}

bool StocklyRequest::updateDates()
{
    if (!m_param)
        return false;
    DataManager &manager = DataManager::getInstance();
    const int start = manager.resolveDate(m_dateKey, m_startMode, m_dateOffset);
    const int end = endOfRange(manager.resolveDate(m_dateKey, m_endMode, m_dateOffset));
    const bool changed = start != m_param->start || end != m_param->end;
    m_param->start = start;
    m_param->end = end;
    return changed;
}

void StocklyRequest::mergeInto(StocklySeries &cache, int mergeType, StocklySeries &series)
{
    // An empty cache takes the answer whole whatever its merge type, so the branches below have
    // earlier points to build on.
    if (mergeType == ui::manager::MergeReplace || cache.empty()) {
        cache = series;
        return;
    }
    // Only the last point is replaced. With 10.5 cached at time 600, an answer for time 601
    // without a valid value moves the cached time to 601, keeps 10.5 and writes 10.5 into the
    // answer as well.
    if (mergeType == ui::manager::MergeUpdateLast) {
        if (series.empty())
            return;
        cache.times.back() = series.times.back();
        for (std::size_t c = 0; c < cache.columns.size() && c < series.columns.size(); ++c) {
            std::vector<QVariant> &mine = cache.columns[c];
            std::vector<QVariant> &theirs = series.columns[c];
            if (mine.empty() || theirs.empty())
                continue;
            if (!theirs.back().isValid())
                theirs.back() = mine.back();
            mine.back() = theirs.back();
        }
        return;
    }
    if (mergeType == ui::manager::MergeAppend) {
        cache.times.insert(cache.times.end(), series.times.begin(), series.times.end());
        if (cache.columns.size() < series.columns.size())
            cache.columns.resize(series.columns.size());
        for (std::size_t c = 0; c < series.columns.size(); ++c)
            cache.columns[c].insert(cache.columns[c].end(), series.columns[c].begin(),
                                    series.columns[c].end());
    }
}

void StocklyRequest::onStocklyData(int id, int mergeType, StocklySeries &series)
{
    if (const std::shared_ptr<command::IStocklyNotify> notify = m_notify.lock()) {
        // Without a living target nothing is merged and only the owner is told. The merge comes
        // before the call because it may fill gaps in the series that the target is about to read.
        mergeInto(m_cache, mergeType, series);
        notify->onStocklyNotify(id, m_cache, series, mergeType == ui::manager::MergeReplace);
    }
    notifyOwner();
}

void StocklyRequest::replay()
{
    // The cache goes out both as the whole and as the new part, and true marks it as a
    // replacement.
    if (const std::shared_ptr<command::IStocklyNotify> notify = m_notify.lock())
        notify->onStocklyNotify(m_requestId, m_cache, m_cache, true);
    notifyOwner();
}

std::shared_ptr<StocklyRequest> StocklyRequest::makeClone() const
{
    return std::make_shared<StocklyRequest>(m_owner, m_wholeDay);
}

void StocklyRequest::copySettingsTo(StocklyRequest &other) const
{
    other.m_notify = m_notify;
    // This gives the copy a new parameter without sub-parameters, so those can only be copied
    // afterwards. The stock references are shared with the original, while the cache is not
    // copied.
    other.setTimeRange(m_startMode, m_endMode);
    other.setDateKey(m_dateKey);
    if (m_param && other.m_param)
        other.m_param->subParams = m_param->subParams;
    other.m_stockRefs = m_stockRefs;
}

std::shared_ptr<command::IRequest> StocklyRequest::clone() const
{
    std::shared_ptr<StocklyRequest> copy = makeClone();
    copySettingsTo(*copy);
    return copy;
}

std::pair<std::string, std::string> StocklyRequest::market() const
{
    if (m_stockRefs.empty() || !m_stockRefs.front())
        return {};
    return {m_stockRefs.front()->market(), m_stockRefs.front()->code()};
}

} // namespace data
} // namespace canvas
