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
#include "support/FolderSyncFault.h"
#include "support/NoPermissionOverride.h"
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

// While it lives, the process's umask is the one given; the one before comes
// back however the test ends.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// Writes bytes to path with the form named: the bytes at once, or streamed
// as an install copies.
bool writeWith(bool streamed, const QString &path, const QByteArray &bytes, FileWriteError *error)
{
    if (!streamed)
        return writeWholeFile(path, bytes, error);
    QByteArray copy = bytes;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    return writeWholeFile(path, source, 0644, error);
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
        EXPECT_FALSE(error.inPlace);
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
    const QString path = filePath("servers.xml");
    ASSERT_TRUE(kxtest::writeFile(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    // As root the permission bits bind only without the override.
    kxtest::NoPermissionOverride asAnyUser;
    FileWriteError error;
    EXPECT_FALSE(writeWholeFile(path, "new", &error));
    EXPECT_EQ(kxtest::readFile(path), QByteArray("old"));
    EXPECT_EQ(names(), QStringList {"servers.xml"});
    EXPECT_EQ(error.code, EACCES);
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
    const ScopedUmask narrow(077);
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
        // rename(2) cannot put a file over a folder.
        SCOPED_TRACE("the new file cannot take the name");
        const QString folder = filePath("taken");
        ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
        QByteArray bytes("new");
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        FileWriteError error;
        EXPECT_FALSE(writeWholeFile(folder, source, 0755, &error));
        EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
        EXPECT_EQ(names(), (QStringList {"program", "taken"}));
        EXPECT_EQ(error.code, EISDIR);
        EXPECT_EQ(error.detail.toStdString(), std::strerror(EISDIR));
        EXPECT_FALSE(error.inPlace);
        ASSERT_TRUE(QDir(folder).removeRecursively());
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

// The rename is on the disk only once its folder is: a folder that cannot
// be synced (a failing disk, or one that may be written but not read, which
// cannot even be opened to be synced) fails the write, so that nothing which
// must come after the file (an install after its journal) goes on. The new
// file is in place, whole, and the failure says so, unlike every failure
// before the swap.
TEST_F(WholeFileTest, AFolderThatCannotBeSyncedAfterTheRenameFailsTheWriteWithTheFileInPlace)
{
    const struct
    {
        const char *name;
        bool unreadable;
        int code;
    } faults[] = {{"the disk fails the folder's sync", false, EIO},
                  {"the folder may be written but not read", true, EACCES}};
    for (const auto &fault : faults) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(fault.name) + (streamed ? ", streamed" : ", bytes"));
            const QString folder = filePath("folder");
            const QString path = folder + "/journal";
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(kxtest::writeFile(path, "old"));
            FileWriteError error;
            bool written = true;
            int failures = 0;
            {
                kxtest::FolderSyncFault syncFault(fault.unreadable ? filePath("elsewhere") : path);
                // As root the permission bits bind only without the override.
                kxtest::NoPermissionOverride asAnyUser;
                if (fault.unreadable) {
                    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0300), 0);
                }
                written = writeWith(streamed, path, "new", &error);
                failures = syncFault.failures();
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            }
            EXPECT_EQ(failures, fault.unreadable ? 0 : 1);
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.inPlace);
            EXPECT_EQ(error.code, fault.code);
            EXPECT_EQ(error.detail.toStdString(), std::strerror(fault.code));
            EXPECT_FALSE(error.diskFull());
            EXPECT_EQ(error.userText(), QString::fromUtf8("已写入，未能确认存盘"));
            EXPECT_EQ(kxtest::readFile(path), QByteArray("new"));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList {"journal"});
            // A failure before the swap, told through the same error, keeps
            // the old file and says so.
            EXPECT_FALSE(writeWith(streamed, filePath("gone/journal"), "x", &error));
            EXPECT_FALSE(error.inPlace);
            // Once the folder syncs again, so does the write.
            ASSERT_TRUE(writeWith(streamed, path, "newer", &error));
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
    }
}

} // namespace
