#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kxlib/MonitorMsg.h"
#include "protocol/PackageHeader.h"

namespace net {

// What the quote client makes of the packages it receives; the client turns
// each into its signal.
class IQuoterPackageHandler
{
public:
    virtual ~IQuoterPackageHandler() = default;

    // result 0 accepts the login; kUnreadableLoginAnswer for an answer that
    // cannot be deciphered, unzipped or read.
    virtual void onLoginAnswer(std::int32_t result) = 0;
    virtual void onKickout(std::int32_t code, const std::string &text) = 0;
    virtual void onHistory(std::int32_t requestId, std::vector<unsigned char> &block) = 0;
    virtual void onRealtimeDaily(const std::string &market, std::int32_t meta, std::int32_t field,
                                 std::vector<unsigned char> &block)
        = 0;
    virtual void onRealtimeStockly(const std::string &market, const std::string &code, std::int32_t meta,
                                   std::vector<std::int32_t> &fields, std::vector<unsigned char> &block)
        = 0;
    // The market's text as the server sent it.
    virtual void onMarketStatus(const std::string &market, std::int32_t status, std::int32_t detail) = 0;
    virtual void onMonitorMsg(const monitor::MonitorMsg &msg) = 0;
    virtual void onECommerceText(const std::string &text) = 0;
};

// The reader of the frames the quote client receives. Unlike the generic
// package codec it checks the checksum of every payload that is not empty
// (0 included), never unscrambles, and passes a payload of any other cipher
// on as it is; an empty payload counts as read. What cannot be read is
// dropped with a log line and reaches the handler only as a login answer
// that failed.
namespace quoter {

// The login result of an answer that cannot be read; no server uses it.
constexpr std::int32_t kUnreadableLoginAnswer = std::numeric_limits<std::int32_t>::min();

enum PackageType : std::uint16_t {
    kMarketStatus = 0x0011,
    kMonitorMessage = 0x0028,
    kLoginAnswer = 0x1001,
    kDataDescription = 0x1007,
    kECommerceText = 0x1031,
    kKickout = 0x1034,
    kHistory = 0x4001,
    kRealtimeDaily = 0x4002,
    kRealtimeDailyAlt = 0x4022,
    kRealtimeStockly = 0x4003,
};

enum class FrameState {
    Read,
    // Shorter than a header, or not the length it claims.
    TooShort,
    BrokenChecksum,
    // The header is read, the payload does not decipher or inflate.
    Unreadable
};

// A frame body (header and payload, the length field already taken off):
// its header, and its plain payload when it is read. The consuming form
// works in the frame's own buffer and leaves the frame of no further use.
FrameState unwrapFrame(std::vector<unsigned char> &&frame, PackageHeader &header,
                       std::vector<unsigned char> &payload);
FrameState unwrapFrame(const std::vector<unsigned char> &frame, PackageHeader &header,
                       std::vector<unsigned char> &payload);
// Reads the plain payload of a package of the type and hands what it holds
// to the handler; types the client does not handle are passed over. The
// consuming form hands the payload's own buffer on as the block.
void dispatchPayload(std::uint16_t type, std::vector<unsigned char> &&payload,
                     IQuoterPackageHandler &handler);
void dispatchPayload(std::uint16_t type, const std::vector<unsigned char> &payload,
                     IQuoterPackageHandler &handler);
// Both steps, as the client takes every frame.
void readPackage(std::vector<unsigned char> &&frame, IQuoterPackageHandler &handler);
void readPackage(const std::vector<unsigned char> &frame, IQuoterPackageHandler &handler);

} // namespace quoter
} // namespace net
