#include "canvas/manager/UserConfManager.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "canvas/manager/LoginManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPageFile.h"
#include "kxlib/KxRamFileSystem.h"
#include "kxlib/RamFiles.h"
#include "SectorFixture.h"
#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

using namespace canvas::manager;

namespace {

// What one login session holds: the sector tree, the selection and the
// user's settings, wired to each other.
struct Session
{
    explicit Session(const QString &path)
    {
        sectors.setCardImages({});
        conf = std::make_unique<UserConfManager>(path, &selection, &sectors);
        sectors.setUserConfManager(conf.get());
    }

    SectorManager sectors;
    StockSelection selection {&sectors};
    std::unique_ptr<UserConfManager> conf;
};

class UserConfManagerTest : public kxtest::TempDirTest
{
protected:
    QString copyFixture()
    {
        const QString path = filePath("users/alice/index_user.xml");
        EXPECT_TRUE(kxtest::writeFile(path, kxtest::readFile(KX_TEST_DATA_DIR "/index_user.xml")));
        return path;
    }
};

TEST_F(UserConfManagerTest, LoadChangeSaveAndReloadKeepEveryValue)
{
    const QString path = copyFixture();
    std::unique_ptr<Session> first = std::make_unique<Session>(path);
    UserConfManager &conf = *first->conf;

    // What the older file holds.
    const UserPage &chart = conf.page(101);
    EXPECT_EQ(chart.stock(), std::make_pair(std::string("SH"), std::string("600000")));
    EXPECT_EQ(chart.menuValue(3), 2);
    ASSERT_EQ(chart.groups().size(), 2u);
    EXPECT_EQ(chart.group(1).index(0)->mapconfs[1].at("vindexshow"), "1|1|0");
    EXPECT_EQ(conf.globalValue("MA"), "5~10");
    ASSERT_TRUE(first->selection.stock(1000));
    EXPECT_EQ(first->selection.stock(1000)->code(), "000002");

    // Changes of every kind.
    first->sectors.loadSectors(kxtest::fixtureSectorRows());
    EXPECT_EQ(first->sectors.sectorName("M00001"), "我的");
    ASSERT_TRUE(first->sectors.saveSector("M00002", "第二", {{"SH", "600036"}}, false));
    first->selection.setStock(0, "SH", "000300");
    UserPage &index = conf.page(203);
    index.setMenuValue(7, 1);
    index.setValue("中文", "值 & <引号\">");
    index.setStock("SZ", "399006");
    UserIndex entry;
    entry.indexs = {"MACD"};
    entry.confs = {"12~26~9"};
    entry.mapconfs = {{{"2", "1"}}};
    entry.name = "指标";
    EXPECT_EQ(index.addIndex(3, entry, -1, "副图"), 0);
    conf.page(101).group(1).index(2)->confs = {"5"};
    conf.page(101).moveGroup(-1, 0);
    EXPECT_TRUE(conf.setGlobalValue("MA", "5~10~30"));
    conf.save();
    const QByteArray saved = kxtest::readFile(path);
    EXPECT_EQ(saved, userPagesToXml(conf.pages()));

    Session second(path);
    second.sectors.loadSectors(kxtest::fixtureSectorRows());
    EXPECT_EQ(userPagesToXml(second.conf->pages()), saved);
    EXPECT_EQ(second.conf->page(203).menuValue(7), 1);
    EXPECT_EQ(second.conf->page(203).value("中文"), "值 & <引号\">");
    EXPECT_EQ(second.conf->page(203).group(3).index(0)->mapconfs, entry.mapconfs);
    EXPECT_EQ(second.selection.serialize(), first->selection.serialize());
    EXPECT_EQ(second.sectors.userSectorList(), (std::vector<std::string> {"M00001", "M00002"}));
    EXPECT_EQ(second.sectors.stockList("M00002"), (std::vector<StockPair> {{"SH", "600036"}}));
    EXPECT_EQ(second.sectors.stockList("S_SELF"), first->sectors.stockList("S_SELF"));

    // The file is written the way the format gives it.
    const QString text = QString::fromUtf8(saved);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n <page"));
    EXPECT_LT(text.indexOf("belongto=\"101\""), text.indexOf("belongto=\"203\""));
    EXPECT_LT(text.indexOf("belongto=\"203\""), text.indexOf("belongto=\"4095\""));
}

// The file holds UTF-8; a user sector named in Chinese is written as typed
// and a load and save of the file changes none of its bytes.
TEST_F(UserConfManagerTest, ChineseUserSectorNamesKeepTheirBytesThroughSaveAndReload)
{
    const QString path = copyFixture();
    QByteArray saved;
    {
        Session first(path);
        first.sectors.loadSectors(kxtest::fixtureSectorRows());
        ASSERT_TRUE(first.sectors.saveSector("M00002", "钢铁银行", {{"SH", "600036"}}, false));
        ASSERT_TRUE(first.conf->saveFile());
        saved = kxtest::readFile(path);
    }
    EXPECT_TRUE(saved.contains(QByteArray("M00001%我的%2%%SH%600000%SZ%000002")));
    EXPECT_TRUE(saved.contains(QByteArray("M00002%钢铁银行%2%%SH%600036")));

    Session second(path);
    second.sectors.loadSectors(kxtest::fixtureSectorRows());
    EXPECT_EQ(second.sectors.sectorName("M00001"), "我的");
    EXPECT_EQ(second.sectors.sectorName("M00002"), "钢铁银行");
    ASSERT_TRUE(second.conf->saveFile());
    EXPECT_EQ(kxtest::readFile(path), saved);
}

TEST_F(UserConfManagerTest, GlobalPageIsWrittenAlsoWhenTheFileHadNone)
{
    struct Case
    {
        const char *what;
        QByteArray content;
    };
    const Case cases[] = {
        {"no global page", "<root><page belongto=\"101\" stock=\"SH,600000\"><mapvalue/></page></root>"},
        {"no file", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = filePath(QString("%1.xml").arg(&c - cases));
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(kxtest::writeFile(path, c.content));
        }
        Session session(path);
        EXPECT_TRUE(session.conf->page(UserPage::kGlobalPage).hasValue("stock"));
        session.conf->save();

        std::map<int, UserPage> pages;
        ASSERT_TRUE(readUserPages(path, pages));
        ASSERT_EQ(pages.count(UserPage::kGlobalPage), 1u);
        EXPECT_EQ(pages.at(UserPage::kGlobalPage).belongto(), UserPage::kGlobalPage);
        EXPECT_TRUE(pages.at(UserPage::kGlobalPage).hasValue("stock"));
        EXPECT_EQ(pages.count(101), c.content.isEmpty() ? 0u : 1u);
    }
}

TEST_F(UserConfManagerTest, FailedSaveKeepsThePreviousFileInEitherStore)
{
    struct Case
    {
        const char *what;
        bool inMemory;
    };
    const Case cases[] = {{"disk", false}, {"in-memory", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray previous = kxtest::readFile(KX_TEST_DATA_DIR "/index_user.xml");
        QString path;
        if (c.inMemory) {
            path = client2::kxlib::toRamPath("/users/failing/index_user.xml");
            client2::kxlib::ramMkdir("/users/failing/");
            ASSERT_TRUE(client2::kxlib::ramWriteFile(path, previous));
        } else {
            path = copyFixture();
        }
        Session session(path);
        // Enough to change the file and to make it larger than the store
        // takes now.
        for (int i = 0; i < 200; ++i)
            session.conf->page(300 + i).setMenuValue(i, i);

        kxtest::LogCapture log;
        {
            const uint32_t limit = static_cast<uint32_t>(previous.size()) + 16;
            std::unique_ptr<kxtest::FileSizeLimit> diskFull;
            if (c.inMemory)
                client2::kxlib::KxRamFileSystem::instance().setBlockLimit(limit);
            else
                diskFull = std::make_unique<kxtest::FileSizeLimit>(limit);
            session.conf->save();
            client2::kxlib::KxRamFileSystem::instance().setBlockLimit(UINT32_MAX);
        }
        QByteArray now;
        if (c.inMemory)
            client2::kxlib::ramReadFile(path, now);
        else
            now = kxtest::readFile(path);
        EXPECT_EQ(now, previous);
        EXPECT_TRUE(log.contains("not saved"));
        if (!c.inMemory) {
            // Nothing half written is left beside it.
            const QStringList names = QDir(filePath("users/alice")).entryList(QDir::Files);
            EXPECT_EQ(names, QStringList({"index_user.xml", "index_user.xml.bak"}));
        }

        // With room again the save goes through and the older file is the
        // backup.
        session.conf->save();
        QByteArray backup;
        if (c.inMemory) {
            client2::kxlib::ramReadFile(path, now);
            client2::kxlib::ramReadFile(backupPathOf(path), backup);
        } else {
            now = kxtest::readFile(path);
            backup = kxtest::readFile(backupPathOf(path));
        }
        EXPECT_EQ(now, userPagesToXml(session.conf->pages()));
        EXPECT_EQ(backup, previous);
    }
}

TEST_F(UserConfManagerTest, DamagedFileStartsEmptyAndIsKeptAsTheBackup)
{
    const QString path = filePath("index_user.xml");
    const QByteArray damaged = "<root><page belongto=\"101\"><mapvalue><a txt=\"1\"/>";
    ASSERT_TRUE(kxtest::writeFile(path, damaged));
    kxtest::LogCapture log;
    Session session(path);
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_EQ(session.conf->pages().size(), 1u);
    session.conf->save();
    EXPECT_EQ(kxtest::readFile(backupPathOf(path)), damaged);
}

TEST_F(UserConfManagerTest, ProcessWideManagersAreSavedByThePathManager)
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(dirPath());
    // The path manager keeps the context until the process ends.
    static ui::manager::UserContext user(dirPath() + "/");
    ASSERT_TRUE(user.setUser("alice", "pw"));
    paths.setUserContext(&user);

    UserConfManager::getInstance().page(101).setMenuValue(1, 5);
    StockSelection::getInstance().setStock(1000, "SZ", "000002");
    LoginManager::getInstance().setValue(30, "0");
    paths.saveAll();

    std::map<int, UserPage> pages;
    ASSERT_TRUE(readUserPages(filePath("users/alice/index_user.xml"), pages));
    EXPECT_EQ(pages[101].menuValue(1), 5);
    EXPECT_EQ(pages[UserPage::kGlobalPage].value("stock"), "-11000,SZ,399001,0|1000,SZ,000002,0");
    std::map<int, UserPage> logins;
    ASSERT_TRUE(readUserPages(filePath("users/login.xml"), logins));
    EXPECT_EQ(logins[-1].value("login_30"), "0");
}

// The close's save on a full disk: each of the process's savers reports its
// file with why, and leaves it and its backup exactly as they were, nothing
// half written beside them; written again once there is room, both are
// saved.
TEST_F(UserConfManagerTest, TheSaversReportWhatTheyCouldNotWriteAndKeepTheFiles)
{
    ui::manager::PathManager paths({"kxterminal"}, dirPath());
    Session session(filePath("users/carol/index_user.xml"));
    UserConfManager &conf = *session.conf;
    LoginManager logins(filePath("users/login.xml"));
    paths.registerSaver(&conf);
    paths.registerSaver(&logins);
    // Twice, so that each file has its backup.
    for (int round = 0; round < 2; ++round) {
        conf.page(101).setMenuValue(1, round);
        logins.setValue(30, QString::number(round));
        ASSERT_TRUE(paths.saveAll().isEmpty());
    }
    const QStringList files
        = {conf.path(), backupPathOf(conf.path()), logins.path(), backupPathOf(logins.path())};
    std::map<QString, QByteArray> before;
    for (const QString &file : files)
        before[file] = kxtest::readFile(file);

    conf.page(101).setMenuValue(1, 7);
    logins.setValue(30, "7");
    ui::manager::SaveFailures failures;
    {
        kxtest::FileSizeLimit full(16);
        ASSERT_TRUE(full.applied());
        failures = paths.saveAll();
    }
    std::map<QString, std::string> told;
    for (const auto &failure : failures.failures()) {
        told[failure.path] = failure.what.toStdString();
        EXPECT_TRUE(failure.error.diskFull()) << failure.error.code;
        EXPECT_FALSE(failure.error.detail.isEmpty());
    }
    EXPECT_EQ(told,
              (std::map<QString, std::string> {{conf.path(), UserConfManager::kSavedWhat},
                                               {logins.path(), LoginManager::kSavedWhat}}));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(kxtest::readFile(file), before[file]);
    }
    // Nothing half written beside them.
    for (const QString &file : {conf.path(), logins.path()}) {
        QStringList others = QDir(QFileInfo(file).path()).entryList(QDir::Files);
        for (const QString &known : files)
            others.removeAll(QFileInfo(known).fileName());
        EXPECT_EQ(others, QStringList());
    }

