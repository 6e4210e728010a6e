// The files of page records and their backups: a damaged file never costs
// the last good one.
#include "canvas/manager/UserPageFile.h"

#include <map>

#include <gtest/gtest.h>

#include <QFile>

#include "kxlib/RamFiles.h"
#include "support/CapturingAppender.h"
#include "support/TempDir.h"

using namespace canvas::manager;

namespace {

// Stands for "no file" in the case tables: put() compares the content with it and removes the path
// instead of writing, so it must differ from the contents that cases really write.
const char kMissing[] = "(missing)";
// Starts like a real page 101 but leaves mapvalue, page and root open, so the XML does not parse.
const QByteArray kDamaged = "<root><page belongto=\"101\"><mapvalue><a txt=\"1\"/>";

// Goes through the real writer, so the bytes are whole by its own format. The value under "stock"
// differs per call and tells later which of the two files was read or kept.
QByteArray pagesWith(const std::string &value)
{
    std::map<int, UserPage> pages {{101, UserPage(101)}};
    pages.at(101).setValue("stock", value);
    return userPagesToXml(pages);
}

class UserPageFileTest : public kxtest::TempDirTest
{
protected:
    // Success means the path is in the wanted state, so a file that is already absent counts as
    // removed. Paths in memory and on disk need different writers.
    static bool put(const QString &path, const QByteArray &bytes)
    {
        if (bytes == kMissing)
            return !QFile::exists(path) || QFile::remove(path);
        return client2::kxlib::isRamPath(path) ? client2::kxlib::ramWriteFile(path, bytes)
                                               : kxtest::writeFile(path, bytes);
    }
    static QByteArray contentOf(const QString &path)
    {
        QByteArray bytes;
        if (client2::kxlib::isRamPath(path))
            client2::kxlib::ramReadFile(path, bytes);
        else
            bytes = kxtest::readFile(path);
        return bytes;
    }
};

TEST_F(UserPageFileTest, AFileThatIsThereButEmptyOrDamagedIsReadFromAWholeBackup)
{
    const QByteArray file = pagesWith("file");
    const QByteArray backup = pagesWith("backup");
    const struct
    {
        const char *what;
        const char *name;
        QByteArray file;
        QByteArray backup;
        // The stock value read; empty when nothing was.
        std::string read;
    } cases[] = {
        {"an emptied pages file", "index_user.xml", "", backup, "backup"},
        {"a damaged pages file", "index_user.xml", kDamaged, backup, "backup"},
        {"an emptied login list", "login.xml", "", backup, "backup"},
        {"a whole file is read, not its backup", "index_user.xml", file, backup, "file"},
        {"a damaged backup is no help", "index_user.xml", kDamaged, kDamaged, ""},
        {"no backup", "index_user.xml", "", kMissing, ""},
        // Removed on purpose, perhaps: the pages start afresh.
        {"a missing file", "index_user.xml", kMissing, backup, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = filePath(c.name);
        ASSERT_TRUE(put(path, c.file));
        ASSERT_TRUE(put(backupPathOf(path), c.backup));
        // Made anew for each case, so messages of an earlier case are not counted in this one.
        kxtest::LogCapture log;
        std::map<int, UserPage> pages;
        EXPECT_EQ(readUserPages(path, pages), !c.read.empty());
        // When no page 101 was read, the subscript adds a default page whose missing value reads
        // as "", which is what the table holds for that outcome.
        EXPECT_EQ(pages[101].value("stock"), c.read);
        const auto told = log.matching("its backup " + std::string(c.name) + ".bak was read instead");
        EXPECT_EQ(told.size(), c.read == "backup" ? 1u : 0u);
        for (const auto &event : told)
            EXPECT_EQ(event.level, log4cxx::Level::WARN_INT);
        // The backup is left as it was.
        if (c.backup != kMissing)
            EXPECT_EQ(contentOf(backupPathOf(path)), c.backup);
    }
}

TEST_F(UserPageFileTest, AWholeBackupIsNeverGivenUpForAContentThatDoesNotParse)
{
    // The in-memory case writes below this directory, so it is made before the loop.
    ASSERT_TRUE(client2::kxlib::ramMkdir("ram:/pf"));
    const QByteArray previous = pagesWith("previous");
    const QByteArray backup = pagesWith("backup");
    const struct
    {
        const char *what;
        const char *path;
        QByteArray file;
        QByteArray backup;
        QByteArray backupAfter;
    } cases[] = {
        {"a whole previous content becomes the backup", "index_user.xml", previous, backup, previous},
        {"a damaged one leaves the whole backup", "index_user.xml", kDamaged, backup, backup},
        {"an empty one leaves the whole backup", "index_user.xml", "", backup, backup},
        {"in memory too", "ram:/pf/index_user.xml", kDamaged, backup, backup},
        // Nothing better to lose: kept for a person to mend.
        {"a damaged one without a backup is kept", "index_user.xml", kDamaged, kMissing, kDamaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = client2::kxlib::isRamPath(c.path) ? QString(c.path) : filePath(c.path);
        ASSERT_TRUE(put(path, c.file));
        // Set again for each case, since the disk cases share one path and the write before has
        // already replaced the content and perhaps the backup.
        ASSERT_TRUE(put(backupPathOf(path), c.backup));
        std::map<int, UserPage> pages {{101, UserPage(101)}};
        pages.at(101).setValue("stock", "new");
        // The write decides what the old content is worth: "previous" parses and replaces the
        // backup, a damaged or empty one is dropped while a whole backup exists, and a damaged one
        // with no backup beside it becomes the backup itself.
        ASSERT_TRUE(writeUserPages(path, pages));
        EXPECT_EQ(contentOf(path), userPagesToXml(pages));
        EXPECT_EQ(contentOf(backupPathOf(path)), c.backupAfter);
    }
}

} // namespace
