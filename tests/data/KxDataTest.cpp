#include "data/KxData.h"

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "data/KxDataHelper.h"
#include "data/StoreFixture.h"
#include "data/cache/TStocklyEntry.h"
#include "data/disk/KxDisk.h"
#include "kxlib/KxException.h"
#include "support/CapturingAppender.h"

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

TEST_F(KxDataTest, ASecondInitReopensTheStoreAndKeepsTheCaches)
{
    feed(*m_data);
    const std::string userDir = dirWithSlash() + "users/alice/";
    m_data->init(userDir);
    EXPECT_TRUE(m_data->getDisk()->isWorking());
    EXPECT_EQ(tableNames(userDir + "data.dat").size(), 12u);
    EXPECT_EQ(points(*m_data, minute(1, 86399)).size(), 2u);

    m_data->saveToDisk();
    EXPECT_EQ(storedKeys(userDir + "data.dat", "t_daily_int").size(), 1u);
    EXPECT_TRUE(storedKeys(storePath(), "t_daily_int").empty());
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

    // The caches exist and work from memory.
    data.onHistoryData(dayBars(kYesterday), Values {{"600000", 1}});
    EXPECT_EQ(rows(data, dayBars(kYesterday)).size(), 1u);
    data.saveToDisk();
}

TEST_F(KxDataTest, AnUnknownMetaPassesTheDefinitionsExceptionOn)
{
    const RequestParam unknown("SH", "600000", 77, 1, kYesterday + 1, kYesterday + 2);
    EXPECT_THROW(m_data->getChecksum(unknown), kxexception::KxException);
    EXPECT_THROW(m_data->genRequestParam(unknown), kxexception::KxException);
}

} // namespace
