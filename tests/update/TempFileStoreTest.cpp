/*
 * Runs the updater's store of downloaded files on a real temporary folder and checks what it
 * decides about a listed file: leave it out, fetch it, resume it, make it, or refuse the list. A
 * test builds the server's list with entryOf(), lays out installed and temporary files that fit or
 * contradict it, and calls the store. The needed and ready lists, the files on the disk and the
 * captured log then show the decision. What one store object hands to the next lies on the disk:
 * the version file and the temporary files.
 */
#include "update/TempFileStore.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "update/UpdateLog.h"

namespace {

using namespace client2::update;
using kxtest::readFile;
using kxtest::writeFile;

// The digest is the raw SHA-1 bytes, not hex text, and both it and the size come from content, so
// an entry agrees with itself until a test changes a field.
FileInfo entryOf(const std::string &path, const QByteArray &content)
{
    FileInfo info;
    info.path = path;
    info.digest = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toStdString();
    info.size = content.size();
    return info;
}

std::vector<std::string> pathsOf(const std::vector<FileInfo> &list)
{
    std::vector<std::string> paths;
    for (const FileInfo &info : list)
        paths.push_back(info.path);
    return paths;
}

class TempFileStoreTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(install()));
    }

    QString install() const { return dirPath() + "/install"; }
    QString temp() const { return install() + "/update_temp"; }
    TempFileStore store()
    {
        return TempFileStore(log4cxx::Logger::getLogger(kUpdateLoggerName), install(), temp());
    }

    kxtest::LogCapture m_log {{kUpdateLoggerName}};
};

TEST_F(TempFileStoreTest, InstalledFilesAreComparedByDigest)
{
    const QByteArray content = "current";
    ASSERT_TRUE(writeFile(install() + "/same.dll", content));
    ASSERT_TRUE(writeFile(install() + "/old.dll", "old"));
    // A folder under the listed name exists but has no bytes to hash; unlike a file without read
    // permission, this also works when the tests run as root.
    ASSERT_TRUE(QDir().mkpath(install() + "/unreadable.dll"));
    const std::vector<FileInfo> list = {entryOf("/same.dll", content), entryOf("/old.dll", "new"),
                                        entryOf("/missing.dll", "m"), entryOf("/unreadable.dll", "u")};
    std::vector<FileInfo> needed;
    std::vector<FileInfo> ready;
    TempFileStore files = store();
    ASSERT_EQ(files.pickupOutdateFiles(list, needed, ready), TempFileStore::PickResult::Ok);
    // /same.dll is in neither list: an installed file with the listed digest needs nothing. The
    // others come in the order of the list.
    EXPECT_EQ(pathsOf(needed), std::vector<std::string>({"/old.dll", "/missing.dll", "/unreadable.dll"}));
    EXPECT_TRUE(ready.empty());
    EXPECT_TRUE(m_log.contains("【/missing.dll】文件丢失，需要更新."));
    EXPECT_TRUE(m_log.contains("【/old.dll】 文件过期，需要更新."));
    EXPECT_TRUE(m_log.contains("【/unreadable.dll】 无法计算摘要，需要更新."));

    // The list is now the version file.
    std::vector<FileInfo> saved;
    ASSERT_EQ(files.loadVersionInfo(saved), 0);
    EXPECT_EQ(pathsOf(saved), pathsOf(list));
}

