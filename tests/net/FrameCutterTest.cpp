/*
 * Feeds FrameCutter chunks of a byte stream and checks which frame bodies reach its sink. A frame
 * is a 4-byte big-endian length, which does not count itself, followed by that many bytes. The
 * cutter keeps an unfinished frame between calls to feed and hands over a body, without the
 * length, once its last byte has come. A length outside 8 to 0x3FFFFFF ends the feed with
 * InvalidLength.
 */
#include "net/FrameCutter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using client2::net::FrameCutter;
using Bytes = std::vector<unsigned char>;

namespace {

// Writes the length big-endian and then that many fill bytes, without checking the range, so it
// can also build a frame the cutter refuses, such as length 3.
Bytes frameOf(std::uint32_t length, unsigned char fill)
{
    Bytes out = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                 static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    out.insert(out.end(), length, fill);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct Collector
{
    std::vector<Bytes> bodies;
    FrameCutter::Sink sink()
    {
        // The sink holds a pointer to this collector, which must therefore outlive the feed. The
        // body is copied because it is only lent by reference for the call.
        return [this](Bytes &body) { bodies.push_back(body); };
    }
};

TEST(FrameCutterTest, DeliversWholeFramesInOrderWhateverTheChunking)
{
    const Bytes stream = join({frameOf(8, 0xA1), frameOf(20, 0xB2), frameOf(9, 0xC3)});
    struct Case
    {
        const char *name;
        std::vector<std::size_t> cuts; // chunk sizes; the rest is the last chunk
    };
    // The frames take 12, 24 and 13 bytes, 49 in all. Cuts of 14 and 10 split the second frame
    // first inside its length field and then inside its body. Cuts of 5, 4 and 3 add up to 12, so
    // the third chunk ends exactly with the first frame.
    const Case cases[] = {
        {"one chunk", {}},
        {"byte by byte", std::vector<std::size_t>(stream.size() - 1, 1)},
        {"split inside length field", {2, 3}},
        {"split inside second frame", {14, 10}},
        {"first frame over three chunks", {5, 4, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameCutter cutter;
        Collector collector;
        std::size_t offset = 0;
        for (std::size_t cut : c.cuts) {
            ASSERT_EQ(cutter.feed(stream.data() + offset, cut, collector.sink()), FrameCutter::Status::Ok);
            offset += cut;
        }
        ASSERT_EQ(cutter.feed(stream.data() + offset, stream.size() - offset, collector.sink()),
                  FrameCutter::Status::Ok);
        ASSERT_EQ(collector.bodies.size(), 3u);
        EXPECT_EQ(collector.bodies[0], Bytes(8, 0xA1));
        EXPECT_EQ(collector.bodies[1], Bytes(20, 0xB2));
        EXPECT_EQ(collector.bodies[2], Bytes(9, 0xC3));
        EXPECT_EQ(cutter.pending(), 0u);
    }
}

TEST(FrameCutterTest, ThreeBytesWaitAndTheFourthReadsTheLength)
{
    const Bytes frame = frameOf(8, 0x11);
    FrameCutter cutter;
    Collector collector;
    cutter.feed(frame.data(), 3, collector.sink());
    EXPECT_EQ(cutter.pending(), 3u);
    cutter.feed(frame.data() + 3, 1, collector.sink());
    EXPECT_TRUE(collector.bodies.empty());
    // The length bytes still count as pending after they have been read, until the body is
    // complete.
    EXPECT_EQ(cutter.pending(), 4u);
    cutter.feed(frame.data() + 4, frame.size() - 4, collector.sink());
    ASSERT_EQ(collector.bodies.size(), 1u);
}

TEST(FrameCutterTest, InvalidLengthStopsAfterTheFramesBeforeIt)
{
    // 7 is one below the smallest length and 0x4000000 one above the largest.
    const std::uint32_t invalid[] = {0, 1, 7, 0x4000000, 0xFFFFFFFF};
    for (std::uint32_t length : invalid) {
        SCOPED_TRACE(length);
        const Bytes bad = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                           static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
        // A valid frame before the bad length and one behind it.
        const Bytes stream = join({frameOf(10, 0x22), bad, frameOf(8, 0x33)});
        FrameCutter cutter;
        Collector collector;
        EXPECT_EQ(cutter.feed(stream.data(), stream.size(), collector.sink()),
                  FrameCutter::Status::InvalidLength);
        ASSERT_EQ(collector.bodies.size(), 1u);
        EXPECT_EQ(collector.bodies[0], Bytes(10, 0x22));
        // The rest of the chunk is thrown away with the bad length, including the well-formed
        // frame behind it: once a length is wrong, the next frame start is unknown.
        EXPECT_EQ(cutter.pending(), 0u);
        EXPECT_EQ(cutter.lastInvalidLength(), length);
    }
}

TEST(FrameCutterTest, LengthLimitsAreInclusive)
{
    FrameCutter cutter;
    Collector collector;
    const Bytes empty = frameOf(8, 0);
    EXPECT_EQ(cutter.feed(empty.data(), empty.size(), collector.sink()), FrameCutter::Status::Ok);
    EXPECT_EQ(collector.bodies.size(), 1u);
    // The largest length is accepted and waits for its bytes.
    const Bytes largest = {0x03, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
    EXPECT_EQ(cutter.feed(largest.data(), largest.size(), collector.sink()), FrameCutter::Status::Ok);
    // All six bytes wait, four of length and two of body.
    EXPECT_EQ(cutter.pending(), largest.size());
}

TEST(FrameCutterTest, BufferGrowsByTwiceTheChunkAndNeverShrinks)
{
    FrameCutter cutter(16);
    Collector collector;
    const Bytes frame = frameOf(30, 0x44);
    cutter.feed(frame.data(), 20, collector.sink());
    // The first 20 bytes exceed the 16 available, so twice the chunk is added: 16 + 2 * 20 = 56.
    // The whole frame of 34 bytes then fits without further growth.
    EXPECT_EQ(cutter.capacity(), 16u + 40u);
    cutter.feed(frame.data() + 20, frame.size() - 20, collector.sink());
    EXPECT_EQ(collector.bodies.size(), 1u);
    EXPECT_EQ(cutter.capacity(), 56u);
}

TEST(FrameCutterTest, ResetFromTheSinkEndsTheFeed)
{
    // A consumer that drops the connection while handling a frame resets the
    // cutter; frames behind it in the same chunk belong to the dead stream.
    const Bytes stream = join({frameOf(8, 0x01), frameOf(8, 0x02), frameOf(3, 0x03)});
    FrameCutter cutter;
    int delivered = 0;
    cutter.feed(stream.data(), stream.size(), [&](Bytes &) {
        ++delivered;
        cutter.reset();
    });
    EXPECT_EQ(delivered, 1);
    // The unread remainder of the chunk must not be stored after the reset, or the next connection
    // would begin with old bytes.
    EXPECT_EQ(cutter.pending(), 0u);
}

} // namespace
