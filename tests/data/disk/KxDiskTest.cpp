#include "data/disk/KxDisk.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>

#include "data/DamagedStore.h"
#include "data/cache/TDailyEntry.h"
#include "data/cache/TStocklyEntry.h"
#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/NoPermissionOverride.h"
#include "support/TempDir.h"

namespace {

using namespace client2::data;
using Bytes = std::vector<std::uint8_t>;

const char *const kTypeNames[] = {"int", "double", "string", "vint", "vdouble", "vstring"};

std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const char *type : kTypeNames) {
        names.push_back(std::string("t_stockly_") + type);
        names.push_back(std::string("t_daily_") + type);
    }
    return names;
}

// Reaches the protected opener to inspect the connection settings.
class OpeningDisk : public KxDisk
{
public:
    using KxDisk::openDataBase;
};

class KxDiskTest : public kxtest::TempDirTest
{
protected:
    std::string dir() const { return dirWithSlash(); }

    void openWithTables(KxDisk &disk, const std::string &directory)
    {
        disk.init(directory, "data.dat");
        ASSERT_TRUE(disk.isWorking());
        for (const std::string &table : tableNames())
            disk.initTable(table);
    }

    // Runs a statement on the file through a connection of the test's own.
    void execute(const std::string &path, const std::string &sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Runs a query on the file through a connection of the test's own.
    std::string queryText(const std::string &path, const std::string &sql)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        std::string text;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return text;
    }
};

template<typename Entry> Bytes recordOf(const Entry &entry)
{
    Bytes bytes;
    std::int32_t pos = 0;
    entry.encode(bytes, pos);
    return bytes;
}

template<typename T>
void addRecords(std::vector<std::pair<std::string, Bytes>> &records, const T &a, const T &b)
{
    TStocklyEntry<T> stockly;
    stockly.segments[{100, 160}] = {{100, a}, {160, b}};
    stockly.segments[{200, 200}] = {{200, b}};
    records.emplace_back("stockly", recordOf(stockly));
    TDailyEntry<T> daily;
    daily.isRealTime = true;
    daily.values["600000"] = a;
    daily.values["000001"] = b;
    records.emplace_back("daily", recordOf(daily));
}

// One record of each kind, in the order of tableNames().
std::vector<std::pair<std::string, Bytes>> twelveRecords()
{
    std::vector<std::pair<std::string, Bytes>> records;
    addRecords<int>(records, 5, -7);
    addRecords<double>(records, 1.0, -2.5);
    addRecords<std::string>(records, "", "\xC6\xD6\xB7\xA2");
    addRecords<std::vector<int>>(records, {}, {1, 2, 3});
    addRecords<std::vector<double>>(records, {0.1}, {});
    addRecords<std::vector<std::string>>(records, {"a", ""}, {"\xB9\xC9"});
    return records;
}

TEST_F(KxDiskTest, TwelveRecordKindsSurviveClosingAndReopening)
{
    const std::string nested = dir() + "users/abc/";
    const std::vector<std::string> tables = tableNames();
    const auto records = twelveRecords();
    {
        KxDisk disk;
        openWithTables(disk, nested);
        for (std::size_t i = 0; i < tables.size(); ++i)
            disk.saveData(tables[i], "SH-600000-20-3-0", records[i].second);
        disk.destroy();
        EXPECT_FALSE(disk.isWorking());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(nested + "data.dat"));

    KxDisk disk;
    openWithTables(disk, nested);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i]);
        Bytes out;
        ASSERT_TRUE(disk.getData(tables[i], "SH-600000-20-3-0", out));
        EXPECT_EQ(out, records[i].second);
    }
}

