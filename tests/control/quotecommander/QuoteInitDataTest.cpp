/*
 * Builds small market tables in memory, passes them to QuoteInitData::handleMarketInfo and checks
 * the lookup tables it derives for trade days, stocks and sectors. The helper functions fill
 * single records, and a fixture supplies a sector tree that several tests share. The market table
 * is held by a shared pointer and is itself completed during the call, so the tests look at both
 * sides. Further tests cover a second build, copies, cycles between sectors and the reset of a
 * single market record.
 */
#include "control/quotecommander/QuoteInitData.h"

#include <limits>

#include <gtest/gtest.h>

#include "support/CapturingAppender.h"

using namespace client2::control::quote;

namespace {

using Codes = std::set<std::string>;
using Pairs = std::set<MarketStock>;

// Trade days as the server gives them: Unix seconds of each day's start.
constexpr int32_t kDay1 = 1325347200;
constexpr int32_t kDay2 = kDay1 + 86400;
constexpr int32_t kDay3 = kDay2 + 86400;

SectorInfo sector(const std::string &code, const std::string &name, std::vector<std::string> children,
                  std::vector<std::string> stocks)
{
    SectorInfo info;
    info.code = code;
    info.name = name;
    info.children = std::move(children);
    info.stocks = std::move(stocks);
    return info;
}

MarketInfo market(const QString &code, int32_t tradeDay, std::vector<int32_t> tradeDays)
{
    MarketInfo info;
    info.code = code;
    info.tradeDay = tradeDay;
    info.tradeDays = std::move(tradeDays);
    return info;
}

// Takes the map key from the record itself, so key and code agree; a second sector with the same
// code would replace the first.
void addSectors(MarketInfo &info, const std::vector<SectorInfo> &sectors)
{
    for (const SectorInfo &s : sectors)
        info.sectors[s.code] = s;
}

TEST(QuoteInitDataTest, TradeDaysEndWithTheCurrentDay)
{
    struct Case
    {
        const char *market;
        int32_t tradeDay;
        std::vector<int32_t> delivered;
        std::vector<int> expected;
        int32_t previous; // 0: none
    };
    // SH lacks its current day, which is appended; SZ already has it, and it isn't added twice; IF
    // gets a list of one day and so has no previous day. Where a previous day is expected, it is
    // the last entry but one of the expected list: kDay2 for SH, kDay1 for SZ.
    const Case cases[] = {
        {"SH", kDay3, {kDay1, kDay2}, {kDay1, kDay2, kDay3}, kDay2},
        {"SZ", kDay3, {kDay1, kDay3}, {kDay1, kDay3}, kDay1},
        {"IF", kDay3, {}, {kDay3}, 0},
        {"BK", kDay2, {kDay1, kDay2, kDay3}, {kDay1, kDay2, kDay3}, kDay2},
    };
    auto table = QSharedPointer<MarketTable>::create();
    for (const Case &c : cases)
        table->insert(c.market, market(c.market, c.tradeDay, c.delivered));

    QuoteInitData data;
    data.handleMarketInfo(table);

    EXPECT_EQ(data.marketTable, table);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.market);
        EXPECT_EQ(data.currentDayByMarket.at(c.market), c.tradeDay);
        EXPECT_EQ(data.tradeDaysByMarket.at(c.market), c.expected);
        // The shared table is completed as well.
        EXPECT_EQ(std::vector<int>(table->value(c.market).tradeDays), c.expected);
        // A missing previous day must show as an absent key, not as an entry with the value 0.
        if (c.previous)
            EXPECT_EQ(data.previousDayByMarket.at(c.market), c.previous);
        else
            EXPECT_EQ(data.previousDayByMarket.count(c.market), 0u);
    }
}

TEST(QuoteInitDataTest, StocksAreCopiedWithUndeliveredValuesKept)
{
    auto table = QSharedPointer<MarketTable>::create();
    MarketInfo sh = market("SH", kDay1, {});
    // Access by key creates the record with its defaults, so fields not assigned here keep the
    // largest double as the mark for an undelivered value. The checks below expect that mark to
    // survive the copy instead of turning into 0.
    sh.stocks["600000"].name = "PF Bank";
    sh.stocks["600000"].previousClose = 10.5;
    sh.stocks["600004"].secondText = "second";
    table->insert("SH", sh);
    table->insert("SZ", market("SZ", kDay1, {}));

    QuoteInitData data;
    data.handleMarketInfo(table);

    EXPECT_EQ(data.stockCodesByMarket.at("SH"), (Codes {"600000", "600004"}));
    EXPECT_TRUE(data.stockCodesByMarket.at("SZ").empty());
    const StockReferenceInfo &first = data.stocksByMarket.at("SH").at("600000");
    EXPECT_EQ(first.name, "PF Bank");
    EXPECT_EQ(first.previousClose, 10.5);
    EXPECT_EQ(first.value7, std::numeric_limits<double>::max());
    const StockReferenceInfo &second = data.stocksByMarket.at("SH").at("600004");
    EXPECT_EQ(second.secondText, "second");
    EXPECT_EQ(second.previousClose, std::numeric_limits<double>::max());
}

