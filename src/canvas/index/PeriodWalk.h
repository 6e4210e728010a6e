#pragma once

#include <vector>

#include "canvas/index/IndexPoint.h"
#include "canvas/manager/TimeAxisManager.h"

namespace canvas {
namespace index {

// Walks raw bars (ordered by time) along a page's period segments, so that
// they fold into one bar per period. It picks up where the folded bars end:
// their last bar, which may still be growing, is taken off and built again.
class PeriodWalk
{
public:
    PeriodWalk(const std::vector<IndexPoint> &input, const std::vector<manager::AxisSegment> &segments,
               std::vector<IndexPoint> &output);

    // The bar of the next period that has raw bars and is not built yet
    // (one whose key is already the last folded bar's is complete), appended
    // to output: a copy of its first raw bar with the period's key and the
    // time of its last day. Null when no period is left.
    IndexPoint *openBar();
    // The raw bar the open bar was copied from.
    const IndexPoint &openedFrom() const { return *m_opened; }
    // The next raw bar of the open period; null when the period has no more,
    // and the walk moves on to the next one.
    const IndexPoint *nextInPeriod();

private:
    using Bars = std::vector<IndexPoint>;
    using Segments = std::vector<manager::AxisSegment>;

    Bars &m_output;
    Bars::const_iterator m_bar;
    Bars::const_iterator m_barsEnd;
    Segments::const_iterator m_period;
    Segments::const_iterator m_periodsEnd;
    const IndexPoint *m_opened = nullptr;
};

} // namespace index
} // namespace canvas