TEST_F(KxDiskTest, SchemaAndConnectionSettings)
{
    KxDisk disk;
    openWithTables(disk, dir());
    disk.destroy();
    EXPECT_EQ(
        queryText(dir() + "data.dat", "select sql from sqlite_master where name='t_daily_vint'"),
        "CREATE TABLE t_daily_vint              (              f_key           TEXT      NOT NULL,"
        "              f_value         BLOB      NOT NULL,              PRIMARY KEY (f_key)              )");
    EXPECT_EQ(queryText(dir() + "data.dat", "select count(*) from sqlite_master where type='table'"), "12");

    OpeningDisk opener;
    sqlite3 *db = nullptr;
    ASSERT_EQ(opener.openDataBase(dir() + "data.dat", db), SQLITE_OK);
    ASSERT_NE(db, nullptr);
    const std::pair<const char *, int> pragmas[] = {{"PRAGMA synchronous", 0}, {"PRAGMA cache_size", 10000}};
    for (const auto &pragma : pragmas) {
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, pragma.first, -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(statement, 0), pragma.second) << pragma.first;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

TEST_F(KxDiskTest, SaveReplaceDeleteAndClear)
{
    KxDisk disk;
    openWithTables(disk, dir());
    const std::string table = "t_stockly_int";
    disk.saveData(table, "a", {1, 2, 3});
    disk.saveData(table, "b", {4});
    disk.saveData(table, "a", {9});
    Bytes out;
    ASSERT_TRUE(disk.getData(table, "a", out));
    EXPECT_EQ(out, Bytes {9});

    // Keys are values, never SQL.
    const std::string hostile = "x' ; drop table t_stockly_int; --";
    disk.saveData(table, hostile, {7});
    ASSERT_TRUE(disk.getData(table, hostile, out));
    EXPECT_EQ(out, Bytes {7});

    // No bytes are stored as an empty record, not refused as a null.
    out = {1};
    disk.saveData(table, "empty", {});
    EXPECT_TRUE(disk.getData(table, "empty", out));
    EXPECT_TRUE(out.empty());

    disk.deleteData(table, "a");
    out = {5, 5};
    EXPECT_FALSE(disk.getData(table, "a", out));
    EXPECT_EQ(out, (Bytes {5, 5}));
    EXPECT_TRUE(disk.getData(table, "b", out));

    testing::internal::CaptureStdout();
    disk.clearTable(table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(disk.getData(table, "b", out));
    // Other tables keep their records.
    disk.saveData("t_daily_int", "b", {4});
    disk.clearTable(table);
    EXPECT_TRUE(disk.getData("t_daily_int", "b", out));

    testing::internal::CaptureStdout();
    disk.clearTable("t_missing");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no such table"), std::string::npos);
}

TEST_F(KxDiskTest, ReadsMissWithoutTouchingTheOutput)
{
    KxDisk disk;
    const Bytes before {1, 2};
    Bytes out = before;
    EXPECT_FALSE(disk.getData("t_stockly_int", "k", out)) << "closed store";
    disk.saveData("t_stockly_int", "k", {3});
    disk.deleteData("t_stockly_int", "k");
    disk.clearTable("t_stockly_int");
    disk.initTable("t_stockly_int");
    EXPECT_FALSE(disk.isWorking());

    disk.init(dir(), "data.dat");
    EXPECT_FALSE(disk.getData("t_stockly_int", "k", out)) << "table without statements";
    disk.initTable("t_stockly_int");
    EXPECT_FALSE(disk.getData("t_stockly_int", "k", out)) << "missing key";
    EXPECT_EQ(out, before);
}

TEST_F(KxDiskTest, InitIgnoresEmptyTextsAndTheSameFile)
{
    KxDisk disk;
    disk.init("", "data.dat");
    disk.init(dir(), "");
    EXPECT_FALSE(disk.isWorking());
    EXPECT_FALSE(std::filesystem::exists(dir() + "data.dat"));

    disk.init(dir(), "data.dat");
    disk.initTable("t_daily_int");
    disk.saveData("t_daily_int", "k", {1});
    // Re-opening would drop the prepared statements.
    disk.init(dir(), "data.dat");
    Bytes out;
    EXPECT_TRUE(disk.getData("t_daily_int", "k", out));

    // Closed, the same file opens again: a program that saved and closed at
    // the end of one session works with its store in the next.
    disk.destroy();
    ASSERT_FALSE(disk.isWorking());
    disk.init(dir(), "data.dat", {"t_daily_int"});
    ASSERT_TRUE(disk.isWorking());
    out.clear();
    EXPECT_TRUE(disk.getData("t_daily_int", "k", out));
    EXPECT_TRUE(disk.saveData("t_daily_int", "l", {2}));
}

TEST_F(KxDiskTest, SecondDirectoryClosesTheFirstAndNeedsItsTables)
{
    KxDisk disk;
    openWithTables(disk, dir() + "one/");
    disk.saveData("t_daily_int", "k", {1});
    disk.init(dir() + "two/", "data.dat");
    ASSERT_TRUE(disk.isWorking());
    Bytes out;
    EXPECT_FALSE(disk.getData("t_daily_int", "k", out));
    disk.initTable("t_daily_int");
    EXPECT_FALSE(disk.getData("t_daily_int", "k", out));
    disk.init(dir() + "one/", "data.dat");
    disk.initTable("t_daily_int");
    EXPECT_TRUE(disk.getData("t_daily_int", "k", out));
}

TEST_F(KxDiskTest, StoreThatCannotOpenStaysHarmless)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("blocked"), "a file"));
    ASSERT_TRUE(QDir().mkpath(filePath("taken/data.dat")));
    kxtest::LogCapture log;

    struct Case
    {
        const char *name;
        std::string dir;
        bool throws;
    };
    const Case cases[] = {
        {"FileWhereTheFolderShouldBe", dir() + "blocked/sub/", true},
        {"FolderWhereTheFileShouldBe", dir() + "taken/", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KxDisk disk;
        testing::internal::CaptureStdout();
        if (c.throws)
            EXPECT_THROW(disk.init(c.dir, "data.dat"), std::filesystem::filesystem_error);
        else
            disk.init(c.dir, "data.dat");
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(disk.isWorking());
        disk.initTable("t_daily_int");
        disk.saveData("t_daily_int", "k", {1});
        disk.deleteData("t_daily_int", "k");
        disk.clearTable("t_daily_int");
        Bytes out {3};
        EXPECT_FALSE(disk.getData("t_daily_int", "k", out));
        EXPECT_EQ(out, Bytes {3});
        disk.destroy();
    }
    EXPECT_TRUE(log.contains("Open sqllite failed"));
}

