#pragma once

#include <string>
#include <vector>

#include "data/disk/RecordCodec.h"

namespace data {
namespace fast {
class SeriesCodec;
}
} // namespace data

namespace client2 {
namespace data {

// The byte form over which the caches and the server take their checksums:
// a key column (times or stock codes) followed by a value column, both in
// the series codec's scaled-delta mode. Each value type has its encoder.
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<int> &values, int unit, int precision);
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<double> &values, int unit, int precision);
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::string> &values, int unit, int precision);
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<int>> &values, int unit, int precision);
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<double>> &values, int unit, int precision);
void appendValueColumn(const ::data::fast::SeriesCodec &codec, RecordBytes &out,
                       const std::vector<std::vector<std::string>> &values, int unit, int precision);

// The time column, field 0, stands for itself: its value part repeats the
// key part.
void repeatKeyPart(RecordBytes &bytes);

// The digest the caches keep and compare: the 20 raw SHA-1 bytes, or an
// empty text for no bytes.
std::string digestOf(const RecordBytes &bytes);

} // namespace data
} // namespace client2
