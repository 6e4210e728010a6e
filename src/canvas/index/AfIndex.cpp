/*
 * Turns raw bars into the period bars of a pane and offers the streaming calculator chain that
 * derived indexes run before or after that step. A notification first hands the bar times to the
 * shared time axis, whose segments then decide which raw bars share a period. calculate folds the
 * merged bars into the results, adjusting them where a factor column is set, and syncRange then
 * moves the visible window to fit. Only the enabled main index of a pane changes the axis or the
 * window, as followsPane decides.
 */
#include "canvas/index/AfIndex.h"

#include <algorithm>

#include "canvas/arithmetic/CalcFactory.h"
#include "canvas/manager/GetCode.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/PeriodWalk.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

constexpr int kMinimumBars = 100;

// A list of doubles is refused for a single invalid entry, a list of integers is accepted as it
// is, and anything else must convert to a valid number.
bool isValidQuote(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.userType() == qMetaTypeId<std::vector<double>>()) {
        for (double v : value.value<std::vector<double>>())
            if (!utils::isValidNumber(v))
                return false;
        return true;
    }
    if (value.userType() == qMetaTypeId<std::vector<int>>())
        return true;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && utils::isValidNumber(v);
}

} // namespace

AfIndex::AfIndex() = default;

AfIndex::~AfIndex() = default;

bool AfIndex::isDayBarPage(int page)
{
    return page == 101 || page == 202;
}

bool AfIndex::followsPane() const
{
    return m_drawer && m_drawer->isEnabled() && isMain();
}

// Columns without a flag count as 0, which aggregate takes as "do not scale".
int AfIndex::priceFlag(int column) const
{
    const auto &flags = m_desc.pfield;
    return column >= 0 && column < static_cast<int>(flags.size()) ? flags[column] : 0;
}

manager::CycleProcess AfIndex::aggregator(int column) const
{
    const auto &functions = m_desc.aggregators;
    manager::CycleProcess f = column >= 0 && column < static_cast<int>(functions.size())
        ? functions[static_cast<std::size_t>(column)]
        : nullptr;
    return f ? f : manager::cycle::takeLast;
}

// 0 stands for "no factor" here, whether the column is not configured or its value is invalid.
// rightsBaseFactor depends on that to try the bar before.
double AfIndex::factorOf(const IndexPoint &point) const
{
    if (m_desc.td < 1)
        return 0;
    const double v = point.at(m_desc.td);
    return utils::isValidNumber(v) ? v : 0;
}

// The scan goes from the lowest column up, so the first bad value settles the answer: any later
// one lies in the same or a higher column. Series columns count one less than point columns. With
// td = 6, a bad value in series column 5 is tolerated and one in column 4 rejects the update.
bool AfIndex::seriesUpdateUsable(const ui::manager::StocklySeries &series, int td)
{
    for (std::size_t c = 0; c < series.columns.size(); ++c) {
        for (const QVariant &value : series.columns[c]) {
            if (isValidQuote(value))
                continue;
            return td >= 1 && static_cast<int>(c) >= td - 1;
        }
    }
    return true;
}

// Finds the factor the adjustment is based on: that of the newest bar, else one derived from the
// bar before, else 1, which is neutral.
double AfIndex::rightsBaseFactor(const std::vector<IndexPoint> &input) const
{
    if (m_desc.td < 1 || input.empty())
        return 1;
    double base = factorOf(input.back());
    if (base == 0 && input.size() >= 2) {
        const IndexPoint &before = input[input.size() - 2];
        base = factorOf(before);
        const double close = m_desc.lp >= 0 ? before.at(m_desc.lp) : 0;
        if (base != 0 && utils::isValidNumber(close) && close > 0) {
            double reference = 0;
            if (const auto stock = firstStockRef())
                reference
                    = manager::DataManager::getInstance().referenceValue(stock->market(), stock->code());
            // Without a reference close today's factor cannot be derived:
            // yesterday's stands, as on the minute pages.
            if (utils::isValidNumber(reference) && reference > 0)
                base = close / reference * base;
        }
    }
    // A new listing has no factor yet: the prices stay as they are.
    return base != 0 && utils::isValidNumber(base) ? base : 1;
}

bool AfIndex::checkRequests()
{
    const bool changed = Index::checkRequests();
    // The days on the axis belong to the old requests. They are emptied here and filled again by
    // the next notification for the request at position 0.
    if (changed && followsPane())
        manager::TimeAxisManager::getInstance().setDays(pageId(), {});
    return changed;
}

