/*
 * Checks start-up helpers that write image listings, empty a directory tree, screen URLs before
 * opening them and append to a log file. Each test builds its files in a temporary directory and
 * inspects what is on disk or in the captured log afterwards. SetUp() makes that directory the
 * root of the shared PathManager, on which rootFilePath() depends.
 */
#include "ui/manager/StartupUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "support/CapturingAppender.h"
#include "support/TempDir.h"
#include "ui/manager/PathManager.h"

namespace {

using namespace utils;

class StartupUtilsTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The instance is shared by the whole process, so each test has to point it at its own new
        // directory.
        ui::manager::PathManager::getInstance().setRoot(dirPath());
    }
};

TEST_F(StartupUtilsTest, ImageListingsAreRewrittenOnEveryStart)
{
    // Covers an uppercase extension, ".png" in the middle of a name, and the same base name in two
    // directories.
    for (const char *name : {"img/up.png", "img/ICON.PNG", "img/a.png.psd", "img/btn/up.png"})
        ASSERT_TRUE(kxtest::writeFile(filePath(name), "x"));
    EXPECT_EQ(rootFilePath("img1.txt"), dirPath() + "/img1.txt");

    // The subdirectory comes first and is joined with "__" in the enum but with "/" in the table.
    // A name is cut at a lowercase ".png", so "a.png.psd" becomes "a" while "ICON.PNG" stays
    // whole.
    const QByteArray enums("enumbtn__up,\r\nenumICON.PNG,\r\nenuma,\r\nenumup,\r\n");
    const QByteArray table("tagImg(manager::ImageManager::enumbtn__up,\"btn/up\"),\r\n"
                           "tagImg(manager::ImageManager::enumICON.PNG,\"ICON.PNG\"),\r\n"
                           "tagImg(manager::ImageManager::enuma,\"a\"),\r\n"
                           "tagImg(manager::ImageManager::enumup,\"up\"),\r\n");
    // The second pass expects identical bytes, which would fail if the listings were appended to.
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(generateImageEnumFiles(filePath("img"), QString()));
        EXPECT_EQ(kxtest::readFile(filePath("img1.txt")), enums);
        EXPECT_EQ(kxtest::readFile(filePath("img2.txt")), table);
    }
    EXPECT_FALSE(generateImageEnumFiles(filePath("none"), QString()));
    // A missing image directory also removes the listing left by the earlier runs.
    EXPECT_FALSE(QFile::exists(filePath("img1.txt")));
}

TEST_F(StartupUtilsTest, RemovingFilesKeepsDirectoriesAndNeverFollowsLinks)
{
    QTemporaryDir outside;
    ASSERT_TRUE(kxtest::writeFile(outside.path() + "/precious.txt", "x"));
    for (const char *name : {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/.hidden"})
        ASSERT_TRUE(kxtest::writeFile(filePath(name), "x"));
    ASSERT_TRUE(QFile::link(outside.path(), filePath("tree/link")));
    ASSERT_TRUE(QFile::link(outside.path() + "/precious.txt", filePath("tree/filelink")));

    removeFilesRecursively(filePath("tree"));
    EXPECT_TRUE(QDir(filePath("tree/sub/deeper")).exists());
    EXPECT_TRUE(QDir(filePath("tree/sub")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(filePath("tree/a.txt")));
    // isSymLink() looks at the link itself, so this shows the link was removed while its target,
    // checked next, remains.
    EXPECT_FALSE(QFileInfo(filePath("tree/filelink")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.path() + "/precious.txt"));
    removeFilesRecursively(filePath("missing"));
}

TEST_F(StartupUtilsTest, OnlyWebUrlsAreOpenedExternally)
{
    for (const char *url : {"file:///etc/passwd", "smb://host/share", "javascript:alert(1)", "http://",
                            "ftp://h/x", "relative/page.html"}) {
        // A new capture for each URL, so a message logged for an earlier one cannot satisfy the
        // check.
        kxtest::LogCapture capture;
        EXPECT_FALSE(openUrlExternally(QUrl(url))) << url;
        EXPECT_TRUE(capture.contains("Refused to open a URL")) << url;
    }
    EXPECT_TRUE(isExternallyOpenable(QUrl("http://example.com/a?b=c")));
    EXPECT_TRUE(isExternallyOpenable(QUrl("HTTPS://example.com/")));
}

TEST_F(StartupUtilsTest, AppendStopsAtAZeroCharacter)
{
    appendTextToFile(filePath("log.txt"), "one\n");
    // The string holds ten characters, but only the three before the zero reach the file, after
    // the line already there.
    appendTextToFile(filePath("log.txt"), QString("two") + QChar(0) + "hidden");
    EXPECT_EQ(kxtest::readFile(filePath("log.txt")), QByteArray("one\ntwo"));
    loadImageFormatPlugins();
    setupSystemCodecs();
}

} // namespace
