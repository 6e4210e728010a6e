/*
 * Checks the updater's file helpers: making a path absolute, reading a file whole and computing
 * its digest. The cases centre on input that is empty, missing or binary, since callers must be
 * able to tell a failure from an empty result.
 */
#include "update/FileHelpers.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>

#include "support/TempDir.h"

namespace {

using namespace client2::update;

class FileHelpersTest : public kxtest::TempDirTest
{
};

TEST_F(FileHelpersTest, AbsolutePathKeepsTheFirstCurrentDirectory)
{
    // The first call of the process fixes the base.
    const std::string base = QDir::currentPath().toStdString();
    struct Case
    {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"config/x.xml", base + "/config/x.xml"},
        {"/data/y", "/data/y"},
        {"", ""},
        // Nothing is normalised or rewritten: these are file names here.
        {"a\\b/../c", base + "/a\\b/../c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(absolutePath(c.path), c.expected) << c.path;

    // The same table must still hold, with base unchanged: "config/x.xml" keeps resolving against
    // the old directory.
    ASSERT_TRUE(QDir::setCurrent(dirPath()));
    for (const Case &c : cases)
        EXPECT_EQ(absolutePath(c.path), c.expected) << "after changing directory: " << c.path;
}

TEST_F(FileHelpersTest, ReadWholeFileKeepsEveryByte)
{
    // The length is given because the data holds zero bytes; without it the array would stop after
    // "ab".
    const QByteArray bytes("ab\0\0cd\0", 7);
    ASSERT_TRUE(kxtest::writeFile(filePath("z.bin"), bytes));
    std::string out = "old";
    ASSERT_TRUE(readWholeFile(filePath("z.bin").toStdString(), out));
    EXPECT_EQ(out, bytes.toStdString());

    ASSERT_TRUE(kxtest::writeFile(filePath("empty"), QByteArray()));
    out = "old";
    // An empty file and a missing one both leave out empty, so only the return value tells them
    // apart.
    EXPECT_TRUE(readWholeFile(filePath("empty").toStdString(), out));
    EXPECT_TRUE(out.empty());

    out = "old";
    EXPECT_FALSE(readWholeFile(filePath("missing").toStdString(), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(FileHelpersTest, DigestOfAFileOrNothing)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("abc"), "abc"));
    // The digest is 20 raw bytes, turned into hex here to compare with the well-known SHA-1 of
    // "abc".
    EXPECT_EQ(QByteArray::fromStdString(fileDigest(filePath("abc").toStdString())).toHex().toUpper(),
              QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // What cannot be read has no digest, so it never matches one.
    EXPECT_TRUE(fileDigest(filePath("missing").toStdString()).empty());
    // A folder exists but cannot be read as a file, so it has no digest either.
    EXPECT_TRUE(fileDigest(dirPath().toStdString()).empty());
}

} // namespace
