/*
 * Encodes and decodes a list of records as one block, with a compact variant and a text variant
 * beside the usual pair.
 */
#include "protocol/legacy/NetSubscribeResponse.h"

#include "protocol/legacy/RecordBodies.h"

namespace net {

NetSubscribeResponse::NetSubscribeResponse(const std::vector<data::fast::StructValue> &values)
    : values(values)
{
}

int NetSubscribeResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    legacy::appendRecords(1, values, buffer);
    return pos;
}

int NetSubscribeResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    legacy::decodeRecords(buffer, pos, values);
    return pos;
}

int NetSubscribeResponse::writeCompact(std::vector<unsigned char> &buffer, int pos) const
{
    // The 0 lifts the forced row form that write asks for with 1.
    legacy::appendRecords(0, values, buffer);
    return pos;
}

// Const because it decodes straight into xml and leaves values alone; a negative pos adds nothing.
int NetSubscribeResponse::readXml(const std::vector<unsigned char> &buffer, int pos, std::string &xml) const
{
    legacy::decodeRecordsToXml(buffer, pos, xml);
    return pos;
}

} // namespace net
