/*
 * Puts several intraday series, each with time tags of its own, onto one shared axis. Times are
 * compared by their bucket from alignmentBucket, so an axis must hold tags made with the same
 * granularity as the call that uses it. The code walks forward or reads the last element, so the
 * series and the axis must be in ascending order. Column i of a result belongs to input series i,
 * even when that series has nothing to give.
 */
#include "ui/manager/quote/SeriesAlignment.h"

#include <algorithm>
#include <cmath>

#include "kxlib/TimeHelpers.h"

namespace ui {
namespace manager {

int alignmentBucket(int time, int granularity)
{
    switch (granularity) {
    case 0:
        return time;
    case -1:
        return 0;
    // A day starts at UTC+8 and not at a multiple of 86400, so the flooring below would cut it at
    // the wrong hour.
    case utils::kSecondsPerDay:
        return utils::dayStartSeconds(time);
    default:
        // Floating division, so negative times round down.
        return static_cast<int>(std::floor(double(time) / granularity) * granularity);
    }
}

int lastTimeOf(const std::vector<StocklySeries> &list)
{
    int last = -1;
    for (const StocklySeries &series : list) {
        if (!series.times.empty())
            last = std::max(last, series.times.back());
    }
    return last;
}

// One cursor per series moves forward only, so each point is visited once. With granularity 60,
// times 60, 90 and 130 on the axis 60, 120 give the values of 90 and 130. A point whose bucket is
// not on the axis is dropped. out must not be an element of list, since its columns are cleared
// before the input is read.
void alignOntoAxis(const std::vector<StocklySeries> &list, const std::vector<int> &axis, int granularity,
                   StocklySeries &out)
{
    out.times = axis;
    out.columns.clear();
    out.columns.reserve(list.size());
    for (const StocklySeries &series : list) {
        std::vector<QVariant> column(axis.size());
        // A series without values, or with fewer values than tags, has
        // nothing to give past its values.
        const std::vector<QVariant> *values = series.columns.empty() ? nullptr : &series.columns.back();
        std::size_t cursor = 0;
        const std::size_t count = series.times.size();
        for (std::size_t i = 0; i < axis.size(); ++i) {
            while (cursor < count && alignmentBucket(series.times[cursor], granularity) < axis[i])
                ++cursor;
            if (cursor < count && alignmentBucket(series.times[cursor], granularity) == axis[i]) {
                // The latest point of the bucket stands for it.
                while (cursor + 1 < count
                       && alignmentBucket(series.times[cursor + 1], granularity) == axis[i])
                    ++cursor;
                if (values && cursor < values->size())
                    column[i] = (*values)[cursor];
                ++cursor;
            }
        }
        out.columns.push_back(std::move(column));
    }
}

void newestPoint(const std::vector<StocklySeries> &list, int time, StocklySeries &out)
{
    out.times.assign(1, time);
    out.columns.clear();
    out.columns.reserve(list.size());
    for (const StocklySeries &series : list) {
        QVariant value;
        if (!series.empty() && !series.columns.empty() && !series.columns.back().empty())
            value = series.columns.back().back();
        // Added for an empty series too, so that the column numbers stay those of the input.
        out.columns.push_back(std::vector<QVariant>(1, value));
    }
}

int roundMergeType(int bucket, const std::vector<int> &axis, int granularity)
{
    if (axis.empty() || granularity == 0)
        return MergeAppend;
    // Whole buckets are compared: with granularity 60 and a last tag of 600, 540 is older (9
    // against 10), 600 updates the last and 660 appends.
    const int point = bucket / granularity;
    const int lastOfAxis = axis.back() / granularity;
    if (point < lastOfAxis)
        return MergeOlder;
    return point == lastOfAxis ? MergeUpdateLast : MergeAppend;
}

} // namespace manager
} // namespace ui
