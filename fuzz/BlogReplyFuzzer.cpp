// The micro-blog service's replies after the client has decoded them: the
// blog and picture payloads, their XML documents and every item handler.
//
// Input: a mode byte (low two bits), then
//   0: a blog reply payload;
//   1: a picture reply payload;
//   2: a blog document, read alone and also framed as a payload the way the
//      service does: both readings must agree;
//   3: a picture document; the picture is a fixed byte string.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QSharedPointer>

#include "FuzzInput.h"
#include "control/blogcommander/BlogReplyParser.h"
#include "control/blogcommander/KxBlogRecords.h"
#include "control/blogcommander/KxNewsRecords.h"
#include "control/blogcommander/NewsItemHandlers.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace client2::control::blogcommander;

constexpr qint32 kSeq = -7;

std::uint32_t wordAt(const Bytes &bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16)
        | (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
}

int groupLevels(const tagKxNewsSubscribeGroup &group)
{
    int deepest = 0;
    for (const auto &sub : group.groups) {
        if (!sub)
            std::abort();
        const int levels = groupLevels(*sub);
        deepest = levels > deepest ? levels : deepest;
    }
    return deepest + 1;
}

// What every reply handed on must be: whole, under its number, with a
// reason whenever it was not handed on.
void checkReply(const QSharedPointer<KxBlogData> &data, const std::string &whyDropped)
{
    if (!data) {
        if (whyDropped.empty())
            std::abort();
        return;
    }
    if (data->seq != kSeq)
        std::abort();
    for (const auto &item : data->items) {
        if (!item)
            std::abort();
        item->getId();
        if (const auto *group = dynamic_cast<const tagKxNewsSubscribeGroup *>(item.data())) {
            if (groupLevels(*group) > kMaxSubscribeGroupDepth)
                std::abort();
        }
    }
    getStartID(data);
    getEndID(data);
}

void blogPayload(const Bytes &payload)
{
    std::string why;
    checkReply(readBlogReply(payload.data(), payload.size(), kSeq, why), why);
}

void picturePayload(const Bytes &payload)
{
    std::string why;
    const QSharedPointer<KxBlogData> data = readPictureReply(payload.data(), payload.size(), kSeq, why);
    checkReply(data, why);
    if (!data)
        return;
    // The picture is exactly the bytes its length names behind the XML.
    const std::size_t xmlLength = wordAt(payload, 12);
    const std::size_t pictureLength = wordAt(payload, 16 + xmlLength);
    const auto *record = dynamic_cast<const tagKxBlogPicture *>(data->items.value(0).data());
    if (data->items.size() != 1 || !record || std::size_t(record->picture.size()) != pictureLength
        || record->picture
            != QByteArray(reinterpret_cast<const char *>(payload.data()) + 20 + xmlLength,
                          int(pictureLength)))
        std::abort();
}

void blogDocument(const Bytes &document)
{
    const QByteArray xml(reinterpret_cast<const char *>(document.data()), int(document.size()));
    std::string why;
    const QSharedPointer<KxBlogData> alone = readBlogDocument(xml, kSeq, why);
    checkReply(alone, why);
    if (xml.isEmpty() || xml.contains("</url>"))
        return;
    Bytes payload(12, 0);
    payload[8] = std::uint8_t(document.size() >> 24);
    payload[9] = std::uint8_t(document.size() >> 16);
    payload[10] = std::uint8_t(document.size() >> 8);
    payload[11] = std::uint8_t(document.size());
    payload.insert(payload.end(), document.begin(), document.end());
    std::string framedWhy;
    const QSharedPointer<KxBlogData> framed = readBlogReply(payload.data(), payload.size(), kSeq, framedWhy);
    if (bool(alone) != bool(framed) || (alone && alone->items.size() != framed->items.size()))
        std::abort();
}

void pictureDocument(const Bytes &document)
{
    const QByteArray xml(reinterpret_cast<const char *>(document.data()), int(document.size()));
    std::string why;
    checkReply(readPictureDocument(xml, QByteArray("picture"), kSeq, why), why);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte() & 3;
    const Bytes rest = input.rest();
    switch (mode) {
    case 0:
        blogPayload(rest);
        break;
    case 1:
        picturePayload(rest);
        break;
    case 2:
        blogDocument(rest);
        break;
    default:
        pictureDocument(rest);
        break;
    }
    return 0;
}
