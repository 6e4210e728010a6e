#include "kxlib/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QBuffer>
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
    QStringList names() const
    {
        return QDir(dirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                         | QDir::System);
    }
};

// All the permission bits, the set-id and sticky ones too.
unsigned fullMode(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A source that gives some bytes and then fails, as a disk with a bad
// sector does.
class FailingSource : public QIODevice
{
public:
    explicit FailingSource(qint64 good)
        : m_good(good)
    {
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_given == m_good) {
            setErrorString(QStringLiteral("the medium failed"));
            return -1;
        }
        const qint64 count = std::min(size, m_good - m_given);
        std::fill(data, data + count, 's');
        m_given += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_given = 0;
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
        EXPECT_EQ(error.detail.toStdString(), std::strerror(EFBIG));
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
    ASSERT_TRUE(QFile::setPermissions(path,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    ASSERT_TRUE(writeWholeFile(path, "secret", nullptr, FileReaders::OwnerOnly));
    EXPECT_EQ(kxtest::fileMode(path) & 077, 0u);
    EXPECT_EQ(kxtest::readFile(path), QByteArray("secret"));
}

// The copy an install makes: bytes of any length, exactly the mode asked
// for whatever the umask and the old file's, and a link at the name
// replaced rather than written through.
TEST_F(WholeFileTest, ACopyGetsTheSourcesBytesAndExactlyTheModeAskedFor)
{
    const mode_t umaskBefore = ::umask(077);
    const struct
    {
        const char *name;
        int size;
        unsigned oldMode;
        unsigned mode;
    } cases[] = {
        {"an empty file", 0, 0644, 0640},
        {"a program, past the umask", 3 * 65536 + 5, 0600, 0755},
        {"set-id and sticky bits", 70000, 0755, 06751},
        {"narrower than before", 10, 0666, 0600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = filePath("program");
        ASSERT_TRUE(kxtest::writeFile(path, "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.oldMode), 0);
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        FileWriteError error;
        ASSERT_TRUE(writeWholeFile(path, source, c.mode, &error)) << error.detail.toStdString();
        EXPECT_EQ(kxtest::readFile(path), bytes);
        EXPECT_EQ(fullMode(path), c.mode);
        EXPECT_EQ(names(), QStringList {"program"});
    }
    ::umask(umaskBefore);

    // The name itself is replaced: what a link there led to stays as it was.
    const QString aside = filePath("aside");
    ASSERT_TRUE(kxtest::writeFile(aside, "elsewhere"));
    const QString link = filePath("link");
    ASSERT_TRUE(QFile::link(aside, link));
    QByteArray bytes("new");
    QBuffer source(&bytes);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeWholeFile(link, source, 0644));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(kxtest::readFile(link), QByteArray("new"));
    EXPECT_EQ(kxtest::readFile(aside), QByteArray("elsewhere"));
}

TEST_F(WholeFileTest, ACopyThatCannotBeWholeLeavesTheOldFileAndSaysWhy)
{
    const QByteArray old = "old program";
    const QString path = filePath("program");
    {
        SCOPED_TRACE("the disk fills");
        ASSERT_TRUE(kxtest::writeFile(path, old));
        QByteArray bytes(200000, 'p');
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        FileWriteError error;
        bool written = true;
        {
            kxtest::FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.applied());
            written = writeWholeFile(path, source, 0755, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(kxtest::readFile(path), old);
        EXPECT_EQ(names(), QStringList {"program"});
        EXPECT_TRUE(error.diskFull());
    }
    {
        SCOPED_TRACE("the source fails half way");
        FailingSource source(100000);
        FileWriteError error;
        EXPECT_FALSE(writeWholeFile(path, source, 0755, &error));
        EXPECT_EQ(kxtest::readFile(path), old);
        EXPECT_EQ(names(), QStringList {"program"});
        EXPECT_EQ(error.detail, QString("the medium failed"));
    }
    {
        SCOPED_TRACE("a leftover of an interrupted run is not written through");
        const QString aside = filePath("aside");
        ASSERT_TRUE(kxtest::writeFile(aside, "elsewhere"));
        ASSERT_TRUE(QFile::link(aside, path + client2::kxlib::kNewFileSuffix));
        QByteArray bytes("new");
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(writeWholeFile(path, source, 0755));
        EXPECT_EQ(kxtest::readFile(path), QByteArray("new"));
        EXPECT_EQ(kxtest::readFile(aside), QByteArray("elsewhere"));
        EXPECT_EQ(names(), (QStringList {"aside", "program"}));
    }
}

} // namespace
