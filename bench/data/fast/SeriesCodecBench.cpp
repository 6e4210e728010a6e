// The series codec beside plain loops over the same bytes in the same run.
// Decoding is held to 0.7 of a stop-bit loop that writes every number it
// reads ("ratio" = reference time / our time).
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/fast/SeriesCodec.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"

using data::fast::SeriesCodec;
using kxbench::PairedTiming;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr int kSeriesLength = 1000000;
constexpr int kStringCount = 5000;

// A random walk from 100000 with steps of at most 300 either way. The fixed seed gives the encoder
// and decoder benchmarks the same values. Even a million steps in one direction stay near 300
// million, well inside an int.
std::vector<int> intSeries()
{
    std::mt19937 generator(1);
    std::uniform_int_distribution<int> step(-300, 300);
    std::vector<int> values(kSeriesLength);
    int v = 100000;
    for (int &x : values)
        x = v += step(generator);
    return values;
}

// The same walk divided by 100, so it starts near 1000.00 and has two decimals, matching the
// precision of 2 passed by the double benchmarks.
std::vector<double> doubleSeries()
{
    std::vector<double> values;
    values.reserve(kSeriesLength);
    for (int v : intSeries())
        values.push_back(v / 100.0);
    return values;
}

// Every third string is just the six digits; the others carry four more bytes. Lengths of 6 and 10
// both fit the single length byte that the plain string loops below rely on.
std::vector<std::string> strings()
{
    std::vector<std::string> values;
    for (int i = 0; i < kStringCount; ++i)
        values.push_back(std::to_string(600000 + i) + (i % 3 ? "\xC6\xBD\xB0\xB2" : ""));
    return values;
}

// The least a decoder of the same bytes can do that keeps what it reads:
// the count, then each number written to a fresh output as it is read. No
// scaling, no deltas, no checks.
std::vector<std::int64_t> plainStopBitDecode(const Bytes &bytes)
{
    std::vector<std::int64_t> out;
    std::uint64_t value = 0;
    bool first = true;
    bool negative = false;
    bool counted = false;
    for (unsigned char b : bytes) {
        // A number's first byte holds the sign in 0x40 and six value bits; later bytes hold seven
        // each. The bytes 0x42 0xAC give a negative sign and 2, then 2 * 128 + 44 = 300, so -300.
        if (first) {
            negative = b & 0x40;
            value = b & 0x3F;
            first = false;
        } else {
            value = (value << 7) | (b & 0x7F);
        }
        // The high bit marks the last byte of a number.
        if (b & 0x80) {
            const std::int64_t number
                = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
            // The first number is the count: it sizes the output and isn't stored, so the result's
            // size can be compared with the series length.
            if (counted)
                out.push_back(number);
            else
                out.reserve(static_cast<std::size_t>(number));
            counted = true;
            first = true;
        }
    }
    return out;
}

// The least a stop-bit writer can do for the same numbers.
void plainStopBitWrite(Bytes &out, const std::vector<std::int64_t> &numbers)
{
    // Clearing keeps the capacity, so repeated calls with the same buffer don't allocate again.
    out.clear();
    out.reserve(numbers.size() * 4);
    for (std::int64_t n : numbers) {
        // Negating as unsigned is defined even for the smallest 64-bit value, whose magnitude
        // doesn't fit the signed type.
        std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        // Ten groups of seven bits cover a 64-bit magnitude. A tenth group then holds only one
        // bit, so the extra zero group below never makes an eleventh.
        unsigned char group[10];
        int count = 0;
        // The loop runs at least once, so zero still yields a group and is written as 0x80.
        do {
            group[count++] = m & 0x7F;
            m >>= 7;
        } while (m != 0);
        // The first byte holds six bits beside the sign.
        if (group[count - 1] & 0x40)
            group[count++] = 0;
        // Groups are collected lowest first, so the last one is the first byte written and takes
        // the sign. For 64 the single group 0x40 would read as a sign, hence the added zero group:
        // the output is 0x00 0xC0.
        if (n < 0)
            group[count - 1] |= 0x40;
        // Written highest first; group 0 comes last and carries the stop bit.
        for (int i = count - 1; i >= 0; --i)
            out.push_back(i == 0 ? group[i] | 0x80 : group[i]);
    }
}

// The numbers a mode-0 column carries, for the plain writer.
std::vector<std::int64_t> numbersOf(const Bytes &encoded)
{
    // Unlike plainStopBitDecode, this keeps the leading count as an ordinary number, so writing
    // the list back can reproduce the whole column.
    std::vector<std::int64_t> numbers;
    std::uint64_t value = 0;
    bool first = true;
    bool negative = false;
    for (unsigned char b : encoded) {
        value = first ? (b & 0x3F) : ((value << 7) | (b & 0x7F));
        if (first)
            negative = b & 0x40;
        // A stop bit here means both that this number is complete and that the next byte starts
        // another.
        first = (b & 0x80) != 0;
        if (first)
            numbers.push_back(negative ? -static_cast<std::int64_t>(value)
                                       : static_cast<std::int64_t>(value));
    }
    return numbers;
}

