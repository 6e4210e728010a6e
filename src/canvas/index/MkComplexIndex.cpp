/*
 * Folds each day's minutes into period bars and runs one calculator chain over the bars of the day
 * sets, from the highest day number down to day 0. The chain lives in the set with the highest
 * number, and empty results there mean it has to be built and each day run again. Once it has
 * results, only day 0 is fed to it.
 */
#include "canvas/index/MkComplexIndex.h"

namespace canvas {
namespace index {

namespace {

// Every seventh day starts the chain over, unless the definition carries
// it on.
constexpr int kRestartDays = 7;

} // namespace

MkComplexIndex::~MkComplexIndex() = default;

void MkComplexIndex::stop()
{
    Index::stop();
    clearResults();
}

bool MkComplexIndex::olderDaysReady(IndexDataSets &sets)
{
    for (auto &entry : sets)
        if (entry.first != 0 && entry.second->intermediate.empty())
            return false;
    return true;
}

void MkComplexIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    const int day = set.dayNumber;
    // Day 7, 14 or 21 may run the chain before the older days have bars, unless day 8, 15 or 22 is
    // already started.
    bool restart = day != 0 && day % kRestartDays == 0 && !m_desc.hasTradeFlag4();
    if (restart) {
        const auto next = m_dataSets.find(day + 1);
        if (next != m_dataSets.end() && next->second->isStarted())
            restart = false;
    }
    Index::calculate(set.merged, set);
    MkIndex::calcExtra(set, set.merged, set.intermediate);
    const bool ready = olderDaysReady(m_dataSets);
    if (ready)
        restart = false;
    else if (!restart)
        return;
    if (m_dataSets.empty())
        return;
    // Keep the holder alive while the chain runs.
    const IndexDataSetPtr holder = m_dataSets.rbegin()->second;
    IndexDataSet &chain = *holder;
    // Bars without results on day 0 have not been through the chain, so clearing here forces the
    // full run.
    if (restart || (day == 0 && set.results.empty() && !set.intermediate.empty()))
        chain.results.clear();
    const bool fresh = chain.results.empty();
    if (fresh && !buildChain(chain, 1))
        return;
    if (!fresh) {
        if (day == 0)
            runChain(chain, set.intermediate, set.results, true);
    } else {
        for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it) {
            it->second->results.clear();
            runChain(chain, it->second->intermediate, it->second->results, true);
        }
    }
    emit sigRecalc();
    emit sigRedraw();
}

} // namespace index
} // namespace canvas
