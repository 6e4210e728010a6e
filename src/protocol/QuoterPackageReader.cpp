/*
 * Takes a received frame apart and hands its contents to an IQuoterPackageHandler. readPackage
 * calls unwrapFrame, which checks length and checksum and then deciphers and inflates, and gives
 * the plain payload to dispatchPayload, which picks a reader by package type. The readers of
 * pushed packages collect all their fields before they call the handler, so a package cut short is
 * not delivered in part. The buffer is moved from step to step and may end up as the block itself,
 * so a consuming step leaves its input unusable.
 */
#include "protocol/QuoterPackageReader.h"

#include "data/fast/aggregate/StructValue.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"
#include "protocol/BytePrimitives.h"
#include "protocol/KickOutResponse.h"
#include "protocol/NetLoginResponseV2.h"
#include "protocol/NetPackage.h"
#include "protocol/PayloadSteps.h"

namespace net {
namespace quoter {

namespace {

using client2::kxlib::kStdFileLog;

// A pushed package is read field by field; a read that would leave the
// payload ends the whole package. Given the payload to keep, the block (the
// last field of every pushed package) takes the payload's own buffer
// instead of a copy.
class PushedFields
{
public:
    // The payload is held by reference and must outlive this object. If owned is given, it must be
    // the same vector, because block cuts it at offsets measured in the payload.
    explicit PushedFields(const std::vector<unsigned char> &payload,
                          std::vector<unsigned char> *owned = nullptr)
        : m_payload(payload)
        , m_owned(owned)
    {
    }
    bool int32(std::int32_t &value)
    {
        std::int32_t read = 0;
        m_pos = readInt32BE(m_payload, m_pos, read);
        value = read;
        return ok();
    }
    bool text(std::string &value)
    {
        value.clear();
        m_pos = readString(m_payload, m_pos, value);
        return ok();
    }
    bool block(std::vector<unsigned char> &value)
    {
        value.clear();
        // A negative length is not a block.
        std::int32_t length = 0;
        const int start = readInt32BE(m_payload, m_pos, length);
        if (start == kBadPosition || length < 0)
            return fail();
        // In a 20-byte history payload the id and the length take 8 bytes, so start is 8 and 12
        // bytes remain. A length of 10 fits: the first 8 bytes are erased and the resize drops the
        // 2 left over. A length of 13 does not fit and falls through to readBytes, which starts
        // again at the length field.
        if (m_owned && std::size_t(length) <= m_payload.size() - std::size_t(start)) {
            // Read last: the payload is not looked at again.
            value.swap(*m_owned);
            value.erase(value.begin(), value.begin() + start);
            value.resize(std::size_t(length));
            // The swap has emptied the payload, so the old position is void. ok() would now report
            // failure, hence the plain true.
            m_pos = kBadPosition;
            return true;
        }
        m_pos = readBytes(m_payload, m_pos, value);
        return ok();
    }
    // A successful int32 leaves m_pos within the payload, so the subtraction cannot wrap. With 14
    // bytes left after the count, 14 / 4 gives 3, and a count of 4 is refused before memory is
    // reserved for it.
    bool int32List(std::vector<std::int32_t> &values)
    {
        values.clear();
        std::int32_t count = 0;
        if (!int32(count))
            return false;
        // The count may not promise more numbers than the bytes can hold.
        if (count < 0 || std::size_t(count) > (m_payload.size() - std::size_t(m_pos)) / 4)
            return fail();
        values.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t value = 0;
            if (!int32(value))
                return false;
            values.push_back(value);
        }
        return true;
    }

private:
    bool ok() const { return m_pos != kBadPosition && std::size_t(m_pos) <= m_payload.size(); }
    bool fail()
    {
        m_pos = kBadPosition;
        return false;
    }

