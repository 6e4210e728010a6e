/*
 * Draws one line of a group, or combines the group's lines into totals. A member finishes
 * calculate() and then announces the list position that addChild() gave it. slotProcess() takes
 * such positions and acts once m_processed holds as many as there are members, reading them
 * through collectValues() and letting calcBeam() write rows into data set 0. stop() and a changed
 * request empty m_processed, so the next round waits for the whole group again.
 */
#include "canvas/index/BeamLineIndex.h"

#include <algorithm>

#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

BeamLineIndex::~BeamLineIndex() = default;

int BeamLineIndex::getMaxIndex() const
{
    return m_sliderLimit ? m_sliderLimit->position : kNoMaxIndex;
}

double BeamLineIndex::transformValue(const double *value) const
{
    return m_basePoint ? *value - m_basePoint->at(0) : *value;
}

bool BeamLineIndex::calcRange()
{
    // Dropping the old base first means that, with no usable data for the day, values stay
    // untransformed.
    m_basePoint.reset();
    for (auto &entry : m_dataSets) {
        const IndexDataSet &set = *entry.second;
        if (!set.isInDay(m_seq) || set.results.empty())
            continue;
        // The base is the first point at or after the time of bar m_seq, or the last point when
        // the data ends earlier: with keys 900, 960 and 1020, a time of 930 picks 960 and 1100
        // picks 1020.
        const int key = set.indexToTime(m_seq);
        const auto found = std::lower_bound(set.results.begin(), set.results.end(), key, lessByKey);
        m_basePoint = std::make_shared<IndexPoint>(found != set.results.end() ? *found : set.results.back());
    }
    const bool shown = Index::calcRange();
    if (utils::isValidNumber(m_valueRange.max)) {
        const double min = m_valueRange.min;
        const double max = m_valueRange.max;
        // The range has to move by the same base as the values: base 120 turns 100..150 into
        // -20..30.
        m_valueRange.setFixed(transformValue(&min), transformValue(&max), false);
        if (getShowLines().size() != 3)
            m_valueRange.makeSymmetric();
    }
    return shown;
}

void BeamLineIndex::paint(QPainter *painter, QRect *plot)
{
    if (!m_drawer)
        return;
    const std::vector<int> lines = getShowLines();
    const int maxIndex = getMaxIndex();
    if (isSelected()) {
        createLinePainter(1)(painter, plot, m_drawer.get(), m_dataSets, {4, 4, 4}, this, lines, maxIndex);
        return;
    }
    createLinePainter(10)(painter, plot, m_drawer.get(), m_dataSets, m_desc.drawerDesc.clrs, this, lines,
                          maxIndex);
    // The leader's net line again, rising above 0 and falling below.
    if (lines.size() == 3)
        createLinePainter(9)(painter, plot, m_drawer.get(), m_dataSets, utils::defaultSignColorIds(), this,
                             {0}, maxIndex);
}

void BeamLineIndex::stop()
{
    m_processed.clear();
    Index::stop();
    emit sigClear();
}

bool BeamLineIndex::checkRequests()
{
    const bool changed = Index::checkRequests();
    if (changed)
        m_processed.clear();
    return changed;
}

void BeamLineIndex::calculate(std::vector<IndexPoint> &results, IndexDataSet &set)
{
    Index::calculate(results, set);
    // An empty set reports bar 0. Both signals follow the base calculation, so a directly
    // connected receiver finds the new results.
    const int last = set.results.empty() ? 0 : set.timeToIndex(set.results.back().key);
    emit sigMaxSeqChange(last);
    emit sigProcess(m_groupPosition);
}

int BeamLineIndex::addChild(const IndexWeakPtr &member)
{
    const int position = static_cast<int>(m_members.size());
    m_members.push_back(member);
    if (const auto line = std::dynamic_pointer_cast<BeamLineIndex>(member.lock()))
        line->m_groupPosition = position;
    return position;
}

// Value i belongs to member i; a member that is gone or empty adds 0 so that later columns do not
// shift. The time stays -1 when no member has data, and calcBeam() then writes nothing.
IndexPoint BeamLineIndex::collectValues(int key)
{
    IndexPoint values;
    values.time = -1;
    values.key = 0;
    for (const IndexWeakPtr &weak : m_members) {
        const IndexPtr member = weak.lock();
        const std::vector<IndexPoint> *list = member ? &member->findDataSet(0)->results : nullptr;
        if (!list || list->empty()) {
            values.appendValue(0);
            continue;
        }
        // The last point at or before the key; the first when the key lies
        // before them all.
        auto found = std::upper_bound(list->begin(), list->end(), key,
                                      [](int k, const IndexPoint &point) { return k < point.key; });
        // With keys 900 and 960, key 950 finds 960 and steps back to 900, while key 880 finds 900
        // and stays there.
        if (found != list->begin())
            --found;
        values.appendValue(found->at(0));
        if (values.time < 0) {
            values.time = found->time;
            values.key = key;
        }
    }
    return values;
}

void BeamLineIndex::calcBeam(IndexDataSet &set, const IndexPoint &base, int bar)
{
    const int key = set.indexToTime(bar);
    const IndexPoint values = collectValues(key);
    double up = 0;
    double down = 0;
    utils::sumDifferenceUpDown(values.values, base.values, up, down);
    if (values.time < 1)
        return;
    // Written in key order; the bars after it stay (a member that lags the
    // others must not take them away).
    auto at = std::lower_bound(set.results.begin(), set.results.end(), key, lessByKey);
    // A bar computed before is overwritten in place; a new key is inserted at its sorted position,
    // which the binary search relies on.
    if (at == set.results.end() || at->key != key)
        at = set.results.insert(at, IndexPoint(3));
    at->time = values.time;
    at->key = values.key;
    // Net is the plain sum, so falls carry a minus sign: rises of 3 and falls of -4 give {-1, 3,
    // -4}.
    at->values.assign({up + down, up, down});
}

void BeamLineIndex::slotProcess(int position)
{
    // Read before the insert, to tell the report that completes the group from later ones. With
    // three members, reports 0, 1, 1 count as two and return; 2 completes the group and fills the
    // bars, and a later 1 refreshes a single bar.
    const bool wasComplete = m_processed.size() == m_members.size();
    m_processed.insert(position);
    if (m_processed.size() != m_members.size())
        return;
    IndexDataSet &set = getDataSet(0);
    IndexPoint base = collectValues(set.indexToTime(0));
    if (base.values.empty())
        base.values.assign(m_processed.size(), 0.0);

    auto newestOf = [&](int at) {
        const IndexPtr member
            = at >= 0 && at < static_cast<int>(m_members.size()) ? m_members[at].lock() : nullptr;
        return member ? member->clampToLast(kMaxBars) : 0;
    };
    if (!wasComplete || set.results.empty()) {
        // When the reporter has no bar beyond 0, the first member with a positive last bar sets
        // the end of the loop.
        int newest = newestOf(position);
        for (int i = 0; newest <= 0 && i < static_cast<int>(m_members.size()); ++i)
            newest = newestOf(i);
        // Up to and including the newest bar.
        for (int j = set.getLastIndex(); j <= newest; ++j)
            calcBeam(set, base, j);
    } else {
        const IndexPtr member = position >= 0 && position < static_cast<int>(m_members.size())
            ? m_members[position].lock()
            : nullptr;
        if (member && !member->findDataSet(0)->results.empty())
            calcBeam(set, base, newestOf(position));
    }
    notify();
    emit sigProcess(position);
}

void BeamLineIndex::slotClear()
{
    stop();
    resetResults();
    m_processed.clear();
}

} // namespace index
} // namespace canvas
