#include "protocol/legacy/RecordBodies.h"

#include "global/Compressor.h"

namespace net {
namespace legacy {

void appendRecords(int forceRow, const std::vector<data::fast::StructValue> &values,
                   std::vector<unsigned char> &out)
{
    try {
        compressStructValues(forceRow, values, out);
    } catch (...) {
        // The bytes appended so far stay; the caller reports its position as usual.
    }
}

void decodeRecords(const std::vector<unsigned char> &in, int pos,
                   std::vector<data::fast::StructValue> &values)
{
    if (pos < 0)
        return;
    try {
        decompressStructValues(in, values, static_cast<unsigned>(pos));
    } catch (...) {
        // values stays as the module left it.
    }
}

void decodeRecordsToXml(const std::vector<unsigned char> &in, int pos, std::string &xml)
{
    if (pos < 0)
        return;
    try {
        decompressToXml(xml, in, static_cast<unsigned>(pos));
    } catch (...) {
        // xml stays as the module left it.
    }
}

} // namespace legacy
} // namespace net
