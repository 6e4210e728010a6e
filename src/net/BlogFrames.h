#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QByteArray>

#include "kxlib/ZlibHelpers.h"
#include "protocol/NetPackage.h"

namespace client2 {
namespace net {

// Frames of the micro-blog server: the two requests the client sends and the
// decoding of what the server answers. Pure functions over bytes.

// Texts, first attachments and picture names carry a 16-bit length that the
// server reads as signed, so 32768 bytes or more would arrive garbled.
constexpr std::size_t kMaxBlogFieldLength = 32767;

constexpr unsigned char kBlogService = 1;
constexpr unsigned short kBlogRequestType = 1;
constexpr unsigned short kPictureRequestType = 2;

enum class BlogRequestError {
    None,
    TextTooLong,
    AttachmentTooLong,
    NameTooLong,
    FrameTooLong, // beyond what one frame's length field allows
};

// Every byte XORed with the payload's size modulo 256; applying it twice
// gives the bytes back.
void xorBlogPayload(std::vector<unsigned char> &payload);

// The whole frame (length field included) of a blog request: text and the
// two attachments, XORed, encryption bits 2, checksum field = request id.
// On an error the frame is left empty.
BlogRequestError buildBlogRequest(const std::string &text, const QByteArray &first, const QByteArray &second,
                                  int requestId, std::vector<unsigned char> &frame);
// The whole frame of a picture request: the name, not XORed, flags 0.
BlogRequestError buildPictureRequest(const std::string &name, int requestId,
                                     std::vector<unsigned char> &frame);

// Decodes one answer frame body (the 8 header bytes and the payload, as the
// connection cuts it): undoes the XOR when the encryption bits say 2, then
// inflates the payload when the compression bits say 1, to at most maxOutput
// bytes. False, with the package unspecified, when the body is shorter than
// a header or the payload does not inflate.
bool decodeBlogAnswer(const unsigned char *body, std::size_t size, ::net::NetPackage &package,
                      std::size_t maxOutput = utils::kMaxUncompressedSize);

const char *blogRequestErrorText(BlogRequestError error);

} // namespace net
} // namespace client2