    EXPECT_TRUE(failures.retried().isEmpty());
    std::map<int, UserPage> pages;
    ASSERT_TRUE(readUserPages(conf.path(), pages));
    EXPECT_EQ(pages[101].menuValue(1), 7);
    ASSERT_TRUE(readUserPages(logins.path(), pages));
    EXPECT_EQ(pages[-1].value("login_30"), "7");
}

// A switch of user on a full disk: the previous user's file that cannot be
// written is told to the asker while the pages are still that user's (a
// follow asked for meanwhile changes nothing); each retry writes that
// user's file, as often as asked, until it is written or the user switches
// without it. The next user's file never gets the previous user's pages.
TEST_F(UserConfManagerTest, ASwitchAsksAboutThePreviousUsersFileAndRetriesIt)
{
    struct Case
    {
        const char *name;
        // The answers, in turn; room is made before the answer of that
        // index (none: never).
        std::vector<bool> answers;
        int roomAt;
        bool saved;
    };
    const Case cases[] = {
        {"retried on the full disk, then after room was made", {true, true}, 1, true},
        {"retried on the full disk, then switched without", {true, false}, -1, false},
        {"switched without at once", {false}, -1, false},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = filePath(QString("users/ida%1/index_user.xml").arg(round));
        const QString after = filePath(QString("users/jon%1/index_user.xml").arg(round));
        ++round;
        Session session(before);
        UserConfManager &conf = *session.conf;
        conf.page(101).setMenuValue(1, 3);
        ASSERT_TRUE(conf.saveFile());
        conf.page(101).setMenuValue(1, 9);
        const QByteArray previous = kxtest::readFile(before);

        auto full = std::make_unique<kxtest::FileSizeLimit>(16);
        ASSERT_TRUE(full->applied());
        std::vector<QStringList> asked;
        size_t answered = 0;
        UserConfManager::setSwitchAsker([&](const ui::manager::SaveFailures &failures) {
            QStringList told;
            for (const auto &failure : failures.failures())
                told << failure.path + " " + failure.what + " " + failure.error.userText();
            asked.push_back(told);
            // The box runs events: a follow asked for then waits.
            conf.followUser(filePath("users/kim/index_user.xml"));
            EXPECT_EQ(conf.path(), before);
            if (int(answered) == c.roomAt)
                full.reset();
            return answered < c.answers.size() ? c.answers[answered++] : false;
        });
        conf.followUser(after);
        UserConfManager::setSwitchAsker({});
        full.reset();

        const QStringList told {before + " " + UserConfManager::kSavedWhat + " "
                                + QString::fromUtf8("磁盘已满")};
        EXPECT_EQ(asked, std::vector<QStringList>(c.answers.size(), told));
        EXPECT_EQ(conf.path(), after);
        EXPECT_NE(conf.page(101).menuValue(1), 9);
        std::map<int, UserPage> pages;
        ASSERT_TRUE(readUserPages(before, pages));
        EXPECT_EQ(pages[101].menuValue(1), c.saved ? 9 : 3);
        if (!c.saved) {
            EXPECT_EQ(kxtest::readFile(before), previous);
        }
        EXPECT_FALSE(QFile::exists(after));
    }
}

