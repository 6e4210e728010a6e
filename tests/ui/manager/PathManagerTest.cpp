/*
 * Checks how paths follow from the program root and the current user, how a path is resolved to
 * memory or disk, how screenshot names are chosen, and how failed saves are reported and retried.
 * The fixture's temporary directory serves as the program root, as the data directory of a
 * UserContext, or as both. Where user paths matter, setUser() runs first and setUserContext() then
 * links that context to the PathManager. The save tests register counting savers, call saveAll()
 * and follow the returned failures through successive retried() lists.
 */
#include "ui/manager/PathManager.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include "kxlib/RamFiles.h"
#include "support/TempDir.h"
#include "ui/manager/ISave.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/UserContext.h"

namespace {

using ui::manager::PathManager;
using ui::manager::UserContext;

// The prefix expected in front of every image name of the user "alice"; another user name would
// need another value here.
const char *const kAliceDigest = "522B276A356BDF39013DFABEA2CD43E141ECC9E8";

class PathManagerTest : public kxtest::TempDirTest
{
protected:
    // Ends in a slash because the expected paths are built by plain concatenation, and UserContext
    // is given its directory in this form.
    QString root() const { return dirPath() + "/"; }
};

// A saver whose file cannot be written while it is failing (with that
// error number), as a full or read-only disk makes it.
class CountingSaver : public canvas::manager::ISave
{
public:
    explicit CountingSaver(const char *path = "", int failing = 0)
        : path(QString::fromLatin1(path))
        , failing(failing)
    {
    }
    void save(ui::manager::SaveFailures *failures) override
    {
        // Counted before the outcome is decided, so failed attempts count as well: a saver that
        // fails once and then succeeds ends at 2.
        ++saves;
        if (!failing)
            return;
        client2::kxlib::FileWriteError error;
        error.code = failing;
        // The retry calls save() again but reports into the new list, so a repeated failure
        // carries a fresh retry with it. It captures this, so a saver must outlive every failure
        // list that may still be retried.
        failures->add(QStringLiteral("数据 ") + path, path, error,
                      [this](ui::manager::SaveFailures &again) { save(&again); });
    }
    QString path;
    int failing;
    int saves = 0;
};

TEST_F(PathManagerTest, RootComesFromAnExistingFirstArgument)
{
    // Differs from the temporary directory, so an expected path shows which of the two became the
    // root.
    const QString app = "/opt/kovex/bin";
    // The directory is passed without its trailing slash, and rootPath() is expected to add it.
    PathManager fromArgument({"kxterminal", dirPath()}, app);
    EXPECT_TRUE(fromArgument.rootFromCommandLine());
    EXPECT_EQ(fromArgument.rootPath(), root());
    EXPECT_EQ(fromArgument.imagePath(), root() + "schemas/img/");
    EXPECT_EQ(fromArgument.colorSchemePath(), root() + "schemas/color.xml");
    EXPECT_EQ(fromArgument.fontSchemePath(), root() + "schemas/font.xml");
    EXPECT_EQ(fromArgument.webBackgroundPath(), root() + "conf/ie_bk_white.html");
    EXPECT_EQ(fromArgument.loginListPath(), root() + "users/login.xml");
    EXPECT_EQ(fromArgument.indexDescPath(), root() + "conf/index_desc_qt.xml");
    EXPECT_EQ(fromArgument.browseDescPath(), root() + "conf/browse_desc_qt.xml");

    PathManager none({"kxterminal"}, app);
    EXPECT_FALSE(none.rootFromCommandLine());
    EXPECT_EQ(none.rootPath(), app + "/");
    EXPECT_EQ(none.imagePath(), app + "/schemas/img/");

    // An argument naming a directory that does not exist falls back to the application directory.
    // Here rootPath() has no trailing slash, unlike the two cases above, yet the paths derived
    // from it still contain the separator.
    PathManager missing({"kxterminal", dirPath() + "/missing"}, app);
    EXPECT_FALSE(missing.rootFromCommandLine());
    EXPECT_EQ(missing.rootPath(), app);
    EXPECT_EQ(missing.colorSchemePath(), app + "/schemas/color.xml");
}

TEST_F(PathManagerTest, UserPathsAndTheInMemoryDescriptions)
{
    // Declared before the PathManager that is given its address, so it is destroyed after it.
    UserContext user(root());
    ASSERT_TRUE(user.setUser("alice", "pw"));
    PathManager paths({"kxterminal"}, dirPath());
    paths.setUserContext(&user);
    // With a user set, both descriptions move from conf/ on disk to that user's folder in memory,
    // while the user's own index file stays on disk.
    EXPECT_EQ(paths.indexDescPath(), QString("ram:/users/alice/index_desc_qt.xml"));
    EXPECT_EQ(paths.browseDescPath(), QString("ram:/users/alice/browse_desc_qt.xml"));
    EXPECT_EQ(paths.userIndexPath(), root() + "users/alice/index_user.xml");
}

TEST_F(PathManagerTest, TheMarkerAloneDecidesBetweenMemoryAndDisk)
{
    // The in-memory functions take the bare path; the "ram:" marker belongs to the paths handed to
    // loadXml().
    ASSERT_TRUE(client2::kxlib::ramMkdir("/pm/x"));
    ASSERT_TRUE(client2::kxlib::ramWriteFile("/pm/x/a.xml", "<ram/>"));
    ASSERT_TRUE(kxtest::writeFile(filePath("b.xml"), "<disk/>"));

    QDomDocument document;
    EXPECT_TRUE(PathManager::loadXml("ram:/pm/x/a.xml", document));
    EXPECT_EQ(document.documentElement().tagName(), QString("ram"));
    // The same path without the marker is a disk path, and there is no such
    // file on disk.
    EXPECT_FALSE(PathManager::loadXml("/pm/x/a.xml", document));
    // Loading into the same document replaces the earlier content, so the root tag tells which
    // file was read last.
    EXPECT_TRUE(PathManager::loadXml(filePath("b.xml"), document));
    EXPECT_EQ(document.documentElement().tagName(), QString("disk"));
    // A marked disk path never reaches the disk.
    EXPECT_FALSE(PathManager::loadXml("ram:" + filePath("b.xml"), document));
    EXPECT_FALSE(PathManager::loadXml(filePath("none.xml"), document));
}

TEST_F(PathManagerTest, FilesAndXmlDeclaration)
{
    ASSERT_TRUE(PathManager::writeFile(filePath("f.txt"), "abc"));
    // Starts with other content to show that a successful read replaces the buffer and does not
    // append. The failed read below then has to leave "abc" untouched.
    QByteArray bytes("old");
    ASSERT_TRUE(PathManager::readFile(filePath("f.txt"), bytes));
    EXPECT_EQ(bytes, QByteArray("abc"));
    EXPECT_FALSE(PathManager::readFile(filePath("none.txt"), bytes));
    EXPECT_EQ(bytes, QByteArray("abc"));
    // Missing parent directories are not created, so the write fails.
    EXPECT_FALSE(PathManager::writeFile(filePath("no/dir/f.txt"), "x"));

    QDomDocument document;
    ASSERT_TRUE(PathManager::parseXmlText("<root><a/></root>", document));
    EXPECT_FALSE(PathManager::parseXmlBytes("<root>", document));
    // The failed parse above used the same document, so the valid text is parsed again to give the
    // declaration a known tree to go in front of.
    ASSERT_TRUE(PathManager::parseXmlText("<root><a/></root>", document));
    PathManager::addXmlDeclaration(document);
    EXPECT_TRUE(document.toString(4).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>"))
        << document.toString(4).toStdString();
}

TEST_F(PathManagerTest, ScreenshotNamesClearTheUsersImageDirectoryOnce)
{
    UserContext user(root());
    ASSERT_TRUE(user.setUser("alice", "pw"));
    const QString imageDir = root() + "users/alice/image/";
    // One file directly in the image directory, one in a subdirectory and one beside it mark out
    // how far the clearing may reach.
    ASSERT_TRUE(kxtest::writeFile(imageDir + "old.png", "x"));
    ASSERT_TRUE(kxtest::writeFile(imageDir + "sub/older.png", "x"));
    ASSERT_TRUE(kxtest::writeFile(root() + "users/alice/keep.xml", "x"));

    PathManager paths({"kxterminal", dirPath()}, "/opt/kovex/bin");
    paths.setUserContext(&user);
    EXPECT_EQ(paths.imageFileName(0), QString(kAliceDigest) + "image_0.png");
    // The first request for a new path triggers the clearing. Files go at every depth, but the
    // subdirectory itself stays.
    EXPECT_EQ(paths.newImagePath(1), imageDir + kAliceDigest + "image_1.png");
    EXPECT_FALSE(QFile::exists(imageDir + "old.png"));
    EXPECT_FALSE(QFile::exists(imageDir + "sub/older.png"));
    EXPECT_TRUE(QDir(imageDir + "sub").exists());
    EXPECT_TRUE(QFile::exists(root() + "users/alice/keep.xml"));

    // Occupies number 1 after the clearing. The next request must skip to 2 and leave this file
    // alone, which shows that the directory is not cleared a second time.
    ASSERT_TRUE(kxtest::writeFile(imageDir + kAliceDigest + "image_1.png", "shot"));
    EXPECT_EQ(paths.newImagePath(1), imageDir + kAliceDigest + "image_2.png");
    // Still 2, because asking for a path does not create the file. Starting from 0 gives the same
    // answer although image_0.png does not exist.
    EXPECT_EQ(paths.newImagePath(0), imageDir + kAliceDigest + "image_2.png");
    EXPECT_TRUE(QFile::exists(imageDir + kAliceDigest + "image_1.png"));
}

TEST_F(PathManagerTest, TheClearNeverLeavesTheDataDirectory)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(kxtest::writeFile(outside.path() + "/precious.txt", "x"));
    UserContext user(root());
    ASSERT_TRUE(user.setUser("bob", "pw"));
    // The user's image directory is itself a link to a place outside the data directory. The link
    // can be made only once users/bob exists, so setUser() has to come before it.
    ASSERT_TRUE(QFile::link(outside.path(), root() + "users/bob/image"));

    PathManager paths({"kxterminal", dirPath()}, "/opt/kovex/bin");
    paths.setUserContext(&user);
    paths.newImagePath(1);
    EXPECT_TRUE(QFile::exists(outside.path() + "/precious.txt"));
}

TEST_F(PathManagerTest, SaveAllCallsEachSaverOnce)
{
    PathManager paths({"kxterminal"}, dirPath());
    CountingSaver first;
    CountingSaver second;
    paths.registerSaver(&first);
    paths.registerSaver(&second);
    // Registering the same saver twice must not make it save twice.
    paths.registerSaver(&first);
    EXPECT_TRUE(paths.saveAll().isEmpty());
    EXPECT_EQ(first.saves, 1);
    EXPECT_EQ(second.saves, 1);
}

// What the savers could not write comes back from the save, each with its
// file and why; written again, only those are saved again, and what still
// fails (or cannot be written again) is what is left.
TEST_F(PathManagerTest, SaveAllGathersWhatCouldNotBeWrittenAndRetriesOnlyThat)
{
    PathManager paths({"kxterminal"}, dirPath());
    CountingSaver fine("fine.xml");
    CountingSaver full("full.xml", ENOSPC);
    CountingSaver readOnly("readonly.xml", EACCES);
    for (CountingSaver *saver : {&fine, &full, &readOnly})
        paths.registerSaver(saver);

    ui::manager::SaveFailures failures = paths.saveAll();
    // Keyed by path, so the comparison does not depend on the order in which failures were
    // reported.
    std::map<QString, QString> told;
    for (const auto &failure : failures.failures())
        told[failure.path] = failure.what + " " + failure.error.userText();
    EXPECT_EQ(
        told,
        (std::map<QString, QString> {{"full.xml", QString::fromUtf8("数据 full.xml 磁盘已满")},
                                     {"readonly.xml", QString::fromUtf8("数据 readonly.xml 无法写入")}}));
    // One added by another part, whose retry fails again with the retry
    // it carries, as every part's does.
    int storeTries = 0;
    // Named as a std::function so that the body can pass itself on as the next retry. It refers to
    // itself and to the counter by reference, so retries must run while both are in scope.
    std::function<void(ui::manager::SaveFailures &)> storeRetry = [&](ui::manager::SaveFailures &again) {
        ++storeTries;
        again.add("stored", "data.dat", client2::kxlib::FileWriteError(), storeRetry);
    };
    failures.add("stored", "data.dat", client2::kxlib::FileWriteError(), storeRetry);

    // Room made on the full disk.
    full.failing = 0;
    const ui::manager::SaveFailures left = failures.retried();
    // Only what failed runs again: fine stays at 1, full and readOnly go from 1 to 2, and the
    // added store is tried for the first time.
    EXPECT_EQ((std::vector<int> {fine.saves, full.saves, readOnly.saves, storeTries}),
              (std::vector<int> {1, 2, 2, 1}));
    QStringList still;
    for (const auto &failure : left.failures())
        still << failure.path;
    EXPECT_EQ(still, (QStringList {"readonly.xml", "data.dat"}));
    EXPECT_EQ(left.logLines().size(), 2);
    EXPECT_TRUE(left.logLines().first().startsWith("readonly.xml: "));

    // Each retry of the user's tries every part that still fails again, as
    // many times as asked.
    readOnly.failing = 0;
    // The first retry saves readOnly successfully (3) and fails the store (2); the second has only
    // the store left (3). full stays at 2 because it had already dropped out of the list.
    const ui::manager::SaveFailures last = left.retried().retried();
    EXPECT_EQ((std::vector<int> {fine.saves, full.saves, readOnly.saves, storeTries}),
              (std::vector<int> {1, 2, 3, 3}));
    ASSERT_EQ(last.failures().size(), 1u);
    EXPECT_EQ(last.failures().front().path, "data.dat");
}

} // namespace
