/*
 * Checks the two ways a listed path can be refused. isSafeListPath() judges the text alone, while
 * resolveInside() looks at the links on the disk to find where a path leads, which is why its test
 * needs a real folder. Between them, localRelativePath() turns the GBK path into a local one
 * without the leading slash.
 */
#include "update/UpdatePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "kxlib/GbkCodec.h"
#include "support/TempDir.h"

namespace {

using namespace client2::update;

TEST(UpdatePathsTest, OnlyPlainRelativeFileNamesAreSafe)
{
    struct Case
    {
        std::string path;
        bool safe;
    };
    // Dots count only as a whole name: /a..b passes and /../x does not. The updater's own folders
    // are refused at the top level, but /skin/update_temp is an ordinary folder.
    const Case cases[] = {
        {"/kxterminal", true},
        {"/bin/a.dll", true},
        {"/skin/.hidden", true},
        {"/a..b", true},
        {"", false},
        {"/", false},
        {"bin/a.dll", false},
        {"/bin/", false},
        {"/../x", false},
        {"/bin/../../x", false},
        {"/bin/./a", false},
        {"/bin\\a.dll", false},
        {"/..\\x", false},
        {std::string("/a\0b", 4), false},
        {"/update_temp/version.dat", false},
        {"/install_backup/journal", false},
        {"/skin/update_temp", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSafeListPath(c.path), c.safe) << c.path;

    // 0x5C as the trail byte of a GBK character is no backslash.
    const std::string gbk = utils::toGbkString(QStringLiteral("/配置/表.txt"));
    const std::string withTrail = "/\x81\x5C.txt";
    EXPECT_TRUE(isSafeListPath(gbk));
    EXPECT_TRUE(isSafeListPath(withTrail));
    EXPECT_EQ(localRelativePath(gbk), QStringLiteral("配置/表.txt"));
}

class ResolveInsideTest : public kxtest::TempDirTest
{
};

TEST_F(ResolveInsideTest, LinksLeadingOutAreRefused)
{
    const QString root = filePath("install");
    const QString outside = filePath("outside");
    ASSERT_TRUE(QDir().mkpath(root + "/bin"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(kxtest::writeFile(outside + "/secret", "s"));
    ASSERT_TRUE(QFile::link(outside, root + "/out"));
    ASSERT_TRUE(QFile::link(outside + "/secret", root + "/bin/secret"));
    ASSERT_TRUE(QFile::link(root + "/bin", root + "/inner"));
    // The target would lie inside the root but does not exist, and such a link is refused as well.
    ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/dangling"));
    // The root itself may be reached through a link.
    ASSERT_TRUE(QFile::link(root, filePath("alias")));

    struct Case
    {
        QString relative;
        bool inside;
    };
    const Case cases[] = {
        {"bin/a.dll", true}, {"new/dir/a.dll", true}, {"inner/a.dll", true}, {"out/a.dll", false},
        {"out", false},      {"bin/secret", false},   {"dangling", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        const QString resolved = resolveInside(root, c.relative);
        // An empty string means refused. An accepted path comes back as it was put together, with
        // links left in: inner/a.dll does not turn into bin/a.dll.
        EXPECT_EQ(resolved, c.inside ? root + "/" + c.relative : QString());
        EXPECT_EQ(resolveInside(filePath("alias"), c.relative).isEmpty(), !c.inside);
    }
    EXPECT_TRUE(resolveInside(filePath("missing-root"), "a").isEmpty());
}

} // namespace
