/*
 * Declares a query message that plugs into BaseData, so it can be written, read and identified
 * through a base reference. A default-constructed object has zeros and empty strings and is ready
 * to be filled by read.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

// Answered by NetQueryDataResponse.
struct NetQueryData final : BaseData
{
    NetQueryData() = default;
    NetQueryData(std::int32_t field1, const std::string &field2, const std::string &field3,
                 std::int32_t field4, std::int32_t field5, std::int32_t field6);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    // Fixed for the type and not stored as a member, so read does not set it.
    int protocolNum() const override { return 0x0005; }

    std::int32_t field1 = 0;
    std::string field2;
    std::string field3;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::int32_t field6 = 0;
};

} // namespace net