// Two facts decide a case: whether the saved list gave the file the same digest as the new one,
// and how the temporary file's size and bytes compare with the entry. Without the first, 300 bytes
// of another version would be taken as the start of this one.
TEST_F(TempFileStoreTest, TemporaryFilesOfThePreviousListAreReusedOnlyWhenSound)
{
    const QByteArray full(1000, 'x');
    struct Case
    {
        const char *what;
        // The previous list's entry carries the same digest as the new one.
        bool sameVersion;
        QByteArray tempContent;
        bool tempExists;
        // Expected: ready, or needed with this held count; temp file kept.
        bool ready;
        std::int32_t held;
        bool kept;
        const char *log;
    };
    QByteArray wrongBytes = full;
    // One changed byte keeps the size at 1000, so the digest alone can tell this file from the
    // sound one.
    wrongBytes[500] = 'y';
    const Case cases[] = {
        {"partly downloaded", true, full.left(300), true, false, 300, true, "<%1%> not complete[300/1000]."},
        {"complete and sound", true, full, true, true, 0, true, "<%1%> ok."},
        {"complete size, wrong bytes", true, wrongBytes, true, false, 0, false, "<%1%> damaged,delete it."},
        {"larger than listed", true, full + "more", true, false, 0, false, "<%1%> overload,delete!."},
        {"of another version", false, full.left(300), true, false, 0, false, "<%1%> outdate,delete it."},
        {"no temporary file", true, QByteArray(), false, false, 0, false, nullptr},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        const std::string path = "/data/f" + std::to_string(index++) + ".bin";
        FileInfo entry = entryOf(path, full);
        FileInfo previous = c.sameVersion ? entry : entryOf(path, "other version");
        TempFileStore files = store();
        // Saved before the pick-up, which reads this older list and then puts the new one in its
        // place.
        ASSERT_TRUE(files.saveVersionInfo({previous}));
        const QString tempFile = files.temporaryPath(path);
        if (c.tempExists) {
            ASSERT_TRUE(writeFile(tempFile, c.tempContent));
        }
        // The server's list asks nothing of the client's held count.
        entry.held = 77;

        std::vector<FileInfo> needed;
        std::vector<FileInfo> ready;
        ASSERT_EQ(files.pickupOutdateFiles({entry}, needed, ready), TempFileStore::PickResult::Ok);
        EXPECT_EQ(ready.size(), c.ready ? 1u : 0u);
        EXPECT_EQ(needed.size(), c.ready ? 0u : 1u);
        if (!c.ready) {
            // The 77 set above would show here if it were passed on: the partial file gives 300,
            // the other needed files 0.
            EXPECT_EQ(needed[0].held, c.held);
        }
        EXPECT_EQ(QFile::exists(tempFile), c.kept);
        if (c.log) {
            EXPECT_TRUE(m_log.contains((boost::format(c.log) % path).str()));
        }
    }
}

// The downloads that follow a pick-up write the new list's files: a list
// that cannot be saved must not leave the older one to vouch for them.
TEST_F(TempFileStoreTest, AListThatCannotBeSavedLeavesNoOlderListBehind)
{
    TempFileStore files = store();
    ASSERT_TRUE(files.saveVersionInfo({entryOf("/data/f.bin", "an older version")}));
    std::vector<FileInfo> list;
    // The digests alone take 100 times 20 bytes, 2000 in all, so the list cannot fit under the
    // limit of 1024.
    for (int n = 0; n < 100; ++n)
        list.push_back(entryOf("/data/f" + std::to_string(n) + ".bin", "new"));
    std::vector<FileInfo> needed;
    std::vector<FileInfo> ready;
    {
        kxtest::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.applied());
        EXPECT_EQ(files.pickupOutdateFiles(list, needed, ready), TempFileStore::PickResult::Ok);
    }
    EXPECT_EQ(needed.size(), list.size());
    EXPECT_TRUE(m_log.contains("Save version info failed"));
    EXPECT_FALSE(QFile::exists(files.versionFilePath()));
}

TEST_F(TempFileStoreTest, EmptyFilesAreMadeNotDownloaded)
{
    TempFileStore files = store();
    std::vector<FileInfo> needed;
    std::vector<FileInfo> ready;
    ASSERT_EQ(files.pickupOutdateFiles({entryOf("/empty.cfg", QByteArray())}, needed, ready),
              TempFileStore::PickResult::Ok);
    EXPECT_TRUE(needed.empty());
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_TRUE(QFile::exists(temp() + "/empty.cfg"));

    // Size 0 with the digest of something is no file that can be made.
    FileInfo liar = entryOf("/liar.cfg", "something");
    // The digest still belongs to nine bytes of text, so size and digest contradict each other and
    // the list is refused.
    liar.size = 0;
    EXPECT_EQ(files.pickupOutdateFiles({liar}, needed, ready), TempFileStore::PickResult::Refused);
}