void AfIndex::onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                              const ui::manager::StocklySeries &received, bool isFull)
{
    // Only partial updates are filtered; a full series goes on even with invalid values in it.
    if (!isFull && !seriesUpdateUsable(received, m_desc.td))
        return;
    bool daysChanged = false;
    if (followsPane()) {
        IndexDataSet *set = nullptr;
        int position = 0;
        int key = 0;
        if (resolveRequest(id, set, position, key)) {
            requestStartByKey(key);
            // One request alone supplies the times of the axis, so that further requests of the
            // same set cannot replace them.
            if (position == 0) {
                const int page = pageId();
                std::vector<int> times;
                if (manager::TimeAxisManager::isMinuteChartKey(page)) {
                    // One time per bar: the last of those sharing a key.
                    for (const int t : merged.times) {
                        // Only neighbours are compared, so times with the same key must follow
                        // each other to become one.
                        const int k = sourceKey(t);
                        if (!times.empty() && sourceKey(times.back()) == k)
                            times.back() = t;
                        else
                            times.push_back(t);
                    }
                } else {
                    times = merged.times;
                }
                // Set before the base class handles the series, so that any folding done from
                // there reads the new segments.
                daysChanged = manager::TimeAxisManager::getInstance().setDays(page, times);
            }
        }
    }
    Index::onStocklyNotify(id, merged, received, isFull);
    if (!daysChanged)
        return;
    // The axis is as long as its number of segments, so the maximum is read after setDays.
    if (!isDayBarPage(pageId()) && m_viewRange)
        m_viewRange->setAxisMax(
            static_cast<int>(manager::TimeAxisManager::getInstance().segments(pageId()).size()));
    emit sigTradeListChange(this);
}

// For an empty list only time is set, to -1. key keeps what the caller had in it, so test time
// first.
void AfIndex::getLastKeyBefore(std::vector<IndexPoint> &results, int &time, int &key)
{
    if (results.empty()) {
        time = -1;
        return;
    }
    time = results.back().time;
    key = results.back().key;
}

// The first argument is not used: input and output are both taken from the set.
void AfIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    calcExtra(set, set.merged, set.results);
}

void AfIndex::calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input, std::vector<IndexPoint> &output)
{
    // The window moves only if something was folded; without bars or segments it stays where it
    // is.
    if (foldBars(input, output))
        syncRange(set);
}

bool AfIndex::foldBars(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output)
{
    if (input.empty() || manager::TimeAxisManager::getInstance().segments(pageId()).empty())
        return false;
    aggregate(input, output, true);
    return true;
}

// Each period starts from its first raw bar, and the remaining bars of the period are merged into
// it column by column. Values are scaled before they are merged, because the factor may differ
// between bars of one period.
void AfIndex::aggregate(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output, bool adjust)
{
    const auto &axis = manager::TimeAxisManager::getInstance();
    const int page = pageId();
    const std::vector<manager::AxisSegment> &segments = axis.segments(page);
    if (input.empty() || segments.empty())
        return;
    PeriodWalk walk(input, segments, output);
    adjust = adjust && m_desc.td > 0;
    const int mode = axis.adjustMode(page);
    const double base = adjust ? rightsBaseFactor(input) : 1;
    auto factorAt = [&](const IndexPoint &point) {
        return adjust ? manager::TimeAxisManager::applyAdjustMode(mode, base, factorOf(point)) : 1.0;
    };
    auto scaled = [&](int column, double value, double factor) {
        const int flag = priceFlag(column);
        if (!utils::isValidNumber(value) || flag == 0)
            return value;
        // A positive flag multiplies and a negative one divides: with a factor of 0.5, a value of
        // 10 becomes 5 or 20.
        return flag >= 1 ? value * factor : value / factor;
    };
    while (IndexPoint *opened = walk.openBar()) {
        IndexPoint &bar = *opened;
        const double first = factorAt(walk.openedFrom());
        // The opened bar still has unscaled values, so it is brought to the same scale as the bars
        // merged below.
        for (std::size_t c = 0; c < bar.values.size(); ++c)
            bar.values[c] = scaled(static_cast<int>(c), bar.values[c], first);
        // The number of raw bars already in the period bar, passed to the aggregator: 1 for the
        // first merge, then 2 and so on.
        int n = 1;
        while (const IndexPoint *h = walk.nextInPeriod()) {
            const double factor = factorAt(*h);
            // A raw bar may have fewer columns than the period bar; the extra columns keep what
            // they have.
            const std::size_t columns = std::min(bar.values.size(), h->values.size());
            for (std::size_t c = 0; c < columns; ++c) {
                const double x = scaled(static_cast<int>(c), h->values[c], factor);
                aggregator(static_cast<int>(c))(&bar.values[c], &x, n);
            }
            ++n;
        }
    }
}

