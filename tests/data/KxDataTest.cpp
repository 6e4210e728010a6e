#include "data/KxData.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "data/KxDataHelper.h"
#include "data/DamagedStore.h"
#include "data/StoreFixture.h"
#include "data/cache/TDailyKey.h"
#include "data/cache/TStocklyEntry.h"
#include "data/disk/KxDisk.h"
#include "kxlib/KxException.h"
#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/NoPermissionOverride.h"

namespace {

using namespace client2::data;
using namespace storetest;

static_assert(!std::is_copy_constructible<KxData>::value && !std::is_copy_assignable<KxData>::value,
              "two copies would free the same caches");

using Points = std::vector<TStocklyDataItem<double>>;
using Values = std::map<std::string, int>;

// Descriptors of this process open on the file.
int openDescriptors(const std::string &path)
{
    const std::filesystem::path target = std::filesystem::canonical(path);
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == target)
            ++count;
    }
    return count;
}

class KxDataTest : public StoreTest
{
protected:
    static RequestParam minute(int start, int end, int day = kYesterday)
    {
        return RequestParam("SH", "600000", kMinute, kPrice, day + start, day + end);
    }

    static RequestParam dayBars(int date)
    {
        return RequestParam(DAILY_SECTORLIST, "SH", {}, kDayBar, kVolume, date);
    }

    // What the store holds after the facade: history of yesterday, a day-bar
    // day and today's real-time series.
    void feed(KxData &data)
    {
        data.onHistoryData(minute(100, 300), Points {{kYesterday + 100, 1.5}, {kYesterday + 200, 2.5}});
        data.onHistoryData(dayBars(kYesterday), Values {{"600000", 100}, {"600001", 200}});
        data.onHistoryData(minute(100, 86399, kToday), Points {{kToday + 100, 9.5}});
    }

    Points points(KxData &data, const RequestParam &param)
    {
        Points out;
        data.requestData(param, out);
        return out;
    }

    std::vector<std::pair<std::string, int>> rows(KxData &data, const RequestParam &param)
    {
        std::vector<std::pair<std::string, int>> out;
        data.requestData(param, out);
        return out;
    }
};

TEST_F(KxDataTest, BeforeInitNothingAnswers)
{
    KxData data;
    const RequestParam time("SH", "600000", kDayBar, 0, kYesterday, kToday);
    EXPECT_TRUE(data.getChecksum(time).empty());
    EXPECT_TRUE(data.genRequestParam(time).empty());
    std::vector<TStocklyDataItem<int>> points {{1, 2}};
    data.requestData(time, points);
    EXPECT_EQ(points, (std::vector<TStocklyDataItem<int>> {{1, 2}}));
    data.onHistoryData(time, std::vector<TStocklyDataItem<int>> {{kToday, 1}});
    data.saveToDisk();
    EXPECT_FALSE(data.getDisk()->isWorking());
}

TEST_F(KxDataTest, InitOpensTheStoreWithItsTwelveTables)
{
    EXPECT_TRUE(m_data->getDisk()->isWorking());
    const std::vector<std::string> expected {"t_daily_double",    "t_daily_int",    "t_daily_string",
                                             "t_daily_vdouble",   "t_daily_vint",   "t_daily_vstring",
                                             "t_stockly_double",  "t_stockly_int",  "t_stockly_string",
                                             "t_stockly_vdouble", "t_stockly_vint", "t_stockly_vstring"};
    EXPECT_EQ(tableNames(storePath()), expected);
}

