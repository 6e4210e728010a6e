#include "control/quotecommander/KxRequestRegistry.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingSender.h"

using client2::control::quote::KxRequestRegistry;
using client2::control::quote::ReferenceRequest;
using client2::control::quote::RequestParamAtom;
using client2::data::RequestParam;
using Seqs = std::vector<int>;

namespace {

using kxtest::RecordingSender;

constexpr int kDay = 1325347200; // a trade day's first second
constexpr int kRealTimeMeta = 3;
constexpr int kHistoryMeta = 20001;

// Drives the registry as the commander's request slots do: record, register
// every series, and note what went to the server.
class KxRequestRegistryTest : public testing::Test
{
protected:
    void SetUp() override { registry.setTradingDay(kDay); }

    // An intraday subscription; true when it was sent (it leads its series).
    bool subscribeStockly(int seq, const std::string &code, int meta = kRealTimeMeta, int end = kDay + 3600)
    {
        const RequestParam param("SH", code, meta, 1, kDay, end);
        registry.recordSubscription(seq, param);
        bool answered = false;
        const bool joined = registry.registerSeries(atomOf(param, code), seq, answered);
        if (!joined)
            registry.markSent(seq);
        return !joined;
    }

    // A day-bar subscription by stock list, always sent whole.
    void subscribeDaily(int seq, const std::vector<std::string> &codes)
    {
        const RequestParam param(client2::data::DAILY_STOCKLIST, "SH", codes, 1, 2, kDay);
        registry.recordSubscription(seq, param);
        for (const std::string &code : codes) {
            bool answered = false;
            registry.registerSeries(atomOf(param, code), seq, answered);
        }
        registry.markSent(seq);
    }

    // A sector subscription: the series are the stocks found below the
    // sectors, the message carries the sector codes.
    void subscribeSector(int seq, const std::vector<std::string> &sectors,
                         const std::vector<std::string> &stocks)
    {
        const RequestParam param(client2::data::DAILY_SECTORLIST, "BK", sectors, 1, 2, kDay);
        registry.recordSubscription(seq, param);
        for (const std::string &code : stocks) {
            bool answered = false;
            registry.registerSeries(atomOf(param, code), seq, answered);
        }
        registry.markSent(seq);
    }

    static RequestParamAtom atomOf(const RequestParam &param, const std::string &code)
    {
        return RequestParamAtom(param.type, param.market, code, param.metaId, param.fieldId, param.start,
                                param.end, true);
    }

    bool recorded(int seq)
    {
        RequestParam param;
        return registry.findSubscription(seq, param);
    }

    std::set<int> routes(int type, const std::string &market, const std::string &code, int meta, int field)
    {
        std::set<int> seqs;
        registry.collectRoutes(type, market, code, meta, field, seqs);
        return seqs;
    }

    KxRequestRegistry registry;
};

TEST_F(KxRequestRegistryTest, OnlyLiveSeriesGetRoutes)
{
    registry.setTradingDay(1000);
    struct Case
    {
        int meta;
        int end;
        bool issub;
        bool live;
    };
    const Case cases[] = {
        {kRealTimeMeta, 999, true, false},
        {kRealTimeMeta, 1000, true, true},
        {kRealTimeMeta, 87399, true, true},
        {kRealTimeMeta, 87400, true, false},
        {9999, 2000, true, true},
        {10000, 2000, true, false},
        {kRealTimeMeta, 2000, false, false},
    };
    int seq = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.meta) + " end " + std::to_string(c.end));
        const RequestParamAtom atom(1, "SH", "60000" + std::to_string(seq % 10), c.meta, 1, 0, c.end,
                                    c.issub);
        EXPECT_EQ(registry.isLive(atom), c.live);
        bool answered = false;
        EXPECT_FALSE(registry.registerSeries(atom, seq, answered));
        EXPECT_EQ(routes(1, "SH", atom.code, c.meta, 1), c.live ? std::set<int> {seq} : std::set<int> {});
        // A second subscriber is merged whether or not the series is live.
        EXPECT_TRUE(registry.registerSeries(atom, seq + 50, answered));
        ++seq;
    }
}