// A switch that no longer stands once the previous user's file is written
// or the asker has answered (the login it follows ended meanwhile, the
// program's end began) is not made: the previous user's pages stay held,
// what could not be written included, and the next user's file is not
// read. One that stands is made as usual.
TEST_F(UserConfManagerTest, ASwitchThatNoLongerStandsOnceAnsweredIsNotMade)
{
    struct Case
    {
        const char *name;
        bool fullDisk;
        bool stands;
    };
    const Case cases[] = {{"answered on the full disk, no longer standing", true, false},
                          {"written, no longer standing", false, false},
                          {"answered on the full disk, standing", true, true}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = filePath(QString("users/una%1/index_user.xml").arg(round));
        const QString after = filePath(QString("users/val%1/index_user.xml").arg(round));
        ++round;
        {
            Session next(after);
            next.conf->page(101).setMenuValue(1, 5);
            ASSERT_TRUE(next.conf->saveFile());
        }
        Session session(before);
        UserConfManager &conf = *session.conf;
        conf.page(101).setMenuValue(1, 9);
        auto full = c.fullDisk ? std::make_unique<kxtest::FileSizeLimit>(16) : nullptr;
        ASSERT_TRUE(!full || full->applied());
        int asked = 0;
        int standsAsked = 0;
        UserConfManager::setSwitchAsker([&](const ui::manager::SaveFailures &) {
            ++asked;
            return false;
        });
        conf.followUser(after, [&] {
            // Only once the previous file is dealt with.
            EXPECT_EQ(asked, c.fullDisk ? 1 : 0);
            ++standsAsked;
            return c.stands;
        });
        UserConfManager::setSwitchAsker({});
        full.reset();
        EXPECT_EQ(standsAsked, 1);
        EXPECT_EQ(conf.path(), c.stands ? after : before);
        EXPECT_EQ(conf.page(101).menuValue(1), c.stands ? 5 : 9);
    }
}

