/*
 * Response 0x1004 with a number and two texts; being a BaseData, it can be encoded, decoded and
 * asked for its type number without knowing the concrete type.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetUnSubscribeResponse final : BaseData
{
    NetUnSubscribeResponse() = default;
    NetUnSubscribeResponse(std::int32_t field1, const std::string &field2, const std::string &field3);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1004; }

    std::int32_t field1 = 0;
    std::string field2;
    std::string field3;
};

} // namespace net
