#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "RecordingConfig.h"
#include "control/KxController.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "data/disk/KxDisk.h"
#include "kxlib/RamFiles.h"
#include "support/FileSizeLimit.h"
#include "support/NoPermissionOverride.h"
#include "support/StoreRows.h"
#include "support/TempDir.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/FaceSchemeMgr.h"
#include "ui/manager/FontSchemeMgr.h"
#include "ui/manager/KxCursorMgr.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/SaveRequest.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::Manager;
using ui::pubdef::MsgCenterBaseData;

// Counts what reaches a subscriber behind the Manager, and keeps what the
// user is told of the quote store.
class Behind : public ui::pubdef::IMsgReceive
{
public:
    bool recvMsg(MsgCenterBaseData *msg) override
    {
        ++received[{msg->id, msg->secondId}];
        if (msg->id == ui::pubdef::MSG_SYSTEM && msg->secondId == ui::pubdef::SYSTEM_STORE_FAILED)
            storeTold << msg->text;
        return false;
    }
    std::map<std::pair<int, int>, int> received;
    QStringList storeTold;
};

// Runs a statement on a store file behind the Manager's back.
bool executeOn(const QString &store, const char *sql)
{
    sqlite3 *db = nullptr;
    bool done = sqlite3_open(QFile::encodeName(store).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// A day of its own makes a row of its own.
void storeClose(client2::data::KxData &data, const char *code, double value, int day = 20240102)
{
    const client2::data::RequestParam param(client2::data::DAILY_STOCKLIST, "SH", {code}, 10001, 4, day);
    data.onHistoryData(param, std::map<std::string, double> {{code, value}});
}

TEST(ManagerDirectories, DataDirectoryComesFromAnExistingFirstArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/sub"));
    const QString app = "/opt/kovex/bin";
    EXPECT_EQ(Manager::chooseDataDir({"kxterminal", dir.path()}, app), dir.path() + "/");
    EXPECT_EQ(Manager::chooseDataDir({"kxterminal", dir.path() + "//sub/..//"}, app), dir.path() + "/");
    EXPECT_EQ(Manager::chooseDataDir({"kxterminal", dir.path() + "/missing"}, app), app + "/");
    EXPECT_EQ(Manager::chooseDataDir({"kxterminal"}, app), app + "/");
    EXPECT_EQ(Manager::chooseDataDir({}, app + "/"), app + "/");
    EXPECT_EQ(Manager::normalizeDir("C:\\kovex\\data\\"), QString("C:/kovex/data/"));
}

// A data folder named relative to where the program was started (as the
// run script does) stays that folder once the working directory has moved
// into it, for the path services too.
TEST(ManagerDirectories, ARelativeDataDirectoryIsTakenAbsoluteAtStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString chosen = Manager::chooseDataDir({"kxterminal", "data"}, "/opt/kovex/bin");
    ui::manager::PathManager paths({"kxterminal", "data"}, "/opt/kovex/bin");
    ASSERT_TRUE(QDir::setCurrent(dir.path() + "/data"));
    const QString root = paths.rootPath();
    QDir::setCurrent(before);
    EXPECT_EQ(chosen, dir.path() + "/data/");
    EXPECT_EQ(root, dir.path() + "/data/");
}

// One Manager per process: the story runs start-up, login, the user's
// configuration and quitting in order.
TEST(Manager, StartsFromTheDataDirectoryAndHandlesConfigurationAndQuit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataDir = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(dataDir + "config"));
    for (const char *name : {"DataDef.xml", "client.log4cxx"})
        ASSERT_TRUE(QFile::copy(QString(KX_RUNTIME_DIR "/config/") + name, dataDir + "config/" + name));
    ASSERT_TRUE(kxtest::writeFile(dataDir + "config/client.ini", "[client]\nsave_config_to_server=1\n"));
    ASSERT_TRUE(kxtest::writeFile(dataDir + QString::fromUtf8("fontscheme/中号字体方案.xml"),
                                  "<fontscheme><font family=\"x\" size=\"13\"/></fontscheme>"));
    ASSERT_TRUE(kxtest::writeFile(dataDir + QString::fromUtf8("facescheme/Kovex之恋/color.xml"),
                                  "<colorscheme><color>1,2,3</color></colorscheme>"));

    Manager *manager = Manager::instance({"kxterminal", dir.path()});
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Manager::instance(), manager);
    EXPECT_EQ(manager->dataDir(), dataDir);
    EXPECT_EQ(manager->appDir(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(QDir::currentPath() + "/", dataDir);

    // Logging came from the data directory's configuration.
    const QByteArray log = kxtest::readFile(dataDir + "log/client.log");
    EXPECT_NE(log.indexOf("******* KX50 client started *******"), -1) << log.toStdString();

    ASSERT_NE(manager->controller(), nullptr);
    EXPECT_NE(manager->controller()->thread(), QThread::currentThread());
    // The schemes of the data directory, the translators and the cursors.
    EXPECT_NE(manager->translateMgr(), nullptr);
    ASSERT_NE(manager->fontSchemes(), nullptr);
    EXPECT_EQ(manager->fontSchemes()->font(0).pixelSize(), 13);
    ASSERT_NE(manager->faceSchemes(), nullptr);
    EXPECT_EQ(manager->faceSchemes()->color(0), QColor(1, 2, 3));
    ASSERT_NE(manager->cursorMgr(), nullptr);
    EXPECT_EQ(manager->cursorMgr()->cursorDir(), dataDir + "cursors");
    // The outside services.
    EXPECT_NE(manager->blogDataMgr(), nullptr);
    EXPECT_NE(manager->httpMgr(), nullptr);
    EXPECT_NE(manager->smsMgr(), nullptr);
    EXPECT_NE(manager->smtpMgr(), nullptr);
    ASSERT_NE(manager->configRegistry(), nullptr);
    EXPECT_EQ(manager->configRegistry()->global()->getValue("client", "save_config_to_server"), QString("1"));
    const QSharedPointer<client2::data::KxData> data = manager->controller()->getDataCommander();
    ASSERT_TRUE(data);

    std::vector<std::string> calls;
    manager->configRegistry()->add(new kxtest::RecordingConfig("user", 6, calls));
    Behind behind;
    int mainWindow = 0;
    manager->msgCenter()->registerReceiver(nullptr, &behind, ui::pubdef::MSG_SYSTEM, -1, false);
    manager->msgCenter()->registerReceiver(nullptr, &behind, ui::pubdef::MSG_USERCONFIG, -1, false);

    // Login: the user's in-memory directory holds the installed files.
    ASSERT_TRUE(manager->userContext()->setUser("alice", "pw"));
    QVector<QString> files = client2::kxlib::ramListFiles("/users/alice/");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              QVector<QString>(
                  {"/users/alice/DataDef.xml", "/users/alice/client.ini", "/users/alice/client.log4cxx"}));

    // The user's configuration arrived: the per-user objects reload and the
    // store opens in the user's directory.
    MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED, &mainWindow, 0,
                                0, QString::fromUtf8(ui::pubdef::kTextUserConfig));
    manager->msgCenter()->sendMsg(&installed);
    EXPECT_EQ(calls, (std::vector<std::string> {"load user"}));
    const QString store = dataDir + "users/alice/data.dat";
    EXPECT_TRUE(QFile::exists(store));

    // Quitting saves the per-user objects once, then saves and closes the
    // store: a value stored before is on disk, one stored after is not.
    storeClose(*data, "600000", 10.5);
    calls.clear();
    MsgCenterBaseData quit(ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_SAVE_AND_QUIT, &mainWindow);
    manager->msgCenter()->sendMsg(&quit);
    EXPECT_EQ(calls, (std::vector<std::string> {"save user"}));
    QByteArray saved;
    ASSERT_TRUE(client2::kxlib::ramReadFile("/users/alice/last_switch_stock.xml", saved));
    EXPECT_TRUE(saved.startsWith("<switch version=\"0.7.0\">")) << saved.toStdString();
    EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), 1);
    storeClose(*data, "600001", 11.5);
    data->saveToDisk();
    EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), 1);

    // Closing the store alone saves no configuration.
    MsgCenterBaseData close(ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_CLOSE_STORE, &behind);
    manager->msgCenter()->sendMsg(&close);
    EXPECT_EQ(calls, (std::vector<std::string> {"save user"}));

    // The Manager never stops dispatch.
    EXPECT_EQ(behind.received[std::make_pair(0xE000, 1)], 1);
    EXPECT_EQ(behind.received[std::make_pair(0xF000, 2)], 1);

    // The self-defined sectors announce their changes on the Manager's
    // message centre.
    manager->msgCenter()->registerReceiver(nullptr, &behind, ui::pubdef::MSG_SELFSECTOR, -1, false);
    manager->configRegistry()->selfSector()->addStock("自选", ui::manager::StockEntry("SH", "600000"));
    EXPECT_EQ(behind.received[std::make_pair(ui::pubdef::MSG_SELFSECTOR, ui::pubdef::SELFSECTOR_ADDED)], 1);

    // Another account's login on trial over alice's session. The session's
    // save meanwhile puts alice's objects in alice's folder, not in the new
    // one; with that account's configuration installed (the server sending
    // no copy) the objects are its own, without alice's watch list.
    ui::manager::KxConfigSelfSector *self = manager->configRegistry()->selfSector();
    const QString watchList = ui::manager::KxConfigSelfSector::watchListName();
    const ui::manager::StockEntry watched("SH", "600036");
    const auto watchingStock = [&](const ui::manager::StockEntry &stock) {
        const QVector<ui::manager::StockEntry> *stocks = self->getStocks(watchList);
        return stocks && stocks->contains(stock);
    };
    const auto watching = [&] { return watchingStock(watched); };
    const auto savedWatching = [](const QString &folder) {
        QByteArray saved;
        client2::kxlib::ramReadFile(folder + "self_sector.xml", saved);
        return saved.contains("600036");
    };
    self->addStock(watchList, watched);
    ASSERT_TRUE(manager->userContext()->tryUser("bob", "pw"));
    MsgCenterBaseData sessionSave(ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_SAVE, &mainWindow);
    manager->msgCenter()->sendMsg(&sessionSave);
    EXPECT_TRUE(savedWatching("/users/alice/"));
    EXPECT_FALSE(savedWatching("/users/bob/"));
    manager->msgCenter()->sendMsg(&installed);
    EXPECT_FALSE(watching());
    EXPECT_FALSE(savedWatching("/users/bob/"));

    // Bob's store is not made before his login works.
    const QString bobStore = dataDir + "users/bob/data.dat";
    manager->msgCenter()->sendMsg(&sessionSave);
    EXPECT_FALSE(QFile::exists(bobStore));

    // That login does not work: the user context goes back, and, told so,
    // the Manager brings back alice's objects and alice's store, opened
    // again though it was closed before the trial.
    ASSERT_TRUE(manager->userContext()->dropUser());
    MsgCenterBaseData back(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_USER_BACK, &mainWindow);
    manager->msgCenter()->sendMsg(&back);
    EXPECT_TRUE(watching());
    const int rowsBefore = kxtest::storeRowCount(store, "t_daily_double");
    storeClose(*data, "600002", 12.5, 20240103);
    data->saveToDisk();
    EXPECT_GT(kxtest::storeRowCount(store, "t_daily_double"), rowsBefore);
    EXPECT_FALSE(QFile::exists(bobStore));

    // A login of alice's own account on trial, dropped after its
    // configuration came (the server's copy without the watch list): alice's
    // objects come back whole, with a change not saved before the trial.
    const ui::manager::StockEntry addedBefore("SZ", "000002");
    self->addStock(watchList, addedBefore);
    ASSERT_TRUE(manager->userContext()->tryUser("alice", "pw"));
    ASSERT_TRUE(client2::kxlib::ramWriteFile("/users/alice/self_sector.xml", "<sectors/>"));
    manager->msgCenter()->sendMsg(&installed);
    EXPECT_FALSE(watching());
    ASSERT_TRUE(manager->userContext()->dropUser());
    manager->msgCenter()->sendMsg(&back);
    EXPECT_TRUE(watching());
    EXPECT_TRUE(watchingStock(addedBefore));

    // Over alice's open store, carl's login on trial: the session's save
    // and the end, with carl's configuration come, put the quotes into
    // alice's store, marked saved there; carl's store opens once his login
    // works, and takes only what comes after.
    ASSERT_TRUE(manager->userContext()->tryUser("carl", "pw"));
    manager->msgCenter()->sendMsg(&installed);
    const QString carlStore = dataDir + "users/carl/data.dat";
    int aliceRows = kxtest::storeRowCount(store, "t_daily_double");
    storeClose(*data, "600002", 12.5, 20240104);
    manager->msgCenter()->sendMsg(&sessionSave);
    EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), aliceRows + 1);
    storeClose(*data, "600002", 12.5, 20240105);
    manager->msgCenter()->sendMsg(&quit);
    EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), aliceRows + 2);
    EXPECT_FALSE(QFile::exists(carlStore));
    manager->userContext()->keepUser();
    storeClose(*data, "600002", 12.5, 20240106);
    data->saveToDisk();
    EXPECT_EQ(kxtest::storeRowCount(carlStore, "t_daily_double"), 1);

    // A switch that works (carl's session to erin's, through a login on
    // trial that is kept): what carl's session stored without a save goes
    // into carl's store before the store moves, not into erin's.
    storeClose(*data, "600002", 12.5, 20240108);
    ASSERT_TRUE(manager->userContext()->tryUser("erin", "pw"));
    manager->msgCenter()->sendMsg(&installed);
    manager->userContext()->keepUser();
    const QString erinStore = dataDir + "users/erin/data.dat";
    EXPECT_EQ(kxtest::storeRowCount(carlStore, "t_daily_double"), 2);
    EXPECT_EQ(kxtest::storeRowCount(erinStore, "t_daily_double"), 0);
    EXPECT_TRUE(data->saveToDisk());
    EXPECT_EQ(kxtest::storeRowCount(erinStore, "t_daily_double"), 0);
    EXPECT_TRUE(behind.storeTold.isEmpty());

    // A save that fails during the session (the store refuses the row; the
    // server has the store closed, twice, and each reload of the day opens
    // it again) is told once, in its own words; the store keeps SQLite's
    // reason.
    ASSERT_TRUE(executeOn(erinStore,
                          "create trigger refuse before insert on t_daily_double "
                          "begin select raise(abort, 'refused'); end"));
    storeClose(*data, "600002", 12.5, 20240109);
    for (int reload = 0; reload < 2; ++reload) {
        manager->msgCenter()->sendMsg(&close);
        EXPECT_FALSE(data->getDisk()->isWorking());
        EXPECT_NE(data->storeFailure().find("refused"), std::string::npos) << data->storeFailure();
        manager->msgCenter()->sendMsg(&installed);
        EXPECT_TRUE(data->getDisk()->isWorking());
    }
    EXPECT_EQ(behind.storeTold, QStringList {QString::fromUtf8(ui::pubdef::kTextStoreSaveFailed)});
    ASSERT_TRUE(executeOn(erinStore, "drop trigger refuse"));
    EXPECT_TRUE(data->saveToDisk());
    EXPECT_EQ(kxtest::storeRowCount(erinStore, "t_daily_double"), 1);
    behind.storeTold.clear();

    // A store that cannot open (a folder where its file should be) or that
    // opens only for reading (a file the process may not write, which
    // SQLite opens read-only without a word) is told at its open, once
    // however often it is tried again (reloads of the day, a login on trial
    // dropped), and opens at the next try once the cause has gone.
    struct Blocked
    {
        const char *account;
        std::function<bool(const QString &)> block;
        std::function<bool(const QString &)> unblock;
    };
    const Blocked blockedStores[] = {
        {"dave", [](const QString &store) { return QDir().mkpath(store); },
         [](const QString &store) { return QDir(store).removeRecursively(); }},
        // A whole store (carl's copy): its tables need no write.
        {"frank",
         [&](const QString &store) {
             return QDir().mkpath(QFileInfo(store).path()) && QFile::copy(carlStore, store)
                 && chmod(QFile::encodeName(store), 0444) == 0;
         },
         [](const QString &store) { return chmod(QFile::encodeName(store), 0644) == 0; }},
    };
    // As root the permission bits bind only without the override.
    kxtest::NoPermissionOverride asAnyUser;
    int day = 20240110;
    for (const Blocked &blocked : blockedStores) {
        SCOPED_TRACE(blocked.account);
        ASSERT_TRUE(manager->userContext()->setUser(blocked.account, "pw"));
        const QString blockedStore = dataDir + "users/" + blocked.account + "/data.dat";
        ASSERT_TRUE(blocked.block(blockedStore));
        for (int reload = 0; reload < 3; ++reload)
            manager->msgCenter()->sendMsg(&installed);
        ASSERT_TRUE(manager->userContext()->tryUser("gina", "pw"));
        ASSERT_TRUE(manager->userContext()->dropUser());
        manager->msgCenter()->sendMsg(&back);
        EXPECT_FALSE(data->getDisk()->isWorking());
        EXPECT_EQ(behind.storeTold, QStringList {QString::fromUtf8(ui::pubdef::kTextStoreFailed)});
        EXPECT_EQ(manager->storeFailure(), QString::fromUtf8(ui::pubdef::kTextStoreFailed));
        behind.storeTold.clear();

        ASSERT_TRUE(blocked.unblock(blockedStore));
        const int rowsBefore = std::max(kxtest::storeRowCount(blockedStore, "t_daily_double"), 0);
        manager->msgCenter()->sendMsg(&installed);
        EXPECT_TRUE(behind.storeTold.isEmpty());
        EXPECT_TRUE(manager->storeFailure().isEmpty());
        storeClose(*data, "600002", 12.5, day++);
        EXPECT_TRUE(data->saveToDisk());
        EXPECT_EQ(kxtest::storeRowCount(blockedStore, "t_daily_double"), rowsBefore + 1);
    }

    // The main window's saves on a full disk: the store's failure goes into
    // the request's list in the user's words, with why and a retry; the
    // end's retried on the still full disk fails again with a retry of its
    // own, which saves once there is room, into the store's own folder,
    // closed again as the end asks.
    {
        const QString frankStore = dataDir + "users/frank/data.dat";
        const int rows = kxtest::storeRowCount(frankStore, "t_daily_double");
        storeClose(*data, "600002", 12.5, day++);
        ui::manager::SaveFailures atTheSession;
        ui::manager::SaveFailures atTheEnd;
        ui::manager::SaveFailures stillFull;
        {
            kxtest::FileSizeLimit full(1024);
            ASSERT_TRUE(full.applied());
            ui::pubdef::SaveRequest save(ui::pubdef::SYSTEM_SAVE, nullptr, atTheSession);
            manager->msgCenter()->sendMsg(&save);
            ui::pubdef::SaveRequest end(ui::pubdef::SYSTEM_SAVE_AND_QUIT, nullptr, atTheEnd);
            manager->msgCenter()->sendMsg(&end);
            // The user's retry while the disk is still full.
            stillFull = atTheEnd.retried();
        }
        const struct
        {
            const char *name;
            const ui::manager::SaveFailures &failures;
        } requests[] = {{"the session's save", atTheSession},
                        {"the end's", atTheEnd},
                        {"the end's, retried on the full disk", stillFull}};
        for (const auto &request : requests) {
            SCOPED_TRACE(request.name);
            ASSERT_EQ(request.failures.failures().size(), 1u);
            const ui::manager::SaveFailures::Failure &failure = request.failures.failures().front();
            EXPECT_EQ(failure.what, QString::fromUtf8("本地行情数据"));
            EXPECT_EQ(QDir::cleanPath(failure.path), QDir::cleanPath(frankStore));
            EXPECT_TRUE(failure.error.diskFull()) << failure.error.code;
            EXPECT_FALSE(failure.error.detail.isEmpty());
            EXPECT_TRUE(bool(failure.retry));
        }
        EXPECT_FALSE(data->getDisk()->isWorking());
        EXPECT_EQ(kxtest::storeRowCount(frankStore, "t_daily_double"), rows);
        // The retry after room was made: the retry that failed tries again.
        EXPECT_TRUE(stillFull.retried().isEmpty());
        EXPECT_EQ(kxtest::storeRowCount(frankStore, "t_daily_double"), rows + 1);
        EXPECT_FALSE(data->getDisk()->isWorking());
    }

    // After release the Manager hears nothing more, and the controller's
    // thread has ended before the process's exit handlers run.
    QThread *controllerThread = manager->controller()->thread();
    Manager::release();
    EXPECT_TRUE(controllerThread->isFinished());
    calls.clear();
    manager->msgCenter()->sendMsg(&installed);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(behind.received[std::make_pair(0xE000, 1)], 16);
}

} // namespace
