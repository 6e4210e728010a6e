/*
 * A message of two texts under protocol number 0x0001.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

// Answered by NetLoginResponse.
struct NetLogin final : BaseData
{
    NetLogin() = default;
    NetLogin(const std::string &field1, const std::string &field2);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // A text that arrives empty keeps the one held before, so a reused object can carry old texts
    // over.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x0001; }

    std::string field1;
    std::string field2;
};

} // namespace net