// Before a login the user's folder is empty, which put the file at the root
// of the file system: such a file is neither read nor written.
TEST_F(UserConfManagerTest, NothingIsReadOrWrittenAtTheRoot)
{
    const QString atRoot = QDir::rootPath() + "index_user_kxtest.xml";
    QFile::remove(atRoot);
    UserConfManager conf(atRoot);
    conf.page(101).setMenuValue(1, 5);
    conf.save();
    EXPECT_FALSE(QFile::exists(atRoot));
}

TEST_F(UserConfManagerTest, ProcessWideManagerFollowsTheLoggedInUser)
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(dirPath());
    static ui::manager::UserContext first(dirPath() + "/");
    ASSERT_TRUE(first.setUser("dora", "pw"));
    paths.setUserContext(&first);
    UserConfManager::getInstance().page(102).setMenuValue(1, 7);
    EXPECT_EQ(UserConfManager::getInstance().path(), filePath("users/dora/index_user.xml"));

    // Another login: the first user's pages are saved, the second's read.
    static ui::manager::UserContext second(dirPath() + "/");
    ASSERT_TRUE(second.setUser("erik", "pw"));
    paths.setUserContext(&second);
    EXPECT_EQ(UserConfManager::getInstance().path(), filePath("users/erik/index_user.xml"));
    EXPECT_NE(UserConfManager::getInstance().page(102).menuValue(1), 7);
    std::map<int, UserPage> pages;
    ASSERT_TRUE(readUserPages(filePath("users/dora/index_user.xml"), pages));
    EXPECT_EQ(pages[102].menuValue(1), 7);
}

