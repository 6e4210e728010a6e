#include "control/quotecommander/QuoteRequestRouter.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingSender.h"
#include "control/quotecommander/KxRequestRegistry.h"

namespace {

using namespace client2::control::quote;
using client2::data::RequestParam;
using kxtest::RecordingSender;

constexpr int kDay = 1325347200; // a trade day's first second

class QuoteRequestRouterTest : public testing::Test
{
protected:
    void SetUp() override { registry.setTradingDay(kDay); }

    // As the commander's slot does: record, then route.
    bool route(int seq, const RequestParam &param, bool subscribe, int type, int sendSeq = 0)
    {
        if (subscribe)
            registry.recordSubscription(seq, param);
        else
            registry.recordOnce(seq, param);
        return router.syncRequestAux(seq, sendSeq ? sendSeq : seq, param, subscribe, type, markets);
    }

    std::set<int> routes(int type, const std::string &market, const std::string &code)
    {
        std::set<int> seqs;
        registry.collectRoutes(type, market, code, 1, 2, seqs);
        return seqs;
    }

    KxRequestRegistry registry;
    RecordingSender sender;
    QuoteRequestRouter router {registry, sender};
    MarketTable markets;
};

// One message per request, chosen by route type and subscription flag alone;
// the number sent is the one given for sending.
TEST_F(QuoteRequestRouterTest, EachRouteSendsItsOwnMessage)
{
    const RequestParam intraday("SH", "600000", 1, 2, kDay, kDay + 100);
    const RequestParam byList(client2::data::DAILY_STOCKLIST, "SH", {"600000", "600001"}, 10001, 4, kDay);
    const RequestParam bySector(client2::data::DAILY_SECTORLIST, "BK", {"B1"}, 10001, 4, kDay);
    const std::string day = std::to_string(kDay);
    struct Case
    {
        const char *name;
        RequestParam param;
        bool subscribe;
        int type;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"intraday history",
         intraday,
         false,
         1,
         {"stockly SH 600000 1 2 " + day + " " + std::to_string(kDay + 100) + " 0 #90"}},
        {"intraday subscription",
         intraday,
         true,
         1,
         {"stockly SH 600000 1 2 " + day + " " + std::to_string(kDay + 100) + " 1 #90"}},
        {"day bars by list", byList, false, 2, {"stocks SH 600000,600001 10001 4 " + day + " 0 #90"}},
        {"day bars by list, subscribed",
         byList,
         true,
         2,
         {"stocks SH 600000,600001 10001 4 " + day + " 1 #90"}},
        {"day bars by sector", bySector, false, 3, {"sectors BK B1 10001 4 " + day + " 0 #90"}},
        {"day bars by sector, subscribed", bySector, true, 3, {"sectors BK B1 10001 4 " + day + " 1 #90"}},
        // The route is the slot's, whatever type the parameter carries.
        {"a day-bar parameter on the intraday route",
         byList,
         false,
         1,
         {"stockly SH 600000 10001 4 " + day + " " + day + " 0 #90"}},
        {"no route of that type", intraday, false, 4, {}},
        {"no route of type 0", intraday, true, 0, {}},
        {"intraday without a code", RequestParam(), false, 1, {}},
    };
    int seq = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        EXPECT_FALSE(route(++seq, c.param, c.subscribe, c.type, 90));
        EXPECT_EQ(sender.sent, c.sent);
    }
}

// A second subscriber of an intraday series sends nothing and follows the
// first; once the first one's history is in, a later one is told at once.
TEST_F(QuoteRequestRouterTest, IntradayFollowersSendNothing)
{
    const RequestParam param("SZ", "000001", 1, 2, kDay, kDay + 3600);
    EXPECT_FALSE(route(1, param, true, 1));
    EXPECT_FALSE(route(2, param, true, 1));
    ASSERT_EQ(sender.sent.size(), 1u);
    std::set<int> told;
    EXPECT_TRUE(registry.takeUntoldFollowers(1, told));
    EXPECT_EQ(told, std::set<int> {2});

    registry.markAnswered(1);
    EXPECT_TRUE(route(3, param, true, 1));
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(routes(1, "SZ", "000001"), (std::set<int> {1, 2, 3}));
}

// A day-bar subscription always sends its whole list, also when every code
// is subscribed already; a code named twice is one series of the request,
// which must not come to follow itself.
TEST_F(QuoteRequestRouterTest, DayBarSubscriptionsSendTheWholeList)
{
    const auto byList = [](std::vector<std::string> codes) {
        return RequestParam(client2::data::DAILY_STOCKLIST, "SH", codes, 1, 2, kDay);
    };
    route(1, byList({"600000"}), true, 2);
    route(2, byList({"600001", "600000", "600001"}), true, 2);
    route(3, byList({"600000"}), true, 2);
    ASSERT_EQ(sender.sent.size(), 3u);
    EXPECT_NE(sender.sent[1].find(" 600001,600000,600001 "), std::string::npos);
    EXPECT_NE(sender.sent[2].find(" 600000 "), std::string::npos);
    EXPECT_EQ(routes(2, "SH", "600000"), (std::set<int> {1, 2, 3}));
    EXPECT_EQ(routes(2, "SH", "600001"), std::set<int> {2});
    std::set<int> told;
    EXPECT_FALSE(registry.takeUntoldFollowers(2, told));
    EXPECT_TRUE(told.empty());
}

// The sectors below a subscribed sector are walked breadth first: the whole
// market stands for every stock, an unknown sector for none, and a tree
// that loops (server data) is walked once, every stock registered once.
TEST_F(QuoteRequestRouterTest, SectorWalkCoversTheTreeAndStopsAtACycle)
{
    MarketInfo &bk = markets["BK"];
    bk.stocks["600020"];
    bk.stocks["600021"];
    bk.stocks["600022"];
    bk.sectors["C1"].code = "C1";
    bk.sectors["C1"].children = {"C2"};
    bk.sectors["C1"].stocks = {"600020"};
    bk.sectors["C2"].code = "C2";
    bk.sectors["C2"].children = {"C1", "C2", "NOPE"};
    bk.sectors["C2"].stocks = {"600021", "600020"};

    const auto sectors = [](std::vector<std::string> codes) {
        return RequestParam(client2::data::DAILY_SECTORLIST, "BK", codes, 1, 2, kDay);
    };
    route(1, sectors({"C2"}), true, 3);
    EXPECT_EQ(routes(3, "BK", "600020"), std::set<int> {1});
    EXPECT_EQ(routes(3, "BK", "600021"), std::set<int> {1});
    EXPECT_TRUE(routes(3, "BK", "600022").empty());
    // 600020 sits in both sectors: one series, not a follower of itself.
    std::set<int> told;
    EXPECT_FALSE(registry.takeUntoldFollowers(1, told));

    route(2, sectors({"XXXXXX"}), true, 3);
    EXPECT_EQ(routes(3, "BK", "600022"), std::set<int> {2});
    route(3, sectors({"UNKNOWN"}), true, 3);
    route(4, sectors({"C1"}), true, 3);
    EXPECT_EQ(routes(3, "BK", "600021"), (std::set<int> {1, 2, 4}));

    // Every request went out with its sector list as given.
    ASSERT_EQ(sender.sent.size(), 4u);
    EXPECT_EQ(sender.sent[0], "sectors BK C2 1 2 " + std::to_string(kDay) + " 1 #1");
    EXPECT_EQ(sender.sent[2], "sectors BK UNKNOWN 1 2 " + std::to_string(kDay) + " 1 #3");
}

} // namespace
