/*
 * A message of three texts and three signed numbers under protocol number 0x1015.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/BaseData.h"

namespace net {

struct NetPersistExceptionResponse final : BaseData
{
    NetPersistExceptionResponse() = default;
    NetPersistExceptionResponse(const std::string &field1, const std::string &field2, std::int32_t field3,
                                std::int32_t field4, std::int32_t field5, const std::string &field6);

    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // A failed read changes none of the six fields.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1015; }

    std::string field1;
    std::string field2;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    // Lies behind the numbers on the wire, so its offset depends on the lengths of field1 and
    // field2.
    std::string field6;
};

} // namespace net
