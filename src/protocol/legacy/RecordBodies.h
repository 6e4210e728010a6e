#pragma once

#include <string>
#include <vector>

#include "data/fast/aggregate/StructValue.h"

// The record bodies of the older messages go through the compressor module.
// These calls swallow whatever the module throws (before it is initialised,
// or for records the templates cannot type), so a message never fails on its
// records: what the module produced before it gave up is kept.
namespace net {
namespace legacy {

// Appends one encoded block at the end of out; forceRow as the encoder takes it.
void appendRecords(int forceRow, const std::vector<data::fast::StructValue> &values,
                   std::vector<unsigned char> &out);
// Decodes the block at pos into values (emptied first). A broken block leaves
// values empty.
void decodeRecords(const std::vector<unsigned char> &in, int pos,
                   std::vector<data::fast::StructValue> &values);
// Appends the block's text form to xml.
void decodeRecordsToXml(const std::vector<unsigned char> &in, int pos, std::string &xml);

} // namespace legacy
} // namespace net
