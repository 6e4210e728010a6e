#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/fast/aggregate/StructValue.h"
#include "protocol/BaseData.h"

namespace net {

// Five fixed fields followed by one block of records. The block is appended
// at the end of the buffer rather than at the fixed fields' end, and the
// readers report the position after the fixed fields. Encoding and decoding
// errors of the block are swallowed.
struct NetPersistResponse final : BaseData
{
    NetPersistResponse() = default;
    NetPersistResponse(const std::string &field1, const std::string &field2, std::int32_t field3,
                       std::int32_t field4, std::int32_t field5,
                       const std::vector<data::fast::StructValue> &values);

    // Writes the fixed fields at pos and appends the block (the encoder may
    // choose the column form); returns the position after the fixed fields
    // plus the length of the block.
    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // Reads the fixed fields and decodes the block behind them into values;
    // returns the position after the fixed fields.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1012; }

    // As write, with the block already encoded.
    int writeEncoded(std::vector<unsigned char> &buffer, int pos,
                     const std::vector<unsigned char> &block) const;

    // Fill message's fixed fields and decode the block into values or, as
    // text, onto xml; return the position after the fixed fields.
    static int readRecords(const std::vector<unsigned char> &buffer, int pos, NetPersistResponse &message,
                           std::vector<data::fast::StructValue> &values);
    static int readXml(const std::vector<unsigned char> &buffer, int pos, NetPersistResponse &message,
                       std::string &xml);
    // The fixed fields alone; returns the position after the third number.
    static int readFixedFields(const std::vector<unsigned char> &buffer, int pos, std::string &field1,
                               std::string &field2, std::int32_t &field3, std::int32_t &field4,
                               std::int32_t &field5);

    std::string field1;
    std::string field2;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::vector<data::fast::StructValue> values;
};

} // namespace net
