/*
 * Merges two ordered sequences, raw bars and period segments, with one forward cursor in each.
 * openBar moves both to the next period that holds a bar and appends its folded bar; nextInPeriod
 * then hands out the remaining raw bars until null, leaving the folding itself to the caller.
 */
#include "canvas/index/PeriodWalk.h"

#include <algorithm>

namespace canvas {
namespace index {

namespace {

bool beforeTime(const IndexPoint &point, int t)
{
    return point.time < t;
}

bool segmentBefore(const manager::AxisSegment &segment, int t)
{
    return segment.last < t;
}

} // namespace

PeriodWalk::PeriodWalk(const std::vector<IndexPoint> &input,
                       const std::vector<manager::AxisSegment> &segments, std::vector<IndexPoint> &output)
    : m_output(output)
    , m_barsEnd(input.end())
    , m_periodsEnd(segments.end())
{
    if (!output.empty())
        output.pop_back();
    // The time of the last bar kept is where both searches restart; -1 stands for no bar kept.
    const int from = output.empty() ? -1 : output.back().time;
    m_bar = std::lower_bound(input.begin(), input.end(), from, beforeTime);
    m_period = std::lower_bound(segments.begin(), segments.end(), from, segmentBefore);
}

IndexPoint *PeriodWalk::openBar()
{
    while (m_period != m_periodsEnd && m_bar != m_barsEnd) {
        // A raw bar before the period is skipped; one at or past its end means the period has no
        // more bars.
        if (m_bar->time < m_period->first || m_bar->time >= m_period->end) {
            if (m_bar->time < m_period->first)
                while (m_bar != m_barsEnd && m_bar->time < m_period->first)
                    ++m_bar;
            else
                ++m_period;
            continue;
        }
        // A period already built is recognised by its key, whatever time
        // its last bar carries: a period whose last bar is missing keeps an
        // earlier time than the segment's.
        if (!m_output.empty() && m_output.back().key == m_period->index) {
            ++m_period;
            continue;
        }
        m_opened = &*m_bar;
        ++m_bar;
        // May reallocate output, so a pointer from an earlier openBar must not be used afterwards.
        m_output.push_back(*m_opened);
        IndexPoint &bar = m_output.back();
        bar.key = m_period->index;
        bar.time = m_period->last;
        return &bar;
    }
    return nullptr;
}

const IndexPoint *PeriodWalk::nextInPeriod()
{
    if (m_bar != m_barsEnd && m_bar->time < m_period->end)
        return &*m_bar++;
    ++m_period;
    return nullptr;
}

} // namespace index
} // namespace canvas
