#pragma once

#include <cstdint>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

// Answered by NetKeepAliveResponse. The time is big-endian here; the
// keep-alive that the service connection sends under the same type number
// carries it in host order.
struct NetKeepAlive final : BaseData
{
    // Selects the constructor that stamps the current time.
    struct CurrentTime
    {
    };

    NetKeepAlive() = default;
    explicit NetKeepAlive(std::uint32_t time);
    // Seconds since 1970, low 32 bits.
    explicit NetKeepAlive(CurrentTime);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x0006; }

    std::uint32_t time = 0;
};

} // namespace net