// A store that could not open is not taken for open: the next init of the
// same file tries again, and opens once the cause has gone, whether the file
// was never open or was open before.
TEST_F(KxDiskTest, AStoreThatFailedToOpenOpensAtTheNextTry)
{
    struct Case
    {
        const char *name;
        std::string dir;
        bool openBefore;
        const char *blocker; // in the way of the folder or the file
        bool throws;
    };
    const Case cases[] = {
        {"FolderWhereTheFileShouldBe", dir() + "a/", false, "a/data.dat/", false},
        {"FolderWhereTheFileWasBeforeAClose", dir() + "b/", true, "b/data.dat/", false},
        {"FileWhereTheFolderShouldBe", dir() + "c/sub/", false, "c", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KxDisk disk;
        if (c.openBefore) {
            disk.init(c.dir, "data.dat");
            ASSERT_TRUE(disk.isWorking());
            disk.destroy();
            ASSERT_TRUE(QFile::remove(QString::fromStdString(c.dir + "data.dat")));
        }
        const QString blocker = filePath(c.blocker);
        if (blocker.endsWith('/'))
            ASSERT_TRUE(QDir().mkpath(blocker));
        else
            ASSERT_TRUE(kxtest::writeFile(blocker, "a file"));
        kxtest::LogCapture log({"KxStdFile"});
        testing::internal::CaptureStdout();
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (c.throws)
                EXPECT_THROW(disk.init(c.dir, "data.dat"), std::filesystem::filesystem_error);
            else
                disk.init(c.dir, "data.dat");
            EXPECT_FALSE(disk.isWorking());
        }
        testing::internal::GetCapturedStdout();
        if (!c.throws) {
            ASSERT_EQ(log.events().size(), 4u);
            EXPECT_EQ(log.events()[1].level, log4cxx::Level::ERROR_INT);
            EXPECT_NE(log.events()[1].message.find("failed: " + c.dir + "data.dat"), std::string::npos)
                << log.events()[1].message;
        }

        ASSERT_TRUE(blocker.endsWith('/') ? QDir(blocker).removeRecursively() : QFile::remove(blocker));
        disk.init(c.dir, "data.dat", {"t_daily_int"});
        EXPECT_TRUE(disk.isWorking());
        EXPECT_TRUE(disk.saveData("t_daily_int", "k", {1}));
    }
}

TEST_F(KxDiskTest, OpeningIsLogged)
{
    kxtest::LogCapture log({"KxStdFile"});
    KxDisk disk;
    disk.init(dir(), "data.dat");
    ASSERT_EQ(log.events().size(), 2u);
    EXPECT_EQ(log.events()[0].message, "Open sqllite " + dir() + "data.dat ...");
    EXPECT_EQ(log.events()[1].message, "Open sqllite success");
}

// Every store failure the log records, with SQLite's reason.
std::vector<kxtest::CapturedEvent> warnings(const kxtest::LogCapture &log)
{
    std::vector<kxtest::CapturedEvent> found;
    for (const kxtest::CapturedEvent &event : log.events())
        if (event.level >= log4cxx::Level::WARN_INT)
            found.push_back(event);
    return found;
}