// A subscription recorded before the window reaches its day (the status of
// the day comes after it) gets its route once the window moves there; what
// has left, what is not live and what already had a route stay as they were.
TEST_F(KxRequestRegistryTest, SeriesOfTheNextDayGetTheirRoutesWhenTheWindowReachesIt)
{
    constexpr int kNextDay = kDay + 86400;
    EXPECT_TRUE(subscribeStockly(60, "600000", kRealTimeMeta, kNextDay + 3600));
    EXPECT_FALSE(subscribeStockly(61, "600000", kRealTimeMeta, kNextDay + 3600));
    EXPECT_TRUE(subscribeStockly(62, "600001", kRealTimeMeta, kNextDay + 3600));
    EXPECT_TRUE(subscribeStockly(63, "600002", kHistoryMeta, kNextDay + 3600));
    EXPECT_TRUE(subscribeStockly(64, "600003", kRealTimeMeta, kDay + 3600));
    EXPECT_TRUE(subscribeStockly(65, "600004", kRealTimeMeta, kNextDay + 2 * 86400));
    EXPECT_TRUE(routes(1, "SH", "600000", kRealTimeMeta, 1).empty());
    EXPECT_EQ(registry.unsubscribe(62), Seqs {62});

    registry.setTradingDay(kNextDay);
    EXPECT_EQ(routes(1, "SH", "600000", kRealTimeMeta, 1), (std::set<int> {60, 61}));
    EXPECT_TRUE(routes(1, "SH", "600001", kRealTimeMeta, 1).empty());
    EXPECT_TRUE(routes(1, "SH", "600002", kHistoryMeta, 1).empty());
    EXPECT_EQ(routes(1, "SH", "600003", kRealTimeMeta, 1), std::set<int> {64});
    EXPECT_TRUE(routes(1, "SH", "600004", kRealTimeMeta, 1).empty());

    // Moving on again neither doubles a route nor revives a cancelled one.
    EXPECT_EQ(registry.unsubscribe(61), Seqs {});
    registry.setTradingDay(kNextDay + 2 * 86400);
    EXPECT_EQ(routes(1, "SH", "600000", kRealTimeMeta, 1), std::set<int> {60});
    EXPECT_EQ(routes(1, "SH", "600004", kRealTimeMeta, 1), std::set<int> {65});
    EXPECT_EQ(registry.unsubscribe(60), Seqs {60});
    EXPECT_TRUE(routes(1, "SH", "600000", kRealTimeMeta, 1).empty());
}

TEST_F(KxRequestRegistryTest, FollowersAreToldOnceOfTheLeadersHistory)
{
    EXPECT_TRUE(subscribeStockly(10, "600000"));
    EXPECT_FALSE(subscribeStockly(11, "600000"));

    const RequestParam param("SH", "600000", kRealTimeMeta, 1, kDay, kDay + 3600);
    bool answered = true;
    EXPECT_TRUE(registry.joinLeader(atomOf(param, "600000").toString(), 12, answered));
    EXPECT_FALSE(answered);

    registry.markAnswered(10);
    EXPECT_TRUE(registry.isAnswered(10));
    EXPECT_FALSE(registry.isAnswered(11));
    // Joining after the history arrived: already told.
    EXPECT_TRUE(registry.joinLeader(atomOf(param, "600000").toString(), 13, answered));
    EXPECT_TRUE(answered);
    // A repeated join keeps the earlier mark.
    EXPECT_TRUE(registry.joinLeader(atomOf(param, "600000").toString(), 12, answered));

    std::set<int> told;
    EXPECT_TRUE(registry.takeUntoldFollowers(10, told));
    EXPECT_EQ(told, (std::set<int> {11, 12}));
    told.clear();
    EXPECT_TRUE(registry.takeUntoldFollowers(10, told));
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(registry.takeUntoldFollowers(11, told));

    EXPECT_EQ(routes(1, "SH", "600000", kRealTimeMeta, 1), (std::set<int> {10, 11}));
}

