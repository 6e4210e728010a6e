/*
 * A message of one signed 32-bit number under protocol number 0x1006.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetKeepAliveResponse final : BaseData
{
    NetKeepAliveResponse() = default;
    explicit NetKeepAliveResponse(std::int32_t field1);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1006; }

    // Sent as its two's complement bits: -1 goes out as FF FF FF FF.
    std::int32_t field1 = 0;
};

} // namespace net