TEST_F(KxDataTest, AFreshStoreAnswersSavedHistoryFromDiskButNotTodaysRealTimeSeries)
{
    feed(*m_data);
    m_data->saveToDisk();
    const std::string todayKey = "SH-600000-20-1-" + std::to_string(kToday);
    EXPECT_EQ(storedKeys(storePath(), "t_stockly_double"),
              std::vector<std::string> {"SH-600000-20-1-" + std::to_string(kYesterday)});
    m_data.reset();

    // Even a record for today's series stays unread.
    std::vector<std::uint8_t> record;
    std::int32_t pos = 0;
    TStocklyEntry<double> entry;
    entry.segments[{kToday + 100, kToday + 100}] = Points {{kToday + 100, 9.5}};
    entry.encode(record, pos);
    putRow(storePath(), "t_stockly_double", todayKey, record);
    const std::int64_t savedRow
        = rowIdOf(storePath(), "t_stockly_double", "SH-600000-20-1-" + std::to_string(kYesterday));

    auto fresh = openStore(dirWithSlash());
    EXPECT_EQ(points(*fresh, minute(1, 86399)), (Points {{kYesterday + 100, 1.5}, {kYesterday + 200, 2.5}}));
    EXPECT_TRUE(fresh->genRequestParam(minute(100, 300)).empty());
    EXPECT_EQ(rows(*fresh, dayBars(kYesterday)),
              (std::vector<std::pair<std::string, int>> {{"600000", 100}, {"600001", 200}}));
    EXPECT_TRUE(fresh->genRequestParam(dayBars(kYesterday)).empty());
    EXPECT_TRUE(points(*fresh, minute(1, 86399, kToday)).empty());
    EXPECT_EQ(fresh->genRequestParam(minute(1, 86399, kToday)),
              std::vector<RequestParam> {minute(1, 86399, kToday)});

    // What was read and did not change is not written back.
    fresh->saveToDisk();
    EXPECT_EQ(rowIdOf(storePath(), "t_stockly_double", "SH-600000-20-1-" + std::to_string(kYesterday)),
              savedRow);
}

TEST_F(KxDataTest, TheDestructorSavesAndClosesTheStore)
{
    feed(*m_data);
    EXPECT_GE(openDescriptors(storePath()), 1);
    m_data.reset();
    EXPECT_EQ(openDescriptors(storePath()), 0);
    EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), 1u);
    EXPECT_EQ(storedKeys(storePath(), "t_stockly_double").size(), 1u);
}

TEST_F(KxDataTest, AfterClosingDataIsAnsweredFromMemoryAndNothingIsSaved)
{
    m_data->closeDiskDB();
    EXPECT_FALSE(m_data->getDisk()->isWorking());
    feed(*m_data);
    EXPECT_EQ(points(*m_data, minute(1, 86399)).size(), 2u);
    m_data->saveToDisk();
    m_data.reset();
    EXPECT_TRUE(storedKeys(storePath(), "t_daily_int").empty());
    EXPECT_TRUE(storedKeys(storePath(), "t_stockly_double").empty());
}

