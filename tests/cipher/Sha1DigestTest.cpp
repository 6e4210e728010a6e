/*
 * Checks the SHA-1 functions in three forms against known digests: whole buffers in one call, a
 * context fed in steps, and files on disk. A context is used in the order reset, input, result,
 * and one test also breaks that order on purpose to pin the codes that come back. Other tests
 * cover digests made while a thread is ending and paths that cannot be read.
 */
#include "cipher/Sha1Digest.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/HexBytes.h"
#include "support/TempDir.h"

namespace {

using kxtest::toHex;

// Digests from Python's hashlib.
TEST(Sha1DigestTest, BufferFormsGiveTwentyRawBytes)
{
    const struct
    {
        std::string message;
        const char *hex;
    } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        // Embedded zero bytes are data here.
        {std::string("abc\0def", 7), "487B1975D97215516D7267DFF3557C0676956056"},
        // The digest's first byte is zero.
        {"z115", "00F85B59706E60DFAD4B6B9D55E5D7EC0F990A1D"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        const std::string raw = sha1BufferString(c.message.data(), static_cast<int>(c.message.size()));
        ASSERT_EQ(raw.size(), 20u);
        EXPECT_EQ(toHex(raw), c.hex);
        EXPECT_EQ(sha1Digest(c.message.data(), c.message.size()), raw);
    }
    EXPECT_EQ(toHex(sha1BufferString(nullptr, 0)), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

// A thread's objects go in the reverse order of their making: one made
// before the thread's first digest outlives its digest context, and may still
// digest as it goes (a store saved on its way out).
struct DigestAtThreadEnd
{
    ~DigestAtThreadEnd()
    {
        for (const std::string &message : messages)
            *digests += toHex(sha1Digest(message.data(), message.size())) + " ";
    }
    std::vector<std::string> messages;
    std::string *digests = nullptr;
};

TEST(Sha1DigestTest, DigestsAsTheThreadEndsAreRight)
{
    std::string digests;
    std::thread([&digests] {
        // Made on the first pass through this line, so before the digest call below, and destroyed
        // after whatever that call sets up for the thread. Moving it under that call would turn
        // the order round and lose the case tested.
        thread_local DigestAtThreadEnd atEnd;
        atEnd.messages = {"abc", std::string(200, 'a')};
        atEnd.digests = &digests;
        // The thread's context is made after the object above.
        EXPECT_EQ(toHex(sha1Digest("abc", 3)), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    }).join();
    // join returns only after the thread's destructors have run, so the string is complete and no
    // longer shared here.
    EXPECT_EQ(digests, "A9993E364706816ABA3E25717850C26C9CD0D89D "
                       "E61CFFFE0D9195A525FC6CF06CA2D77119C24A40 ");
}

TEST(Sha1DigestTest, ContextResultCodes)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    unsigned char digest[20] = {};
    EXPECT_EQ(sha1Reset(nullptr), kSha1Null);
    // A zero length succeeds even without a context; the null check counts only once there are
    // bytes to add.
    EXPECT_EQ(sha1Input(nullptr, abc, 0), kSha1Success);
    EXPECT_EQ(sha1Input(nullptr, abc, 3), kSha1Null);
    EXPECT_EQ(sha1Result(nullptr, digest), kSha1Null);

    Sha1Context context;
    ASSERT_EQ(sha1Reset(&context), kSha1Success);
    // A null message or, further down, a null output is reported without spoiling the context: the
    // digest is still that of abc, fed as 1 + 2 bytes.
    EXPECT_EQ(sha1Input(&context, nullptr, 3), kSha1Null);
    EXPECT_EQ(sha1Input(&context, abc, 1), kSha1Success);
    EXPECT_EQ(sha1Input(&context, abc + 1, 2), kSha1Success);
    EXPECT_EQ(sha1Result(&context, nullptr), kSha1Null);
    ASSERT_EQ(sha1Result(&context, digest), kSha1Success);
    EXPECT_EQ(toHex(std::string(reinterpret_cast<char *>(digest), 20)),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    unsigned char again[20] = {};
    ASSERT_EQ(sha1Result(&context, again), kSha1Success);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(again), 20),
              std::string(reinterpret_cast<char *>(digest), 20));

    // Input after the result is refused and sticks.
    EXPECT_EQ(sha1Input(&context, abc, 3), kSha1StateError);
    EXPECT_EQ(context.corrupted, kSha1StateError);
    // The stored code comes back from result too, though result succeeded before the late input; a
    // reset clears it.
    EXPECT_EQ(sha1Result(&context, digest), kSha1StateError);
    ASSERT_EQ(sha1Reset(&context), kSha1Success);
    EXPECT_EQ(sha1Input(&context, abc, 3), kSha1Success);

    // A message reaching 2^64 bits corrupts the context.
    sha1Reset(&context);
    // The two fields form a 64-bit count of bits, set here to 16 below 2^64. The first byte brings
    // the low half to 0xFFFFFFF8; the second adds 8 more, wraps the count to zero and gives the
    // error, which then stays for later calls.
    context.lengthHigh = 0xFFFFFFFFu;
    context.lengthLow = 0xFFFFFFF0u;
    EXPECT_EQ(sha1Input(&context, abc, 1), kSha1Success);
    EXPECT_EQ(sha1Input(&context, abc, 1), kSha1Null);
    EXPECT_EQ(sha1Input(&context, abc, 1), kSha1Null);
    EXPECT_EQ(sha1Result(&context, digest), kSha1Null);
}

class Sha1FileTest : public kxtest::TempDirTest
{
};

TEST_F(Sha1FileTest, FilesInPieces)
{
    QByteArray pattern;
    // The factor 7 is odd, so all 256 byte values appear before the sequence repeats: 3, 10, 17
    // and so on.
    for (int i = 0; i < 10000; ++i)
        pattern.append(static_cast<char>((i * 7 + 3) & 255));
    const struct
    {
        const char *name;
        QByteArray content;
        const char *hex;
    } cases[] = {
        {"empty.bin", QByteArray(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc.bin", QByteArray("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        // Longer than two pieces of the read buffer.
        {"pattern.bin", pattern, "504BAB9F255DA75E2C3C08DFBC11061A05996BBF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(kxtest::writeFile(path, c.content));
        unsigned char digest[20] = {};
        ASSERT_EQ(sha1File(path.toLocal8Bit().constData(), digest), 1);
        EXPECT_EQ(toHex(std::string(reinterpret_cast<char *>(digest), 20)), c.hex);
        EXPECT_EQ(toHex(sha1FileString(path.toStdString())), c.hex);
    }
}

TEST_F(Sha1FileTest, UnreadablePathsLeaveTheOutputAlone)
{
    // A folder opens on Linux but every read fails: refused rather than read forever.
    for (const QString &path : {filePath("missing.bin"), dirPath()}) {
        SCOPED_TRACE(path.toStdString());
        unsigned char digest[20];
        std::fill(digest, digest + 20, 0xAB);
        EXPECT_EQ(sha1File(path.toLocal8Bit().constData(), digest), -1);
        EXPECT_EQ(digest[0], 0xAB);
        EXPECT_EQ(digest[19], 0xAB);
        // The string form has no return code, so an empty string marks the failure; a real digest
        // has 20 bytes.
        EXPECT_EQ(sha1FileString(path.toStdString()), "");
    }
}

} // namespace
