/*
 * Checks how KxDataHelper answers from two inputs that are installed separately: parsed XML
 * definitions, which give field types and granularity, and reference tables, which give trade days
 * and sector stocks. Each test starts with a helper that has neither, under a fixed clock, and
 * loads what it needs, in several cases after checking the answers without it. The current trading
 * day links the date tests: getDate yields it, and the expectations of isRealTime and needSub are
 * set against it. The last two tests cover replacement: who keeps the tables alive, and
 * definitions swapped while another thread reads them.
 */
#include "data/KxDataHelper.h"

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"

namespace {

using client2::data::DAILY_SECTORLIST;
using client2::data::DAILY_STOCKLIST;
using client2::data::KxDataHelper;
using client2::data::RequestParam;
using ::data::fast::DataType;
using ::data::fast::XmlTemplateParser;

// 2012-01-05 00:00 at UTC+8, and 02:00 that day, which is still 2012-01-04
// in UTC: a day start taken in the wrong zone would differ.
constexpr int kDay = 1325692800;
constexpr int kEarlyMorning = kDay + 7200;

// A field's type attribute refers to a DataType id, so field 1 of struct 100 gets precision 2
// through type 2, and field 6 of struct 20001 gets unit 100 through type 1.
const char kDefinitions[] = R"(<MarketData>
    <DataTypes>
        <DataType id="1" category="int" unit="100"/>
        <DataType id="2" category="double" unit="1" precision="2"/>
    </DataTypes>
    <Structs>
        <Struct id="100" name="Minute" granularity="60">
            <Fields><Field type="2" id="1">Price</Field></Fields>
        </Struct>
        <Struct id="20001" name="PreClose" granularity="-1">
            <Fields><Field type="1" id="6">Volume</Field></Fields>
        </Struct>
    </Structs>
</MarketData>)";

class KxDataHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without this the day fallbacks would follow the machine's date and the fixed
        // expectations would fail.
        m_helper.setClock([] { return std::int64_t(kEarlyMorning); });
    }

    void loadDefinitions()
    {
        auto parser = boost::make_shared<XmlTemplateParser>();
        // A failed ASSERT returns from this function only; the calling test goes on, with no
        // parser set.
        ASSERT_TRUE(parser->parse(kDefinitions));
        m_helper.setParse(parser);
        EXPECT_EQ(m_helper.getParser(), parser);
    }

    void loadReferenceData()
    {
        // The last SH trade date is the day before the clock's day, so an answer from the table
        // can be told from one from the clock. The empty SZ list exercises the fallback, and the
        // repeated 600001 in B00001 shows whether duplicates collapse.
        m_helper.setInitData(
            {{"SH", {kDay - 2 * 86400, kDay - 86400}}, {"SZ", {}}}, {{"SH", {"600000"}}},
            {{"B00001", {{"SH", "600001"}, {"SZ", "000001"}, {"SH", "600000"}, {"SH", "600001"}}},
             {"B00002", {{"SZ", "000002"}}}});
    }

    // GoogleTest builds a new fixture for each test, so no definitions, tables or clock carry over
    // from one test to the next.
    KxDataHelper m_helper;
};

TEST_F(KxDataHelperTest, TimeTagTypeNeedsNoDefinitions)
{
    struct Case
    {
        int metaId;
        int unit;
    };
    // 9999 and 10000 sit on either side of the boundary: up to 9999 the time tag counts in seconds
    // and the meta is real-time, from 10000 it counts in days of 86400 seconds.
    const Case cases[] = {{100, 1}, {9999, 1}, {10000, 86400}, {20001, 86400}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metaId);
        const DataType type = m_helper.getDataType(c.metaId, 0);
        EXPECT_EQ(type.id, 0);
        EXPECT_EQ(type.category, 1);
        EXPECT_EQ(type.precision, 0);
        EXPECT_EQ(type.unit, c.unit);
        EXPECT_EQ(m_helper.isRTMeta(c.metaId), c.unit == 1);
    }
}

TEST_F(KxDataHelperTest, FieldTypesAndGranularityComeFromTheDefinitions)
{
    loadDefinitions();
    // Category "double" reads as 2. The unit comes from the field's DataType here, not from the
    // meta id as it does for field 0, hence 100 for field 6 of meta 20001.
    const DataType price = m_helper.getDataType(100, 1);
    EXPECT_EQ(price.category, 2);
    EXPECT_EQ(price.precision, 2);
    EXPECT_EQ(price.unit, 1);
    EXPECT_EQ(m_helper.getDataType(20001, 6).unit, 100);
    EXPECT_EQ(m_helper.getGranurarity(100), 60);
    EXPECT_EQ(m_helper.getGranurarity(20001), -1);
}

