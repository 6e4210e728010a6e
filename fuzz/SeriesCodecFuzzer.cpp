// The column codecs of quote packages: series, series lists and string
// tables in both modes, and the stop-bit numbers and strings under them.
//
// Input: a selector byte (low 4 bits: which reader, bit 4: raw block mode),
// a 4-byte unit, a precision byte, then the column bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/StopBitInteger.h"
#include "data/fast/StopBitString.h"
#include "kxlib/ByteHelpers.h"

namespace {

using data::fast::SeriesCodec;
using Bytes = std::vector<unsigned char>;

// These overloads give run one name for every encoder, chosen by the element type of the column,
// so a new column type needs its overload here.
void encode(const SeriesCodec &c, Bytes &out, const std::vector<int> &v, int u, int p)
{
    c.encodeIntSeries(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::int64_t> &v, int u, int p)
{
    c.encodeInt64Series(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<double> &v, int u, int p)
{
    c.encodeDoubleSeries(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::vector<int>> &v, int u, int p)
{
    c.encodeIntSeriesList(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::vector<std::int64_t>> &v, int u, int p)
{
    c.encodeInt64SeriesList(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::vector<double>> &v, int u, int p)
{
    c.encodeDoubleSeriesList(out, v, u, p);
}
// Strings have no scale, so unit and precision are accepted only to keep the call in run the same
// for all types.
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::string> &v, int, int)
{
    c.writeStringVector(out, v);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::vector<std::string>> &v, int, int)
{
    c.writeStringTable(out, v);
}

template<typename T>
using Decoder = bool (SeriesCodec::*)(const Bytes &, int &, T &, int, int) const;

// Decodes the column; a failure must leave the target as it was and put the
// position at the end, a success must stay inside the input. Where the codec
// is exact (raw blocks, strings, whole numbers at scale 1) what was decoded
// must survive a second trip through the encoder.
template<typename T>
void run(const SeriesCodec &codec, Decoder<T> decoder, const Bytes &in, int unit, int precision, bool exact)
{
    // Starts with one placeholder element, such as {0} for ints, so a failed decode that touched
    // the target shows up.
    T target(1);
    const T before = target;
    int pos = 0;
    if (!(codec.*decoder)(in, pos, target, unit, precision)) {
        if (pos != static_cast<int>(in.size()) || !(target == before))
            std::abort();
        return;
    }
    // Success must consume at least one byte, but may stop before the end of the input; the
    // placeholder alone keeps the target from being empty.
    if (pos <= 0 || pos > static_cast<int>(in.size()) || target.empty())
        std::abort();
    if (!exact)
        return;
    // Drops the placeholder, which relies on decoders appending: a column of 5 and 7 leaves {0, 5,
    // 7} in the target and {5, 7} here.
    const T decoded(target.begin() + 1, target.end());
    Bytes once;
    encode(codec, once, decoded, unit, precision);
    T back;
    int backPos = 0;
    // This time nothing may be left over, because the input is exactly what the encoder wrote. The
    // fresh vector has no placeholder to remove.
    if (!(codec.*decoder)(once, backPos, back, unit, precision) || backPos != static_cast<int>(once.size()))
        std::abort();
    Bytes twice;
    encode(codec, twice, back, unit, precision);
    // Compares encoded bytes, not values, so a NaN among doubles, which never equals itself,
    // cannot raise a false alarm.
    if (twice != once)
        std::abort();
}

// Makes three separate passes over the same bytes, each from position 0: stop-bit integers,
// stop-bit strings, then fixed-width big-endian values.
void readNumbers(const Bytes &in)
{
    int pos = 0;
    while (pos < static_cast<int>(in.size())) {
        const int start = pos;
        std::int64_t wide = 0;
        std::int32_t narrow = 0;
        int narrowPos = pos;
        const int consumed = data::fast::readStopBitInt64(in, pos, wide);
        // Requiring progress of at least one byte also guarantees that the loop ends.
        if (consumed <= 0 || pos != start + consumed || pos > static_cast<int>(in.size()))
            std::abort();
        // The 32-bit reader starts from its own copy of the position and must consume as many
        // bytes as the 64-bit one, even where the value does not fit; the values themselves are
        // not compared.
        if (data::fast::readStopBitInt32(in, narrowPos, narrow) != consumed)
            std::abort();
    }
    pos = 0;
    while (pos < static_cast<int>(in.size())) {
        std::string text;
        const int start = pos;
        if (data::fast::getStopBitString(in, pos, text) <= 0 || pos <= start
            || pos > static_cast<int>(in.size()))
            std::abort();
    }
    pos = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double d = 0;
    // Has no bounds test of its own: it ends when one of the three readers returns false, and &&
    // then skips the readers after it.
    while (utils::getInt32BE(in.data(), in.size(), pos, i32) && utils::getInt64BE(in.data(), in.size(), pos, i64)
           && utils::getDoubleBE(in.data(), in.size(), pos, d)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t selector = input.takeByte();
    const int unit = input.takeInt32BE();
    // The signed cast lets negative precisions through: byte 0xFF becomes -1.
    const int precision = static_cast<std::int8_t>(input.takeByte());
    const Bytes in = input.rest();
    const bool raw = (selector & 0x10) != 0;
    const SeriesCodec codec(raw ? 1 : 0);
    // Whole numbers come back exactly when nothing scales them.
    const bool wholeExact = raw || (unit == 1 && SeriesCodec::scaleOf(precision) == 1);

    // Selector 0x13, for example, picks case 3 in raw block mode.
    switch (selector & 0x0F) {
    case 0:
        run<std::vector<int>>(codec, &SeriesCodec::decodeIntSeries, in, unit, precision, wholeExact);
        break;
    case 1:
        // Passes raw instead of wholeExact, so outside raw mode 64-bit columns skip the second
        // trip even at unit 1.
        run<std::vector<std::int64_t>>(codec, &SeriesCodec::decodeInt64Series, in, unit, precision, raw);
        break;
    case 2:
        run<std::vector<double>>(codec, &SeriesCodec::decodeDoubleSeries, in, unit, precision, raw);
        break;
    case 3:
        run<std::vector<std::vector<int>>>(codec, &SeriesCodec::decodeIntSeriesList, in, unit, precision,
                                           wholeExact);
        break;
    case 4:
        run<std::vector<std::vector<std::int64_t>>>(codec, &SeriesCodec::decodeInt64SeriesList, in, unit,
                                                    precision, raw);
        break;
    case 5:
        run<std::vector<std::vector<double>>>(codec, &SeriesCodec::decodeDoubleSeriesList, in, unit,
                                              precision, raw);
        break;
    case 6:
        run<std::vector<std::string>>(codec, &SeriesCodec::readStringVector, in, unit, precision, true);
        break;
    case 7:
        run<std::vector<std::vector<std::string>>>(codec, &SeriesCodec::readStringTable, in, unit, precision,
                                                   true);
        break;
    // Values 8 to 15 all land here, where codec, unit and precision play no part.
    default:
        readNumbers(in);
        break;
    }
    return 0;
}
