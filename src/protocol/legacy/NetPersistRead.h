/*
 * A message of two texts and three signed numbers under protocol number 0x1011.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetPersistRead final : BaseData
{
    NetPersistRead() = default;
    NetPersistRead(const std::string &field1, const std::string &field2, std::int32_t field3,
                   std::int32_t field4, std::int32_t field5);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1011; }

    std::string field1;
    std::string field2;
    // The three numbers are written even when still 0: no field is optional, so leaving one out
    // would shift those behind it.
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
};

} // namespace net
