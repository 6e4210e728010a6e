/*
 * A one-number message with type 0x0007, usable through the BaseData interface.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetSeqID final : BaseData
{
    NetSeqID() = default;
    // Explicit, so a plain integer does not turn into a message by accident.
    explicit NetSeqID(std::int32_t field1);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x0007; }

    std::int32_t field1 = 0;
};

} // namespace net
