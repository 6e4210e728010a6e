/*
 * Encodes and decodes a block of records through the shared record helpers.
 */
#include "protocol/legacy/NetSubHistoryResponse.h"

#include "protocol/legacy/RecordBodies.h"

namespace net {

NetSubHistoryResponse::NetSubHistoryResponse(const std::vector<data::fast::StructValue> &values)
    : values(values)
{
}

int NetSubHistoryResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    // The 1 forces the row form; the bytes go to the end of the buffer regardless of pos, which is
    // returned unchanged.
    legacy::appendRecords(1, values, buffer);
    return pos;
}

int NetSubHistoryResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    // A negative pos leaves values untouched.
    legacy::decodeRecords(buffer, pos, values);
    return pos;
}

} // namespace net