// Root "S00001" over A and B; A1 below A, B1 below B; "X" is named as a
// child of A but not delivered. B1 repeats A's name.
class SectorTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        table = QSharedPointer<MarketTable>::create();
        MarketInfo bk = market("BK", kDay1, {});
        addSectors(bk,
                   {
                       sector("S00001", "All", {"A", "B"}, {"T0"}),
                       sector("A", "Alpha", {"A1", "X"}, {"T2"}),
                       sector("A1", "Alpha One", {}, {"T1"}),
                       sector("B", "Beta", {"B1"}, {}),
                       sector("B1", "Alpha", {}, {"T1", "T3"}),
                   });
        table->insert("BK", bk);
        MarketInfo sh = market("SH", kDay1, {});
        addSectors(sh, {sector("C", "Gamma", {}, {"T9"})});
        table->insert("SH", sh);
    }

    QSharedPointer<MarketTable> table;
};

// A stock belongs to its own sector and to each one above it. T1 is listed in both A1 and B1, so
// it climbs both branches and ends up in five sectors, but the root holds it once.
TEST_F(SectorTreeTest, StocksClimbToEveryAncestor)
{
    QuoteInitData data;
    data.handleMarketInfo(table);

    const std::map<std::string, Pairs> stocksBySector = {
        {"S00001", {{"BK", "T0"}, {"BK", "T1"}, {"BK", "T2"}, {"BK", "T3"}}},
        {"A", {{"BK", "T1"}, {"BK", "T2"}}},
        {"A1", {{"BK", "T1"}}},
        {"B", {{"BK", "T1"}, {"BK", "T3"}}},
        {"B1", {{"BK", "T1"}, {"BK", "T3"}}},
        {"C", {{"SH", "T9"}}},
    };
    EXPECT_EQ(data.stocksBySector, stocksBySector);

    const std::map<MarketStock, Codes> sectorsByStock = {
        {{"BK", "T0"}, {"S00001"}},      {{"BK", "T1"}, {"A1", "A", "S00001", "B1", "B"}},
        {{"BK", "T2"}, {"A", "S00001"}}, {{"BK", "T3"}, {"B1", "B", "S00001"}},
        {{"SH", "T9"}, {"C"}},
    };
    EXPECT_EQ(data.sectorsByStock, sectorsByStock);

    EXPECT_EQ(data.sectorCodes, (Codes {"S00001", "A", "A1", "B", "B1", "C"}));
    // The later sector of a repeated name wins.
    const std::map<std::string, std::string> byName
        = {{"All", "S00001"}, {"Alpha", "B1"}, {"Alpha One", "A1"}, {"Beta", "B"}, {"Gamma", "C"}};
    EXPECT_EQ(data.sectorCodeByName, byName);

    // Level 0 holds the children of the root, level 1 the children of those. The codes come from
    // the child lists, so X appears here although it was not delivered and is absent from
    // sectorCodes; C hangs below no root and is in neither level.
    ASSERT_EQ(data.sectorLevels.size(), 2u);
    EXPECT_EQ(data.sectorLevels[0], (Codes {"A", "B"}));
    EXPECT_EQ(data.sectorLevels[1], (Codes {"A1", "X", "B1"}));
    EXPECT_EQ(data.sectorsByMarket.at("BK").size(), 5u);
    EXPECT_EQ(data.sectorsByMarket.at("BK").at("B").children, std::vector<std::string> {"B1"});
}

TEST_F(SectorTreeTest, RebuildingForgetsTheEarlierTables)
{
    QuoteInitData data;
    data.handleMarketInfo(table);

    auto other = QSharedPointer<MarketTable>::create();
    other->insert("SZ", market("SZ", kDay2, {}));
    data.handleMarketInfo(other);

    EXPECT_TRUE(data.stocksBySector.empty());
    EXPECT_TRUE(data.sectorCodes.empty());
    EXPECT_EQ(data.currentDayByMarket.size(), 1u);
    // The two levels remain as empty sets after a rebuild, so code that indexes them needs no size
    // check.
    ASSERT_EQ(data.sectorLevels.size(), 2u);
    EXPECT_TRUE(data.sectorLevels[0].empty());
    EXPECT_TRUE(data.sectorLevels[1].empty());
}