// The server knows the leader's number only: the cancel names it, whichever
// subscriber leaves last, and the leader's record goes with it.
TEST_F(KxRequestRegistryTest, IntradayCancelNamesTheLeaderOnceTheLastHolderLeaves)
{
    struct Case
    {
        const char *name;
        int firstToLeave;
        int lastToLeave;
    };
    const Case cases[] = {{"leader first", 20, 21}, {"follower first", 21, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        registry.clear();
        ASSERT_TRUE(subscribeStockly(20, "600000"));
        ASSERT_FALSE(subscribeStockly(21, "600000"));

        EXPECT_EQ(registry.unsubscribe(c.firstToLeave), Seqs {});
        EXPECT_EQ(routes(1, "SH", "600000", kRealTimeMeta, 1), std::set<int> {c.lastToLeave});
        // The leader's record stays while its series is still received.
        EXPECT_TRUE(recorded(20));
        EXPECT_EQ(registry.unsubscribe(c.firstToLeave), Seqs {});

        EXPECT_EQ(registry.unsubscribe(c.lastToLeave), Seqs {20});
        EXPECT_FALSE(recorded(20));
        EXPECT_FALSE(recorded(21));
        EXPECT_TRUE(routes(1, "SH", "600000", kRealTimeMeta, 1).empty());
        EXPECT_EQ(registry.unsubscribe(20), Seqs {});
        EXPECT_EQ(registry.unsubscribe(21), Seqs {});
        // The series is free again: a new subscriber leads and is sent.
        EXPECT_TRUE(subscribeStockly(22, "600000"));
    }
}

TEST_F(KxRequestRegistryTest, DayBarNumbersAreCancelledOnceNoneOfTheirSeriesIsHeld)
{
    struct Case
    {
        const char *name;
        std::vector<int> leaving;
        std::vector<Seqs> cancels;
    };
    // 30 is sent with A, B, C; 31 with A; 32 with D, which nobody shares.
    const Case cases[] = {
        {"wider list first", {30, 31, 32}, {{}, {30, 31}, {32}}},
        {"narrower list first", {31, 30, 32}, {{}, {30, 31}, {32}}},
        {"unshared first", {32, 31, 30}, {{32}, {}, {30, 31}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        registry.clear();
        subscribeDaily(30, {"A", "B", "C"});
        subscribeDaily(31, {"A"});
        subscribeDaily(32, {"D"});
        for (std::size_t i = 0; i < c.leaving.size(); ++i) {
            SCOPED_TRACE(c.leaving[i]);
            EXPECT_EQ(registry.unsubscribe(c.leaving[i]), c.cancels[i]);
        }
        for (int seq : {30, 31, 32})
            EXPECT_FALSE(recorded(seq));
    }
}

TEST_F(KxRequestRegistryTest, SectorSubscriptionReleasesTheRoutesOfItsStocks)
{
    subscribeSector(40, {"B1"}, {"T1", "T2"});
    EXPECT_EQ(routes(3, "BK", "T1", 1, 2), std::set<int> {40});
    EXPECT_EQ(registry.unsubscribe(40), Seqs {40});
    EXPECT_TRUE(routes(3, "BK", "T1", 1, 2).empty());
    EXPECT_TRUE(routes(3, "BK", "T2", 1, 2).empty());
    EXPECT_FALSE(recorded(40));

    // A sector the market does not hold registers nothing and is still sent.
    subscribeSector(41, {"NOPE"}, {});
    EXPECT_EQ(registry.unsubscribe(41), Seqs {41});
}

TEST_F(KxRequestRegistryTest, OneTimeRequests)
{
    const RequestParam param("SH", "600000", kHistoryMeta, 1, kDay, kDay);
    registry.recordOnce(50, param);
    registry.recordOnce(51, param);
    RequestParam found;
    ASSERT_TRUE(registry.findOnce(50, found));
    EXPECT_EQ(found, param);
    EXPECT_FALSE(registry.findSubscription(50, found));

    EXPECT_EQ(registry.unsubscribe(50), Seqs {50});
    EXPECT_EQ(registry.unsubscribe(50), Seqs {});
    EXPECT_EQ(registry.unsubscribe(99), Seqs {});

    // Answered: nothing left to send again or to cancel.
    EXPECT_TRUE(registry.dropOnce(51));
    EXPECT_FALSE(registry.findOnce(51, found));
    EXPECT_EQ(registry.unsubscribe(51), Seqs {});
    EXPECT_FALSE(registry.dropOnce(51));
}

TEST_F(KxRequestRegistryTest, ReissueSendsEachSeriesUnderItsLeaderThenTheOneTimeRequests)
{
    // Intraday: 60 leads, 61 follows; 62 leads another series, leaves, but
    // 63 still follows it.
    subscribeStockly(60, "600000");
    subscribeStockly(61, "600000");
    subscribeStockly(62, "600009");
    subscribeStockly(63, "600009");
    EXPECT_EQ(registry.unsubscribe(62), Seqs {});
    // Day bars: 65 leads 600001; 64 leads 600000; 66 only follows.
    subscribeDaily(64, {"600000", "600001"});
    subscribeDaily(65, {"600000", "600002", "600003"});
    subscribeDaily(66, {"600001"});
    subscribeSector(67, {"B1"}, {"T2", "T1"});
    // One-time requests: intraday, by list, by sector, one without codes,
    // and one already answered.
    registry.recordOnce(70, RequestParam("SZ", "000001", kRealTimeMeta, 4, kDay, -20));
    registry.recordOnce(
        71, RequestParam(client2::data::DAILY_STOCKLIST, "SZ", {"000001", "000002"}, 20001, 1, 5));
    registry.recordOnce(72, RequestParam(client2::data::DAILY_SECTORLIST, "BK", {"B9"}, 10007, 2, 0));
    RequestParam noCodes("SZ", "000001", kRealTimeMeta, 4, 0, 0);
    noCodes.codes.clear();
    registry.recordOnce(73, noCodes);
    registry.recordOnce(74, RequestParam("SZ", "000002", kRealTimeMeta, 4, kDay, -20));
    registry.dropOnce(74);
    // Reference-data requests are never sent again.
    registry.recordReference(75, "SH", 20003, 1);

    RecordingSender sender;
    registry.reissue(sender);

    const std::string day = std::to_string(kDay);
    const std::string end = std::to_string(kDay + 3600);
    const std::vector<std::string> expected = {
        "stockly SH 600000 3 1 " + day + " " + end + " 1 #60",
        "stockly SH 600009 3 1 " + day + " " + end + " 1 #62",
        "stocks SH 600000,600001 1 2 " + day + " 1 #64",
        "stocks SH 600002,600003 1 2 " + day + " 1 #65",
        // A sector subscription goes again with the stocks of its series.
        "sectors BK T1,T2 1 2 " + day + " 1 #67",
        "stockly SZ 000001 3 4 " + day + " -20 0 #70",
        "stocks SZ 000001,000002 20001 1 5 0 #71",
        "sectors BK B9 10007 2 0 0 #72",
    };
    EXPECT_EQ(sender.sent, expected);

    // The new connection knows 64 and 65 but not 66, which went out only
    // before the reconnect.
    EXPECT_EQ(registry.unsubscribe(64), Seqs {});
    EXPECT_EQ(registry.unsubscribe(66), Seqs {});
    EXPECT_EQ(registry.unsubscribe(65), (Seqs {64, 65}));
    // The departed leader was sent again and is cancelled with its follower.
    EXPECT_EQ(registry.unsubscribe(63), Seqs {62});

    // Sending again twice sends the same.
    RecordingSender again;
    registry.reissue(again);
    RecordingSender third;
    registry.reissue(third);
    EXPECT_EQ(again.sent, third.sent);
    EXPECT_EQ(again.sent.size(), 5u);
}

TEST_F(KxRequestRegistryTest, ClearForgetsEverythingButTheWindow)
{
    subscribeStockly(80, "600000");
    registry.recordOnce(81, RequestParam("SH", "600000", kHistoryMeta, 1, kDay, kDay));
    registry.recordReference(82, "SZ", 20002, 2);
    ReferenceRequest reference;
    ASSERT_TRUE(registry.findReference(82, reference));
    EXPECT_EQ(reference.market, "SZ");
    EXPECT_EQ(reference.metaId, 20002);
    EXPECT_EQ(reference.fieldId, 2);

    registry.clear();
    RequestParam param;
    EXPECT_FALSE(registry.findSubscription(80, param));
    EXPECT_FALSE(registry.findOnce(81, param));
    EXPECT_FALSE(registry.findReference(82, reference));
    EXPECT_FALSE(registry.isAnswered(80));
    EXPECT_TRUE(routes(1, "SH", "600000", kRealTimeMeta, 1).empty());
    EXPECT_EQ(registry.unsubscribe(80), Seqs {});
    RecordingSender sender;
    registry.reissue(sender);
    EXPECT_TRUE(sender.sent.empty());

    // Same window as before the clear.
    EXPECT_TRUE(subscribeStockly(83, "600000"));
    EXPECT_EQ(routes(1, "SH", "600000", kRealTimeMeta, 1), std::set<int> {83});
}

TEST_F(KxRequestRegistryTest, WindowAtTheTopOfTheRangeDoesNotOverflow)
{
    registry.setTradingDay(std::numeric_limits<int>::max() - 10);
    const RequestParamAtom top(1, "SH", "600000", kRealTimeMeta, 1, 0, std::numeric_limits<int>::max(), true);
    const RequestParamAtom low(1, "SH", "600000", kRealTimeMeta, 1, 0, 0, true);
    EXPECT_TRUE(registry.isLive(top));
    EXPECT_FALSE(registry.isLive(low));
}

} // namespace