// Another folder (another account's) takes the store: what the caches took
// since the last save goes first into the store before, whose quotes they
// are; the new store takes only what comes after, and the caches keep
// their data. What the store before does not take (a refused save, which
// says why, or a store that never opened) is dropped from the caches,
// never written into the new store; the server sends it again.
TEST_F(KxDataTest, ASecondInitSavesIntoTheStoreBeforeThenReopensAndKeepsTheCaches)
{
    const std::string userDir = dirWithSlash() + "users/alice/";
    const std::string userStore = userDir + "data.dat";
    const std::string closedDir = dirWithSlash() + "closed/";
    enum Before { Takes, Refuses, NeverOpened };
    const std::pair<Before, const char *> cases[] = {
        {Takes, "the store before takes them"},
        {Refuses, "the store before refuses"},
        {NeverOpened, "the store before never opened"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        const Before before = c.first;
        if (before == NeverOpened) {
            // A folder where its file should be: SQLite cannot open it.
            std::filesystem::create_directories(closedDir + "data.dat");
            m_data = openStore(closedDir);
            ASSERT_FALSE(m_data->getDisk()->isWorking());
        } else {
            m_data = openStore(dirWithSlash());
            ASSERT_TRUE(execute(storePath(), "delete from t_daily_int"));
        }
        if (before == Refuses)
            ASSERT_TRUE(execute(storePath(),
                                "create trigger refuse before insert on t_daily_int "
                                "begin select raise(abort, 'refused'); end"));
        feed(*m_data);
        std::string previousFailure;
        EXPECT_TRUE(m_data->init(userDir, &previousFailure));
        EXPECT_EQ(m_data->getDisk()->path(), userStore);
        EXPECT_EQ(tableNames(userStore).size(), 12u);
        // The other caches' rows are saved whatever one table did, and
        // stay in memory.
        EXPECT_EQ(points(*m_data, minute(1, 86399)).size(), before == NeverOpened ? 0u : 2u);
        if (before != NeverOpened) {
            EXPECT_EQ(storedKeys(storePath(), "t_stockly_double").size(), 1u);
            EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), before == Takes ? 1u : 0u);
        }
        // What the store before did not take is gone from memory too.
        EXPECT_EQ(rows(*m_data, dayBars(kYesterday)).size(), before == Takes ? 2u : 0u);
        if (before == Refuses)
            EXPECT_NE(previousFailure.find("refused"), std::string::npos) << previousFailure;
        else
            EXPECT_EQ(previousFailure, "");

        EXPECT_TRUE(m_data->saveToDisk());
        EXPECT_TRUE(storedKeys(userStore, "t_daily_int").empty());
        EXPECT_TRUE(storedKeys(userStore, "t_stockly_double").empty());
        m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600000", 7}});
        EXPECT_TRUE(m_data->saveToDisk());
        EXPECT_EQ(storedKeys(userStore, "t_daily_int").size(), 1u);
        if (before != NeverOpened)
            EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), before == Takes ? 1u : 0u);

        // The same folder again (the day's reload) keeps the store open.
        EXPECT_TRUE(m_data->init(userDir));
        EXPECT_EQ(m_data->getDisk()->path(), userStore);
        m_data.reset();
        ASSERT_TRUE(std::filesystem::remove_all(userDir) > 0);
        execute(storePath(), "drop trigger if exists refuse");
    }
}

// A store found damaged while open, which cannot be made anew (its damaged
// file cannot be moved aside), is closed: the quotes it had taken went with
// it, so a switch to another account's folder drops them from the caches
// like any the store did not take. None of them, nor any of the session's,
// reaches the new account's store, which takes only what comes after; the
// damaged file stays where it was.
TEST_F(KxDataTest, QuotesOfAStoreClosedAfterDamageNeverReachTheNextAccountsStore)
{
    const std::string userDir = dirWithSlash() + "users/bob/";
    const std::string userStore = userDir + "data.dat";
    for (const DamageCase &damage : kDamages) {
        SCOPED_TRACE(damage.name);
        m_data.reset();
        std::filesystem::remove_all(userDir);
        std::filesystem::remove(storePath());
        m_data = openStore(dirWithSlash());
        feed(*m_data);
        ASSERT_TRUE(m_data->saveToDisk());
        ASSERT_EQ(storedKeys(storePath(), "t_daily_int").size(), 1u);
        ASSERT_EQ(storedKeys(storePath(), "t_stockly_double").size(), 1u);

        ASSERT_TRUE(std::filesystem::create_directories(storePath() + ".damaged/inside"));
        ASSERT_TRUE(damageStore(storePath(), damage.damage));
        const std::vector<char> damaged = fileBytes(storePath());
        testing::internal::CaptureStdout();
        m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600000", 7}});
        EXPECT_FALSE(m_data->saveToDisk());
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(m_data->getDisk()->isWorking());

        EXPECT_TRUE(m_data->init(userDir));
        EXPECT_TRUE(rows(*m_data, dayBars(kYesterday)).empty());
        EXPECT_TRUE(rows(*m_data, dayBars(kTwoDaysAgo)).empty());
        EXPECT_TRUE(points(*m_data, minute(1, 86399)).empty());
        EXPECT_TRUE(m_data->saveToDisk());
        EXPECT_TRUE(storedKeys(userStore, "t_daily_int").empty());
        EXPECT_TRUE(storedKeys(userStore, "t_stockly_double").empty());
        m_data->onHistoryData(dayBars(kYesterday), Values {{"600002", 9}});
        EXPECT_TRUE(m_data->saveToDisk());
        EXPECT_EQ(storedKeys(userStore, "t_daily_int").size(), 1u);
        EXPECT_EQ(rows(*m_data, dayBars(kYesterday)),
                  (std::vector<std::pair<std::string, int>> {{"600002", 9}}));
        EXPECT_EQ(fileBytes(storePath()), damaged);
        std::filesystem::remove_all(storePath() + ".damaged");
    }
}

