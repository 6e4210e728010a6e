#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/fast/aggregate/StructValue.h"

namespace data {
namespace fast {
namespace aggregate {

// Writes records of one meta as the column layout of history and reference
// answers: a leading column of time tags (timeFirst) or of codes, then one
// value-codec column per field id, typed by the templates of this
// deliverable's compressor module. Field id k is value k - 1 of each record;
// field id 0 repeats the time tags. Fields of a category without a column
// form add nothing.
//
// Throws KxException for an unknown meta or field, for a field id that a
// record does not hold and for an empty record pointer, and boost's cast
// failure for a value of another type than its field's category.
std::vector<unsigned char> encodeRecordColumns(const std::vector<boost::shared_ptr<StructValue>> &records,
                                               bool timeFirst, int metaId, const std::vector<int> &fieldIds);

// "market(SH), meta(20001), field(2)"
std::string columnKeyText(const std::string &market, int metaId, int fieldId);

} // namespace aggregate
} // namespace fast
} // namespace data
