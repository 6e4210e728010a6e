/*
 * Measures the marker-prefixed compression helpers against bare zlib calls on the same bytes. Both
 * benchmarks take one encoded random-walk column as plain data and give PairedTiming two
 * callables, ours first and the reference second. Only our share becomes the manual iteration
 * time, so both registrations need UseManualTime.
 */
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "data/fast/SeriesCodec.h"
#include "kxlib/ZlibHelpers.h"
#include "support/PairedTiming.h"

using kxbench::PairedTiming;
using Bytes = std::vector<unsigned char>;

namespace {

// A realistic payload: a mode-0 column of 10^6 prices.
Bytes payload()
{
    std::mt19937 generator(3);
    std::uniform_int_distribution<int> step(-300, 300);
    std::vector<int> values(1000000);
    int v = 100000;
    // A running sum keeps neighbouring values within 300 of each other. Even a million steps one
    // way reach only about 300,100,000, which fits an int.
    for (int &x : values)
        x = v += step(generator);
    Bytes bytes;
    data::fast::SeriesCodec().encodeIntSeries(bytes, values, 1, 0);
    return bytes;
}

void BM_DecompressWithMarker(benchmark::State &state)
{
    const Bytes plain = payload();
    Bytes packed;
    utils::compressWithMarker(plain, packed);
    Bytes raw(plain.size());
    PairedTiming timing(state);
    timing.run(
        [&] {
            // A new vector each pass makes our side pay for its allocation, which the reference
            // does not.
            Bytes out;
            utils::decompressWithMarker(packed, out);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            // zlib alone, into a buffer already of the right size.
            uLongf length = static_cast<uLongf>(raw.size());
            uncompress(raw.data(), &length, packed.data() + 7, static_cast<uLong>(packed.size() - 7));
            benchmark::DoNotOptimize(raw.data());
        });
    timing.report(static_cast<double>(plain.size()));
}

void BM_CompressWithMarker(benchmark::State &state)
{
    const Bytes plain = payload();
    Bytes raw(compressBound(static_cast<uLong>(plain.size())));
    PairedTiming timing(state);
    timing.run(
        [&] {
            Bytes out;
            utils::compressWithMarker(plain, out);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            // compress overwrites length with the packed size, so the full capacity must be set
            // again each pass.
            uLongf length = static_cast<uLongf>(raw.size());
            compress(raw.data(), &length, plain.data(), static_cast<uLong>(plain.size()));
            benchmark::DoNotOptimize(raw.data());
        });
    timing.report(static_cast<double>(plain.size()));
}

} // namespace

BENCHMARK(BM_DecompressWithMarker)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressWithMarker)->UseManualTime()->Unit(benchmark::kMillisecond);