TEST_F(KxDataHelperTest, UnknownMetaOrFieldThrows)
{
    // Returns the text so that the exact wording can be compared. Only KxException is caught;
    // another exception type would leave the lambda and fail the test.
    auto messageOf = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const kxexception::KxException &e) {
            return e.message;
        }
        return std::string("no exception");
    };
    // Before any definitions arrive, nothing can be found.
    EXPECT_EQ(messageOf([&] { m_helper.getDataType(100, 1); }), "无法找到metaId: 100 ！");
    EXPECT_EQ(messageOf([&] { m_helper.getGranurarity(100); }), "无法找到metaId: 100 ！");

    loadDefinitions();
    EXPECT_EQ(messageOf([&] { m_helper.getGranurarity(77); }), "无法找到metaId: 77 ！");
    EXPECT_EQ(messageOf([&] { m_helper.getDataType(77, 1); }), "无法找到metaId: 77 ！");
    // The meta exists here, so the failure is the field's and the message names both ids; an
    // unknown meta is reported alone, whichever field was asked for.
    EXPECT_EQ(messageOf([&] { m_helper.getDataType(100, 9); }), "无法找到field类型: metaId=100 fieldId=9 ！");
}

TEST_F(KxDataHelperTest, CurrentTradingDay)
{
    // Before the reference data: today by the helper's clock, at UTC+8.
    EXPECT_EQ(m_helper.getDate("SH"), kDay);
    EXPECT_EQ(m_helper.getDate("BK"), kDay);

    loadReferenceData();
    EXPECT_EQ(m_helper.getDate("SH"), kDay - 86400);
    // Sectors trade on the Shanghai calendar.
    EXPECT_EQ(m_helper.getDate("BK"), kDay - 86400);
    // An empty or missing list falls back to today.
    EXPECT_EQ(m_helper.getDate("SZ"), kDay);
    EXPECT_EQ(m_helper.getDate("HK"), kDay);

    // Five seconds into the next day must round down to that day's start, and the fallback must
    // read the clock again instead of keeping the day it gave before.
    m_helper.setClock([] { return std::int64_t(kDay + 86400 + 5); });
    EXPECT_EQ(m_helper.getDate("SZ"), kDay + 86400);
}

TEST_F(KxDataHelperTest, RealTimeMeansTheCurrentTradingDay)
{
    loadReferenceData();
    struct Case
    {
        const char *market;
        int time;
        bool expected;
    };
    // A time may be in epoch seconds or a yyyymmdd date. For SH and BK the current day is
    // 2012-01-04, so kDay - 1, its last second, counts and kDay does not. SZ has no trade dates
    // and follows the clock to 2012-01-05, which turns the answer for 20120105 around.
    const Case cases[] = {
        {"SH", kDay - 86400, true},  {"SH", kDay - 1, true}, {"SH", 20120104, true},
        {"BK", kDay - 40000, true},  {"SH", kDay, false},    {"SH", 20120105, false},
        {"SZ", kEarlyMorning, true}, {"SZ", 20120105, true}, {"SZ", kDay - 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.market) + " " + std::to_string(c.time));
        EXPECT_EQ(m_helper.isRealTime(c.market, c.time), c.expected);
    }
}

TEST_F(KxDataHelperTest, SubscriptionsOnlyForRealTimeMetasReachingToday)
{
    // No trade days: the current trading day is kDay.
    const int d = kDay;
    struct Case
    {
        const char *name;
        RequestParam param;
        bool expected;
    };
    // An intraday request must end exactly on the day's last second, d + 86399; one second either
    // way gives false. A daily request only has to end on the current day or later. In both forms
    // a meta that is not real-time, such as 20001, rules a subscription out.
    const Case cases[] = {
        {"IntradayToLastSecond", RequestParam("SH", "600000", 100, 1, -1, d + 86399), true},
        {"IntradayOneSecondShort", RequestParam("SH", "600000", 100, 1, -1, d + 86398), false},
        {"IntradayPastTheDay", RequestParam("SH", "600000", 100, 1, -1, d + 86400), false},
        {"IntradayOfNonRealTimeMeta", RequestParam("SH", "600000", 20001, 1, -1, d + 86399), false},
        {"DailyBeforeToday", RequestParam(DAILY_STOCKLIST, "SH", {"600000"}, 100, 1, d - 1), false},
        {"DailyToday", RequestParam(DAILY_STOCKLIST, "SH", {"600000"}, 100, 1, d), true},
        {"DailyLaterEnd",
         [&] {
             RequestParam p(DAILY_SECTORLIST, "BK", {"B00001"}, 100, 1, d - 86400);
             // Moves the end alone, so the request starts a day back yet reaches past the start of
             // the current day.
             p.end = d + 5;
             return p;
         }(),
         true},
        {"DailyOfNonRealTimeMeta", RequestParam(DAILY_STOCKLIST, "SH", {"600000"}, 20001, 1, d), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_helper.needSub(c.param), c.expected);
    }
}

