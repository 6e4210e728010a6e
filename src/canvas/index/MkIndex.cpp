/*
 * Folds the minute points of a day into bars along the page's axis segments, then moves the pane's
 * view range to match. calculate() lets the base class fill the set, then calcExtra() calls
 * fold(), and the range is touched only when fold() got through all its input. Each minute passes
 * the spike filter, the scaling and the column's aggregator in that order. A bar with a missing
 * price is taken back, so it never stays in the output.
 */
#include "canvas/index/MkIndex.h"

#include <algorithm>

#include "canvas/index/DrawSpace.h"
#include "canvas/index/PeriodWalk.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

// A price below this is no price: the minute has not traded yet.
constexpr double kLowestPrice = 0.001;
constexpr int kMinimumBars = 100;

// Order for the binary search in syncRange(): it finds the first segment whose last is not before
// t, which needs segments sorted by last.
bool segmentBefore(const manager::AxisSegment &segment, int t)
{
    return segment.last < t;
}

// The period bars of a day set: the results of the plain kind, the
// intermediate list of the kinds that compute on from them, whose results
// are still to come (or stale) when the bars have just been folded.
const std::vector<IndexPoint> &foldedBars(const IndexDataSet &set)
{
    return set.intermediate.empty() ? set.results : set.intermediate;
}

} // namespace

MkIndex::~MkIndex() = default;

void MkIndex::start()
{
    // An empty list from the manager leaves the present days in place; if there are none either,
    // nothing is started.
    const std::vector<int> days = manager::DataManager::getInstance().dayList(pageId());
    if (!days.empty() && days != m_dayList)
        setDays(days, m_dayList);
    if (m_dayList.empty())
        return;
    Index::start();
}

bool MkIndex::checkRequests()
{
    return Index::checkRequests();
}

void MkIndex::onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                              const ui::manager::StocklySeries &received, bool isFull)
{
    Index::onStocklyNotify(id, merged, received, isFull);
}

int MkIndex::sourceKey(int t) const
{
    // Integer division drops the seconds: a time 41485 seconds after the day start gives 41460, so
    // all prints of that minute share one key.
    return (t - utils::dayStartSeconds(t)) / 60 * 60;
}

void MkIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    calcExtra(set, set.merged, set.results);
}

void MkIndex::filterSpike(std::vector<double> &values, const std::vector<int> &flags)
{
    if (flags.size() <= 3 || flags[0] == 0 || flags[1] == 0 || flags[2] == 0 || values.size() < 4)
        return;
    // Open 10, high 25 and close 11 give a ratio of 2.5, and the high becomes 11; a high of 20
    // stays. If the close is no valid number, the open is used. An open of 0 is passed over, as it
    // cannot be divided by.
    if (utils::isValidNumber(values[0]) && utils::isValidNumber(values[1]) && values[0] != 0 && values[1] / values[0] > 2)
        values[1] = utils::isValidNumber(values[3]) ? std::max(values[0], values[3]) : values[0];
}

void MkIndex::calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input, std::vector<IndexPoint> &output)
{
    if (fold(input, output))
        syncRange(set);
}

bool MkIndex::fold(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output)
{
    const auto &axis = manager::TimeAxisManager::getInstance();
    const int page = pageId();
    const std::vector<manager::AxisSegment> &segments = axis.segments(page);
    if (input.empty() || segments.empty())
        return false;
    // Only prices tell an unfinished minute: a minute without trades has a
    // volume of 0 and is complete.
    const IndexPoint &newest = input.back();
    for (std::size_t c = 0; c < newest.values.size(); ++c)
        if (priceFlag(static_cast<int>(c)) >= 1 && newest.values[c] < kLowestPrice)
            return false;
    // Set up only after the check above, so that an unfinished newest minute leaves the output
    // untouched.
    PeriodWalk walk(input, segments, output);
    const double factor = axis.adjustFactor(page, input.back().time);
    const std::vector<int> &flags = m_desc.pfield;
    // Flags of 1 and more multiply, negative ones divide, and 0 leaves the value alone. With a
    // factor of 0.5 a price of 20 becomes 10, while 100 in a column with a negative flag becomes
    // 200.
    auto scaled = [&](int column, double value) {
        const int flag = priceFlag(column);
        if (!utils::isValidNumber(value) || flag == 0)
            return value;
        return flag >= 1 ? value * factor : value / factor;
    };
    // False when a price column of the bar is not a price.
    auto sound = [&](const IndexPoint &bar) {
        for (std::size_t c = 0; c < bar.values.size(); ++c)
            if (priceFlag(static_cast<int>(c)) >= 1 && bar.values[c] < kLowestPrice)
                return false;
        return true;
    };
    std::vector<double> values;
    while (IndexPoint *opened = walk.openBar()) {
        IndexPoint &bar = *opened;
        filterSpike(bar.values, flags);
        for (std::size_t c = 0; c < bar.values.size(); ++c)
            bar.values[c] = scaled(static_cast<int>(c), bar.values[c]);
        if (!sound(bar)) {
            output.pop_back();
            return false;
        }
        // The number of minutes already in the bar: the second minute is folded with n = 1, the
        // third with n = 2.
        int n = 1;
        while (const IndexPoint *h = walk.nextInPeriod()) {
            values = h->values;
            filterSpike(values, flags);
            bar.time = h->time;
            const std::size_t columns = std::min(bar.values.size(), values.size());
            for (std::size_t c = 0; c < columns; ++c) {
                const double x = scaled(static_cast<int>(c), values[c]);
                aggregator(static_cast<int>(c))(&bar.values[c], &x, n);
            }
            // Checked after each minute, since one bad price spoils the whole bar; the complete
            // bars before it stay.
            if (!sound(bar)) {
                output.pop_back();
                return false;
            }
            ++n;
        }
    }
    return true;
}

void MkIndex::syncRange(IndexDataSet &set)
{
    if (!followsPane() || !m_viewRange)
        return;
    // Day 0 sets the range. Day 1 stands in for it as long as day 0 has no bars.
    if (set.dayNumber != 0 && !(set.dayNumber == 1 && foldedBars(*findDataSet(0)).empty()))
        return;
    DrawSpace *space = m_drawer->owner();
    if (!space)
        return;
    const int page = pageId();
    const std::vector<manager::AxisSegment> &segments
        = manager::TimeAxisManager::getInstance().segments(page);
    int key = kMinimumBars;
    const std::vector<IndexPoint> &bars = foldedBars(set);
    if (!bars.empty()) {
        key = bars.back().key;
    } else if (!segments.empty()) {
        // Without bars, the total comes from the first segment that ends at or after the first
        // listed day, or from the last segment if there is none.
        const std::vector<int> days = manager::DataManager::getInstance().dayList(page);
        if (!days.empty()) {
            const auto found
                = std::lower_bound(segments.begin(), segments.end(), days.front(), segmentBefore);
            if (found != segments.end())
                key = found->index;
        }
        if (key == kMinimumBars)
            key = segments.back().index;
    }
    const int total = key > kMinimumBars ? key : kMinimumBars;
    ViewRange &range = *m_viewRange;
    int last = range.last;
    // A following view moves when the total changes, and a last of 0 goes to the end in any case.
    // The width is kept: 141 to 240 becomes 142 to 241 when the total grows from 240 to 241.
    if ((range.follow && range.dataEnd != total) || last == 0)
        last = total;
    space->setRange(last - (range.last - range.first), last, 1, total);
    range.notifyOwner();
}

} // namespace index
} // namespace canvas
