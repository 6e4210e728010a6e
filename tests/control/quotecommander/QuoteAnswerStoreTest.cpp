/*
 * Checks how encoded quote answers and real-time packages are decoded, stored and matched to the
 * requests waiting for them. A test records its requests in the registry, builds a body column by
 * column with the codec and hands it to the store. The store looks the waiting sequence numbers up
 * in that same registry and returns them, either alone or inside typed containers. The definitions
 * must be installed before a body is handled, since they tell how each field's column is read.
 */
#include "control/quotecommander/QuoteAnswerStore.h"

#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "RecordingSender.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "control/quotecommander/QuoteReferenceLoader.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "data/KxData.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"

namespace {

using namespace client2::control::quote;
using client2::data::RequestParam;
using Bytes = std::vector<quint8>;

constexpr int kDay = 1325347200; // a trade day's first second

// Struct 1 has one field of each category, so double, int and string columns can all be tested.
// Field 99 is left out on purpose: the tests use it as the field without definition.
const char *const kDefinitions = R"(<MarketData><DataTypes>
    <DataType id="1" category="int" unit="1"/>
    <DataType id="2" category="double" unit="1" precision="2"/>
    <DataType id="3" category="string"/>
</DataTypes><Structs>
    <Struct id="1" name="Tick" granularity="0"><Fields>
        <Field type="2" id="1">Price</Field><Field type="1" id="2">Volume</Field>
        <Field type="3" id="3">Flag</Field></Fields></Struct>
    <Struct id="10001" name="DayBar" granularity="0"><Fields>
        <Field type="2" id="4">Close</Field></Fields></Struct>
</Structs></MarketData>)";

// The unit and precision passed when encoding must agree with the DataType of the field: 1 and 2
// for Price and Close, 1 and 0 for Volume.
const data::fast::SeriesCodec kCodec;

// GoogleTest builds a new fixture for each test, so sequence numbers and routes recorded in one
// registry do not reach the next test.
class QuoteAnswerStoreTest : public testing::Test
{
protected:
    // One parser serves both the compressor and the data object, so both work from the same
    // definitions. If the text does not parse, the fatal assertion ends the set-up and the test
    // body is not run.
    void SetUp() override
    {
        auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
        ASSERT_TRUE(parser->parse(kDefinitions));
        initIncrementalCompressor(parser);
        m_data->init(std::string());
        m_data->setParser(parser);
        registry.setTradingDay(kDay);
    }

    // Records the whole request, then registers the series of a single code. The code is passed
    // apart from the request because a sector request lists sectors, while its series belongs to a
    // stock.
    void subscribe(int seq, const RequestParam &param, const std::string &code)
    {
        registry.recordSubscription(seq, param);
        bool answered = false;
        const RequestParamAtom atom(param.type, param.market, code, param.metaId, param.fieldId, param.start,
                                    param.end, true);
        if (!registry.registerSeries(atom, seq, answered))
            registry.markSent(seq);
    }

    QSharedPointer<client2::data::KxData> m_data = QSharedPointer<client2::data::KxData>::create();
    KxRequestRegistry registry;
    kxtest::RecordingSender sender;
    // Members are built in the order they are declared, so the registry and sender must stay above
    // the loader, and the loader above the store that takes it.
    QuoteReferenceLoader references {registry, sender, [] { return 0; }};
    QuoteAnswerStore store {m_data, registry, references};
};

