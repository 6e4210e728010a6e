#include "ui/manager/quote/FirstFieldAlignment.h"

#include "ui/manager/quote/SeriesAlignment.h"

namespace ui {
namespace manager {

FirstFieldAlignment::FirstFieldAlignment(int granularity)
    : m_granularity(granularity)
{
}

void FirstFieldAlignment::align(const std::vector<StocklySeries> &list, StocklySeries *out, int *mergeType)
{
    if (list.empty() || !out)
        return;
    const int last = lastTimeOf(list);
    if (!mergeType) {
        m_axis.clear();
        m_axis.reserve(list.front().times.size());
        // A bucket may hold several points of the first field (a whole minute
        // from history and a later quote of it): one axis tag for them all.
        for (const int time : list.front().times) {
            const int bucket = alignmentBucket(time, m_granularity);
            if (m_axis.empty() || m_axis.back() != bucket)
                m_axis.push_back(bucket);
        }
        alignOntoAxis(list, m_axis, m_granularity, *out);
        return;
    }
    if (last == -1) {
        // A round in which no series has a point leaves the axis alone; with
        // nothing on the axis yet there is nothing to report at all.
        *mergeType = MergeOlder;
        if (m_axis.empty())
            out->clear();
        else
            newestPoint(list, last, *out);
        return;
    }
    const int bucket = alignmentBucket(last, m_granularity);
    *mergeType = roundMergeType(bucket, m_axis, m_granularity);
    if (*mergeType == MergeAppend)
        m_axis.push_back(bucket);
    newestPoint(list, last, *out);
}

} // namespace manager
} // namespace ui
