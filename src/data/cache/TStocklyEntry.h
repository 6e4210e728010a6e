#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/TStocklyDataItem.h"
#include "data/disk/RecordCodec.h"

namespace client2 {
namespace data {

// The covered stretches of one intraday series: (start time, end time) to
// the points of that stretch, in time order.
template<typename T>
using TStocklySegmentMap = std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TStocklyDataItem<T>>>;

// What the intraday cache keeps per key, and its store record: the flag,
// then the segments.
template<typename T> struct TStocklyEntry
{
    void encode(RecordBytes &bytes, std::int32_t &pos) const
    {
        encodeRecord(isRealTime, bytes, pos);
        encodeRecord(segments, bytes, pos);
    }
    void code(RecordBytes &bytes, std::int32_t &pos) const { encode(bytes, pos); }
    // False for a damaged record; what was read before the damage stays.
    bool decode(const RecordBytes &bytes, std::int32_t &pos)
    {
        return decodeRecord(bytes, pos, isRealTime) && decodeRecord(bytes, pos, segments);
    }

    bool isRealTime = false;
    TStocklySegmentMap<T> segments;
    // SHA-1 (20 raw bytes) of the record last read or written; empty if none.
    std::string digest;
    // The digest is the one of the store left at a switch of account: the
    // record is in that store, and nothing of the store now open (made anew
    // after damage) concerns it.
    bool ofStoreBefore = false;
};

} // namespace data
} // namespace client2
