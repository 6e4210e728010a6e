#pragma once

#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/fast/aggregate/StructValue.h"

namespace data {
namespace fast {
class XmlTemplateParser;
namespace aggregate {
namespace compressor {
class IncrementalCompressor;
}
} // namespace aggregate
} // namespace fast
} // namespace data

// The compressor module: this deliverable's data-definition parser and the
// incremental compressor built on it, behind one reader-writer lock. Every
// compress and decompress wrapper runs under the shared lock and throws
// KxException "IncrementalCompressor未初始化!" before initialisation;
// initialisation swaps both pointers under the exclusive lock. The state is
// private to each deliverable, since the foundation is linked into each with
// hidden symbols.

void initIncrementalCompressor(boost::shared_ptr<data::fast::XmlTemplateParser> parser);

// Appends one block with byte-order flag 1 and unit width 8.
void compressStructValues(int forceRow, const std::vector<data::fast::StructValue> &values,
                          std::vector<unsigned char> &out);
void compressStructValuePtrs(int byteOrder, int forceRow,
                             const std::vector<boost::shared_ptr<data::fast::StructValue>> &values,
                             std::vector<unsigned char> &out, int unitWidth);

// Empty the output, then decode the block at position; true when at least
// one record came out. A broken block leaves the output empty.
bool decompressStructValues(const std::vector<unsigned char> &in, std::vector<data::fast::StructValue> &out,
                            unsigned position);
bool decompressStructValuePtrs(std::vector<boost::shared_ptr<data::fast::StructValue>> &out,
                               const std::vector<unsigned char> &in, unsigned position);
bool decompressStructValueList(std::list<data::fast::StructValue> &out, const std::vector<unsigned char> &in,
                               unsigned position);
// Appends the block's text form; true when the text is not empty afterwards.
bool decompressToXml(std::string &out, const std::vector<unsigned char> &in, unsigned position);

// Copies of the module's pointers, taken under the shared lock; empty before
// initialisation.
boost::shared_ptr<data::fast::XmlTemplateParser> getDataDefParser();
boost::shared_ptr<data::fast::aggregate::compressor::IncrementalCompressor> getIncrementalCompressor();