// Fits the visible window to the newest result. It reads the last key of set.results, so the
// results must be complete before it is called.
void AfIndex::syncRange(IndexDataSet &set)
{
    if (!followsPane() || !m_viewRange)
        return;
    DrawSpace *space = m_drawer->owner();
    if (!space)
        return;
    ViewRange &range = *m_viewRange;
    const int key = set.results.empty() ? 0 : set.results.back().key;
    // The axis always offers room for at least a hundred bars.
    const int total = key < kMinimumBars + 1 ? kMinimumBars : key;
    const int width = range.last - range.first;
    // If the length is unchanged, the window moves only while it follows the newest bar and that
    // bar lies past its end. With key and dataEnd at 250, a window from 180 to 240 moves to 190 to
    // 250.
    if (total == range.dataEnd) {
        if (range.follow && range.last < key)
            space->setRange(key - width, key, range.zoomStep, std::max(key, range.dataEnd));
    } else {
        // A new length takes the window to the end whether or not it was following: a width of 60
        // and a total of 300 give 240 to 300. A window wider than the total starts at 0.
        space->setRange(std::max(total - width, 0), total, range.zoomStep, total);
    }
    range.notifyOwner();
}

// Returns false if a calculator cannot be set or none is configured. Those set before a failure
// stay in the holder until the next call clears them.
bool AfIndex::buildChain(IndexDataSet &holder, int period)
{
    holder.calcs.clear();
    const auto &ids = m_desc.drawerDesc.calc;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!holder.setCalc(static_cast<int>(i),
                            arithmetic::createCalc(ids[i], m_desc.params, static_cast<int>(i), period)))
            return false;
    }
    return !ids.empty();
}

void AfIndex::runChain(IndexDataSet &holder, const std::vector<IndexPoint> &input,
                       std::vector<IndexPoint> &output, bool useColumns)
{
    const int lines = holder.getLineCount();
    const int count = static_cast<int>(holder.calcs.size());
    // The old last point goes through again: the calculators replace the
    // bar they saw last, so its stale contribution does not remain.
    // A last bar taken back (an unfinished minute) leaves the bars before
    // it as they were computed.
    if (output.size() > input.size()) {
        output.resize(input.size());
        return;
    }
    // With 10 results and 12 bars, work starts at index 9: the last result is computed again and
    // two are added.
    std::size_t start = output.empty() ? 0 : output.size() - 1;
    // After a take-back the calculators still hold the bar taken back as
    // their newest, so the one before it cannot go through again: the chain
    // goes on after it. A bar of the same key replaces the one taken back;
    // any other comes after the taken-back bar has been withdrawn.
    if (!output.empty()) {
        const int kept = output.back().key;
        bool ahead = false;
        for (const auto &calc : holder.calcs)
            ahead = ahead || (calc && calc->barCount() > 0 && calc->lastKey() > kept);
        // If the kept result has key 41 and a calculator is at 42, an incoming bar 42 replaces it
        // there, while an incoming bar 43 needs bar 42 withdrawn first. Without a further bar
        // nothing is withdrawn yet.
        if (ahead) {
            start = output.size();
            for (const auto &calc : holder.calcs) {
                if (start < input.size() && calc && calc->barCount() > 0 && calc->lastKey() > kept
                    && calc->lastKey() != input[start].key)
                    calc->withdrawNewest();
            }
        }
    }
    // Adds empty points at the end; finished results before start are not touched.
    output.resize(input.size(), IndexPoint(lines));
    const auto &columns = m_desc.drawerDesc.calcpos;
    for (std::size_t j = start; j < input.size(); ++j) {
        IndexPoint &result = output[j];
        const IndexPoint &bar = input[j];
        result.key = bar.key;
        result.time = bar.time;
        // The last point may be computed a second time, so its old values are cleared before the
        // calculators see them.
        result.values.assign(static_cast<std::size_t>(lines), IndexPoint::kMissing);
        // With as many calculators as lines, each one fills its own line and is handed the lines
        // already filled for this bar, so their order matters. Otherwise the first calculator
        // supplies the whole row.
        if (lines == count) {
            for (int q = 0; q < count; ++q) {
                // Calculators without a configured column read column 0, as do all of them when
                // useColumns is false.
                const int column = useColumns && q < static_cast<int>(columns.size())
                    ? columns[static_cast<std::size_t>(q)]
                    : 0;
                result.values[static_cast<std::size_t>(q)] = holder.calcs[static_cast<std::size_t>(q)]->calc(
                    bar.key, bar.values, result.values, column);
            }
        } else if (count > 0) {
            result.values = holder.calcs.front()->results(bar.key, bar.values);
        }
    }
}

} // namespace index
} // namespace canvas