TEST_F(KxDiskTest, FailedWriteIsLoggedAndTheStoreStaysUsable)
{
    // A table made beforehand with a stricter column: the store's
    // CREATE ... IF NOT EXISTS keeps it.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((dir() + "data.dat").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table t_daily_int (f_key TEXT NOT NULL PRIMARY KEY, "
                               "f_value BLOB NOT NULL CHECK (length(f_value) < 3))",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    KxDisk disk;
    openWithTables(disk, dir());
    kxtest::LogCapture log({"KxStdFile"});
    EXPECT_FALSE(disk.saveData("t_daily_int", "big", {1, 2, 3, 4}));
    // Warned, so that the log (which records from INFO up) keeps it.
    const auto warned = warnings(log);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(log.events().size(), 1u);
    EXPECT_NE(warned[0].message.find("CHECK constraint failed"), std::string::npos) << warned[0].message;
    EXPECT_NE(warned[0].message.find(dir() + "data.dat"), std::string::npos) << warned[0].message;
    EXPECT_NE(disk.lastFailure().find("CHECK constraint failed"), std::string::npos);
    EXPECT_FALSE(disk.failedToOpen());
    EXPECT_TRUE(disk.saveData("t_daily_int", "small", {1}));
    Bytes out;
    EXPECT_FALSE(disk.getData("t_daily_int", "big", out));
    EXPECT_TRUE(disk.getData("t_daily_int", "small", out));
}

TEST_F(KxDiskTest, TransactionGroupsWritesAndDestroyKeepsThem)
{
    {
        KxDisk disk;
        openWithTables(disk, dir());
        KxDisk::Transaction outer(disk);
        {
            KxDisk::Transaction inner(disk);
            disk.saveData("t_daily_int", "a", {1});
            EXPECT_TRUE(inner.commit());
        }
        disk.saveData("t_daily_int", "b", {2});
        // Not committed yet: another connection does not see the rows.
        EXPECT_EQ(queryText(dir() + "data.dat", "select count(*) from t_daily_int"), "0");
        disk.destroy();
    }
    KxDisk disk;
    openWithTables(disk, dir());
    Bytes out;
    EXPECT_TRUE(disk.getData("t_daily_int", "a", out));
    EXPECT_TRUE(disk.getData("t_daily_int", "b", out));
}

