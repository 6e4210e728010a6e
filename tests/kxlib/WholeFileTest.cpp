#include "kxlib/WholeFile.h"

#include <cerrno>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using client2::kxlib::FileReaders;
using client2::kxlib::FileWriteError;
using client2::kxlib::writeWholeFile;

class WholeFileTest : public kxtest::TempDirTest
{
protected:
    // Every name in the folder: a failed write leaves no temporary file.
    QStringList names() const { return QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(WholeFileTest, ReplacesTheFileWithTheBytesAndLeavesNothingBeside)
{
    const QString path = filePath("pages.xml");
    ASSERT_TRUE(kxtest::writeFile(path, QByteArray(5000, 'o')));
    FileWriteError error;
    ASSERT_TRUE(writeWholeFile(path, "<root/>", &error)) << error.detail.toStdString();
    EXPECT_EQ(kxtest::readFile(path), QByteArray("<root/>"));
    EXPECT_EQ(names(), QStringList {"pages.xml"});
}

// The bytes that fail are those past the limit: a short file that Qt keeps
// in its buffer until the close, and a long one written through at once.
TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileAsItWasAndSaysSo)
{
    const struct
    {
        const char *name;
        int size;
    } cases[] = {{"held in the buffer", 3000}, {"written through", 200000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = filePath("login.xml");
        const QByteArray old = "<root><page belongto=\"-1\"/></root>";
        ASSERT_TRUE(kxtest::writeFile(path, old));
        FileWriteError error;
        bool written = true;
        {
            kxtest::FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.applied());
            written = writeWholeFile(path, QByteArray(c.size, 'x'), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(kxtest::readFile(path), old);
        EXPECT_EQ(names(), QStringList {"login.xml"});
        EXPECT_EQ(error.code, EFBIG);
        EXPECT_TRUE(error.diskFull());
        EXPECT_EQ(error.userText(), QString::fromUtf8("磁盘已满"));
        EXPECT_FALSE(error.detail.isEmpty());
    }
}

TEST_F(WholeFileTest, AFolderThatCannotTakeTheFileFailsWithoutDiskFull)
{
    const QString missing = filePath("gone/pages.xml");
    FileWriteError error;
    EXPECT_FALSE(writeWholeFile(missing, "x", &error));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(error.diskFull());
    EXPECT_EQ(error.userText(), QString::fromUtf8("无法写入"));
    EXPECT_FALSE(error.detail.isEmpty());
}

TEST_F(WholeFileTest, AReadOnlyFileStaysAsItWas)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only files";
    const QString path = filePath("servers.xml");
    ASSERT_TRUE(kxtest::writeFile(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    FileWriteError error;
    EXPECT_FALSE(writeWholeFile(path, "new", &error));
    EXPECT_EQ(kxtest::readFile(path), QByteArray("old"));
    EXPECT_EQ(error.userText(), QString::fromUtf8("无法写入"));
}

TEST_F(WholeFileTest, AnOwnerOnlyFileIsNeverReadableByOthers)
{
    const QString path = filePath("login.xml");
    ASSERT_TRUE(kxtest::writeFile(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    ASSERT_TRUE(writeWholeFile(path, "secret", nullptr, FileReaders::OwnerOnly));
    EXPECT_EQ(kxtest::fileMode(path) & 077, 0u);
    EXPECT_EQ(kxtest::readFile(path), QByteArray("secret"));
}

} // namespace