TEST_F(SectorTreeTest, CopiesShareTheMarketTableOnly)
{
    QuoteInitData data;
    data.handleMarketInfo(table);
    QuoteInitData copy(data);
    EXPECT_EQ(copy.marketTable, data.marketTable);
    copy.stocksBySector.clear();
    // The six sectors are S00001, A, A1, B, B1 and C; clearing the map of the copy must not touch
    // them.
    EXPECT_EQ(data.stocksBySector.size(), 6u);
}

TEST(QuoteInitDataTest, CyclicSectorParentsTerminate)
{
    // Has to exist before handleMarketInfo runs, since the message about the cycle is logged
    // during that call.
    kxtest::LogCapture capture;
    auto table = QSharedPointer<MarketTable>::create();
    MarketInfo bk = market("BK", kDay1, {});
    // P and Q are each other's child, and Z is its own. The climb has to stop at a sector already
    // visited: P and Q both end up with T1 and T2, and Z keeps just T3.
    addSectors(bk,
               {
                   sector("P", "P", {"Q"}, {"T1"}),
                   sector("Q", "Q", {"P"}, {"T2"}),
                   sector("Z", "Z", {"Z"}, {"T3"}),
               });
    table->insert("BK", bk);

    QuoteInitData data;
    data.handleMarketInfo(table);

    const std::map<std::string, Pairs> stocksBySector = {
        {"P", {{"BK", "T1"}, {"BK", "T2"}}},
        {"Q", {{"BK", "T1"}, {"BK", "T2"}}},
        {"Z", {{"BK", "T3"}}},
    };
    EXPECT_EQ(data.stocksBySector, stocksBySector);
    EXPECT_EQ(data.sectorsByStock.at({"BK", "T3"}), Codes {"Z"});
    EXPECT_FALSE(capture.matching("cycle").empty());
}

// A sector code known in two markets holds the stocks of both; a stock
// listed twice in one sector is held once.
TEST(QuoteInitDataTest, SectorsOfOneCodeInTwoMarketsAreMerged)
{
    auto table = QSharedPointer<MarketTable>::create();
    MarketInfo sz = market("SZ", kDay1, {});
    addSectors(sz, {sector("C", "Gamma", {}, {"T2", "T1", "T2"}), sector("P", "Parent", {"C"}, {})});
    table->insert("SZ", sz);
    MarketInfo bk = market("BK", kDay1, {});
    addSectors(bk, {sector("C", "Gamma", {}, {"T3", "T1"})});
    table->insert("BK", bk);

    QuoteInitData data;
    data.handleMarketInfo(table);

    // Stocks are keyed by market and code, so T1 of BK and T1 of SZ stay separate. P names C as a
    // child only in SZ and therefore receives the SZ stocks alone, although C holds those of both
    // markets.
    const std::map<std::string, Pairs> stocksBySector = {
        {"C", {{"BK", "T1"}, {"BK", "T3"}, {"SZ", "T1"}, {"SZ", "T2"}}},
        {"P", {{"SZ", "T1"}, {"SZ", "T2"}}},
    };
    EXPECT_EQ(data.stocksBySector, stocksBySector);
    const std::map<MarketStock, Codes> sectorsByStock = {
        {{"BK", "T1"}, {"C"}},
        {{"BK", "T3"}, {"C"}},
        {{"SZ", "T1"}, {"C", "P"}},
        {{"SZ", "T2"}, {"C", "P"}},
    };
    EXPECT_EQ(data.sectorsByStock, sectorsByStock);
}

TEST(QuoteInitDataTest, RecordsStartEmpty)
{
    MarketInfo info = market("SH", kDay2, {kDay1});
    info.status = 1;
    // Access by key is enough to insert an empty record, which gives reset something to remove.
    info.stocks["600000"];
    info.sectors["A"];
    info.setReceived(1);
    info.setReceived(11);
    EXPECT_TRUE(info.isReceived(1));
    EXPECT_TRUE(info.isReceived(11));
    EXPECT_FALSE(info.isReceived(0));
    EXPECT_FALSE(info.isReceived(12));
    // Clears everything checked below but keeps the code, so the record still belongs to its
    // market. Flags count from 1, which is why the loop includes kReceivedFlagCount.
    info.reset();
    EXPECT_EQ(info.code, "SH");
    EXPECT_EQ(info.tradeDay, 0);
    EXPECT_EQ(info.status, 0);
    EXPECT_TRUE(info.tradeDays.empty());
    EXPECT_TRUE(info.stocks.empty());
    EXPECT_TRUE(info.sectors.empty());
    for (int flag = 1; flag <= MarketInfo::kReceivedFlagCount; ++flag)
        EXPECT_FALSE(info.isReceived(flag));

    QuoteInitData empty;
    empty.handleMarketInfo(QSharedPointer<MarketTable>::create());
    EXPECT_EQ(empty.sectorLevels.size(), 2u);
}

} // namespace