// A pass that is not committed, however it ends, takes back all of its
// writes: the store keeps the rows it had before.
TEST_F(KxDiskTest, APassLeftWithoutCommitLeavesThePreviousRows)
{
    KxDisk disk;
    openWithTables(disk, dir());
    ASSERT_TRUE(disk.saveData("t_daily_int", "a", {1}));
    ASSERT_TRUE(disk.saveData("t_daily_int", "b", {2}));
    // Made behind the store's back: a key that every write of it fails on.
    execute(dir() + "data.dat",
            "create trigger refuse before insert on t_daily_int when new.f_key = 'bad' "
            "begin select raise(abort, 'refused'); end");

    struct Case
    {
        const char *name;
        std::function<void()> pass;
    };
    const Case cases[] = {
        {"a failed write",
         [&] {
             KxDisk::Transaction pass(disk);
             EXPECT_TRUE(disk.saveData("t_daily_int", "a", {9}));
             EXPECT_TRUE(disk.deleteData("t_daily_int", "b"));
             if (!disk.saveData("t_daily_int", "bad", {9}))
                 return;
             disk.saveData("t_daily_int", "c", {9});
             pass.commit();
         }},
        {"an exception",
         [&] {
             try {
                 KxDisk::Transaction pass(disk);
                 disk.saveData("t_daily_int", "a", {9});
                 throw std::runtime_error("encoding failed");
             } catch (const std::runtime_error &) {
             }
         }},
        {"an inner level given up",
         [&] {
             KxDisk::Transaction outer(disk);
             {
                 KxDisk::Transaction inner(disk);
                 disk.saveData("t_daily_int", "a", {9});
             }
             disk.saveData("t_daily_int", "b", {9});
             EXPECT_FALSE(outer.commit());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.pass();
        EXPECT_EQ(
            queryText(
                dir() + "data.dat",
                "select group_concat(f_key || hex(f_value)) from (select * from t_daily_int order by f_key)"),
            "a01,b02");
        Bytes out;
        ASSERT_TRUE(disk.getData("t_daily_int", "a", out));
        EXPECT_EQ(out, Bytes {1});
    }

    // Committed, the writes stand; a level ends once.
    KxDisk::Transaction pass(disk);
    disk.saveData("t_daily_int", "a", {7});
    EXPECT_TRUE(pass.commit());
    EXPECT_FALSE(pass.commit());
    EXPECT_EQ(queryText(dir() + "data.dat", "select hex(f_value) from t_daily_int where f_key = 'a'"), "07");
}

// A store that opens but cannot be written (a read-only file, which SQLite
// opens for reading without a word; tables that cannot be made) fails its
// open as a missing file does: closed, logged as an error with SQLite's
// reason, and opened at the next try once the cause has gone.
TEST_F(KxDiskTest, AStoreThatCannotBeWrittenFailsItsOpen)
{
    const std::string path = dir() + "data.dat";
    struct Case
    {
        const char *name;
        std::function<void()> block;
        std::function<void()> unblock;
        const char *reason;
        bool readOnly;
    };
    const Case cases[] = {
        {"read-only file", [&] { ASSERT_EQ(chmod(path.c_str(), 0444), 0); },
         [&] { ASSERT_EQ(chmod(path.c_str(), 0644), 0); }, "readonly database", true},
        // A name taken by a view: the table is never made, its writes
        // cannot be prepared.
        {"a table that cannot be made",
         [&] {
             execute(path, "drop table t_daily_int");
             execute(path, "create view t_daily_int as select 'k' as f_key, x'01' as f_value");
         },
         [&] { execute(path, "drop view t_daily_int"); }, "t_daily_int", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            KxDisk disk;
            disk.init(dir(), "data.dat", tableNames());
            ASSERT_TRUE(disk.isWorking());
            ASSERT_TRUE(disk.saveData("t_stockly_int", "kept", {1}));
        }
        c.block();
        // As root the permission bits bind only without the override.
        kxtest::NoPermissionOverride asAnyUser;
        const int probe = ::open(path.c_str(), O_RDWR);
        if (probe >= 0)
            ::close(probe);
        ASSERT_EQ(probe < 0, c.readOnly) << "the file's write permission does not bind";

        kxtest::LogCapture log({"KxStdFile"});
        KxDisk disk;
        for (int attempt = 0; attempt < 2; ++attempt) {
            disk.init(dir(), "data.dat", tableNames());
            EXPECT_FALSE(disk.isWorking());
            EXPECT_TRUE(disk.failedToOpen());
            EXPECT_EQ(disk.path(), "");
        }
        const auto failed = warnings(log);
        ASSERT_FALSE(failed.empty());
        EXPECT_EQ(failed.back().level, log4cxx::Level::ERROR_INT);
        EXPECT_NE(failed.back().message.find("Open sqllite failed: " + path), std::string::npos)
            << failed.back().message;
        EXPECT_NE(failed.back().message.find(c.reason), std::string::npos) << failed.back().message;
        EXPECT_NE(disk.lastFailure().find(c.reason), std::string::npos) << disk.lastFailure();
        EXPECT_TRUE(log.matching("Open sqllite success").empty());
        // No damage: the file stays where it is.
        EXPECT_EQ(disk.renewals(), 0u);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

        c.unblock();
        disk.init(dir(), "data.dat", tableNames());
        ASSERT_TRUE(disk.isWorking());
        EXPECT_FALSE(disk.failedToOpen());
        EXPECT_EQ(disk.lastFailure(), "");
        EXPECT_EQ(disk.path(), path);
        Bytes out;
        EXPECT_TRUE(disk.getData("t_stockly_int", "kept", out));
        EXPECT_TRUE(disk.saveData("t_daily_int", "k", {2}));
        disk.destroy();
        EXPECT_FALSE(disk.failedToOpen());
    }
}

// A full disk (here: a file size limit below the store's size, which fails
// every write past it with EFBIG) fails a write of its own and a pass at its
// commit, each warned with SQLite's reason; the store keeps the rows it had
// and takes the same writes once there is room again.
TEST_F(KxDiskTest, AFullDiskFailsWritesAndCommitsWithTheirReason)
{
    KxDisk disk;
    openWithTables(disk, dir());
    ASSERT_TRUE(disk.saveData("t_daily_int", "a", {1}));
    const Bytes big(64 * 1024, 7);

    kxtest::LogCapture log({"KxStdFile"});
    {
        // Room for the journal of the pages a write changes, none for the
        // pages it adds.
        kxtest::FileSizeLimit full(std::filesystem::file_size(dir() + "data.dat"));
        ASSERT_TRUE(full.applied());
        EXPECT_FALSE(disk.saveData("t_daily_int", "alone", big));
        const auto alone = warnings(log);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_NE(alone[0].message.find("insert or replace into t_daily_int"), std::string::npos)
            << alone[0].message;
        EXPECT_FALSE(disk.lastFailure().empty());
        EXPECT_NE(alone[0].message.find(disk.lastFailure()), std::string::npos) << alone[0].message;

        log.clear();
        disk.beginTransaction();
        // The pass's pages wait in SQLite's cache: it is the commit that
        // finds the disk full.
        EXPECT_TRUE(disk.saveData("t_daily_int", "pass", big));
        EXPECT_TRUE(disk.saveData("t_daily_int", "a", {9}));
        EXPECT_FALSE(disk.commitTransaction());
        const auto pass = warnings(log);
        ASSERT_FALSE(pass.empty());
        EXPECT_NE(pass.front().message.find("\"COMMIT\" failed"), std::string::npos) << pass.front().message;
        EXPECT_NE(pass.back().message.find(disk.lastFailure()), std::string::npos) << pass.back().message;
        EXPECT_FALSE(disk.failedToOpen());
    }
    EXPECT_EQ(
        queryText(
            dir() + "data.dat",
            "select group_concat(f_key || hex(f_value)) from (select * from t_daily_int order by f_key)"),
        "a01");

    // A full disk is no damage: the file stays where it is.
    EXPECT_EQ(disk.renewals(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir() + "data.dat.damaged"));

    EXPECT_TRUE(disk.saveData("t_daily_int", "alone", big));
    KxDisk::Transaction pass(disk);
    EXPECT_TRUE(disk.saveData("t_daily_int", "pass", big));
    EXPECT_TRUE(pass.commit());
    EXPECT_EQ(queryText(dir() + "data.dat", "select count(*) from t_daily_int"), "3");
}

// A store file SQLite finds damaged, at the open or at a statement later,
// whether damaged before the store opened it or while it was open: the
// damaged file is kept aside as data.dat.damaged (in place of an older
// copy, whose journal goes with it; no other file is touched), a new store
// with the tables is made
// and takes the writes from then on, warned in the log; the statement that
// met the damage fails. Nothing is moved aside when nothing is damaged.
TEST_F(KxDiskTest, ADamagedStoreIsMovedAsideAndMadeAnew)
{
    const std::string path = dir() + "data.dat";
    const std::string aside = path + ".damaged";
    for (const storetest::DamageCase &damage : storetest::kDamages) {
        for (const bool whileOpen : {false, true}) {
            SCOPED_TRACE(std::string(damage.name) + (whileOpen ? ", while open" : ", before the open"));
            std::filesystem::remove(path);
            // An older damaged copy, with a journal of its own.
            ASSERT_TRUE(kxtest::writeFile(QString::fromStdString(aside), "older copy"));
            ASSERT_TRUE(kxtest::writeFile(QString::fromStdString(aside + "-journal"), "older journal"));
            // What a move cut short by a crash may have left.
            ASSERT_TRUE(kxtest::writeFile(QString::fromStdString(aside + ".older"), "left by a crash"));
            {
                KxDisk disk;
                disk.init(dir(), "data.dat", tableNames());
                for (int i = 0; i < 200; ++i)
                    ASSERT_TRUE(disk.saveData(tableNames()[i % 12], "k" + std::to_string(i), Bytes(300, 1)));
            }
            EXPECT_EQ(queryText(path, "pragma integrity_check"), "ok");
            EXPECT_EQ(storetest::fileBytes(aside).size(), 10u) << "moved aside though sound";

            kxtest::LogCapture log({"KxStdFile"});
            KxDisk disk;
            if (whileOpen) {
                disk.init(dir(), "data.dat", tableNames());
                ASSERT_TRUE(disk.isWorking());
            }
            ASSERT_TRUE(storetest::damageStore(path, damage.damage));
            const std::vector<char> damaged = storetest::fileBytes(path);
            testing::internal::CaptureStdout();
            disk.init(dir(), "data.dat", tableNames());
            EXPECT_TRUE(disk.isWorking());
            EXPECT_FALSE(disk.failedToOpen());
            // A read, then writes: the damage is met by the first statement
            // that reads the pages, if the open did not meet it.
            Bytes out;
            EXPECT_FALSE(disk.getData("t_daily_int", "k1", out));
            disk.saveData("t_daily_int", "first", {1});
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(disk.renewals(), 1u);
            ASSERT_TRUE(disk.isWorking());
            EXPECT_EQ(disk.path(), path);
            EXPECT_EQ(disk.lastFailure(), "");
            EXPECT_TRUE(disk.saveData("t_daily_int", "new", {2}));
            EXPECT_TRUE(disk.saveData("t_stockly_vstring", "new", {3}));
            {
                KxDisk::Transaction pass(disk);
                EXPECT_TRUE(disk.saveData("t_daily_double", "new", {4}));
                EXPECT_TRUE(pass.commit());
            }
            EXPECT_EQ(disk.renewals(), 1u);
            disk.destroy();

            EXPECT_EQ(storetest::fileBytes(aside), damaged);
            EXPECT_FALSE(std::filesystem::exists(aside + "-journal"));
            EXPECT_EQ(kxtest::readFile(QString::fromStdString(aside + ".older")), "left by a crash");
            const QStringList files
                = QDir(QString::fromStdString(dir())).entryList(QDir::Files | QDir::System);
            EXPECT_EQ(files.size(), 3) << files.join(' ').toStdString();
            EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
            EXPECT_EQ(queryText(path, "pragma integrity_check"), "ok");
            EXPECT_EQ(queryText(path, "select count(*) from sqlite_master where type = 'table'"), "12");
            EXPECT_EQ(queryText(path, "select group_concat(f_key) from t_daily_int where f_key != 'first'"),
                      "new");
            EXPECT_EQ(queryText(path, "select hex(f_value) from t_stockly_vstring"), "03");
            EXPECT_EQ(queryText(path, "select hex(f_value) from t_daily_double"), "04");
            bool warned = false;
            for (const kxtest::CapturedEvent &event : warnings(log))
                warned = warned
                    || (event.level == log4cxx::Level::WARN_INT
                        && event.message.find("Quote store " + path + " moved aside as " + aside)
                            != std::string::npos);
            EXPECT_TRUE(warned);
        }
    }
}

// Whatever statement meets the damage first, the store is made anew: a
// read, a write, a delete, a clear, a table's init.
TEST_F(KxDiskTest, EveryStatementThatMeetsDamageMakesTheStoreAnew)
{
    const std::string path = dir() + "data.dat";
    struct Operation
    {
        const char *name;
        std::function<void(KxDisk &)> run;
        // Reads only the first page, which overwritten pages spare: it
        // meets no damage of theirs.
        bool firstPageOnly;
    };
    const Operation operations[] = {
        {"a read", [](KxDisk &disk) { Bytes out; disk.getData("t_daily_int", "k1", out); }, false},
        {"a write", [](KxDisk &disk) { disk.saveData("t_daily_int", "k1", {5}); }, false},
        {"a delete", [](KxDisk &disk) { disk.deleteData("t_daily_int", "k1"); }, false},
        {"a clear", [](KxDisk &disk) { disk.clearTable("t_daily_int"); }, false},
        {"a new table's init", [](KxDisk &disk) { disk.initTable("t_extra"); }, true},
    };
    for (const storetest::DamageCase &damage : storetest::kDamages) {
        for (const Operation &operation : operations) {
            if (damage.damage == storetest::Damage::PagesOverwritten && operation.firstPageOnly)
                continue;
            SCOPED_TRACE(std::string(damage.name) + ", " + operation.name);
            std::filesystem::remove(path);
            KxDisk disk;
            disk.init(dir(), "data.dat", tableNames());
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(disk.saveData(tableNames()[i % 12], "k" + std::to_string(i), Bytes(300, 1)));
            ASSERT_TRUE(storetest::damageStore(path, damage.damage));
            testing::internal::CaptureStdout();
            operation.run(disk);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(disk.renewals(), 1u);
            EXPECT_TRUE(disk.isWorking());
            EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
            EXPECT_TRUE(disk.saveData("t_stockly_int", "after", {6}));
            EXPECT_EQ(queryText(path, "pragma integrity_check"), "ok");
            EXPECT_EQ(queryText(path, "select hex(f_value) from t_stockly_int"), "06");
        }
    }
}

// A damaged store whose file, or whose journal, cannot be moved aside (a
// folder stands at its aside name) is the user's data all the same: nothing
// of it, nor of the older copy kept aside before, is deleted, what was moved
// goes back, and the store stays closed, its open failed with why, whether
// the damage was met at the open, by a read or by a table's init of the
// open store; the log says so once, last. The next init, once the way is
// clear, moves it aside in place of the older copy, which goes whole, and
// makes the store anew.
TEST_F(KxDiskTest, ADamagedStoreThatCannotBeMovedAsideIsKeptAndTriedAgain)
{
    const std::string path = dir() + "data.dat";
    std::vector<std::string> moreTables = tableNames();
    moreTables.push_back("t_extra");
    enum Met { AtTheOpen, ByARead, ByATablesInit };
    const std::pair<Met, const char *> mets[]
        = {{AtTheOpen, "at the open"}, {ByARead, "by a read"}, {ByATablesInit, "by a table's init"}};
    for (const storetest::DamageCase &damage : storetest::kDamages) {
        for (const auto &met : mets) {
            // A new table's init reads only the first page, which overwritten
            // pages spare.
            if (met.first == ByATablesInit && damage.damage == storetest::Damage::PagesOverwritten)
                continue;
            for (const char *blocked : {"", "-journal"}) {
                SCOPED_TRACE(std::string(damage.name) + ", met " + met.second + ", " + path + blocked
                             + " cannot be moved");
                QDir(QString::fromStdString(dir())).removeRecursively();
                {
                    KxDisk disk;
                    disk.init(dir(), "data.dat", tableNames());
                    for (int i = 0; i < 200; ++i)
                        ASSERT_TRUE(
                            disk.saveData(tableNames()[i % 12], "k" + std::to_string(i), Bytes(300, 1)));
                }
                // A journal a crash left, which SQLite takes for none (its
                // first byte is zero) and leaves where it is.
                const QByteArray journal("\0journal of the damaged store", 30);
                ASSERT_TRUE(kxtest::writeFile(QString::fromStdString(path + "-journal"), journal));
                const std::string blocker = path + ".damaged" + blocked;
                ASSERT_TRUE(std::filesystem::create_directories(blocker + "/inside"));
                // The rest of an older copy, beside the folder.
                std::vector<std::pair<std::string, QByteArray>> older;
                for (const char *suffix : {"", "-journal", "-wal"}) {
                    if (std::string(suffix) != blocked)
                        older.emplace_back(path + ".damaged" + suffix, QByteArray("older copy") + suffix);
                }
                for (const auto &copy : older)
                    ASSERT_TRUE(kxtest::writeFile(QString::fromStdString(copy.first), copy.second));

                kxtest::LogCapture log({"KxStdFile"});
                KxDisk disk;
                if (met.first != AtTheOpen) {
                    disk.init(dir(), "data.dat", tableNames());
                    ASSERT_TRUE(disk.isWorking());
                    log.clear();
                }
                ASSERT_TRUE(storetest::damageStore(path, damage.damage));
                const std::vector<char> damaged = storetest::fileBytes(path);
                testing::internal::CaptureStdout();
                Bytes out;
                if (met.first == ByATablesInit) {
                    disk.init(dir(), "data.dat", moreTables);
                } else {
                    if (met.first == AtTheOpen)
                        disk.init(dir(), "data.dat", tableNames());
                    // Overwritten pages are met by the first read of them.
                    EXPECT_FALSE(disk.getData("t_daily_int", "k1", out));
                }
                testing::internal::GetCapturedStdout();
                EXPECT_FALSE(disk.isWorking());
                EXPECT_TRUE(disk.failedToOpen());
                EXPECT_NE(disk.lastFailure().find("cannot be moved aside: "), std::string::npos)
                    << disk.lastFailure();
                EXPECT_NE(disk.lastFailureCode(), 0);
                EXPECT_FALSE(disk.saveData("t_daily_int", "lost", {1}));
                EXPECT_EQ(storetest::fileBytes(path), damaged);
                EXPECT_EQ(kxtest::readFile(QString::fromStdString(path + "-journal")), journal);
                EXPECT_TRUE(std::filesystem::exists(blocker + "/inside"));
                for (const auto &copy : older)
                    EXPECT_EQ(kxtest::readFile(QString::fromStdString(copy.first)), copy.second)
                        << copy.first;
                EXPECT_EQ(log.matching("cannot be moved aside, kept where it is").size(), 1u);
                EXPECT_TRUE(log.matching("moved aside as").empty());
                EXPECT_EQ(log.matching("Open sqllite failed").size(), 1u);
                ASSERT_FALSE(log.events().empty());
                EXPECT_EQ(
                    log.events().back().message.rfind("Open sqllite failed: " + path + " stays closed", 0),
                    0u)
                    << log.events().back().message;

                std::filesystem::remove_all(blocker);
                disk.init(dir(), "data.dat", tableNames());
                disk.getData("t_daily_int", "k1", out);
                EXPECT_TRUE(disk.isWorking());
                EXPECT_EQ(storetest::fileBytes(path + ".damaged"), damaged);
                EXPECT_EQ(kxtest::readFile(QString::fromStdString(path + ".damaged-journal")), journal);
                EXPECT_FALSE(std::filesystem::exists(path + ".damaged-wal"));
                EXPECT_TRUE(disk.saveData("t_daily_int", "new", {2}));
            }
        }
    }
}

TEST_F(KxDiskTest, ReopeningWhileAnotherThreadWrites)
{
    KxDisk disk;
    openWithTables(disk, dir() + "a/");
    std::atomic<bool> stop(false);
    std::thread writer([&] {
        Bytes out;
        for (int i = 0; !stop; ++i) {
            disk.saveData("t_daily_int", "k", {static_cast<std::uint8_t>(i)});
            disk.getData("t_daily_int", "k", out);
        }
    });
    for (int round = 0; round < 100; ++round) {
        disk.init(dir() + (round % 2 ? "a/" : "b/"), "data.dat");
        for (const std::string &table : tableNames())
            disk.initTable(table);
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(disk.isWorking());
}

} // namespace
