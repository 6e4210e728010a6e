#pragma once

#include <string>

#include "peers/broker/BrokerPeer.h"

namespace kxtest {
namespace brokervalues {

// Secrets that must never show whole in a log line.
inline const char *const kAccount = "4400123456789";
inline const char *const kPassword = "pw-Secret-2024";
inline const char *const kNewPassword = "pw-Fresh-2025";
inline const char *const kBankNumber = "6222020200112233";

// Short forms of the peer's values, for tables of package entries.
inline PeerValue I(int v)
{
    return PeerValue::ofInt(v);
}
inline PeerValue B(unsigned char v)
{
    return PeerValue::ofByte(v);
}
inline PeerValue D(double v)
{
    return PeerValue::ofDouble(v);
}
inline PeerValue T(const std::string &v)
{
    return PeerValue::ofText(v);
}

} // namespace brokervalues
} // namespace kxtest
