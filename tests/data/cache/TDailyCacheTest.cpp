/*
 * Drives the daily values through the facade and checks what comes back as rows, follow-up
 * requests and checksums, and what reaches the store file. Values arrive as history answers, key
 * frames or increases, and they meet in one entry for a market, meta, field and day. What happens
 * to an arriving value depends on its time and type: it may be stored as it is, added to a key
 * frame or added to the entry. Entries reach the file when saveToDisk runs, so the tests call it
 * before they look there with SQLite.
 */
#include "data/cache/TDailyCache.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/KxData.h"
#include "data/StoreFixture.h"
#include "data/fast/SeriesCodec.h"

namespace {

using namespace client2::data;
using namespace storetest;
using ::data::fast::SeriesCodec;

using Rows = std::vector<std::pair<std::string, int>>;
using Values = std::map<std::string, int>;

// Day-bar behaviour through the facade: volumes (int, unit 100) unless
// stated.
class DailyTest : public StoreTest
{
protected:
    // The date may be the day's first second, a number such as 20120104 or a time within the day.
    // It is passed on unchanged as both start and end.
    static RequestParam byList(const std::vector<std::string> &codes, int date, int metaId = kDayBar,
                               int fieldId = kVolume, const std::string &market = "SH")
    {
        return RequestParam(DAILY_STOCKLIST, market, codes, metaId, fieldId, date);
    }

    static RequestParam bySector(const std::vector<std::string> &sectors, int date, int metaId = kDayBar,
                                 int fieldId = kVolume, const std::string &market = "SH")
    {
        return RequestParam(DAILY_SECTORLIST, market, sectors, metaId, fieldId, date);
    }

    // The output starts with a stale row, so an answer that adds to it without clearing it fails
    // the comparison, also where no rows are expected. T has to match the type of the field asked
    // for.
    template<typename T = int> std::vector<std::pair<std::string, T>> rows(const RequestParam &param)
    {
        std::vector<std::pair<std::string, T>> out {{"stale", T()}};
        m_data->requestData(param, out);
        return out;
    }

