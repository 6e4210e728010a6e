/*
 * Checks helpers that wrap zlib streams in three ways: behind a seven-byte marker, behind a prefix
 * kept as it is, and in a block whose five-byte head holds a length and a compressed flag. The
 * builders make the inputs, and fixed streams from Python serve as expected bytes, so the helpers
 * are not only tested against each other. The tests also pin what a failure leaves in the output:
 * the bytes after the marker, the whole input for the prefix form, nothing for a sized block.
 * Empty input to the first two forms fails and leaves the output alone.
 */
#include "kxlib/ZlibHelpers.h"

#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Takes a by value and extends that copy, so shared constants such as kMarker can be passed
// without being changed.
Bytes concat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kMarker = bytesOf("ZiPeDiT");
const std::string kPlain = "Kovex quote payload, Kovex quote payload, Kovex quote payload.";
// Python: zlib.compress(kPlain)
const Bytes kPlainStream
    = {0x78, 0x9C, 0xF3, 0xCE, 0x2F, 0x4B, 0xAD, 0x50, 0x28, 0x2C, 0xCD, 0x2F, 0x49, 0x55, 0x28, 0x48, 0xAC,
       0xCC, 0xC9, 0x4F, 0x4C, 0xD1, 0x51, 0xF0, 0x26, 0x52, 0x50, 0x0F, 0x00, 0xD7, 0x42, 0x16, 0xF6};

// Python: zlib.compress(bytes(100000)), 120 bytes inflating 833-fold.
Bytes zeroRunStream()
{
    Bytes stream = {0x78, 0x9C, 0xED, 0xC1, 0x31, 0x01, 0x00, 0x00, 0x00,
                    0xC2, 0xA0, 0xF5, 0x4F, 0x6D, 0x0D, 0x0F, 0xA0};
    // The pieces add up to 17 + 96 + 7 = 120 bytes; the count matters below, where the stream's
    // size goes into a one-byte field.
    stream.insert(stream.end(), 96, 0x00);
    const Bytes tail = {0x80, 0x57, 0x03, 0x86, 0xAF, 0x00, 0x01};
    return concat(stream, tail);
}