TEST_F(KxDataHelperTest, SectorStocksOfOneMarket)
{
    EXPECT_TRUE(m_helper.getStockList("SH", "B00001").empty());
    loadReferenceData();
    // The sector lists 600001 twice and before 600000; the set result holds each stock once, in
    // order, and leaves out the SZ entry.
    EXPECT_EQ(m_helper.getStockList("SH", "B00001"), (std::set<std::string> {"600000", "600001"}));
    EXPECT_EQ(m_helper.getStockList("SZ", "B00001"), std::set<std::string> {"000001"});
    EXPECT_TRUE(m_helper.getStockList("SH", "B00002").empty());
    EXPECT_TRUE(m_helper.getStockList("SH", "B09999").empty());

    // New reference data replaces the old as a whole.
    m_helper.setInitData({}, {}, {{"B00002", {{"SH", "600009"}}}});
    EXPECT_TRUE(m_helper.getStockList("SH", "B00001").empty());
    EXPECT_EQ(m_helper.getStockList("SH", "B00002"), std::set<std::string> {"600009"});
    // The empty trade dates replaced the old ones too, so SH is back on the clock's day instead of
    // kDay - 86400.
    EXPECT_EQ(m_helper.getDate("SH"), kDay);
}

// Shared tables are read where their owner keeps them, kept alive by the
// helper for as long as it holds them, and let go when new ones come; a
// null table reads as empty.
TEST_F(KxDataHelperTest, SharedReferenceTablesAreReadInPlaceAndKeptAlive)
{
    // One allocation holds all three tables, so a single weak pointer can tell whether any of them
    // is still held.
    auto record = std::make_shared<
        const std::tuple<KxDataHelper::TradeDates, KxDataHelper::MarketStocks, KxDataHelper::SectorStocks>>(
        KxDataHelper::TradeDates {{"SH", {kDay - 86400, kDay}}}, KxDataHelper::MarketStocks {},
        KxDataHelper::SectorStocks {{"B00001", {{"SH", "600000"}}}});
    std::weak_ptr<const void> watch = record;
    // The aliasing constructor points at one table but shares ownership of the whole record, so
    // each of the three pointers keeps all the tables alive.
    m_helper.setInitData(std::shared_ptr<const KxDataHelper::TradeDates>(record, &std::get<0>(*record)),
                         std::shared_ptr<const KxDataHelper::MarketStocks>(record, &std::get<1>(*record)),
                         std::shared_ptr<const KxDataHelper::SectorStocks>(record, &std::get<2>(*record)));
    // Drops the test's own reference; from here the record lives only through what the helper
    // holds.
    record.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(m_helper.getDate("SH"), kDay);
    EXPECT_EQ(m_helper.getDate("BK"), kDay);
    EXPECT_EQ(m_helper.getStockList("SH", "B00001"), std::set<std::string> {"600000"});

    // The record can expire only if the helper lets go of all three pointers; a single one left
    // would keep it alive.
    m_helper.setInitData(nullptr, nullptr, nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(m_helper.getDate("SH"), kDay);
    EXPECT_TRUE(m_helper.getStockList("SH", "B00001").empty());
}

TEST_F(KxDataHelperTest, DefinitionsReplacedWhileAnotherThreadReadsThem)
{
    // The control module installs new definitions at run time while the
    // caches keep asking for field types.
    std::vector<boost::shared_ptr<XmlTemplateParser>> parsers;
    for (int i = 0; i < 4; ++i) {
        parsers.push_back(boost::make_shared<XmlTemplateParser>());
        ASSERT_TRUE(parsers.back()->parse(kDefinitions));
    }
    // Must come before the reader starts: with no definitions getDataType throws, and an exception
    // leaving the thread's function would end the process.
    m_helper.setParse(parsers.front());
    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::thread reader([&] {
        while (!stop) {
            // Every parser comes from the same definitions, so precision 2 and granularity 60 hold
            // whichever one is installed at that moment.
            if (m_helper.getDataType(100, 1).precision != 2 || m_helper.getGranurarity(100) != 60)
                ++wrong;
        }
    });
    for (int round = 0; round < 20000; ++round) {
        // A copy, because the originals stay alive in the vector. Once the next round replaces it,
        // nothing in this loop holds the copy any more, so a reader still using it depends on the
        // helper's own reference. Round 5, for example, copies parsers[1].
        auto fresh = boost::make_shared<XmlTemplateParser>(*parsers[round % parsers.size()]);
        m_helper.setParse(fresh);
    }
    // The reader loops until it sees this flag, so join would never return if it came first.
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
