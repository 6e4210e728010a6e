#include "control/quotecommander/QuoteReferenceLoader.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "RecordingSender.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"

namespace {

using namespace client2::control::quote;
using kxtest::RecordingSender;
using Bytes = std::vector<quint8>;

constexpr int kDay = 1325347200; // a trade day's first second
constexpr int kDaySeconds = 86400;

// The reference metas as the server describes them; stock-list field 1 is
// missing, so its answers cannot be read.
const char *const kDefinitions = R"(<MarketData><DataTypes>
    <DataType id="2" category="double" unit="1" precision="2"/>
    <DataType id="3" category="string"/>
    <DataType id="6" category="vString"/>
    <DataType id="9" category="int" unit="86400"/>
</DataTypes><Structs>
    <Struct id="20003" name="TradeDates" granularity="0"><Fields>
        <Field type="9" id="1">TradeDate</Field></Fields></Struct>
    <Struct id="20002" name="StockList" granularity="0"><Fields>
        <Field type="3" id="2">Name</Field></Fields></Struct>
    <Struct id="20001" name="PreClose" granularity="0"><Fields>
        <Field type="2" id="1">PreClose</Field><Field type="2" id="2">A</Field><Field type="2" id="3">B</Field>
        <Field type="2" id="6">C</Field><Field type="2" id="7">D</Field></Fields></Struct>
    <Struct id="10007" name="SectorList" granularity="0"><Fields>
        <Field type="3" id="1">Name</Field><Field type="6" id="2">Children</Field>
        <Field type="6" id="3">Stocks</Field></Fields></Struct>
</Structs></MarketData>)";

const data::fast::SeriesCodec kCodec;

Bytes tradeDates(const std::vector<int> &days)
{
    Bytes body;
    kCodec.encodeIntSeries(body, {7, 8}, 1, 0); // the column that is skipped
    kCodec.encodeIntSeries(body, days, kDaySeconds, 0);
    return body;
}

Bytes texts(const std::vector<std::string> &codes, const std::vector<std::string> &values)
{
    Bytes body;
    kCodec.writeStringVector(body, codes);
    kCodec.writeStringVector(body, values);
    return body;
}

Bytes lists(const std::vector<std::string> &codes, const std::vector<std::vector<std::string>> &values)
{
    Bytes body;
    kCodec.writeStringVector(body, codes);
    kCodec.writeStringTable(body, values);
    return body;
}

Bytes prices(const std::vector<std::string> &codes, const std::vector<double> &values)
{
    Bytes body;
    kCodec.writeStringVector(body, codes);
    kCodec.encodeDoubleSeries(body, values, 1, 2);
    return body;
}

class QuoteReferenceLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
        ASSERT_TRUE(parser->parse(kDefinitions));
        initIncrementalCompressor(parser);
        loader.syncInitMarketInfo();
    }

    // Feeds an answer as the history handler does; the ready event, or
    // NETWORKERROR while the group still waits.
    Event answer(const char *market, int meta, int field, const Bytes &body)
    {
        ReferenceRequest record;
        record.market = QString::fromLatin1(market);
        record.metaId = meta;
        record.fieldId = field;
        Event ready = NETWORKERROR;
        return loader.handleReferenceAnswer(record, body, ready) ? ready : NETWORKERROR;
    }

    const MarketInfo &market(const char *code) { return loader.marketEntry(QString::fromLatin1(code)); }

    KxRequestRegistry registry;
    RecordingSender sender;
    int nextSeq = 100;
    QuoteReferenceLoader loader {registry, sender, [this] { return nextSeq++; }};
};

