#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace data {
namespace fast {

// Column codec of quote packages, and the byte form series checksums are
// taken over, so its output must match the server's byte for byte.
//
// Mode 0 (every caller's): stop-bit counts and values, each value scaled by
// the precision's multiplier and counted in steps of the unit as a
// difference to its predecessor. Mode 1: one sized block of big-endian raw
// values. The mode never travels; writer and reader agree on it.
//
// Encoders append (a mode-1 encoder replaces the output with the block).
// Decoders append to the target and advance pos past the column. A column
// that is truncated, whose counts cannot be true for the bytes held, or
// whose block cannot be read, leaves the target untouched, moves pos to the
// end of the input and returns false, so the caller drops the column.
class SeriesCodec
{
public:
    using Bytes = std::vector<unsigned char>;

    explicit SeriesCodec(int mode = 0)
        : m_mode(mode)
    {
    }

    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    // The multiplier of a precision: 1, 10, 10000, 1000, then powers of ten
    // up to 10^8 for precision 8 and above.
    static std::int64_t scaleOf(int precision);

    void encodeIntSeries(Bytes &out, const std::vector<int> &series, int unit, int precision) const;
    void encodeInt64Series(Bytes &out, const std::vector<std::int64_t> &series, int unit,
                           int precision) const;
    void encodeDoubleSeries(Bytes &out, const std::vector<double> &series, int unit, int precision) const;
    void encodeIntSeriesList(Bytes &out, const std::vector<std::vector<int>> &list, int unit,
                             int precision) const;
    void encodeInt64SeriesList(Bytes &out, const std::vector<std::vector<std::int64_t>> &list, int unit,
                               int precision) const;
    void encodeDoubleSeriesList(Bytes &out, const std::vector<std::vector<double>> &list, int unit,
                                int precision) const;

    bool decodeIntSeries(const Bytes &in, int &pos, std::vector<int> &target, int unit, int precision) const;
    bool decodeInt64Series(const Bytes &in, int &pos, std::vector<std::int64_t> &target, int unit,
                           int precision) const;
    bool decodeDoubleSeries(const Bytes &in, int &pos, std::vector<double> &target, int unit,
                            int precision) const;
    bool decodeIntSeriesList(const Bytes &in, int &pos, std::vector<std::vector<int>> &target, int unit,
                             int precision) const;
    bool decodeInt64SeriesList(const Bytes &in, int &pos, std::vector<std::vector<std::int64_t>> &target,
                               int unit, int precision) const;
    bool decodeDoubleSeriesList(const Bytes &in, int &pos, std::vector<std::vector<double>> &target, int unit,
                                int precision) const;

    // Strings ignore the mode, the unit and the precision.
    void writeStringVector(Bytes &out, const std::vector<std::string> &strings) const;
    void writeStringTable(Bytes &out, const std::vector<std::vector<std::string>> &table) const;
    bool readStringVector(const Bytes &in, int &pos, std::vector<std::string> &target, int unit = 0,
                          int precision = 0) const;
    bool readStringTable(const Bytes &in, int &pos, std::vector<std::vector<std::string>> &target,
                         int unit = 0, int precision = 0) const;

private:
    bool rawMode() const { return m_mode == 1; }

    std::int32_t m_mode;
};

// A list whose series all have length 0 costs no bytes per series, so its
// count cannot be checked against the input; it is believed up to here.
constexpr std::int64_t kMaxEmptySeriesCount = 1 << 17;

} // namespace fast
} // namespace data