    // Fills both markets for the same day, so that a request which mixes them up returns a wrong
    // row. The sector code XXXXXX stands for the whole market.
    void storeYesterday()
    {
        m_data->onHistoryData(bySector({"XXXXXX"}, kYesterday),
                              Values {{"600000", 100}, {"600001", 200}, {"600002", 300}});
        m_data->onHistoryData(bySector({"XXXXXX"}, kYesterday, kDayBar, kVolume, "SZ"),
                              Values {{"000001", 50}});
    }
};

TEST_F(DailyTest, AnswersByStockListSectorAndWholeMarket)
{
    storeYesterday();
    const Rows all {{"600000", 100}, {"600001", 200}, {"600002", 300}};
    struct Case
    {
        const char *name;
        RequestParam param;
        Rows expected;
    };
    // Rows come back in code order, whatever the order of the request, and a code named twice
    // gives one row. Codes and sectors that are not known are skipped without spoiling the rest.
    // An empty sector list means the whole market, while a sector with no member in the market
    // gives nothing.
    const Case cases[] = {
        {"listed stocks",
         byList({"600002", "600000", "699999", "600000"}, kYesterday),
         {{"600000", 100}, {"600002", 300}}},
        {"stocks the day lacks", byList({"699999"}, kYesterday), {}},
        {"sector", bySector({"B0001"}, kYesterday), {{"600001", 200}}},
        {"sector in its other market",
         bySector({"B0001"}, kYesterday, kDayBar, kVolume, "SZ"),
         {{"000001", 50}}},
        {"sector of another market", bySector({"B0002"}, kYesterday), {}},
        {"sectors, one unknown", bySector({"B0009", "B0001"}, kYesterday), {{"600001", 200}}},
        {"no sector", bySector({}, kYesterday), all},
        {"whole market", bySector({"XXXXXX"}, kYesterday), all},
        {"day not held", byList({"600000"}, kTwoDaysAgo), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(c.param), c.expected);
    }
}

// Four ways to write one day: its first second, the date as a number, one hour later, and its last
// second, 86399 being one less than the length of a day.
TEST_F(DailyTest, ARequestFindsItsDayWhateverFormItsStartTakes)
{
    // Each form stores and each form reads the same day.
    const int forms[] = {kYesterday, 20120104, kYesterday + 3600, kYesterday + 86399};
    for (int stored : forms) {
        m_data->clearRTData(0, std::string());
        // The values are 400, 104, 0 and 799 in turn, so a value left over from an earlier round
        // would not match.
        m_data->onHistoryData(bySector({"XXXXXX"}, stored), Values {{"600000", stored % 1000}});
        for (int asked : forms) {
            SCOPED_TRACE(testing::Message() << "stored " << stored << ", asked " << asked);
            EXPECT_EQ(rows(byList({"600000"}, asked)), (Rows {{"600000", stored % 1000}}));
            // A past day that is held needs no further request, whichever form asks for it.
            EXPECT_TRUE(m_data->genRequestParam(byList({"600000"}, asked)).empty());
            EXPECT_EQ(m_data->getChecksum(byList({"600000"}, asked)),
                      m_data->getChecksum(byList({"600000"}, kYesterday)));
        }
    }
}

// A request for two stocks is widened to the whole market, so that one answer serves later
// requests for other stocks of that day.
TEST_F(DailyTest, AnUncachedPastDayIsAskedForTheWholeMarket)
{
    RequestParam param = byList({"600000", "600001"}, kTwoDaysAgo);
    // An end that differs from the start shows that widening changes the type and the codes and
    // leaves both times as they were given.
    param.end = kTwoDaysAgo + 5;
    RequestParam expected = param;
    expected.type = DAILY_SECTORLIST;
    expected.codes = {"XXXXXX"};
    EXPECT_EQ(m_data->genRequestParam(param), std::vector<RequestParam> {expected});

    // An empty answer is an answer too: the day is not asked for again.
    m_data->onHistoryData(expected, Values());
    EXPECT_TRUE(m_data->genRequestParam(param).empty());
    EXPECT_TRUE(rows(param).empty());
}

// Without a key frame the request goes out unchanged. With one, start and end both become the time
// of the frame, so that the answer can be counted from it.
TEST_F(DailyTest, TheCurrentDayOfARealTimeMetaIsAskedFromItsKeyFrame)
{
    const RequestParam today = byList({"600000"}, kToday, kMinute);
    EXPECT_EQ(m_data->genRequestParam(today), std::vector<RequestParam> {today});
    // Unlike a past day, the current day is asked for again even after an answer, as its values
    // can still change.
    m_data->onHistoryData(today, Values {{"600000", 1}});
    EXPECT_EQ(m_data->genRequestParam(today), std::vector<RequestParam> {today});

    m_data->onKeyFrameData("SH", kMinute, kVolume, kToday + 36000, Values {{"600000", 100}});
    RequestParam fromFrame = today;
    fromFrame.start = kToday + 36000;
    fromFrame.end = kToday + 36000;
    EXPECT_EQ(m_data->genRequestParam(today), std::vector<RequestParam> {fromFrame});
    // The start asked for, 40000 seconds into the day, is later than the frame at 36000, and the
    // request still goes back to the frame.
    EXPECT_EQ(m_data->genRequestParam(byList({"600000"}, kToday + 40000, kMinute)).front().start,
              kToday + 36000);

    // Once the frame is gone there is nothing to count from, and the request goes out as it came.
    m_data->clearKeyFrameData();
    EXPECT_EQ(m_data->genRequestParam(today), std::vector<RequestParam> {today});
}

TEST_F(DailyTest, AnAnswerForAKeyFramesTimeCountsFromTheSnapshot)
{
    const int frameTime = kToday + 36000;
    m_data->onKeyFrameData("SH", kMinute, kVolume, frameTime, Values {{"600000", 100}, {"600002", 7}});
    // The start equals the time of the frame, which is what makes the values count from it.
    m_data->onHistoryData(byList({"600000", "600001"}, frameTime, kMinute),
                          Values {{"600000", 5}, {"600001", 9}});
    // 600000 becomes 100 + 5 = 105, while 600001 is not in the frame and keeps its 9. 600002 is in
    // the frame but not in the answer, so it gets no row.
    EXPECT_EQ(rows(bySector({}, kToday, kMinute)), (Rows {{"600000", 105}, {"600001", 9}}));

    // Another time of the day stores the values as they are.
    m_data->onHistoryData(byList({"600000"}, frameTime + 60, kMinute), Values {{"600000", 1}});
    // The answer was for 60 seconds after the frame, so the result is 1 and not 101. Asking with
    // the frame's time changes nothing, because reading looks at the day alone.
    EXPECT_EQ(rows(byList({"600000"}, frameTime, kMinute)), (Rows {{"600000", 1}}));

    // Texts are replaced, not added.
    m_data->onKeyFrameData("SH", kMinute, kFlag, frameTime,
                           std::map<std::string, std::string> {{"600000", "a"}});
    m_data->onHistoryData(byList({"600000"}, frameTime, kMinute, kFlag),
                          std::map<std::string, std::string> {{"600000", "b"}});
    EXPECT_EQ(rows<std::string>(byList({"600000"}, kToday, kMinute, kFlag)),
              (std::vector<std::pair<std::string, std::string>> {{"600000", "b"}}));
}

// Increases carry no date and go to the current day of the clock.
TEST_F(DailyTest, IncreasesAddUpNumbersAndReplaceEverythingElse)
{
    m_data->onHistoryData(byList({"600000"}, kToday, kMinute), Values {{"600000", 10}});
    m_data->onIncreaseData("SH", kMinute, kVolume, Values {{"600000", 5}});
    // The list form keeps the first value of a code named twice.
    m_data->onIncreaseData("SH", kMinute, kVolume, Rows {{"600000", 3}, {"600003", 4}, {"600000", 100}});
    // 600000 adds up to 10 + 5 + 3 = 18, with the later 100 ignored. 600003 had no value before
    // and starts at 4.
    EXPECT_EQ(rows(bySector({}, kToday, kMinute)), (Rows {{"600000", 18}, {"600003", 4}}));

    // No history came first here, so an increase can also start an entry. 1.5, 2.25 and their sum
    // are exact in binary, which allows an exact comparison.
    m_data->onIncreaseData("SH", kMinute, kPrice, std::map<std::string, double> {{"600000", 1.5}});
    m_data->onIncreaseData("SH", kMinute, kPrice, std::map<std::string, double> {{"600000", 2.25}});
    EXPECT_EQ(rows<double>(byList({"600000"}, kToday, kMinute, kPrice)),
              (std::vector<std::pair<std::string, double>> {{"600000", 3.75}}));

    using Texts = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // The second list takes the place of the first as a whole; the two are not joined.
    m_data->onIncreaseData("SH", kMinute, kNames, Texts {{"600000", {"x"}}});
    m_data->onIncreaseData("SH", kMinute, kNames, Texts {{"600000", {"y", "z"}}});
    EXPECT_EQ(rows<std::vector<std::string>>(byList({"600000"}, kToday, kMinute, kNames)),
              (Texts {{"600000", {"y", "z"}}}));
}

TEST_F(DailyTest, ChecksumsAreSha1OfTheCodeAndValueColumns)
{
    storeYesterday();
    const SeriesCodec codec(0);
    // The digest covers the column of codes followed by the column of values, encoded with the
    // field's unit of 100. 600001 is held too but was not asked for, so it must not enter.
    std::vector<std::uint8_t> expected;
    codec.writeStringVector(expected, {"600000", "600002"});
    codec.encodeIntSeries(expected, {100, 300}, 100, 0);
    EXPECT_EQ(m_data->getChecksum(byList({"600000", "600002"}, kYesterday)), opensslSha1(expected));

    // The time field stands for itself: the code column twice.
    m_data->onHistoryData(bySector({}, kYesterday, kDayBar, 0), Values {{"600000", kYesterday}});
    std::vector<std::uint8_t> codes;
    codec.writeStringVector(codes, {"600000"});
    std::vector<std::uint8_t> twice = codes;
    twice.insert(twice.end(), codes.begin(), codes.end());
    EXPECT_EQ(m_data->getChecksum(bySector({}, kYesterday, kDayBar, 0)), opensslSha1(twice));

    // A request that matches no stock still has a checksum, taken over two empty columns, and not
    // an empty string.
    std::vector<std::uint8_t> empty;
    codec.writeStringVector(empty, {});
    codec.encodeIntSeries(empty, {}, 100, 0);
    EXPECT_EQ(m_data->getChecksum(byList({"699999"}, kYesterday)), opensslSha1(empty));
}

// The form of the start decides what a mismatch drops. A day start or a date drops the day and
// keeps the key frame, and a time within the day does the opposite.
TEST_F(DailyTest, AChecksumMismatchDropsTheDayOrTheKeyFrame)
{
    // As long as a SHA-1 digest, so that it differs by content and not by length.
    const std::string wrong(20, 'x');
    struct Case
    {
        const char *name;
        int start;
        bool dropsDay;
    };
    const Case cases[] = {
        {"day start", kYesterday, true},
        {"date", 20120104, true},
        {"time within the day", kYesterday + 36000, false},
    };
    // Keys in the file join market, meta, field and the first second of the day with dashes, also
    // when the request gave the day as a date.
    const std::string key = "SH-10001-2-" + std::to_string(kYesterday);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_data->clearRTData(0, std::string());
        storeYesterday();
        // The 1 in this frame is a marker: the last check of the loop adds to it if the frame is
        // still there.
        m_data->onKeyFrameData("SH", kDayBar, kVolume, kYesterday + 36000, Values {{"600000", 1}});
        m_data->saveToDisk();
        // Makes sure the row was written. Otherwise finding it gone later would prove nothing.
        ASSERT_NE(rowIdOf(storePath(), "t_daily_int", key), -1);

        const RequestParam param = byList({"600000"}, c.start);
        // A checksum that matches must leave the day in place.
        m_data->onChecksum(param, m_data->getChecksum(param));
        EXPECT_EQ(rows(param).size(), 1u);

        m_data->onChecksum(param, wrong);
        EXPECT_EQ(rows(param).empty(), c.dropsDay);
        // The row leaves the file together with the day, without another save. If it stayed, the
        // dropped values could be loaded again.
        EXPECT_EQ(rowIdOf(storePath(), "t_daily_int", key) == -1, c.dropsDay);
        // A key frame makes an answer for its time count from it.
        m_data->onHistoryData(byList({"600000"}, kYesterday + 36000), Values {{"600000", 5}});
        // Where the day was dropped the frame survived, and the answer gives 1 + 5 = 6. Where the
        // frame was dropped, the 5 is stored as it is and replaces the 100.
        EXPECT_EQ(rows(param), (Rows {{"600000", c.dropsDay ? 6 : 5}}));
    }
}