// A history answer lands in the store and names its request and the
// followers of its series not told yet; a one-time request is then
// forgotten, so a reconnect does not ask again.
TEST_F(QuoteAnswerStoreTest, HistoryAnswersTellTheirRequestsAndForgetOneTimeOnes)
{
    const RequestParam closes(client2::data::DAILY_STOCKLIST, "SH", {"600000", "600001"}, 10001, 4, kDay);
    Bytes body;
    // A stock-list answer is a column of codes followed by a column of values in the same order,
    // so 7.25 belongs to 600001.
    kCodec.writeStringVector(body, {"600000", "600001"});
    kCodec.encodeDoubleSeries(body, {10.5, 7.25}, 1, 2);
    registry.recordOnce(5, closes);
    EXPECT_EQ(store.handleDataAnswer(5, closes, true, body), std::set<qint32> {5});
    RequestParam found;
    EXPECT_FALSE(registry.findOnce(5, found));
    std::vector<std::pair<std::string, double>> stored;
    m_data->requestData(closes, stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEARLY(7.25, stored[1].second);

    const RequestParam ticks("SH", "600000", 1, 2, kDay, kDay + 3600);
    subscribe(1, ticks, "600000");
    subscribe(2, ticks, "600000");
    subscribe(3, ticks, "600000");
    Bytes series;
    // A series answer holds the times first, then the values: 100 at kDay and 200 a minute later.
    kCodec.encodeIntSeries(series, {kDay, kDay + 60}, 1, 0);
    kCodec.encodeIntSeries(series, {100, 200}, 1, 0);
    EXPECT_EQ(store.handleDataAnswer(1, ticks, false, series), (std::set<qint32> {1, 2, 3}));
    // The first answer has already told 2 and 3, so the same answer again names only the request
    // it was sent for.
    EXPECT_EQ(store.handleDataAnswer(1, ticks, false, series), std::set<qint32> {1});
    // Unlike the one-time request above, a subscription stays recorded after its answer.
    EXPECT_TRUE(registry.findSubscription(1, found));
}

// What cannot be read is logged; the requester still hears its answer came.
TEST_F(QuoteAnswerStoreTest, AnswerOfAFieldWithoutDefinitionIsToldButNotStored)
{
    kxtest::LogCapture log({"KxStdFile"});
    const RequestParam unknown(client2::data::DAILY_STOCKLIST, "SH", {"600000"}, 10001, 99, kDay);
    registry.recordOnce(8, unknown);
    EXPECT_EQ(store.handleDataAnswer(8, unknown, true, Bytes {0x81}), std::set<qint32> {8});
    EXPECT_TRUE(log.contains("Answer 8 (meta 10001 field 99) not stored"));
}

// One tick of several fields: a container for each field somebody
// subscribed, in field order; a field without definition ends the package,
// as its column cannot be stepped over.
TEST_F(QuoteAnswerStoreTest, IntradayTicksReachTheSubscribersOfEachField)
{
    subscribe(11, RequestParam("SZ", "000001", 1, 1, kDay, kDay + 3600), "000001");
    // Nobody subscribes to field 2, so its column must be read past without giving a container.
    subscribe(12, RequestParam("SZ", "000001", 1, 3, kDay, kDay + 3600), "000001");
    Bytes body;
    // The time comes first, then one column for each field in the order of the field list.
    // Volume's column has to be there, or Flag would be read from the wrong place.
    kCodec.encodeIntSeries(body, {kDay + 30}, 1, 0);
    kCodec.encodeDoubleSeries(body, {9.87}, 1, 2);
    kCodec.encodeIntSeries(body, {5000}, 1, 0);
    kCodec.writeStringVector(body, {"up"});
    kxtest::LogCapture log({"KxStdFile"});
    // Fields 1, 2 and 3 are read and 99 stops the reading, so the last 1 is never reached and two
    // containers remain.
    const QuoteAnswerStore::RealTimeTicks ticks
        = store.handleRealtimeStockly("SZ", "000001", 1, {1, 2, 3, 99, 1}, body);
    ASSERT_EQ(ticks.containers.size(), 2u);
    // The container's class follows the field's category: a double arrives as KxRealTimeStockly2,
    // a string as KxRealTimeStockly3. The cast gives null for any other class.
    const auto price = ticks.containers[0].dynamicCast<KxRealTimeStockly2>();
    ASSERT_TRUE(price);
    EXPECT_EQ(price->seqs, std::vector<int> {11});
    EXPECT_EQ(price->item.time, kDay + 30);
    EXPECT_NEARLY(9.87, price->item.value);
    const auto flag = ticks.containers[1].dynamicCast<KxRealTimeStockly3>();
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->item.value, "up");
    // Stopping at field 99 does not take back what was read before it: both subscribers are still
    // reported.
    EXPECT_EQ(ticks.completed, (std::set<qint32> {11, 12}));
    EXPECT_TRUE(log.contains("field 99 unreadable"));

    // Without a time tag nothing is read.
    EXPECT_TRUE(store.handleRealtimeStockly("SZ", "000001", 1, {1}, Bytes()).containers.empty());
}

// A day-bar package reaches the subscribers by stock list and by sector in
// one container; a package without codes, or of a field without
// definition, brings nothing.
TEST_F(QuoteAnswerStoreTest, DayBarPackagesReachBothKindsOfSubscriber)
{
    // Routes are kept for the real-time metas only.
    subscribe(21, RequestParam(client2::data::DAILY_STOCKLIST, "BK", {"600000"}, 1, 3, kDay), "600000");
    // The request names sector B1 but its series is that of stock 600000, so the same package has
    // to find both 21 and 22.
    subscribe(22, RequestParam(client2::data::DAILY_SECTORLIST, "BK", {"B1"}, 1, 3, kDay), "600000");
    Bytes body;
    kCodec.writeStringVector(body, {"600000", "600001"});
    kCodec.writeStringVector(body, {"a", "b"});
    const QSharedPointer<KxRealTimeDataBase> notes = store.handleRealtimeDaily("BK", 1, 3, body);
    const auto texts = notes.dynamicCast<KxRealTimeDaily3>();
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->seqs, (std::vector<int> {21, 22}));
    // The container carries the whole package, including 600001, though both series were
    // registered for 600000 alone.
    EXPECT_EQ(texts->values,
              (std::vector<std::pair<std::string, std::string>> {{"600000", "a"}, {"600001", "b"}}));

    Bytes empty;
    // Two columns of length zero are still written, so the package is well formed and merely has
    // no codes.
    kCodec.writeStringVector(empty, {});
    kCodec.writeStringVector(empty, {});
    EXPECT_FALSE(store.handleRealtimeDaily("BK", 1, 3, empty));
    kxtest::LogCapture log({"KxStdFile"});
    // This body was read without trouble as field 3 above, so only the missing definition can be
    // the reason for the null result.
    EXPECT_FALSE(store.handleRealtimeDaily("BK", 1, 99, body));
    EXPECT_TRUE(log.contains("Real-time day-bar package of BK meta 1 field 99 dropped"));
}

} // namespace
