#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/disk/RecordCodec.h"

namespace client2 {
namespace data {

// What the day-bar cache keeps per key, and its store record: the flag, then
// the values by stock code. An entry without values has an empty record, so
// it is never written.
template<typename T> struct TDailyEntry
{
    void encode(RecordBytes &bytes, std::int32_t &pos) const
    {
        if (values.empty())
            return;
        encodeRecord(isRealTime, bytes, pos);
        encodeRecord(values, bytes, pos);
    }
    void code(RecordBytes &bytes, std::int32_t &pos) const { encode(bytes, pos); }
    // An empty record gives an empty entry. False for a damaged record; what
    // was read before the damage stays.
    bool decode(const RecordBytes &bytes, std::int32_t &pos)
    {
        if (recordcodec::remaining(bytes, pos) == 0)
            return true;
        return decodeRecord(bytes, pos, isRealTime) && decodeRecord(bytes, pos, values);
    }

    bool isRealTime = false;
    std::map<std::string, T> values;
    // SHA-1 (20 raw bytes) of the record last read or written; empty if none.
    std::string digest;
    // The digest is the one of the store left at a switch of account: the
    // record is in that store, and nothing of the store now open (made anew
    // after damage) concerns it.
    bool ofStoreBefore = false;
};

} // namespace data
} // namespace client2
