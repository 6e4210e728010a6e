/*
 * The answer to NetLogin: two texts and a signed number under protocol number 0x1001.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetLoginResponse final : BaseData
{
    NetLoginResponse() = default;
    NetLoginResponse(const std::string &field1, const std::string &field2, std::int32_t field3);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1001; }

    std::string field1;
    std::string field2;
    // A successful read overwrites this even with 0, whereas an empty text leaves its field alone.
    std::int32_t field3 = 0;
};

} // namespace net