// A switch keeps in the caches the quotes the store before took, as that
// store's. When the next account's store is made anew after damage, met at
// the switch's open, by a save while it is open, or at a later init once
// its damaged file can be moved aside, none of them reaches it: it takes
// what the session got after the switch, and the store before keeps its
// rows.
TEST_F(KxDataTest, QuotesOfTheStoreBeforeNeverReachTheNextAccountsStoreMadeAnew)
{
    const std::string userDir = dirWithSlash() + "users/bob/";
    const std::string userStore = userDir + "data.dat";
    const std::string blocker = userStore + ".damaged/inside";
    enum Met { AtTheSwitch, WhileOpen, AtALaterInit };
    const std::pair<Met, const char *> mets[] = {
        {AtTheSwitch, "met at the switch"},
        {WhileOpen, "met while open"},
        {AtALaterInit, "made anew at a later init"},
    };
    const std::string afterTheSwitch = TDailyKey("SH", kDayBar, kVolume, kTwoDaysAgo).toString();
    for (const DamageCase &damage : kDamages) {
        for (const auto &met : mets) {
            SCOPED_TRACE(std::string(damage.name) + ", " + met.second);
            m_data.reset();
            std::filesystem::remove_all(userDir);
            std::filesystem::remove(storePath());
            // The next account's store, from a session of its own.
            {
                auto next = openStore(userDir);
                next->onHistoryData(dayBars(kToday - 5 * 86400), Values {{"600000", 1}});
                ASSERT_TRUE(next->saveToDisk());
            }
            if (met.first != WhileOpen)
                ASSERT_TRUE(damageStore(userStore, damage.damage));
            if (met.first == AtALaterInit)
                ASSERT_TRUE(std::filesystem::create_directories(blocker));
            m_data = openStore(dirWithSlash());
            feed(*m_data);
            ASSERT_TRUE(m_data->saveToDisk());

            testing::internal::CaptureStdout();
            std::string previousFailure;
            m_data->init(userDir, &previousFailure);
            EXPECT_EQ(previousFailure, "");
            m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600000", 7}});
            // Overwritten pages are met by the first statement that reads them.
            m_data->saveToDisk();
            if (met.first == WhileOpen) {
                ASSERT_TRUE(damageStore(userStore, damage.damage));
                m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600001", 8}});
                EXPECT_TRUE(m_data->saveToDisk());
            }
            if (met.first == AtALaterInit) {
                EXPECT_FALSE(m_data->getDisk()->isWorking());
                std::filesystem::remove_all(userStore + ".damaged");
                EXPECT_TRUE(m_data->init(userDir));
                m_data->saveToDisk();
            }
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(m_data->getDisk()->isWorking());
            EXPECT_TRUE(m_data->saveToDisk());
            EXPECT_TRUE(std::filesystem::exists(userStore + ".damaged"));

            EXPECT_EQ(storedKeys(userStore, "t_daily_int"), std::vector<std::string> {afterTheSwitch});
            EXPECT_TRUE(storedKeys(userStore, "t_stockly_double").empty());
            EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), 1u);
            EXPECT_EQ(storedKeys(storePath(), "t_stockly_double").size(), 1u);
            // The caches still answer with them.
            EXPECT_EQ(rows(*m_data, dayBars(kYesterday)).size(), 2u);
            EXPECT_EQ(points(*m_data, minute(1, 86399)).size(), 2u);
        }
    }
}