TEST_F(QuoteReferenceLoaderTest, DefaultMarketsWithTheSectorMarketLoadedAndAskedFirst)
{
    EXPECT_EQ(loader.marketTable().size(), 4);
    EXPECT_EQ(loader.loadingOrder(), (QStringList {"BK", "SH", "SZ", "IF"}));
    for (int flag = 1; flag <= MarketInfo::kReceivedFlagCount; ++flag) {
        EXPECT_TRUE(market("BK").isReceived(flag)) << flag;
        EXPECT_FALSE(market("SH").isReceived(flag)) << flag;
    }
    EXPECT_EQ(market("IF").code, "IF");
    EXPECT_EQ(market("IF").tradeDay, 0);
    EXPECT_FALSE(loader.isTradedateOkay());
    loader.clear();
    EXPECT_TRUE(loader.marketTable().isEmpty());
    EXPECT_TRUE(loader.isTradedateOkay());
    EXPECT_EQ(loader.currentTradeDay(), -1);
}

// Status messages in the order servers may send them: the current trade day
// only rises; an entry records day and status only when its day is later
// than its own, so a server of the group a day behind never takes it back; a
// new trade day is a day later than the one the data is loaded for,
// announced with status 1 or found by a market whose entry holds a day (the
// status a server gives a client that logs in again after the change). The
// reload after a change resets the entries (as the commander does), and the
// markets that announce the same day after the first are part of that
// reload: the change is reported once. A login starts afresh.
TEST_F(QuoteReferenceLoaderTest, MarketStatusRaisesTheTradeDayAndFlagsEachNewOneOnce)
{
    using Status = QuoteReferenceLoader::MarketStatus;
    enum Action { Apply, Reload, Login };
    struct Step
    {
        Action action;
        const char *market;
        int day;
        int status;
        Status result;
        int currentDay;
        int entryDay;
        int entryStatus;
    };
    const int d = kDaySeconds;
    const Step steps[] = {
        {Apply, "HK", kDay, 1, Status::Ignored, 0, 0, 0},
        {Apply, "SH", kDay, 2, Status::Unchanged, kDay, kDay, 2},
        {Apply, "SH", kDay, 1, Status::Unchanged, kDay, kDay, 2},
        // Behind the day being loaded: no change of day.
        {Apply, "SZ", kDay - d, 1, Status::Unchanged, kDay, kDay - d, 1},
        {Apply, "SH", kDay + d, 1, Status::NewTradeDay, kDay + d, kDay + d, 1},
        {Reload, "", 0, 0, Status::Unchanged, -1, 0, 0},
        {Apply, "SZ", kDay + d, 1, Status::Unchanged, kDay + d, kDay + d, 1},
        {Apply, "IF", kDay + d, 1, Status::Unchanged, kDay + d, kDay + d, 1},
        {Apply, "BK", kDay + d, 1, Status::Unchanged, kDay + d, kDay + d, 1},
        {Apply, "SH", kDay + d, 2, Status::Unchanged, kDay + d, kDay + d, 2},
        // Reconnects alternating between a server a day behind and one up
        // to date.
        {Apply, "SZ", kDay, 2, Status::Unchanged, kDay + d, kDay + d, 1},
        {Apply, "SH", kDay, 2, Status::Unchanged, kDay + d, kDay + d, 2},
        {Apply, "SZ", kDay + d, 2, Status::Unchanged, kDay + d, kDay + d, 1},
        {Apply, "SH", kDay + d, 2, Status::Unchanged, kDay + d, kDay + d, 2},
        // A reconnect after the next change: the status of now.
        {Apply, "SH", kDay + 2 * d, 2, Status::NewTradeDay, kDay + 2 * d, kDay + 2 * d, 2},
        {Apply, "SZ", kDay + 2 * d, 2, Status::Unchanged, kDay + 2 * d, kDay + 2 * d, 2},
        {Reload, "", 0, 0, Status::Unchanged, -1, 0, 0},
        // A fresh entry at a load is loaded for the newest day heard.
        {Apply, "IF", kDay + 3 * d, 2, Status::Unchanged, kDay + 3 * d, kDay + 3 * d, 2},
        // A login to a server a day behind loads that server's day.
        {Login, "", 0, 0, Status::Unchanged, -1, 0, 0},
        {Apply, "SH", kDay + 2 * d, 2, Status::Unchanged, kDay + 2 * d, kDay + 2 * d, 2},
        {Apply, "SZ", kDay + 3 * d, 2, Status::Unchanged, kDay + 3 * d, kDay + 3 * d, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::to_string(&step - steps) + ": " + step.market + " " + std::to_string(step.day));
        if (step.action == Login)
            loader.clear();
        else if (step.action == Reload)
            loader.forgetTradeDay();
        if (step.action != Apply) {
            loader.syncInitMarketInfo();
            EXPECT_EQ(loader.currentTradeDay(), step.currentDay);
            continue;
        }
        EXPECT_EQ(loader.applyMarketStatus(step.market, step.day, step.status), step.result);
        EXPECT_EQ(loader.currentTradeDay(), step.currentDay);
        if (step.result != Status::Ignored) {
            EXPECT_EQ(market(step.market).tradeDay, step.entryDay);
            EXPECT_EQ(market(step.market).status, step.entryStatus);
        }
    }
    EXPECT_FALSE(loader.marketTable().contains("HK"));
}

