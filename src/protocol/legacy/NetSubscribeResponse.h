#pragma once

#include <string>
#include <vector>

#include "data/fast/aggregate/StructValue.h"
#include "protocol/BaseData.h"

namespace net {

// Its payload is one block of records. Encoding and decoding errors are
// swallowed: the message then carries what the compressor produced.
struct NetSubscribeResponse final : BaseData
{
    NetSubscribeResponse() = default;
    explicit NetSubscribeResponse(const std::vector<data::fast::StructValue> &values);

    // Appends the block (row form) at the end of the buffer, whatever pos is,
    // and returns pos: the block is not counted.
    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // Decodes the block at pos into values; returns pos.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1003; }

    // As write, but lets the encoder choose the column form.
    int writeCompact(std::vector<unsigned char> &buffer, int pos) const;
    // Appends the text form of the block at pos to xml; returns pos.
    int readXml(const std::vector<unsigned char> &buffer, int pos, std::string &xml) const;

    std::vector<data::fast::StructValue> values;
};

} // namespace net
