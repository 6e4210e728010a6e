/*
 * Builds the two outgoing request frames and decodes answer bodies, keeping no state between
 * calls. Each builder checks its lengths, allocates a zeroed payload of the exact size, and then
 * moves one cursor through it from behind the reserved bytes, so the computed size has to match
 * the writes that follow. Decoding reads the header, undoes the XOR and inflates last. Refusals
 * come back as an error value or false; the caller does the logging.
 */
#include "net/BlogFrames.h"

#include <cstring>

#include "net/ByteStream.h"

namespace client2 {
namespace net {

namespace {

// Zero bytes at the start of each request payload, not counted by the 32-bit length behind them.
// In a blog request the XOR covers them too, so with a payload of 25 bytes each one goes out as
// 25.
constexpr std::size_t kReservedBytes = 8;

void copyBytes(unsigned char *&cursor, const void *data, std::size_t size)
{
    // Only a part longer than zero is copied.
    if (size > 0)
        std::memcpy(cursor, data, size);
    cursor += size;
}

BlogRequestError frameOf(::net::NetPackage &package, std::vector<unsigned char> &frame)
{
    // The header shares the frame's limit with the payload. The check in buildBlogRequest looks at
    // the payload alone, so one that only just fits there can still be refused here, before frame
    // is touched.
    if (package.payload.size() > ::net::NetPackage::kMaxLength - ::net::PackageHeader::kSize)
        return BlogRequestError::FrameTooLong;
    frame = package.toVector();
    return BlogRequestError::None;
}

} // namespace

void xorBlogPayload(std::vector<unsigned char> &payload)
{
    // A payload of 300 bytes gives key 44; at a multiple of 256 the key is 0 and the bytes stay as
    // they are.
    const unsigned char key = static_cast<unsigned char>(payload.size() % 256);
    for (unsigned char &byte : payload)
        byte ^= key;
}

BlogRequestError buildBlogRequest(const std::string &text, const QByteArray &first, const QByteArray &second,
                                  int requestId, std::vector<unsigned char> &frame)
{
    frame.clear();
    if (text.size() > kMaxBlogFieldLength)
        return BlogRequestError::TextTooLong;
    // Only the first attachment has a 16-bit length. The second has a 32-bit one, so just the
    // limit on the whole frame bounds it.
    if (std::size_t(first.size()) > kMaxBlogFieldLength)
        return BlogRequestError::AttachmentTooLong;
    const std::size_t textSize = text.size();
    const std::size_t firstSize = std::size_t(first.size());
    const std::size_t secondSize = std::size_t(second.size());
    // The 12 is the four length fields: 4 for the outer length, 2 for the text, 2 for the first
    // attachment and 4 for the second. A text of 5 bytes without attachments gives 8 + 12 + 5 =
    // 25, and the outer length then says 17.
    const std::size_t size = kReservedBytes + 12 + textSize + firstSize + secondSize;
    if (size > ::net::NetPackage::kMaxLength)
        return BlogRequestError::FrameTooLong;

    ::net::NetPackage package;
    package.header.service = kBlogService;
    package.header.type = kBlogRequestType;
    package.header.checksum = static_cast<std::uint32_t>(requestId);
    package.payload.assign(size, 0);
    unsigned char *cursor = package.payload.data() + kReservedBytes;
    writeInt32(cursor, std::uint32_t(size - kReservedBytes), true);
    writeInt16(cursor, std::uint16_t(textSize), true);
    copyBytes(cursor, text.data(), textSize);
    writeInt16(cursor, std::uint16_t(firstSize), true);
    copyBytes(cursor, first.constData(), firstSize);
    writeInt32(cursor, std::uint32_t(secondSize), true);
    copyBytes(cursor, second.constData(), secondSize);

    // Must come after the last write, because a byte stored later would go out without the XOR.
    xorBlogPayload(package.payload);
    package.header.encryption = ::net::EncryptionClient;
    return frameOf(package, frame);
}

BlogRequestError buildPictureRequest(const std::string &name, int requestId,
                                     std::vector<unsigned char> &frame)
{
    frame.clear();
    if (name.size() > kMaxBlogFieldLength)
        return BlogRequestError::NameTooLong;
    ::net::NetPackage package;
    package.header.service = kBlogService;
    package.header.type = kPictureRequestType;
    package.header.checksum = static_cast<std::uint32_t>(requestId);
    package.payload.assign(kReservedBytes + 6 + name.size(), 0);
    unsigned char *cursor = package.payload.data() + kReservedBytes;
    // The 6 is this length field itself plus the 16-bit name length: a name of 10 bytes gives 16
    // here and a payload of 24.
    writeInt32(cursor, std::uint32_t(name.size() + 6), true);
    writeInt16(cursor, std::uint16_t(name.size()), true);
    copyBytes(cursor, name.data(), name.size());
    return frameOf(package, frame);
}

bool decodeBlogAnswer(const unsigned char *body, std::size_t size, ::net::NetPackage &package,
                      std::size_t maxOutput)
{
    if (!body || size < ::net::NetPackage::kMinLength || size > ::net::NetPackage::kMaxLength)
        return false;
    // The checksum field carries the request id; it is not a checksum here.
    package.read(body, std::uint32_t(size), 0);
    // The key is the size of the payload as it travelled, so this has to run before inflating
    // changes that size.
    if (package.header.encryption == ::net::EncryptionClient)
        xorBlogPayload(package.payload);
    // Inflates into a separate vector and swaps it in on success. The header bits are not cleared,
    // so a consumer must not take them as a request to decode again.
    if (package.header.compression == ::net::CompressionZlib) {
        std::vector<unsigned char> plain;
        if (!utils::uncompressTail(plain, package.payload, 0, maxOutput))
            return false;
        package.payload.swap(plain);
    }
    return true;
}

const char *blogRequestErrorText(BlogRequestError error)
{
    // There is no default case, so a compiler can warn when a new enumerator has no text; a value
    // outside the enum falls through to the last return.
    switch (error) {
    case BlogRequestError::None:
        return "none";
    case BlogRequestError::TextTooLong:
        return "text of 32768 bytes or more";
    case BlogRequestError::AttachmentTooLong:
        return "attachment of 32768 bytes or more";
    case BlogRequestError::NameTooLong:
        return "name of 32768 bytes or more";
    case BlogRequestError::FrameTooLong:
        return "frame too long";
    }
    return "unknown";
}

} // namespace net
} // namespace client2