// Every request of a step goes out for the whole market under a number of
// its own, recorded as reference data; the list steps stamp each market
// with the current trade day.
TEST_F(QuoteReferenceLoaderTest, StepsSendTheirRequestsAndRecordThem)
{
    loader.applyMarketStatus("SH", kDay, 2);
    loader.syncRequestTradeDates();
    const std::string open = " 0 2147483632 0 #";
    EXPECT_EQ(sender.sent,
              (std::vector<std::string> {"stockly SH XXXXXX 20003 1" + open + "100",
                                         "stockly SZ XXXXXX 20003 1" + open + "101",
                                         "stockly IF XXXXXX 20003 1" + open + "102"}));
    ReferenceRequest record;
    ASSERT_TRUE(registry.findReference(101, record));
    EXPECT_EQ(record.market, "SZ");
    EXPECT_EQ(record.metaId, 20003);
    EXPECT_EQ(record.fieldId, 1);

    sender.sent.clear();
    loader.syncRequestStockList();
    ASSERT_EQ(sender.sent.size(), 8u);
    const std::string day = std::to_string(kDay);
    EXPECT_EQ(sender.sent[0], "sectors BK XXXXXX 20002 1 " + day + " 0 #103");
    EXPECT_EQ(sender.sent[1], "sectors BK XXXXXX 20002 2 " + day + " 0 #104");
    EXPECT_EQ(sender.sent[7], "sectors IF XXXXXX 20002 2 " + day + " 0 #110");
    EXPECT_EQ(market("IF").tradeDay, kDay);

    sender.sent.clear();
    loader.syncRequestSectorList();
    ASSERT_EQ(sender.sent.size(), 12u);
    EXPECT_EQ(sender.sent[2], "sectors BK XXXXXX 10007 3 0 0 #113");

    sender.sent.clear();
    loader.syncRequestLastClose();
    ASSERT_EQ(sender.sent.size(), 20u);
    EXPECT_EQ(sender.sent[3], "sectors BK XXXXXX 20001 6 " + day + " 0 #126");
    EXPECT_EQ(sender.sent[4], "sectors BK XXXXXX 20001 7 " + day + " 0 #127");
    ASSERT_TRUE(registry.findReference(127, record));
    EXPECT_EQ(record.fieldId, 7);
}

