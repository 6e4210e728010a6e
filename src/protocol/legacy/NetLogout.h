/*
 * A message of a single text under protocol number 0x0002.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetLogout final : BaseData
{
    NetLogout() = default;
    explicit NetLogout(const std::string &field1);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // Returns the position behind the text, or kBadPosition with field1 unchanged.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x0002; }

    std::string field1;
};

} // namespace net