// A login still on trial (the server has not accepted it) has no say over
// the pages: asked for meanwhile, the manager stays with the user before;
// once the login is kept it follows, and a dropped one leaves it as it was.
TEST_F(UserConfManagerTest, ProcessWideManagerWaitsForALoginToBeKept)
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(dirPath());
    static ui::manager::UserContext login(dirPath() + "/");
    ASSERT_TRUE(login.setUser("gina", "pw"));
    paths.setUserContext(&login);
    UserConfManager::getInstance().page(102).setMenuValue(1, 4);
    const QString gina = filePath("users/gina/index_user.xml");
    ASSERT_EQ(UserConfManager::getInstance().path(), gina);

    std::map<int, UserPage> stored;
    stored[102].setBelongto(102);
    stored[102].setMenuValue(1, 8);
    ASSERT_TRUE(writeUserPages(filePath("users/hugo/index_user.xml"), stored));
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "dropped");
        ASSERT_TRUE(login.tryUser("hugo", "pw"));
        EXPECT_EQ(UserConfManager::getInstance().path(), gina);
        EXPECT_EQ(UserConfManager::getInstance().page(102).menuValue(1), 4);
        if (kept)
            login.keepUser();
        else
            login.dropUser();
        EXPECT_EQ(UserConfManager::getInstance().path(), kept ? filePath("users/hugo/index_user.xml") : gina);
        EXPECT_EQ(UserConfManager::getInstance().page(102).menuValue(1), kept ? 8 : 4);
    }
}