// The trade days of each market, with the current day added when the list
// ends before it; "SH" also fills the sector market. The answer that
// completes the last market ends the step.
TEST_F(QuoteReferenceLoaderTest, TradeDatesCompleteTheirStep)
{
    loader.applyMarketStatus("SH", kDay, 2);
    EXPECT_EQ(answer("SZ", 20003, 1, tradeDates({kDay - 2 * kDaySeconds, kDay - kDaySeconds})), NETWORKERROR);
    EXPECT_EQ(market("SZ").tradeDays,
              (std::vector<int32_t> {kDay - 2 * kDaySeconds, kDay - kDaySeconds, kDay}));
    EXPECT_EQ(answer("IF", 20003, 1, tradeDates({})), NETWORKERROR);
    EXPECT_TRUE(market("IF").tradeDays.empty());
    EXPECT_TRUE(market("IF").isReceived(1));
    EXPECT_EQ(answer("SH", 20003, 1, tradeDates({kDay - kDaySeconds, kDay})), TRADEDATESREADY);
    EXPECT_EQ(market("SH").tradeDays, (std::vector<int32_t> {kDay - kDaySeconds, kDay}));
    EXPECT_EQ(market("BK").tradeDays, market("SH").tradeDays);
    EXPECT_EQ(market("BK").tradeDay, kDay);
}

TEST_F(QuoteReferenceLoaderTest, ListAnswersFillTheMarketsRecords)
{
    // Stock names create the stocks; a stock-list field the definitions lack
    // is logged and still counts as received.
    kxtest::LogCapture log({"KxStdFile"});
    EXPECT_EQ(answer("SH", 20002, 2, texts({"600000", "600001"}, {"A", "B"})), NETWORKERROR);
    EXPECT_EQ(answer("SH", 20002, 1, texts({"600000"}, {"x"})), NETWORKERROR);
    EXPECT_TRUE(log.contains("Recv SH answer of meta 20002 field 1 unreadable"));
    EXPECT_TRUE(market("SH").isReceived(2));
    EXPECT_EQ(market("SH").stocks.at("600001").name, "B");
    EXPECT_TRUE(market("SH").stocks.at("600000").secondText.empty());
    for (const char *name : {"SZ", "IF"}) {
        answer(name, 20002, 1, Bytes());
        const Event ready = answer(name, 20002, 2, Bytes());
        EXPECT_EQ(ready, std::string(name) == "IF" ? STOCKLISTREADY : NETWORKERROR) << name;
    }

    // Sectors: names, the sectors below, the stocks in each.
    answer("BK", 10007, 1, texts({"B1", "B2"}, {"Banks", "Brokers"}));
    answer("BK", 10007, 2, lists({"B1"}, {{"B2"}}));
    answer("BK", 10007, 3, lists({"B2"}, {{"600000", "600001"}}));
    EXPECT_EQ(market("BK").sectors.at("B1").name, "Banks");
    EXPECT_EQ(market("BK").sectors.at("B1").children, std::vector<std::string> {"B2"});
    EXPECT_EQ(market("BK").sectors.at("B2").stocks, (std::vector<std::string> {"600000", "600001"}));
    EXPECT_EQ(market("BK").sectors.at("B2").code, "B2");

    // Previous closes reach only the stocks the list named.
    answer("SH", 20001, 1, prices({"600001", "600009"}, {10.5, 3}));
    answer("SH", 20001, 7, prices({"600001"}, {2.25}));
    EXPECT_NEARLY(10.5, market("SH").stocks.at("600001").previousClose);
    EXPECT_NEARLY(2.25, market("SH").stocks.at("600001").value7);
    EXPECT_EQ(market("SH").stocks.count("600009"), 0u);
    EXPECT_TRUE(market("SH").isReceived(7));
    EXPECT_TRUE(market("SH").isReceived(11));
    EXPECT_FALSE(market("SH").isReceived(8));

    // A meta that is no reference data changes nothing.
    const MarketTable before = loader.marketTable();
    EXPECT_EQ(answer("SZ", 10001, 1, prices({"000001"}, {1})), NETWORKERROR);
    EXPECT_EQ(loader.marketTable().size(), before.size());
    EXPECT_TRUE(loader.marketTable()["SZ"].stocks.empty());
}

} // namespace