    const std::vector<unsigned char> &m_payload;
    std::vector<unsigned char> *m_owned;
    int m_pos = 0;
};

void logDropped(const char *what, std::uint16_t type)
{
    // The type is padded to four hex digits, so kMarketStatus appears as 0x0011.
    kStdFileLog.info(boost::format("Recv package 0x%1$04X dropped: %2%") % type % what);
}

void readLogin(const std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    protocal::NetLoginResponseV2 answer;
    if (answer.read(payload, 0) == kBadPosition) {
        logDropped("unreadable login answer", kLoginAnswer);
        // The same result as readPackage gives for an undecipherable answer, so the handler needs
        // one test for both.
        handler.onLoginAnswer(kUnreadableLoginAnswer);
        return;
    }
    handler.onLoginAnswer(answer.result);
}

void readKickout(const std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    kStdFileLog.info(boost::format("Recv package of kick out"));
    protocal::KickOutResponse message;
    if (message.read(payload, 0) == kBadPosition) {
        logDropped("unreadable kick-out", kKickout);
        return;
    }
    handler.onKickout(message.code, message.text);
}

void readHistory(std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    PushedFields fields(payload, &payload);
    std::int32_t requestId = 0;
    std::vector<unsigned char> block;
    // The || chain fixes the order of the reads and stops at the first failure; block has to come
    // last because it may take the buffer away.
    if (!fields.int32(requestId) || !fields.block(block)) {
        logDropped("incomplete history package", kHistory);
        return;
    }
    handler.onHistory(requestId, block);
}

void readRealtimeDaily(std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    PushedFields fields(payload, &payload);
    std::string market;
    std::int32_t meta = 0;
    std::int32_t field = 0;
    std::vector<unsigned char> block;
    if (!fields.text(market) || !fields.int32(meta) || !fields.int32(field) || !fields.block(block)) {
        logDropped("incomplete real-time day-bar package", kRealtimeDaily);
        return;
    }
    handler.onRealtimeDaily(market, meta, field, block);
}

void readRealtimeStockly(std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    PushedFields fields(payload, &payload);
    std::string market;
    std::string code;
    std::int32_t meta = 0;
    std::vector<std::int32_t> fieldIds;
    std::vector<unsigned char> block;
    if (!fields.text(market) || !fields.text(code) || !fields.int32(meta) || !fields.int32List(fieldIds)
        || !fields.block(block)) {
        logDropped("incomplete real-time intraday package", kRealtimeStockly);
        return;
    }
    handler.onRealtimeStockly(market, code, meta, fieldIds, block);
}

// Uses the first record alone, with the status in field 0 and the detail in field 1. A false
// result or an empty list is dropped silently, a KxException with a log line. The handler is
// called outside the try block, so its own exceptions are not caught here.
void readMarketStatus(const std::vector<unsigned char> &payload, IQuoterPackageHandler &handler)
{
    std::vector<::data::fast::StructValue> records;
    try {
        if (!decompressStructValues(payload, records, 0) || records.empty())
            return;
    } catch (const kxexception::KxException &error) {
        kStdFileLog.info(boost::format("Recv market status dropped: %1%") % error.message);
        return;
    }
    const ::data::fast::StructValue &first = records.front();
    int status = 0;
    int detail = 0;
    if (!first.getInt(0, status) || !first.getInt(1, detail)) {
        logDropped("market status without two integer values", kMarketStatus);
        return;
    }
    handler.onMarketStatus(first.market, status, detail);
}

} // namespace

// The header is filled for every result except TooShort, while payload is replaced only for Read.
FrameState unwrapFrame(std::vector<unsigned char> &&frame, PackageHeader &header,
                       std::vector<unsigned char> &payload)
{
    // Comes first because the header read and the erase below take PackageHeader::kSize bytes
    // without a check of their own. A frame above kMaxLength also yields TooShort.
    if (frame.size() < NetPackage::kMinLength || frame.size() > NetPackage::kMaxLength) {
        kStdFileLog.info(boost::format("Recv package too short, %1% bytes") % frame.size());
        return FrameState::TooShort;
    }
    readPackageHeaderRaw(frame.data(), PackageHeader::kSize, 0, header);
    // The payload stays in the frame's buffer: the header goes, and the
    // cipher works in place.
    frame.erase(frame.begin(), frame.begin() + PackageHeader::kSize);
    // Compared while the payload is still as received, before the cipher changes it in place.
    if (!frame.empty() && !payloadChecksumMatches(frame, header.checksum)) {
        kStdFileLog.info(boost::format("Recv package with broken checksum"));
        return FrameState::BrokenChecksum;
    }
    // Deciphering must precede inflating, which works on its result; when it fails, the || skips
    // the inflating.
    if ((header.encryption == EncryptionClient && !frame.empty() && !decipherPayload(frame))
        || (header.compression == CompressionZlib && !inflatePayload(frame))) {
        logDropped("cannot decipher or unzip", header.type);
        return FrameState::Unreadable;
    }
    payload.swap(frame);
    return FrameState::Read;
}

FrameState unwrapFrame(const std::vector<unsigned char> &frame, PackageHeader &header,
                       std::vector<unsigned char> &payload)
{
    return unwrapFrame(std::vector<unsigned char>(frame), header, payload);
}

// The payload has a name here, so the readers receive it as an ordinary reference and those with a
// block may empty it.
void dispatchPayload(std::uint16_t type, std::vector<unsigned char> &&payload, IQuoterPackageHandler &handler)
{
    switch (type) {
    case kLoginAnswer:
        readLogin(payload, handler);
        break;
    case kKickout:
        readKickout(payload, handler);
        break;
    case kHistory:
        readHistory(payload, handler);
        break;
    case kRealtimeDaily:
    case kRealtimeDailyAlt:
        readRealtimeDaily(payload, handler);
        break;
    case kRealtimeStockly:
        readRealtimeStockly(payload, handler);
        break;
    case kMarketStatus:
        readMarketStatus(payload, handler);
        break;
    case kMonitorMessage: {
        monitor::MonitorMsg message;
        message.fromBytes(payload);
        handler.onMonitorMsg(message);
        break;
    }
    case kECommerceText:
        // The whole payload is the text, with no length in front; an empty one is not reported.
        if (!payload.empty())
            handler.onECommerceText(std::string(payload.begin(), payload.end()));
        break;
    case kDataDescription:
        // The data definitions come from the installed file.
        break;
    default:
        break;
    }
}

void dispatchPayload(std::uint16_t type, const std::vector<unsigned char> &payload,
                     IQuoterPackageHandler &handler)
{
    // The temporary selects the consuming overload and spares the caller's payload; passing
    // payload itself would call this function again without end.
    dispatchPayload(type, std::vector<unsigned char>(payload), handler);
}

void readPackage(std::vector<unsigned char> &&frame, IQuoterPackageHandler &handler)
{
    PackageHeader header;
    std::vector<unsigned char> payload;
    switch (unwrapFrame(std::move(frame), header, payload)) {
    case FrameState::Read:
        dispatchPayload(header.type, std::move(payload), handler);
        return;
    // header.type can be used here because unwrapFrame reads the header before it tries the
    // payload.
    case FrameState::Unreadable:
        // A login answer that cannot be read ends the login.
        if (header.type == kLoginAnswer)
            handler.onLoginAnswer(kUnreadableLoginAnswer);
        return;
    default:
        return;
    }
}

void readPackage(const std::vector<unsigned char> &frame, IQuoterPackageHandler &handler)
{
    readPackage(std::vector<unsigned char>(frame), handler);
}

} // namespace quoter
} // namespace net
