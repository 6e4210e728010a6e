#include "ui/manager/quote/FixTimeAlignment.h"

#include <utility>

#include "ui/manager/quote/SeriesAlignment.h"

namespace ui {
namespace manager {

FixTimeAlignment::FixTimeAlignment(std::vector<int> axis, int granularity)
    : m_axis(std::move(axis))
    , m_granularity(granularity)
{
}

void FixTimeAlignment::align(const std::vector<StocklySeries> &list, StocklySeries *out, int *mergeType)
{
    if (!out)
        return;
    if (!mergeType) {
        alignOntoAxis(list, m_axis, m_granularity, *out);
        return;
    }
    const int last = lastTimeOf(list);
    if (last == -1) {
        // No point in this round: nothing to place, and nothing at all to
        // report before the axis has a tag.
        *mergeType = MergeOlder;
        if (m_axis.empty())
            out->clear();
        else
            newestPoint(list, last, *out);
        return;
    }
    // Compared by bucket: the raw time divided by a day would split a UTC+8
    // day in two, and with one bucket (-1) would never match the axis.
    const int bucket = alignmentBucket(last, m_granularity);
    *mergeType = roundMergeType(bucket, m_axis, m_granularity);
    newestPoint(list, bucket, *out);
}

} // namespace manager
} // namespace ui