// A store found damaged, at its open (a damaged file from an earlier run)
// or at a save (damaged while open), is made anew and takes every quote of
// the session, those saved into the damaged file before among them: the
// save says it worked, with no failure to tell; the damaged file is kept
// aside.
TEST_F(KxDataTest, ADamagedStoreIsMadeAnewAndTakesTheSessionsQuotes)
{
    for (const DamageCase &damage : kDamages) {
        for (const bool whileOpen : {false, true}) {
            SCOPED_TRACE(std::string(damage.name) + (whileOpen ? ", while open" : ", at the open"));
            m_data.reset();
            std::filesystem::remove(storePath());
            std::filesystem::remove(storePath() + ".damaged");
            m_data = openStore(dirWithSlash());
            feed(*m_data);
            ASSERT_TRUE(m_data->saveToDisk());
            if (whileOpen)
                m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600000", 7}});
            else
                m_data.reset();
            ASSERT_TRUE(damageStore(storePath(), damage.damage));
            kxtest::LogCapture log({"KxStdFile"});
            testing::internal::CaptureStdout();
            if (whileOpen) {
                // A change of an entry in memory: no read meets the damage
                // before the save's first write does.
                m_data->onHistoryData(dayBars(kYesterday), Values {{"600000", 300}});
            } else {
                m_data = openStore(dirWithSlash());
                EXPECT_TRUE(m_data->getDisk()->isWorking());
                feed(*m_data);
                m_data->onHistoryData(dayBars(kTwoDaysAgo), Values {{"600000", 7}});
            }
            EXPECT_TRUE(m_data->saveToDisk());
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(m_data->storeFailure(), "");
            EXPECT_FALSE(m_data->getDisk()->failedToOpen());
            EXPECT_EQ(m_data->getDisk()->renewals(), 1u);
            EXPECT_TRUE(log.matching("Quotes not saved").empty());
            EXPECT_FALSE(log.matching("moved aside as " + storePath() + ".damaged").empty());
            EXPECT_TRUE(std::filesystem::exists(storePath() + ".damaged"));
            EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), 2u);
            EXPECT_EQ(storedKeys(storePath(), "t_stockly_double").size(), 1u);
            // What the new store holds is what the session has.
            m_data.reset();
            m_data = openStore(dirWithSlash());
            EXPECT_EQ(points(*m_data, minute(1, 86399)).size(), 2u);
            EXPECT_EQ(rows(*m_data, dayBars(kTwoDaysAgo)).size(), 1u);
        }
    }
}

// A save that fails on a full disk (a file size limit below the store's
// size) says so, logged as an error with SQLite's reason, whether a write
// or the commit of a cache's pass finds no room, in an intraday cache or a
// day-bar one; the store keeps what it had, and the next save with room
// writes it all.
TEST_F(KxDataTest, ASaveThatFailsSaysWhyAndTheNextOneWritesItAll)
{
    struct Case
    {
        const char *name;
        // Room for nothing, or for the journal of the pages a pass changes
        // but none for the pages it adds.
        bool roomForTheJournal;
        bool intraday;
    };
    const Case cases[] = {
        {"a write of an intraday cache", false, true},
        {"the commit of an intraday cache", true, true},
        {"a write of a day-bar cache", false, false},
        {"the commit of a day-bar cache", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_data.reset();
        ASSERT_TRUE(std::filesystem::remove(storePath()));
        m_data = openStore(dirWithSlash());
        // A record of long texts: it needs pages the store does not have yet.
        const char *table = c.intraday ? "t_stockly_string" : "t_daily_string";
        if (c.intraday) {
            std::vector<TStocklyDataItem<std::string>> texts;
            for (int i = 0; i < 64; ++i)
                texts.push_back({kYesterday + 60 * i, std::string(1024, static_cast<char>('a' + i % 26))});
            m_data->onHistoryData(
                RequestParam("SH", "600000", kMinute, kFlag, kYesterday, kYesterday + 86399), texts);
        } else {
            m_data->onHistoryData(
                RequestParam(DAILY_SECTORLIST, "SH", {}, kDayBar, kFlag, kYesterday),
                std::map<std::string, std::string> {{"600000", std::string(64 * 1024, 'x')}});
        }

        kxtest::LogCapture log({"KxStdFile"});
        {
            kxtest::FileSizeLimit full(c.roomForTheJournal ? std::filesystem::file_size(storePath()) : 1024);
            ASSERT_TRUE(full.applied());
            EXPECT_FALSE(m_data->saveToDisk());
        }
        EXPECT_FALSE(m_data->storeFailure().empty());
        EXPECT_EQ(log.matching("\"COMMIT\" failed").empty(), !c.roomForTheJournal);
        const auto told = log.matching("Quotes not saved");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].level, log4cxx::Level::ERROR_INT);
        EXPECT_NE(told[0].message.find(storePath()), std::string::npos) << told[0].message;
        EXPECT_NE(told[0].message.find(m_data->storeFailure()), std::string::npos) << told[0].message;
        EXPECT_TRUE(storedKeys(storePath(), table).empty());

        log.clear();
        EXPECT_TRUE(m_data->saveToDisk());
        EXPECT_TRUE(log.matching("Quotes not saved").empty());
        EXPECT_EQ(storedKeys(storePath(), table).size(), 1u);
    }
}

