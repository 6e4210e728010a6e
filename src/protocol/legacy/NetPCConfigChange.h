/*
 * A message of one text under protocol number 0x1037.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetPCConfigChange final : BaseData
{
    NetPCConfigChange() = default;
    explicit NetPCConfigChange(const std::string &field1);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // Success does not prove field1 is new: a count of 0 keeps the former text.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1037; }

    std::string field1;
};

} // namespace net