// The entries cover both sides of each rule: the stock list and the real-time meta are kept for
// yesterday but not for today, while day bars are kept for today as well.
TEST_F(DailyTest, SavingSkipsTodaysRealTimeEntriesAndReferenceListsAndUnchangedOnes)
{
    using Texts = std::map<std::string, std::string>;
    m_data->onHistoryData(bySector({}, kYesterday, kStockList, kFlag), Texts {{"600000", "A"}});
    m_data->onHistoryData(bySector({}, kToday, kStockList, kFlag), Texts {{"600000", "A"}});
    m_data->onHistoryData(bySector({}, kYesterday, kMinute), Values {{"600000", 1}});
    m_data->onHistoryData(bySector({}, kToday, kMinute), Values {{"600000", 1}});
    m_data->onIncreaseData("SH", kMinute, kPrice, std::map<std::string, double> {{"600000", 1}});
    m_data->onHistoryData(bySector({}, kToday, kDayBar), Values {{"600000", 1}});
    // An empty answer is remembered in memory but gets no row, so its key is missing from the list
    // below.
    m_data->onHistoryData(bySector({}, kTwoDaysAgo, kDayBar), Values());
    m_data->saveToDisk();

    EXPECT_EQ(storedKeys(storePath(), "t_daily_string"),
              std::vector<std::string> {"SH-20002-3-" + std::to_string(kYesterday)});
    // The keys are sorted as text, which puts SH-10001 ahead of SH-20.
    EXPECT_EQ(storedKeys(storePath(), "t_daily_int"),
              (std::vector<std::string> {"SH-10001-2-" + std::to_string(kToday),
                                         "SH-20-2-" + std::to_string(kYesterday)}));
    EXPECT_TRUE(storedKeys(storePath(), "t_daily_double").empty());

    // Only a changed entry is written again ("insert or replace" renews the
    // row id).
    const std::string changed = "SH-10001-2-" + std::to_string(kToday);
    const std::string unchanged = "SH-20-2-" + std::to_string(kYesterday);
    // The row ids from the first save are the reference that tells a rewritten row from an
    // untouched one.
    const std::int64_t changedRow = rowIdOf(storePath(), "t_daily_int", changed);
    const std::int64_t unchangedRow = rowIdOf(storePath(), "t_daily_int", unchanged);
    // Adds a stock to the day already saved, which makes that entry due for writing again.
    m_data->onHistoryData(bySector({}, kToday, kDayBar), Values {{"600001", 2}});
    m_data->saveToDisk();
    EXPECT_NE(rowIdOf(storePath(), "t_daily_int", changed), changedRow);
    EXPECT_EQ(rowIdOf(storePath(), "t_daily_int", unchanged), unchangedRow);

    // An emptied table is not filled again with what did not change.
    m_data->clearDiskDB();
    m_data->onHistoryData(bySector({}, kToday, kDayBar), Values {{"600001", 3}});
    m_data->saveToDisk();
    // The SH-20-2 entry was saved earlier and has not changed since, so emptying the table does
    // not bring it back.
    EXPECT_EQ(storedKeys(storePath(), "t_daily_int"), std::vector<std::string> {changed});
}