// Logins of two users, each with sectors of their own stored, over the
// process's managers as the program has them: each user's file keeps that
// user's sectors only, and the sector manager offers the logged-in user's.
TEST_F(UserConfManagerTest, AnotherLoginBringsThatUsersSectorsAndEachFileKeepsItsOwn)
{
    struct User
    {
        const char *account;
        std::string stored;
        std::vector<std::string> names;
        std::vector<StockPair> recent;
    };
    const User ann {"ann",
                    "M00001%甲的%2%%SH%600000~M00002%甲二%2%%SZ%000002~S_SELF%最近浏览%2%%SH%600036",
                    {"甲的", "甲二"},
                    {{"SH", "600036"}}};
    const User ben {"ben",
                    "M00001%乙的%2%%SZ%000001%SH%600519~S_SELF%最近浏览%2%%SZ%000002",
                    {"乙的"},
                    {{"SZ", "000002"}}};
    const auto fileOf
        = [this](const User &user) { return filePath(QString("users/%1/index_user.xml").arg(user.account)); };
    const auto storedIn = [&](const User &user) {
        std::map<int, UserPage> pages;
        EXPECT_TRUE(readUserPages(fileOf(user), pages));
        return pages[UserPage::kGlobalPage].value("B00011");
    };
    for (const User *user : {&ann, &ben}) {
        std::map<int, UserPage> pages;
        pages[UserPage::kGlobalPage].setBelongto(UserPage::kGlobalPage);
        pages[UserPage::kGlobalPage].setValue("B00011", user->stored);
        ASSERT_TRUE(writeUserPages(fileOf(*user), pages));
    }

    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(dirPath());
    static ui::manager::UserContext annLogin(dirPath() + "/");
    static ui::manager::UserContext benLogin(dirPath() + "/");
    ASSERT_TRUE(annLogin.setUser(ann.account, "pw"));
    ASSERT_TRUE(benLogin.setUser(ben.account, "pw"));
    // A login names the user's folder; the configuration follows before
    // the pages are built.
    const auto logIn = [&paths](ui::manager::UserContext &login) {
        paths.setUserContext(&login);
        UserConfManager::getInstance();
    };
    // The tree comes after a second login that nothing asked the
    // configuration about yet: the first user's stored sectors stay theirs.
    logIn(benLogin);
    paths.setUserContext(&annLogin);
    SectorManager &sectors = SectorManager::getInstance();
    sectors.setCardImages({});
    sectors.loadSectors(kxtest::fixtureSectorRows());
    ASSERT_EQ(sectors.userSectorNames(), ann.names);
    EXPECT_EQ(storedIn(ben), ben.stored);
    // Made by the first user and not written yet when the second logs in.
    ASSERT_TRUE(sectors.saveSector("M00003", "甲三", {{"SH", "600000"}}, false));
    const std::string annAtLogout = ann.stored + "~M00003%甲三%2%%SH%600000";

    logIn(benLogin);
    EXPECT_EQ(storedIn(ann), annAtLogout);
    EXPECT_EQ(sectors.userSectorNames(), ben.names);
    EXPECT_EQ(sectors.stockList("S_SELF"), ben.recent);
    EXPECT_TRUE(sectors.stockList("M00002").empty());
    // The market's sectors stay.
    EXPECT_EQ(sectors.stockList("B00100"), (std::vector<StockPair> {{"SH", "600000"}, {"SH", "600036"}}));
    EXPECT_EQ(sectors.sectorName("B00011"), "自选");

    // A sector the second user makes, written as a change is.
    std::string code;
    std::string name;
    sectors.newSectorCode(code, name);
    ASSERT_EQ(code, "M00002");
    ASSERT_TRUE(sectors.saveSector(code, "好名", {{"SH", "600000"}}, false));
    ASSERT_TRUE(UserConfManager::getInstance().saveFile());
    EXPECT_EQ(storedIn(ann), annAtLogout);
    EXPECT_EQ(storedIn(ben), ben.stored + "~M00002%好名%2%%SH%600000");
    EXPECT_EQ(sectors.userSectorNames(), (std::vector<std::string> {"乙的", "好名"}));

    // Back to the first user: theirs again, the second's stay in their file.
    logIn(annLogin);
    EXPECT_EQ(sectors.userSectorNames(), (std::vector<std::string> {"甲的", "甲二", "甲三"}));
    EXPECT_EQ(sectors.stockList("S_SELF"), ann.recent);
    EXPECT_EQ(sectors.stockList("M00002"), (std::vector<StockPair> {{"SZ", "000002"}}));
    EXPECT_EQ(storedIn(ben), ben.stored + "~M00002%好名%2%%SH%600000");
    EXPECT_EQ(storedIn(ann), annAtLogout);
}

} // namespace