// A store file the process cannot write fails its open: the init says so,
// and every save until a close asked for, with the open's reason; a later
// init opens it once it can be written.
TEST_F(KxDataTest, AStoreThatCannotBeWrittenFailsItsOpenAndItsSaves)
{
    m_data.reset();
    ASSERT_EQ(chmod(storePath().c_str(), 0444), 0);
    kxtest::NoPermissionOverride asAnyUser;
    auto data = openStore(dirWithSlash());
    EXPECT_FALSE(data->getDisk()->isWorking());
    feed(*data);
    EXPECT_FALSE(data->saveToDisk());
    EXPECT_NE(data->storeFailure().find("readonly"), std::string::npos) << data->storeFailure();
    EXPECT_FALSE(data->init(dirWithSlash()));
    EXPECT_FALSE(data->saveToDisk());

    ASSERT_EQ(chmod(storePath().c_str(), 0644), 0);
    EXPECT_TRUE(data->init(dirWithSlash()));
    EXPECT_TRUE(data->storeFailure().empty());
    EXPECT_TRUE(data->saveToDisk());
    EXPECT_EQ(storedKeys(storePath(), "t_daily_int").size(), 1u);

    // Closed on purpose, the store has nothing waiting for it.
    ASSERT_EQ(chmod(storePath().c_str(), 0444), 0);
    data->closeDiskDB();
    EXPECT_FALSE(data->init(dirWithSlash()));
    data->closeDiskDB();
    EXPECT_TRUE(data->saveToDisk());
}

TEST_F(KxDataTest, ADirectoryThatCannotBeMadeLeavesTheStoreClosed)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("blocker"), "not a directory"));
    kxtest::LogCapture log;
    KxData data;
    data.getHelper()->setClock([] { return std::int64_t(kNow); });
    data.init(dirWithSlash() + "blocker/sub/");
    EXPECT_FALSE(data.getDisk()->isWorking());
    EXPECT_TRUE(log.contains("blocker/sub/"));

    // The caches exist and work from memory; their saves say that the
    // store is missing, and why.
    data.onHistoryData(dayBars(kYesterday), Values {{"600000", 1}});
    EXPECT_EQ(rows(data, dayBars(kYesterday)).size(), 1u);
    EXPECT_FALSE(data.saveToDisk());
    EXPECT_NE(data.storeFailure().find("blocker/sub"), std::string::npos) << data.storeFailure();
}

TEST_F(KxDataTest, AnUnknownMetaPassesTheDefinitionsExceptionOn)
{
    const RequestParam unknown("SH", "600000", 77, 1, kYesterday + 1, kYesterday + 2);
    EXPECT_THROW(m_data->getChecksum(unknown), kxexception::KxException);
    EXPECT_THROW(m_data->genRequestParam(unknown), kxexception::KxException);
}

} // namespace
