#pragma once

#include <vector>

#include "ui/manager/quote/QuoteDataTypes.h"

// The pure steps the intraday alignments share.
namespace ui {
namespace manager {

// The axis tag a time falls on for a granularity in seconds: 0 keeps the
// time, -1 puts everything in one bucket (0), 86400 gives the start of the
// time's trading day (UTC+8; a value below 100000000 is a YYYYMMDD date),
// any other value floors the time to a multiple of it.
int alignmentBucket(int time, int granularity);

// The greatest last time tag of the non-empty series; -1 when all are empty.
int lastTimeOf(const std::vector<StocklySeries> &list);

// out: the axis as time tags and one column per input series, each value
// taken from the series' last column where the series has a point in the
// axis tag's bucket, else invalid.
void alignOntoAxis(const std::vector<StocklySeries> &list, const std::vector<int> &axis, int granularity,
                   StocklySeries &out);

// out: one point at time, one column per input series holding the series'
// newest value (invalid for an empty series).
void newestPoint(const std::vector<StocklySeries> &list, int time, StocklySeries &out);

// How a round's point at bucket compares with the axis's last tag: older
// (3), the same bucket (1) or newer (2, also for an empty axis and for
// granularity 0).
int roundMergeType(int bucket, const std::vector<int> &axis, int granularity);

} // namespace manager
} // namespace ui