template<typename T> void decodeSeries(benchmark::State &state, const std::vector<T> &values, int precision)
{
    const SeriesCodec codec;
    Bytes encoded;
    if constexpr (std::is_same<T, int>::value)
        codec.encodeIntSeries(encoded, values, 1, precision);
    else
        codec.encodeDoubleSeries(encoded, values, 1, precision);
    // Compares only the number of values, not the values themselves, since the reference leaves
    // them undecoded.
    if (plainStopBitDecode(encoded).size() != values.size())
        state.SkipWithError("the reference reads another count");
    PairedTiming timing(state);
    timing.run(
        [&] {
            // Both sides build a fresh output within the timed part, so allocation counts for
            // each.
            std::vector<T> out;
            int pos = 0;
            if constexpr (std::is_same<T, int>::value)
                codec.decodeIntSeries(encoded, pos, out, 1, precision);
            else
                codec.decodeDoubleSeries(encoded, pos, out, 1, precision);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            const std::vector<std::int64_t> out = plainStopBitDecode(encoded);
            benchmark::DoNotOptimize(out.data());
        });
    timing.report(static_cast<double>(encoded.size()));
    kxbench::reportGoal(state, timing.rateRatio(), kxbench::Goal::AtLeast, 0.7);
}

template<typename T> void encodeSeries(benchmark::State &state, const std::vector<T> &values, int precision)
{
    const SeriesCodec codec;
    Bytes encoded;
    if constexpr (std::is_same<T, int>::value)
        codec.encodeIntSeries(encoded, values, 1, precision);
    else
        codec.encodeDoubleSeries(encoded, values, 1, precision);
    const std::vector<std::int64_t> numbers = numbersOf(encoded);
    Bytes plain;
    plainStopBitWrite(plain, numbers);
    // The plain writer must produce the codec's exact bytes, count included, or the two timings
    // would be for different work.
    if (plain != encoded)
        state.SkipWithError("reference writer disagrees with the codec");
    PairedTiming timing(state);
    timing.run(
        [&] {
            // The codec starts from an empty vector each pass, while the reference refills one
            // that already has its capacity.
            Bytes out;
            if constexpr (std::is_same<T, int>::value)
                codec.encodeIntSeries(out, values, 1, precision);
            else
                codec.encodeDoubleSeries(out, values, 1, precision);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            plainStopBitWrite(plain, numbers);
            benchmark::DoNotOptimize(plain.data());
        });
    timing.report(static_cast<double>(encoded.size()));
}

void BM_DecodeIntSeries(benchmark::State &state)
{
    decodeSeries(state, intSeries(), 0);
}

void BM_EncodeIntSeries(benchmark::State &state)
{
    encodeSeries(state, intSeries(), 0);
}

void BM_DecodeDoubleSeries(benchmark::State &state)
{
    decodeSeries(state, doubleSeries(), 2);
}

void BM_EncodeDoubleSeries(benchmark::State &state)
{
    encodeSeries(state, doubleSeries(), 2);
}

// Reference: walk the same bytes reading each length and copying the text.
void BM_ReadStringVector(benchmark::State &state)
{
    const SeriesCodec codec;
    Bytes encoded;
    codec.writeStringVector(encoded, strings());
    PairedTiming timing(state);
    timing.run(
        [&] {
            std::vector<std::string> out;
            int pos = 0;
            codec.readStringVector(encoded, pos, out);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::vector<std::string> out;
            // Skips the count, which takes one byte if the first has its stop bit and two
            // otherwise. 5000 is 39 * 128 + 8, so it needs two.
            std::size_t p = 1 + (encoded[0] & 0x80 ? 0 : 1);
            out.reserve(kStringCount);
            while (p < encoded.size()) {
                // The mask drops the stop bit and leaves the length, which works only for strings
                // shorter than 64 bytes.
                const std::size_t length = encoded[p++] & 0x3F;
                out.emplace_back(reinterpret_cast<const char *>(encoded.data() + p), length);
                p += length;
            }
            benchmark::DoNotOptimize(out.data());
        });
    timing.report(static_cast<double>(encoded.size()));
}

void BM_WriteStringVector(benchmark::State &state)
{
    const SeriesCodec codec;
    const std::vector<std::string> values = strings();
    Bytes encoded;
    codec.writeStringVector(encoded, values);
    PairedTiming timing(state);
    timing.run(
        [&] {
            Bytes out;
            codec.writeStringVector(out, values);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            Bytes out;
            out.reserve(encoded.size());
            // Copied from the codec's output and not computed; two bytes is right for
            // kStringCount, but a count above 8191 would need three.
            out.insert(out.end(), encoded.begin(), encoded.begin() + 2); // the count
            for (const std::string &s : values) {
                // One byte holds length and stop bit: 6 becomes 0x86 and 10 becomes 0x8A. A length
                // of 64 or more would run into the sign bit.
                out.push_back(static_cast<unsigned char>(0x80 | s.size()));
                out.insert(out.end(), s.begin(), s.end());
            }
            benchmark::DoNotOptimize(out.data());
        });
    timing.report(static_cast<double>(encoded.size()));
}

} // namespace

// With manual time the library reports the seconds handed to it for each iteration, not the
// duration of the whole loop body.
BENCHMARK(BM_DecodeIntSeries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeIntSeries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDoubleSeries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDoubleSeries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStringVector)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteStringVector)->UseManualTime()->Unit(benchmark::kMicrosecond);