TEST_F(TempFileStoreTest, PathsLeadingOutAreRefused)
{
    ASSERT_TRUE(QDir().mkpath(dirPath() + "/outside"));
    ASSERT_TRUE(writeFile(dirPath() + "/outside/a.dll", "outside"));
    // The path /plugins/a.dll reads like a plain one; the link has to be followed to see that it
    // leaves the install folder.
    ASSERT_TRUE(QFile::link(dirPath() + "/outside", install() + "/plugins"));
    TempFileStore files = store();
    std::vector<FileInfo> needed;
    std::vector<FileInfo> ready;
    EXPECT_EQ(files.pickupOutdateFiles({entryOf("/plugins/a.dll", "new")}, needed, ready),
              TempFileStore::PickResult::Refused);
    EXPECT_EQ(files.pickupOutdateFiles({entryOf("/../a.dll", "new")}, needed, ready),
              TempFileStore::PickResult::Refused);
    EXPECT_EQ(readFile(dirPath() + "/outside/a.dll"), QByteArray("outside"));
}

TEST_F(TempFileStoreTest, PiecesAreAppendedFromTheHeldCount)
{
    TempFileStore files = store();
    const std::string path = "/data/big.bin";
    ASSERT_TRUE(writeFile(temp() + "/data/big.bin", "0123456789"));
    FileContent piece;
    piece.path = path;

    // Resumed at 4: what lies beyond the held count is not kept.
    piece.data = "abc";
    // The first 4 of the 10 bytes stay and 3 are added, which makes 0123abc; the next piece
    // therefore comes with a held count of 7.
    ASSERT_EQ(files.saveFile(piece, 4), TempFileStore::SaveResult::Stored);
    EXPECT_EQ(files.fileBeingWritten(), path);
    piece.data = "def";
    ASSERT_EQ(files.saveFile(piece, 7), TempFileStore::SaveResult::Stored);
    files.finishFile();
    EXPECT_TRUE(files.fileBeingWritten().empty());
    EXPECT_EQ(readFile(temp() + "/data/big.bin"), QByteArray("0123abcdef"));

    // A new file, in folders that do not exist yet.
    piece.path = "/new/dir/n.txt";
    piece.data = "n";
    ASSERT_EQ(files.saveFile(piece, 0), TempFileStore::SaveResult::Stored);
    files.resetWriting();
    EXPECT_EQ(readFile(temp() + "/new/dir/n.txt"), QByteArray("n"));

    piece.path = "/../escape";
    // The temporary folder lies in the install folder, so one step up would put the file at
    // install()/escape, where the next line looks for it.
    EXPECT_EQ(files.saveFile(piece, 0), TempFileStore::SaveResult::Failed);
    EXPECT_FALSE(QFile::exists(install() + "/escape"));
}

TEST_F(TempFileStoreTest, CheckDeletesWhatDoesNotMatch)
{
    TempFileStore files = store();
    ASSERT_TRUE(writeFile(temp() + "/good", "good"));
    ASSERT_TRUE(writeFile(temp() + "/bad", "bad!"));
    EXPECT_TRUE(files.IsAllFileOK({entryOf("/good", "good")}));
    // The check goes on past a failure: /bad is deleted and /lost, listed after it, is still
    // logged. Both texts for /bad have four bytes, so the digest gives it away.
    EXPECT_FALSE(
        files.IsAllFileOK({entryOf("/good", "good"), entryOf("/bad", "fine"), entryOf("/lost", "l")}));
    EXPECT_TRUE(QFile::exists(temp() + "/good"));
    EXPECT_FALSE(QFile::exists(temp() + "/bad"));
    EXPECT_TRUE(m_log.contains("</lost> lost."));
    EXPECT_TRUE(m_log.contains("</bad> outdate."));
}

} // namespace