// A save pass that fails half way leaves the store's rows as they were,
// and the next pass writes again every entry the failed one had taken.
TEST_F(DailyTest, AFailedSavePassKeepsThePreviousRowsAndIsWrittenAgain)
{
    // The first pass succeeds and leaves the two rows that the failed pass must not disturb.
    m_data->onHistoryData(bySector({}, kTwoDaysAgo, kDayBar), Values {{"600000", 1}});
    m_data->onHistoryData(bySector({}, kYesterday, kDayBar), Values {{"600000", 2}});
    m_data->saveToDisk();
    const std::string first = "SH-10001-2-" + std::to_string(kTwoDaysAgo);
    const std::string second = "SH-10001-2-" + std::to_string(kYesterday);
    const std::int64_t firstRow = rowIdOf(storePath(), "t_daily_int", first);
    const std::int64_t secondRow = rowIdOf(storePath(), "t_daily_int", second);
    // A missing row would read as -1 both before and after, and the comparisons below would then
    // hold without showing anything.
    ASSERT_GE(firstRow, 0);
    ASSERT_GE(secondRow, 0);

    // The pass writes the older day first; the younger one is refused.
    ASSERT_TRUE(execute(storePath(),
                        "create trigger refuse before insert on t_daily_int when new.f_key = '" + second
                            + "' begin select raise(abort, 'refused'); end"));
    // Both days change, so both are due in the next pass, and the trigger stops it at the second
    // one.
    m_data->onHistoryData(bySector({}, kTwoDaysAgo, kDayBar), Values {{"600001", 3}});
    m_data->onHistoryData(bySector({}, kYesterday, kDayBar), Values {{"600001", 4}});
    m_data->saveToDisk();
    // The older day had already been written when the pass failed. Its old row id shows that this
    // write was undone together with the rest.
    EXPECT_EQ(rowIdOf(storePath(), "t_daily_int", first), firstRow);
    EXPECT_EQ(rowIdOf(storePath(), "t_daily_int", second), secondRow);

    // No new data arrives before this save, so the rows can be renewed only if the failed pass
    // left both entries marked as unsaved.
    ASSERT_TRUE(execute(storePath(), "drop trigger refuse"));
    m_data->saveToDisk();
    EXPECT_NE(rowIdOf(storePath(), "t_daily_int", first), firstRow);
    EXPECT_NE(rowIdOf(storePath(), "t_daily_int", second), secondRow);
    // The old store has to be destroyed first: with the assignment alone, openStore would run
    // while the old one still had the file open.
    m_data.reset();
    m_data = openStore(dirWithSlash());
    // Read by a new store, so the values come from the file. Each day holds 600000 from the first
    // answer and 600001 from the second, as a later answer adds its stocks to the day and keeps
    // the others.
    EXPECT_EQ(rows(byList({"600000", "600001"}, kTwoDaysAgo)), (Rows {{"600000", 1}, {"600001", 3}}));
    EXPECT_EQ(rows(byList({"600000", "600001"}, kYesterday)), (Rows {{"600000", 2}, {"600001", 4}}));
}

} // namespace
