/*
 * Turns the signals of another index into a running return on this index's own period bars.
 * calculate() folds the bars, then waits until the older days of both indexes have theirs. The
 * first full pass goes from the oldest day to day 0, because tradeDay() starts a day from the last
 * point of the day before it, which has the number d + 1. After that, only day 0 is brought up to
 * date. The signal index is held weakly, and nothing is computed once it is gone.
 */
#include "canvas/index/MkTradeIndex.h"

#include "canvas/index/AfTradeIndex.h"

namespace canvas {
namespace index {

namespace {

constexpr int kCloseColumn = 3;
constexpr int kDaySeconds = 86399;

// The side of the last signal before position end of day d's signals,
// going on into the older days' when day d has none.
int sideBefore(Index &signal, int d, std::size_t end)
{
    const int field = signal.desc().drawerDesc.tradeField;
    if (const int side = AfTradeIndex::lastSide(signal.findDataSet(d)->results, end, field))
        return side;
    const IndexDataSets &days = signal.getDataSets();
    // Higher numbers are older days, so the search steps back in time and stops at the first day
    // that has a signal.
    for (auto day = days.upper_bound(d); day != days.end(); ++day) {
        if (!day->second)
            continue;
        const std::vector<IndexPoint> &older = day->second->results;
        if (const int side = AfTradeIndex::lastSide(older, older.size(), field))
            return side;
    }
    return 0;
}

bool olderDaysReady(IndexDataSets &sets)
{
    for (auto &entry : sets)
        if (entry.first != 0 && entry.second->intermediate.empty())
            return false;
    return true;
}

} // namespace

MkTradeIndex::~MkTradeIndex() = default;

void MkTradeIndex::stop()
{
    Index::stop();
    clearResults();
}

void MkTradeIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    MkIndex::calcExtra(set, set.merged, set.intermediate);
    const IndexPtr signal = m_signalIndex.lock();
    if (!signal || m_dataSets.empty())
        return;
    if (!olderDaysReady(m_dataSets) || !olderDaysReady(signal->getDataSets()))
        return;
    const IndexDataSetPtr oldest = m_dataSets.rbegin()->second;
    // Results in the oldest day mark the full pass as done; updates of other days then change only
    // their bars.
    if (!oldest->results.empty()) {
        if (set.dayNumber == 0)
            tradeDay(set, *signal);
        return;
    }
    for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it) {
        const IndexDataSetPtr day = it->second;
        tradeDay(*day, *signal);
    }
}

void MkTradeIndex::tradeDay(IndexDataSet &set, Index &signal)
{
    const int d = set.dayNumber;
    const std::vector<IndexPoint> &sig = signal.findDataSet(d)->results;
    const std::vector<IndexPoint> &bars = set.intermediate;
    std::vector<IndexPoint> &out = set.results;
    const std::vector<IndexPoint> &pOut = findDataSet(d + 1)->results;
    const std::vector<IndexPoint> &pBars = findDataSet(d + 1)->intermediate;
    const std::vector<IndexPoint> &pSig = signal.findDataSet(d + 1)->results;
    // Signals and bars are paired by position, so their counts must agree. The day before must
    // also have one point for each of its signals, or this day would start from an unfinished
    // return; two empty lists pass.
    if (sig.empty() || bars.empty() || sig.size() != bars.size() || pOut.size() != pSig.size())
        return;
    AfTradeIndex::Settings settings = AfTradeIndex::readSettings(signal);
    // An end at 00:00:00 becomes 23:59:59, so the bars of the end day count too.
    settings.end += kDaySeconds;
    const int field = signal.desc().drawerDesc.tradeField;
    auto sign = [field](const IndexPoint &point) { return AfTradeIndex::signOf(point.at(field)); };
    // The last point is computed again, as its bar may have changed since. With 5 points and 6
    // signals, the loop runs for i = 4 and 5.
    if (!out.empty())
        out.pop_back();
    for (std::size_t i = out.size(); i < sig.size(); ++i) {
        IndexPoint p;
        p.values = {0, 0};
        int dir = 0;
        // Without the bar before's signal the point is carried as it is.
        bool missing = false;
        // A bar earns by the signal of the bar before it, never by its own. The first bar of a day
        // takes signal and return from the end of the day before, or starts at zero if that day
        // has no points.
        if (i > 0) {
            dir = sign(sig[i - 1]);
            missing = dir == 0;
            p = out[i - 1];
        } else if (!pOut.empty()) {
            dir = sign(pSig.back());
            missing = dir == 0;
            p = pOut.back();
        }
        p.time = sig[i].time;
        p.key = sig[i].key;
        // Outside the time window, or without an earlier bar, the point keeps the return it was
        // given.
        if (!missing && (i > 0 || !pBars.empty()) && settings.begin <= sig[i].time
            && sig[i].time <= settings.end) {
            const double previousClose = i > 0 ? bars[i - 1].at(kCloseColumn) : pBars.back().at(kCloseColumn);
            // The side held before the signal that rules this bar, over
            // missing signals and across days: a different one is a turn.
            int before = 0;
            // For i = 3 the ruling signal is at position 2, so the search covers the positions
            // below 2 and then the older days.
            if (i > 0)
                before = sideBefore(signal, d, i - 1);
            else if (!pSig.empty())
                before = sideBefore(signal, d + 1, pSig.size() - 1);
            const bool turned = dir != 0 && before != 0 && before != dir;
            AfTradeIndex::addReturn(p, bars[i].at(kCloseColumn), previousClose, dir, turned, settings);
        }
        out.push_back(p);
    }
}

} // namespace index
} // namespace canvas
