/*
 * Builds the value half of a cache's checksum bytes and hashes the finished buffer.
 * TDailyCache::checksumBytes writes the stock codes first, then calls the overload its value type
 * selects or, for field 0, repeatKeyPart; getChecksum hands the result to digestOf. The steps
 * share one buffer, so the key part must be in it before a value column follows.
 */
#include "data/cache/ChecksumColumns.h"

#include <algorithm>

#include "cipher/Sha1Digest.h"
#include "data/fast/SeriesCodec.h"

namespace client2 {
namespace data {

void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<int> &values, int unit, int precision)
{
    codec.encodeIntSeries(out, values, unit, precision);
}

void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<double> &values, int unit, int precision)
{
    codec.encodeDoubleSeries(out, values, unit, precision);
}

// Text has no scale, so unit and precision go unnamed; they stay in the signature so that the
// cache template can make the same call for its value type.
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::string> &values, int, int)
{
    codec.writeStringVector(out, values);
}

void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<int>> &values, int unit, int precision)
{
    codec.encodeIntSeriesList(out, values, unit, precision);
}

void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<double>> &values, int unit, int precision)
{
    codec.encodeDoubleSeriesList(out, values, unit, precision);
}

void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<std::string>> &values, int, int)
{
    codec.writeStringTable(out, values);
}

void repeatKeyPart(RecordBytes &bytes)
{
    // Taken before the resize, as it marks both the end of the source and the start of the copy: 3
    // bytes grow to 6 and the copy fills positions 3 to 5.
    const std::size_t size = bytes.size();
    // Room first: inserting a vector's own range while it grows would read
    // freed memory.
    bytes.resize(size * 2);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size),
              bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

std::string digestOf(const RecordBytes &bytes)
{
    // SHA-1 of no bytes is still a 20-byte digest; the empty text lets TDailyCache::onChecksum see
    // that there is nothing to compare.
    if (bytes.empty())
        return std::string();
    return sha1Digest(bytes.data(), bytes.size());
}

} // namespace data
} // namespace client2