// A zlib stream of size zero bytes, made without holding the input.
Bytes zeroBomb(std::size_t size)
{
    // Feeds the same block of zeros again and again, so memory stays near one MiB plus the output.
    // The size must be above zero, since the stream is finished only inside the loop.
    z_stream stream {};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    const Bytes chunk(1 << 20, 0);
    // Deflate shrinks by at most about 1032 to 1, so a 500th of the size leaves roughly twice the
    // room needed. With output room always left, each deflate call takes its whole chunk, which is
    // what lets next_in be set afresh every round.
    Bytes out(size / 500 + 1024);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    for (std::size_t left = size; left > 0;) {
        const std::size_t now = std::min(left, chunk.size());
        stream.next_in = const_cast<Bytes::value_type *>(chunk.data());
        stream.avail_in = static_cast<uInt>(now);
        left -= now;
        // left is already reduced here, so it is zero exactly on the last chunk; that call must
        // finish the stream and report its end.
        EXPECT_EQ(deflate(&stream, left ? Z_NO_FLUSH : Z_FINISH), left ? Z_OK : Z_STREAM_END);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(ZlibHelpersTest, CompressWithMarkerMatchesZlib)
{
    // The two old bytes must be gone afterwards: the result replaces the output and is not
    // appended to it.
    Bytes out = {9, 9};
    ASSERT_TRUE(utils::compressWithMarker(bytesOf(kPlain), out));
    EXPECT_EQ(out, concat(kMarker, kPlainStream));

    Bytes same;
    const Bytes plain = bytesOf(kPlain);
    ASSERT_TRUE(utils::compressBufferWithMarker(plain.data(), plain.size(), same));
    EXPECT_EQ(same, out);

    Bytes untouched = {1, 2, 3};
    EXPECT_FALSE(utils::compressWithMarker(Bytes(), untouched));
    EXPECT_EQ(untouched, (Bytes {1, 2, 3}));
}

TEST(ZlibHelpersTest, DecompressWithMarkerTable)
{
    // Without the full, case-exact marker the input is passed through and counts as success, even
    // when it is a valid zlib stream. Once the marker is there, a stream that does not inflate
    // gives false, and the output is the input less the marker.
    const struct
    {
        const char *name;
        Bytes input;
        bool result;
        Bytes output;
    } cases[] = {
        {"marker and stream", concat(kMarker, kPlainStream), true, bytesOf(kPlain)},
        {"stream without marker stays raw", kPlainStream, true, kPlainStream},
        {"six bytes of the marker", bytesOf("ZiPeDi"), true, bytesOf("ZiPeDi")},
        {"marker in lower case", concat(bytesOf("zipedit"), kPlainStream), true,
         concat(bytesOf("zipedit"), kPlainStream)},
        {"long run inflating past ten times the input", concat(kMarker, zeroRunStream()), true,
         Bytes(100000, 0)},
        {"marker and garbage", concat(kMarker, bytesOf("garbage!")), false, bytesOf("garbage!")},
        {"marker and a cut stream", concat(kMarker, Bytes(kPlainStream.begin(), kPlainStream.end() - 6)),
         false, Bytes(kPlainStream.begin(), kPlainStream.end() - 6)},
        {"marker alone", kMarker, false, Bytes()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = {7};
        EXPECT_EQ(utils::decompressWithMarker(c.input, out), c.result);
        EXPECT_EQ(out, c.output);
        Bytes viaBuffer;
        EXPECT_EQ(utils::decompressBufferWithMarker(c.input.data(), c.input.size(), viaBuffer), c.result);
        EXPECT_EQ(viaBuffer, c.output);
    }

    Bytes untouched = {4, 5};
    EXPECT_FALSE(utils::decompressWithMarker(Bytes(), untouched));
    EXPECT_EQ(untouched, (Bytes {4, 5}));
}

TEST(ZlibHelpersTest, DecompressionStopsAtItsCap)
{
    // The stream inflates to 100000 bytes, past the cap of 65536. The capacity checks bound the
    // memory taken as well as the size returned, as an output that is cut down afterwards would
    // still have used it.
    const Bytes stream = zeroRunStream();
    const Bytes payload = concat(kMarker, stream);
    const std::size_t cap = 64 * 1024;
    Bytes out;
    EXPECT_FALSE(utils::decompressWithMarker(payload, out, cap));
    EXPECT_EQ(out, stream);
    EXPECT_LE(out.capacity(), 2 * cap);
    // Exactly at the cap is still allowed.
    EXPECT_TRUE(utils::decompressWithMarker(payload, out, 100000));
    EXPECT_EQ(out.size(), 100000u);

    Bytes tail;
    EXPECT_FALSE(utils::uncompressTail(tail, stream, 0, cap));
    EXPECT_EQ(tail, stream);

    Bytes block = {0, 0, 0, 0, 1};
    block.insert(block.end(), stream.begin(), stream.end());
    // The total counts the head too: 5 + 120 = 125, which fits the lowest byte of the four, so the
    // other three stay zero.
    block[3] = static_cast<unsigned char>(block.size());
    std::size_t available = block.size();
    Bytes unpacked;
    EXPECT_FALSE(utils::unpackSizedBlock(unpacked, block.data(), available, cap));
    EXPECT_TRUE(unpacked.empty());
    EXPECT_LE(unpacked.capacity(), 2 * cap);
}

// The room starts at ten times the input and doubles as the stream needs it;
// inflating goes on where it stopped. Outputs just below, at and above each
// growth and at the cap come out as zlib's own uncompress gives them.
TEST(ZlibHelpersTest, StreamingInflateGrowsWithoutLosingItsPlace)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> letters('a', 'd');
    // Apart from 1 and 200000 the sizes lie around 640 and its doublings: 1280, one below 5120 and
    // one above 40960.
    for (const std::size_t size : {1u, 639u, 640u, 641u, 1280u, 1281u, 5119u, 40961u, 200000u}) {
        SCOPED_TRACE(size);
        // Letters from a few, so the stream shrinks but not to nothing.
        Bytes plain(size);
        for (unsigned char &byte : plain)
            byte = static_cast<unsigned char>(letters(generator));
        Bytes packed;
        ASSERT_TRUE(utils::compressWithMarker(plain, packed));
        Bytes out = {1, 2, 3};
        ASSERT_TRUE(utils::decompressWithMarker(packed, out));
        EXPECT_EQ(out, plain);
        // Exactly at the cap, and one byte beyond it.
        ASSERT_TRUE(utils::decompressWithMarker(packed, out, size));
        EXPECT_EQ(out, plain);
        // For size 1 this cap is zero, so zero has to act as a real limit and not as "no limit".
        EXPECT_FALSE(utils::decompressWithMarker(packed, out, size - 1));
        EXPECT_EQ(out, Bytes(packed.begin() + 7, packed.end()));
        // Cut one byte short of its end, at any size the stream is broken.
        const Bytes cut(packed.begin(), packed.end() - 1);
        // The missing byte belongs to the checksum at the end of the stream, so all the plain
        // bytes could be inflated and the call must still fail.
        EXPECT_FALSE(utils::decompressWithMarker(cut, out));
    }
    // What follows the stream's end is not read, as with uncompress.
    Bytes trailing = concat(concat(kMarker, kPlainStream), bytesOf("tail"));
    Bytes out;
    ASSERT_TRUE(utils::decompressWithMarker(trailing, out));
    EXPECT_EQ(out, bytesOf(kPlain));
}

TEST(ZlibHelpersTest, ZipBombFailsUnderTheDefaultCap)
{
    // One MiB over the default cap, while the next check makes sure the packed form stays under
    // 200 KiB.
    const Bytes bomb = zeroBomb(utils::kMaxUncompressedSize + (1 << 20));
    ASSERT_LT(bomb.size(), 200u * 1024u);
    Bytes out;
    EXPECT_FALSE(utils::decompressWithMarker(concat(kMarker, bomb), out));
    EXPECT_EQ(out.size(), bomb.size());
    EXPECT_LE(out.capacity(), 2 * utils::kMaxUncompressedSize);
}

TEST(ZlibHelpersTest, PrefixKeepingVariants)
{
    Bytes out = bytesOf("HEAD-old-content");
    // The first four bytes of the output are kept and the rest is replaced. Mind the argument
    // order: compressTail takes its input first, uncompressTail its output.
    ASSERT_TRUE(utils::compressTail(bytesOf(kPlain), out, 4));
    EXPECT_EQ(out, concat(bytesOf("HEAD"), kPlainStream));

    Bytes back;
    ASSERT_TRUE(utils::uncompressTail(back, out, 4));
    EXPECT_EQ(back, concat(bytesOf("HEAD"), bytesOf(kPlain)));
    ASSERT_TRUE(utils::uncompressTail(back, kPlainStream, 0));
    EXPECT_EQ(back, bytesOf(kPlain));

    const Bytes broken = bytesOf("HEADnot a stream");
    EXPECT_FALSE(utils::uncompressTail(back, broken, 4));
    EXPECT_EQ(back, broken);
    // The input is shorter than the prefix to keep, so there is no tail to inflate and the input
    // comes back whole.
    EXPECT_FALSE(utils::uncompressTail(back, bytesOf("AB"), 5));
    EXPECT_EQ(back, bytesOf("AB"));
    Bytes untouched = {1};
    EXPECT_FALSE(utils::uncompressTail(untouched, Bytes(), 0));
    EXPECT_FALSE(utils::compressTail(Bytes(), untouched, 0));
    EXPECT_EQ(untouched, Bytes {1});
}

Bytes randomBytes(std::size_t size)
{
    // The fixed seed gives the same bytes on every run, so the block expected for them stays
    // valid.
    std::mt19937 generator(7);
    Bytes bytes(size);
    for (unsigned char &b : bytes)
        b = static_cast<unsigned char>(generator());
    return bytes;
}

TEST(ZlibHelpersTest, SizedBlockTable)
{
    Bytes pattern513(513);
    for (std::size_t i = 0; i < pattern513.size(); ++i)
        pattern513[i] = static_cast<unsigned char>(i % 7);
    Bytes pattern512(pattern513.begin(), pattern513.end() - 1);
    const Bytes random513 = randomBytes(513);
    // Python: zlib.compress(bytes(i % 7 for i in range(513)))
    const Bytes pattern513Stream = {0x78, 0x9C, 0x63, 0x60, 0x64, 0x62, 0x66, 0x61, 0x65, 0x63,
                                    0x18, 0xA5, 0x46, 0x28, 0x05, 0x00, 0x03, 0x5A, 0x05, 0xFF};
    // The head is the total, high byte first, then the flag. 512 + 5 = 517 is 0x0205, and the
    // 20-byte stream gives 25, or 0x19. The 512-byte pattern would shrink as well but stays raw,
    // so compression starts at 513 bytes, and it is kept only where it helps.
    const struct
    {
        const char *name;
        Bytes input;
        Bytes block;
    } cases[] = {
        {"empty body", Bytes(), {0x00, 0x00, 0x00, 0x05, 0x00}},
        {"512 bytes stay raw", pattern512, concat({0x00, 0x00, 0x02, 0x05, 0x00}, pattern512)},
        {"513 compressible bytes", pattern513, concat({0x00, 0x00, 0x00, 0x19, 0x01}, pattern513Stream)},
        {"513 bytes zlib cannot shrink", random513, concat({0x00, 0x00, 0x02, 0x06, 0x00}, random513)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block = {1, 2, 3};
        ASSERT_TRUE(utils::packSizedBlock(block, c.input.data(), c.input.size()));
        EXPECT_EQ(block, c.block);

        // Trailing bytes after the block are not consumed.
        Bytes held = concat(c.block, {0xAA, 0xBB});
        // Goes in as the bytes held and comes back as the bytes the block took, so a caller can
        // step on to what follows.
        std::size_t available = held.size();
        Bytes unpacked;
        ASSERT_TRUE(utils::unpackSizedBlock(unpacked, held.data(), available));
        EXPECT_EQ(available, c.block.size());
        // The head is copied unchanged in front of the body, so after inflating it still gives the
        // packed total and the compressed flag.
        EXPECT_EQ(unpacked, concat(Bytes(c.block.begin(), c.block.begin() + 5), c.input));
    }
}

TEST(ZlibHelpersTest, SizedBlocksThatLieAreRefused)
{
    // Each total is tested against both ends: at least 5 for the head, at most the bytes held. The
    // last two cases have a truthful total, but their bodies are no zlib stream.
    const struct
    {
        const char *name;
        Bytes held;
    } cases[] = {
        {"fewer than five bytes", {0x00, 0x00, 0x00, 0x04}},
        {"total below the head", {0x00, 0x00, 0x00, 0x04, 0x00, 0x11}},
        {"total of zero", {0x00, 0x00, 0x00, 0x00, 0x00}},
        {"total beyond the bytes held", {0x00, 0x00, 0x00, 0x09, 0x00, 0x01, 0x02}},
        {"total of 2^32 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}},
        {"compressed flag over raw bytes", {0x00, 0x00, 0x00, 0x08, 0x01, 0x01, 0x02, 0x03}},
        {"compressed flag and no body", {0x00, 0x00, 0x00, 0x05, 0x01}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so reading beyond it shows under a sanitizer.
        std::unique_ptr<unsigned char[]> held(new unsigned char[c.held.size()]);
        std::copy(c.held.begin(), c.held.end(), held.get());
        std::size_t available = c.held.size();
        Bytes out = {5};
        EXPECT_FALSE(utils::unpackSizedBlock(out, held.get(), available));
        // A refused block consumes nothing, and the byte put into the output beforehand is
        // cleared.
        EXPECT_EQ(available, c.held.size());
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
