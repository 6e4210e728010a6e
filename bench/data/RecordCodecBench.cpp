// Store record encode and decode throughput (bytes per second) beside a
// memcpy of the same record in the same run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/cache/TDailyEntry.h"
#include "data/cache/TStocklyEntry.h"
#include "support/BenchCompare.h"

namespace {

using namespace client2::data;

// Builds one segment of points 60 apart in time, with values rising by 0.01. For 240 points the
// times run from 0 to 14340 and the values from 10.00 to 12.39.
TStocklyEntry<double> intradayEntry(int points)
{
    TStocklyEntry<double> entry;
    auto &items = entry.segments[{0, points}];
    for (int i = 0; i < points; ++i)
        items.emplace_back(i * 60, 10.0 + i * 0.01);
    return entry;
}

// Each code maps to the same three strings, the last of them empty, so record size grows with the
// number of codes and an empty field is covered too.
TDailyEntry<std::vector<std::string>> dailyEntry(int codes)
{
    TDailyEntry<std::vector<std::string>> entry;
    for (int i = 0; i < codes; ++i)
        entry.values[std::to_string(600000 + i)] = {"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "B00001", ""};
    return entry;
}

template<typename Entry> RecordBytes encoded(const Entry &entry)
{
    RecordBytes bytes;
    std::int32_t pos = 0;
    entry.encode(bytes, pos);
    return bytes;
}

// The record is encoded once before timing to learn its size, which is the amount of work given to
// compare for each pass.
template<typename Entry> void encodeBench(benchmark::State &state, const Entry &entry)
{
    const RecordBytes reference = encoded(entry);
    RecordBytes copy(reference.size());
    kxbench::compare(
        state, static_cast<double>(reference.size()),
        [&] {
            // A new buffer each pass puts its allocation and growth into the encoding time, while
            // the copy's target is allocated beforehand.
            RecordBytes bytes;
            std::int32_t pos = 0;
            entry.encode(bytes, pos);
            benchmark::DoNotOptimize(bytes.data());
        },
        [&] {
            std::memcpy(copy.data(), reference.data(), reference.size());
            benchmark::DoNotOptimize(copy.data());
            // Tells the compiler that memory may be read here, so it can't drop the memcpy.
            benchmark::ClobberMemory();
        });
}

template<typename Entry> void decodeBench(benchmark::State &state, const Entry &entry)
{
    const RecordBytes reference = encoded(entry);
    RecordBytes copy(reference.size());
    kxbench::compare(
        state, static_cast<double>(reference.size()),
        [&] {
            // Entry and position start afresh each pass; otherwise decoding would begin at the end
            // of the previous read and into a filled entry.
            Entry decoded;
            std::int32_t pos = 0;
            benchmark::DoNotOptimize(decoded.decode(reference, pos));
        },
        [&] {
            std::memcpy(copy.data(), reference.data(), reference.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
}

void BM_EncodeIntraday(benchmark::State &state)
{
    encodeBench(state, intradayEntry(static_cast<int>(state.range(0))));
}
void BM_DecodeIntraday(benchmark::State &state)
{
    decodeBench(state, intradayEntry(static_cast<int>(state.range(0))));
}
void BM_EncodeDailyStrings(benchmark::State &state)
{
    encodeBench(state, dailyEntry(static_cast<int>(state.range(0))));
}
void BM_DecodeDailyStrings(benchmark::State &state)
{
    decodeBench(state, dailyEntry(static_cast<int>(state.range(0))));
}

// The two sizes show whether throughput holds as the record grows.
BENCHMARK(BM_EncodeIntraday)->Arg(240)->Arg(10000);
BENCHMARK(BM_DecodeIntraday)->Arg(240)->Arg(10000);
BENCHMARK(BM_EncodeDailyStrings)->Arg(5000);
BENCHMARK(BM_DecodeDailyStrings)->Arg(5000);

} // namespace
