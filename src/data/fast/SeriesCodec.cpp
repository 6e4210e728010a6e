// Built with -ffp-contract=off: the scaled values are part of the protocol
// and every product and quotient must be rounded on its own, as the server
// does.
#include "data/fast/SeriesCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/fast/StopBitInteger.h"
#include "data/fast/StopBitString.h"
#include "kxlib/ByteHelpers.h"
#include "kxlib/ZlibHelpers.h"

namespace data {
namespace fast {

namespace {

using Bytes = SeriesCodec::Bytes;

const std::int32_t kScaleTable[9] = {1, 10, 10000, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Truncation toward zero as the server's processor does it: a value outside
// the 64-bit range (or NaN) becomes the most negative number.
std::int64_t truncateToInt64(double x)
{
    // The test is written as a negated "in range" so that NaN, for which every comparison is
    // false, also takes this branch. The upper bound is 2^63 itself, which a double can hold and
    // an int64 cannot, so it must be excluded.
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    // The cast is defined only for values that fit, which the check above ensures; it drops the
    // fraction, so -2.7 becomes -2.
    return static_cast<std::int64_t>(x);
}

// The 0.0001 guard turns 99.99999999999787 into 100; it does not round to
// nearest.
std::int64_t guarded(double x)
{
    // Zero takes the second branch and becomes -0.0001, which still truncates to 0, so an
    // unchanged value costs a plain 0.
    return truncateToInt64(x > 0 ? x + 0.0001 : x - 0.0001);
}

// The first number of a column stands alone, without base or unit: 12.345 with scale 1000 is sent
// as 12345. ValueTraits::first undoes it by dividing by the same scale.
std::int64_t scaledFirst(double value, std::int64_t scale)
{
    return guarded(value * static_cast<double>(scale));
}

// Every later number is the distance from its base, counted in units of the scaled value. With
// scale 10 and unit 1, going from 10.5 to 10.7 gives about 1.99999999999999, which the guard lifts
// to 2. ValueTraits::next reverses it as 10.5 + 2 * 1 / 10. A unit of 0 makes the quotient
// infinite or NaN, and the most negative number is sent.
std::int64_t scaledStep(double value, double base, std::int64_t scale, int unit)
{
    return guarded((value - base) * static_cast<double>(scale) / static_cast<double>(unit));
}

// Multiplies modulo 2^64. Numbers read from the input can be of any size, and a signed overflow
// would be undefined behaviour, so the product is taken unsigned.
std::int64_t wrappingProduct(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Per value type: how a decoded number is rebuilt (sums in the element's
// own width) and how a raw value is stored in mode 1.
template<typename T> struct ValueTraits;

// Traits of 32-bit columns: quotients are cut toward zero and sums wrap at 32 bits.
template<> struct ValueTraits<int>
{
    // Bytes one value takes in raw mode. The encoders size their buffers with it and readRawValues
    // bounds its count by it.
    static constexpr std::size_t width = 4;
    // The scale comes from scaleOf, whose table holds no zero, so the division needs no check.
    static int first(std::int64_t r, std::int64_t scale) { return static_cast<int>(r / scale); }
    static int next(int base, std::int64_t r, int unit, std::int64_t scale)
    {
        // The product is taken before the division, and the order shows in the result: r 25, unit
        // 5 and scale 10 give 125 / 10 = 12, while dividing first would give 2 * 5 = 10.
        const auto step = static_cast<std::uint32_t>(wrappingProduct(r, unit) / scale);
        // Added as unsigned so that a sum beyond the int range wraps around instead of being
        // undefined.
        return static_cast<int>(static_cast<std::uint32_t>(base) + step);
    }
    static void put(Bytes &out, int &pos, int v) { utils::putInt32BE(out, pos, v); }
    static bool get(const Bytes &in, int &pos, int &v)
    {
        return utils::getInt32BE(in.data(), in.size(), pos, v);
    }
};

// The same rules as for int with 64-bit sums, so a step is not narrowed before it is added.
template<> struct ValueTraits<std::int64_t>
{
    static constexpr std::size_t width = 8;
    static std::int64_t first(std::int64_t r, std::int64_t scale) { return r / scale; }
    static std::int64_t next(std::int64_t base, std::int64_t r, int unit, std::int64_t scale)
    {
        const auto step = static_cast<std::uint64_t>(wrappingProduct(r, unit) / scale);
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + step);
    }
    static void put(Bytes &out, int &pos, std::int64_t v) { utils::putInt64BE(out, pos, v); }
    static bool get(const Bytes &in, int &pos, std::int64_t &v)
    {
        return utils::getInt64BE(in.data(), in.size(), pos, v);
    }
};

// Here the quotients keep their fraction. The steps are still whole numbers, and only the final
// division by the scale brings the decimals back.
template<> struct ValueTraits<double>
{
    static constexpr std::size_t width = 8;
    static double first(std::int64_t r, std::int64_t scale)
    {
        return static_cast<double>(r) / static_cast<double>(scale);
    }
    static double next(double base, std::int64_t r, int unit, std::int64_t scale)
    {
        // The product is an exact (wrapping) integer, converted once, then divided, then added to
        // the base. Regrouping these operations would change the rounding and with it the last
        // bits of the decoded value.
        return base + static_cast<double>(wrappingProduct(r, unit)) / static_cast<double>(scale);
    }
    static void put(Bytes &out, int &pos, double v) { utils::putDoubleBE(out, pos, v); }
    static bool get(const Bytes &in, int &pos, double &v)
    {
        return utils::getDoubleBE(in.data(), in.size(), pos, v);
    }
};

// A column's end: the caller learns it failed and nothing after it is read.
bool fail(const Bytes &in, int &pos)
{
    // Targets are left as they were on failure, because each decoder fills a local container and
    // hands it over through appendTo only after its last check.
    pos = static_cast<int>(in.size());
    return false;
}

// Every caller hands in a fresh target, which then simply takes the decoded
// values; otherwise they are appended.
template<typename T> void appendTo(std::vector<T> &target, std::vector<T> &values)
{
    // The values are given away in either branch, so a caller must not use its container
    // afterwards.
    if (target.empty())
        target.swap(values);
    else
        target.insert(target.end(), std::make_move_iterator(values.begin()),
                      std::make_move_iterator(values.end()));
}

std::int64_t bytesLeft(const Bytes &in, int pos)
{
    // Signed on purpose: a position past the end gives a negative number, which a count compared
    // with it exceeds, rather than a huge unsigned one.
    return static_cast<std::int64_t>(in.size()) - pos;
}

// Inside a column a number must be whole: one cut off by the end of the
// input means the column is truncated.
bool readWhole64(const Bytes &in, int &pos, std::int64_t &value)
{
    // The last byte of a number carries the 0x80 bit. The length is tested first, so that pos - 1
    // is looked at only when something was read.
    return readStopBitInt64(in, pos, value) > 0 && (in[pos - 1] & 0x80);
}

bool readWhole32(const Bytes &in, int &pos, std::int32_t &value)
{
    return readStopBitInt32(in, pos, value) > 0 && (in[pos - 1] & 0x80);
}

// The longest number a 64-bit value needs: 6 + 9 x 7 bits.
constexpr std::size_t kLongestNumber = 10;

// readWhole64 for the values of a column, where it runs once per value:
// with room for the longest number ahead it reads without a bound check per
// byte; near the end of the input, and for a number longer than any value
// needs, it leaves the work to the general reader, which gives the same
// result.
inline bool readValue(const Bytes &in, std::size_t &p, std::int64_t &value)
{
    const unsigned char *data = in.data();
    // The position is compared with the size before the subtraction, which is unsigned and would
    // wrap around for a position past the end.
    if (p <= in.size() && in.size() - p >= kLongestNumber) {
        const unsigned char *at = data + p;
        unsigned char byte = at[0];
        // The first byte holds the stop bit (0x80), the sign (0x40) and six bits of the magnitude;
        // each later byte holds the stop bit and seven bits, highest first. The bytes 0x41 0x82
        // give 1, then 1 * 128 + 2 = 130, and the sign makes it -130.
        std::uint64_t accumulated = byte & 0x3F;
        std::size_t length = 1;
        while (!(byte & 0x80) && length < kLongestNumber) {
            byte = at[length++];
            accumulated = (accumulated << 7) | (byte & 0x7F);
        }
        // Without a stop bit after ten bytes nothing has been changed yet, so the general reader
        // below starts over from the same position.
        if (byte & 0x80) {
            // Negated as unsigned, which is defined for every bit pattern, including the one of
            // the most negative number.
            if (at[0] & 0x40)
                accumulated = 0 - accumulated;
            value = static_cast<std::int64_t>(accumulated);
            p += length;
            return true;
        }
    }
    int pos = static_cast<int>(p);
    const bool whole = readWhole64(in, pos, value);
    p = static_cast<std::size_t>(pos);
    return whole;
}

// Counts of a list or table: L entries of common length C (-1: each entry
// carries its own length). Believed only when the bytes held can carry
// them, each value or length taking at least minBytes.
bool plausibleCounts(std::int64_t count, std::int64_t common, std::int64_t left, std::int64_t minBytes)
{
    if (count < 0 || common < -1)
        return false;
    // Each entry brings at least its own length, which takes one byte or more, so there cannot be
    // more entries than bytes.
    if (common == -1)
        return count <= left;
    // Empty entries take no bytes, so the input cannot vouch for their number. The fixed limit
    // keeps a few bytes from asking for a huge list.
    if (common == 0 || count == 0)
        return count <= std::max(left, kMaxEmptySeriesCount);
    // Dividing instead of multiplying count by common avoids an overflow. With 100 bytes left, 8
    // bytes per value and entries of 3 values, 100 / 8 / 3 allows 4 entries, which need 96 bytes.
    return count <= left / minBytes / common;
}

// Writes the count, the first value scaled, then each value as a step from the one before it. With
// unit 5 and scale 1, {100, 110, 105} becomes 3, 100, 2, -1. Neither unit nor precision is
// written, so the reader has to be given the same ones.
template<typename T>
void encodeSeriesScaled(Bytes &out, const std::vector<T> &series, int unit, int precision)
{
    const std::int64_t scale = SeriesCodec::scaleOf(precision);
    // Only an estimate to save reallocations; the numbers written vary in length.
    out.reserve(out.size() + ValueTraits<T>::width * series.size());
    writeStopBitInt32(out, static_cast<std::int32_t>(series.size()));
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double value = static_cast<double>(series[i]);
        writeStopBitInt64(out,
                          i == 0 ? scaledFirst(value, scale)
                                 : scaledStep(value, static_cast<double>(series[i - 1]), scale, unit));
    }
}

// The values of a scaled series, each rebuilt from its predecessor held in a
// register rather than read back from the vector. A scale of 1 is known at
// compile time, so the common integer columns divide by nothing.
template<typename T, bool unitScale>
bool decodeScaledValues(const Bytes &in, std::size_t &p, std::int32_t count, int unit, std::int64_t scale,
                        std::vector<T> &values)
{
    // With unitScale the divisor is the constant 1 whatever scale holds, so the caller may choose
    // that variant only when the scale is 1.
    const std::int64_t divisor = unitScale ? 1 : scale;
    // The caller has already limited count to the bytes left, which bounds this allocation as
    // well.
    values.reserve(static_cast<std::size_t>(count));
    T previous {};
    for (std::int32_t i = 0; i < count; ++i) {
        std::int64_t r = 0;
        // The values read so far and the moved position are of no use after a failure; the caller
        // drops both.
        if (!readValue(in, p, r))
            return false;
        previous
            = i == 0 ? ValueTraits<T>::first(r, divisor) : ValueTraits<T>::next(previous, r, unit, divisor);
        values.push_back(previous);
    }
    return true;
}

template<typename T>
bool decodeSeriesScaled(const Bytes &in, int &pos, std::vector<T> &target, int unit, int precision)
{
    const std::int64_t scale = SeriesCodec::scaleOf(precision);
    int p = pos;
    std::int32_t count = 0;
    // Each value takes at least one byte, so a count above the bytes left cannot be met and is
    // refused before anything is allocated.
    if (!readWhole32(in, p, count) || count < 0 || count > bytesLeft(in, p))
        return fail(in, pos);
    std::vector<T> values;
    std::size_t next = static_cast<std::size_t>(p);
    // Both variants give the same values; the choice is made once per column rather than once per
    // value.
    const bool read = scale == 1 ? decodeScaledValues<T, true>(in, next, count, unit, scale, values)
                                 : decodeScaledValues<T, false>(in, next, count, unit, scale, values);
    if (!read)
        return fail(in, pos);
    appendTo(target, values);
    pos = static_cast<int>(next);
    return true;
}

// Finds the length to state once for the whole list: lengths 2, 2 give 2, and lengths 2, 3 give
// -1, which makes the encoders write a length before each entry. An empty list gives 0. It serves
// string tables too.
template<typename T> std::int32_t commonLength(const std::vector<std::vector<T>> &list)
{
    if (list.empty())
        return 0;
    for (const std::vector<T> &series : list) {
        if (series.size() != list.front().size())
            return -1;
    }
    return static_cast<std::int32_t>(list.front().size());
}

template<typename T> std::size_t elementCount(const std::vector<std::vector<T>> &list)
{
    std::size_t count = 0;
    for (const std::vector<T> &series : list)
        count += series.size();
    return count;
}

// Element k of series j >= 1 is counted from element k of series j - 1, or
// from its last element when it is shorter, or from 0 when it is empty.
template<typename T> T baseOf(const std::vector<T> &previous, std::size_t k)
{
    // For a previous series {10, 20}, elements 0 and 1 are counted from 10 and 20, and element 2
    // and those after it from 20. Encoder and decoder must both use this rule, or the values drift
    // apart.
    if (k < previous.size())
        return previous[k];
    return previous.empty() ? T(0) : previous.back();
}

// Steps run down the list, not along a series: only the first series is written as plain scaled
// values. With unit 1 and scale 1, {{10, 20}, {12, 25, 26}} becomes 2, -1, then 2, 10, 20, then 3,
// 2, 5, 6, the last being 26 - 20.
template<typename T>
void encodeListScaled(Bytes &out, const std::vector<std::vector<T>> &list, int unit, int precision)
{
    const std::int64_t scale = SeriesCodec::scaleOf(precision);
    const std::int32_t common = commonLength(list);
    out.reserve(out.size() + ValueTraits<T>::width * elementCount(list));
    writeStopBitInt32(out, static_cast<std::int32_t>(list.size()));
    writeStopBitInt32(out, common);
    for (std::size_t j = 0; j < list.size(); ++j) {
        const std::vector<T> &series = list[j];
        if (common == -1)
            writeStopBitInt32(out, static_cast<std::int32_t>(series.size()));
        for (std::size_t k = 0; k < series.size(); ++k) {
            const double value = static_cast<double>(series[k]);
            writeStopBitInt64(
                out,
                j == 0 ? scaledFirst(value, scale)
                       : scaledStep(value, static_cast<double>(baseOf(list[j - 1], k)), scale, unit));
        }
    }
}

template<typename T>
bool decodeListScaled(const Bytes &in, int &pos, std::vector<std::vector<T>> &target, int unit, int precision)
{
    const std::int64_t scale = SeriesCodec::scaleOf(precision);
    int p = pos;
    std::int32_t count = 0;
    std::int32_t common = 0;
    // Counts and lengths are at least one byte per value here, hence the 1; the raw form passes
    // the width of its values.
    if (!readWhole32(in, p, count) || !readWhole32(in, p, common)
        || !plausibleCounts(count, common, bytesLeft(in, p), 1))
        return fail(in, pos);
    std::vector<std::vector<T>> list(count);
    for (std::int32_t j = 0; j < count; ++j) {
        std::int32_t length = common;
        // A series with a length of its own is checked against the bytes left at that point,
        // before memory is reserved for it. A common length was already checked for the whole
        // list.
        if (common == -1 && (!readWhole32(in, p, length) || length < 0 || length > bytesLeft(in, p)))
            return fail(in, pos);
        std::vector<T> &series = list[j];
        series.reserve(length);
        for (std::int32_t k = 0; k < length; ++k) {
            std::int64_t r = 0;
            std::size_t next = static_cast<std::size_t>(p);
            if (!readValue(in, next, r))
                return fail(in, pos);
            p = static_cast<int>(next);
            // list[j - 1] is complete by now, so baseOf sees the same neighbour as the encoder
            // did, in its decoded form.
            series.push_back(j == 0 ? ValueTraits<T>::first(r, scale)
                                    : ValueTraits<T>::next(baseOf(list[j - 1], k), r, unit, scale));
        }
    }
    appendTo(target, list);
    pos = p;
    return true;
}

// Raw form: a 4-byte count and the values at full width, packed as one block. Unit and precision
// play no part. Two ints make a payload of 4 + 2 * 4 = 12 bytes.
template<typename T> void encodeSeriesRaw(Bytes &out, const std::vector<T> &series)
{
    Bytes payload(4 + ValueTraits<T>::width * series.size());
    int p = 0;
    utils::putInt32BE(payload, p, static_cast<std::int32_t>(series.size()));
    for (const T &value : series)
        ValueTraits<T>::put(payload, p, value);
    utils::packSizedBlock(out, payload.data(), payload.size());
}

template<typename T> void encodeListRaw(Bytes &out, const std::vector<std::vector<T>> &list)
{
    const std::int32_t common = commonLength(list);
    // The exact size of what is written below: two 4-byte counts, a 4-byte length per series only
    // when the lengths differ, and the values. Int series of lengths 1 and 2 need 8 + 8 + 12 = 28
    // bytes.
    Bytes payload(8 + (common == -1 ? 4 * list.size() : 0) + ValueTraits<T>::width * elementCount(list));
    int p = 0;
    utils::putInt32BE(payload, p, static_cast<std::int32_t>(list.size()));
    utils::putInt32BE(payload, p, common);
    for (const std::vector<T> &series : list) {
        if (common == -1)
            utils::putInt32BE(payload, p, static_cast<std::int32_t>(series.size()));
        for (const T &value : series)
            ValueTraits<T>::put(payload, p, value);
    }
    utils::packSizedBlock(out, payload.data(), payload.size());
}

// The block at pos, its head included; pos moves past it.
bool unpackBlockAt(const Bytes &in, int &pos, Bytes &block)
{
    if (pos < 0 || static_cast<std::size_t>(pos) > in.size())
        return false;
    // Goes in as the bytes on hand and comes back as the bytes the block took, which is what pos
    // advances by.
    std::size_t available = in.size() - static_cast<std::size_t>(pos);
    if (!utils::unpackSizedBlock(block, in.data() + pos, available))
        return false;
    pos += static_cast<int>(available);
    return true;
}

template<typename T>
bool readRawValues(const Bytes &block, int &p, std::int32_t count, std::vector<T> &values)
{
    // A length read from the block may be negative or too large. Dividing the bytes left by the
    // width avoids an overflow, and the check comes before the resize.
    if (count < 0
        || static_cast<std::int64_t>(count) > bytesLeft(block, p) / std::int64_t(ValueTraits<T>::width))
        return false;
    values.resize(count);
    // The results of get can be ignored, because the check above made sure that all the values are
    // there.
    for (T &value : values)
        ValueTraits<T>::get(block, p, value);
    return true;
}

template<typename T> bool decodeSeriesRaw(const Bytes &in, int &pos, std::vector<T> &target)
{
    int next = pos;
    Bytes block;
    // The unpacked block still starts with its 5-byte head; the count written first by
    // encodeSeriesRaw follows it.
    int p = 5;
    std::int32_t count = 0;
    std::vector<T> values;
    if (!unpackBlockAt(in, next, block) || !utils::getInt32BE(block.data(), block.size(), p, count)
        || !readRawValues(block, p, count, values))
        return fail(in, pos);
    appendTo(target, values);
    // The caller goes on after the packed block in the input; p counts within the unpacked bytes
    // and says nothing about that place.
    pos = next;
    return true;
}

template<typename T> bool decodeListRaw(const Bytes &in, int &pos, std::vector<std::vector<T>> &target)
{
    int next = pos;
    Bytes block;
    int p = 5;
    std::int32_t count = 0;
    std::int32_t common = 0;
    // plausibleCounts assumes one byte per length, but a raw length takes four, so lists with
    // separate lengths get the stricter limit at the end as well.
    if (!unpackBlockAt(in, next, block) || !utils::getInt32BE(block.data(), block.size(), p, count)
        || !utils::getInt32BE(block.data(), block.size(), p, common)
        || !plausibleCounts(count, common, bytesLeft(block, p), ValueTraits<T>::width)
        || (common == -1 && count > bytesLeft(block, p) / 4))
        return fail(in, pos);
    std::vector<std::vector<T>> list(count);
    for (std::vector<T> &series : list) {
        std::int32_t length = common;
        if (common == -1 && !utils::getInt32BE(block.data(), block.size(), p, length))
            return fail(in, pos);
        if (!readRawValues(block, p, length, series))
            return fail(in, pos);
    }
    appendTo(target, list);
    pos = next;
    return true;
}

// A string column whose string claims more bytes than are left is
// truncated. Zero and negative lengths carry no bytes and leave the string
// empty.
bool readStrings(const Bytes &in, int &p, std::vector<std::string> &strings)
{
    for (std::string &text : strings) {
        // The length is read ahead only to check it. The position then goes back, since
        // getStopBitString reads the length again itself.
        const int start = p;
        std::int64_t length = 0;
        if (!readWhole64(in, p, length))
            return false;
        if (length > bytesLeft(in, p))
            return false;
        p = start;
        getStopBitString(in, p, text);
    }
    return true;
}

} // namespace

// Encoders and decoders both take their scale from here, so a precision out of range still means
// the same on both sides: -3 counts as 0 and 12 as 8.
std::int64_t SeriesCodec::scaleOf(int precision)
{
    // Precisions outside the templates' range are clamped at both ends.
    return kScaleTable[std::max(0, std::min(precision, 8))];
}

// The mode picks the form, and nothing written tells which one it was. A column can be read back
// only by a codec in the same mode and, in the scaled form, with the same unit and precision.
void SeriesCodec::encodeIntSeries(Bytes &out, const std::vector<int> &series, int unit, int precision) const
{
    rawMode() ? encodeSeriesRaw(out, series) : encodeSeriesScaled(out, series, unit, precision);
}

void SeriesCodec::encodeInt64Series(Bytes &out, const std::vector<std::int64_t> &series, int unit,
                                    int precision) const
{
    rawMode() ? encodeSeriesRaw(out, series) : encodeSeriesScaled(out, series, unit, precision);
}

void SeriesCodec::encodeDoubleSeries(Bytes &out, const std::vector<double> &series, int unit,
                                     int precision) const
{
    rawMode() ? encodeSeriesRaw(out, series) : encodeSeriesScaled(out, series, unit, precision);
}

// Series of a list are written relative to each other in the scaled form, so they cannot be
// decoded one by one; the raw form has no such dependence.
void SeriesCodec::encodeIntSeriesList(Bytes &out, const std::vector<std::vector<int>> &list, int unit,
                                      int precision) const
{
    rawMode() ? encodeListRaw(out, list) : encodeListScaled(out, list, unit, precision);
}

void SeriesCodec::encodeInt64SeriesList(Bytes &out, const std::vector<std::vector<std::int64_t>> &list,
                                        int unit, int precision) const
{
    rawMode() ? encodeListRaw(out, list) : encodeListScaled(out, list, unit, precision);
}

void SeriesCodec::encodeDoubleSeriesList(Bytes &out, const std::vector<std::vector<double>> &list, int unit,
                                         int precision) const
{
    rawMode() ? encodeListRaw(out, list) : encodeListScaled(out, list, unit, precision);
}

// On success the values are added to target and pos stands behind the column. On failure target is
// unchanged and pos is at the end of the input, so a caller that reads on finds nothing more.
bool SeriesCodec::decodeIntSeries(const Bytes &in, int &pos, std::vector<int> &target, int unit,
                                  int precision) const
{
    return rawMode() ? decodeSeriesRaw(in, pos, target)
                     : decodeSeriesScaled(in, pos, target, unit, precision);
}

bool SeriesCodec::decodeInt64Series(const Bytes &in, int &pos, std::vector<std::int64_t> &target, int unit,
                                    int precision) const
{
    return rawMode() ? decodeSeriesRaw(in, pos, target)
                     : decodeSeriesScaled(in, pos, target, unit, precision);
}

bool SeriesCodec::decodeDoubleSeries(const Bytes &in, int &pos, std::vector<double> &target, int unit,
                                     int precision) const
{
    return rawMode() ? decodeSeriesRaw(in, pos, target)
                     : decodeSeriesScaled(in, pos, target, unit, precision);
}

bool SeriesCodec::decodeIntSeriesList(const Bytes &in, int &pos, std::vector<std::vector<int>> &target,
                                      int unit, int precision) const
{
    return rawMode() ? decodeListRaw(in, pos, target) : decodeListScaled(in, pos, target, unit, precision);
}

bool SeriesCodec::decodeInt64SeriesList(const Bytes &in, int &pos,
                                        std::vector<std::vector<std::int64_t>> &target, int unit,
                                        int precision) const
{
    return rawMode() ? decodeListRaw(in, pos, target) : decodeListScaled(in, pos, target, unit, precision);
}

bool SeriesCodec::decodeDoubleSeriesList(const Bytes &in, int &pos, std::vector<std::vector<double>> &target,
                                         int unit, int precision) const
{
    return rawMode() ? decodeListRaw(in, pos, target) : decodeListScaled(in, pos, target, unit, precision);
}

// Strings are written the same way in both modes, each behind its length.
void SeriesCodec::writeStringVector(Bytes &out, const std::vector<std::string> &strings) const
{
    // A guess of one length byte per string and four for the count; longer lengths merely let the
    // buffer grow.
    std::size_t bytes = strings.size() + 4;
    for (const std::string &text : strings)
        bytes += text.size();
    out.reserve(out.size() + bytes);
    writeStopBitInt32(out, static_cast<std::int32_t>(strings.size()));
    for (const std::string &text : strings)
        putStopBitString(out, text);
}

// Laid out like a scaled list: the row count, the common row length or -1, then the rows. {{"a",
// "b"}, {"c"}} gives 2, -1, then 2, "a", "b", then 1, "c".
void SeriesCodec::writeStringTable(Bytes &out, const std::vector<std::vector<std::string>> &table) const
{
    std::size_t bytes = 2 * table.size() + 4;
    for (const std::vector<std::string> &row : table) {
        for (const std::string &text : row)
            bytes += text.size();
    }
    out.reserve(out.size() + bytes);
    const std::int32_t common = commonLength(table);
    writeStopBitInt32(out, static_cast<std::int32_t>(table.size()));
    writeStopBitInt32(out, common);
    for (const std::vector<std::string> &row : table) {
        if (common == -1)
            writeStopBitInt32(out, static_cast<std::int32_t>(row.size()));
        for (const std::string &text : row)
            putStopBitString(out, text);
    }
}

// Unit and precision are accepted but unused, as strings are not scaled.
bool SeriesCodec::readStringVector(const Bytes &in, int &pos, std::vector<std::string> &target, int,
                                   int) const
{
    int p = pos;
    std::int32_t count = 0;
    // Even an empty string takes a byte for its length, so the bytes left also limit how many
    // strings are created.
    if (!readWhole32(in, p, count) || count < 0 || count > bytesLeft(in, p))
        return fail(in, pos);
    std::vector<std::string> strings(count);
    if (!readStrings(in, p, strings))
        return fail(in, pos);
    appendTo(target, strings);
    pos = p;
    return true;
}

bool SeriesCodec::readStringTable(const Bytes &in, int &pos, std::vector<std::vector<std::string>> &target,
                                  int, int) const
{
    int p = pos;
    std::int32_t count = 0;
    std::int32_t common = 0;
    // For a table without rows the common length is not looked at, so any value there is accepted;
    // a negative row count is still refused. The numeric lists are stricter and check it in either
    // case.
    if (!readWhole32(in, p, count) || !readWhole32(in, p, common)
        || !plausibleCounts(count, count < 1 ? 0 : common, bytesLeft(in, p), 1))
        return fail(in, pos);
    std::vector<std::vector<std::string>> table(count);
    for (std::vector<std::string> &row : table) {
        std::int32_t length = common;
        if (common == -1 && (!readWhole32(in, p, length) || length < 0 || length > bytesLeft(in, p)))
            return fail(in, pos);
        // The length is bounded by one of the two checks above, so the row cannot grow beyond what
        // the input could fill.
        row.resize(length);
        if (!readStrings(in, p, row))
            return fail(in, pos);
    }
    appendTo(target, table);
    pos = p;
    return true;
}

} // namespace fast
} // namespace data
