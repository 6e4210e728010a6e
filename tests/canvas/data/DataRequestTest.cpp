// The requests against the process's data manager over a stand-in quote
// data manager: issuing, routing by id, withdrawing, dates and merging.
#include "canvas/data/DailyRequest.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FakeQuoteDataMgr.h"
#include "canvas/data/StocklyEms250Request.h"
#include "canvas/data/StocklyEndRequest.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/TimeAxisManager.h"

namespace {

using canvas::data::DailyRequest;
using canvas::data::GetCode;
using canvas::data::StocklyEms250Request;
using canvas::data::StocklyEndRequest;
using canvas::data::StocklyRequest;
using canvas::manager::DataManager;
using kxtest::FakeQuoteDataMgr;
using ui::manager::DailyRows;
using ui::manager::StocklySeries;

// Checks how day-bar and intraday requests behave between the process-wide data manager and a fake
// quote data manager. A test configures a request, issues it, then either lets the fake supply
// data at once or plays the server by calling onDailyData or onStocklyData with the request's id.
// Owner counts the plain notifications, while DailyNotify and StocklyNotify record the data handed
// over, so a test can tell who was told and what they got. The fake and the manager outlive each
// test, so leftovers are reset or avoided by using distinct keys.
struct Owner : canvas::command::INotify
{
    void notify() override { ++notified; }
    int notified = 0;
};

// Keeps one entry per call, so the length of seen is the number of answers that reached the
// listener. Of the sets only the count is kept.
struct DailyNotify : canvas::command::ISingleNotify
{
    void onSingleNotify(int id, int date, int, const DailyRows &rows,
                        const std::vector<DailyRows> &sets) override
    {
        seen.push_back({id, date, rows, sets.size()});
    }
    struct Seen
    {
        int id;
        int date;
        DailyRows rows;
        std::size_t sets;
    };
    std::vector<Seen> seen;
};

// Stores copies of both series, so an entry still shows the state at the time of its call after
// the request's cache has moved on.
struct StocklyNotify : canvas::command::IStocklyNotify
{
    void onStocklyNotify(int id, const StocklySeries &merged, const StocklySeries &received,
                         bool full) override
    {
        seen.push_back({id, merged, received, full});
    }
    struct Seen
    {
        int id;
        StocklySeries merged;
        StocklySeries received;
        bool full;
    };
    std::vector<Seen> seen;
};

// An IRequest of another kind, which never withdraws itself.
class BareRequest : public canvas::command::IRequest
{
public:
    void request() override { }
    // Does nothing on purpose: the manager's entry stays pending after the object is gone, which
    // is the state GoneRequestsLeaveNothingPending needs.
    void unrequest() override { }
    bool updateStock() override { return false; }
    bool setDateKey(int) override { return false; }
    int endMark() override { return 0; }
};

class DataRequestTest : public testing::Test
{
protected:
    // The fake lives as long as the process, so ready data, partial flags and cancels of an
    // earlier test must be emptied here. Its lists of received requests are not emptied, which is
    // why tests compare their size with one taken beforehand.
    void SetUp() override
    {
        m_days = kxtest::weekdays(QDate(2012, 1, 2), QDate(2012, 2, 15));
        quotes().setDays(m_days);
        quotes().readyRows.clear();
        quotes().readyRowsPartial = false;
        quotes().readySeries.clear();
        quotes().readySeriesPartial = false;
        quotes().cancels.clear();
        DataManager::getInstance().setQuoteDataMgr(&quotes());
        m_owner = std::make_shared<Owner>();
    }

    static FakeQuoteDataMgr &quotes()
    {
        static FakeQuoteDataMgr fake;
        return fake;
    }

    // Ends with the newest day, so back() is the current trade date and m_days[n - 2] the trading
    // day before it.
    std::vector<int> m_days;
    std::shared_ptr<Owner> m_owner;
};

// Follows one id through its life: issued, answered, answered empty, withdrawn, and answered too
// late.
TEST_F(DataRequestTest, AnswersReachTheRequestByIdUntilItIsWithdrawn)
{
    DataManager &manager = DataManager::getInstance();
    auto notify = std::make_shared<DailyNotify>();
    DailyRequest request(m_owner);
    request.setParam(2, "SH", nullptr);
    request.setCodes({"600000"});
    request.addSubRequest(10001, 1, 0, true);
    request.setNotify(notify);
    request.request();
    ASSERT_TRUE(request.isIssued());
    const int id = request.requestId();
    EXPECT_TRUE(manager.isPending(id));
    // A second issue while issued asks nothing.
    const std::size_t asked = quotes().dailyRequests.size();
    request.request();
    EXPECT_EQ(quotes().dailyRequests.size(), asked);

    const DailyRows rows {{"600000", {QVariant(10.5)}}};
    manager.onDailyData(id, 1, rows);
    // An id nobody holds is dropped: the listener still has one entry and the owner one
    // notification afterwards.
    manager.onDailyData(id + 1000, 1, rows);
    ASSERT_EQ(notify->seen.size(), 1u);
    EXPECT_EQ(notify->seen[0].id, id);
    // Date mode 0 resolves to the newest trade day even though no date key was set.
    EXPECT_EQ(notify->seen[0].date, m_days.back());
    EXPECT_EQ(notify->seen[0].sets, 1u);
    EXPECT_EQ(m_owner->notified, 1);
    // An empty answer tells the owner only.
    manager.onDailyData(id, 1, DailyRows());
    EXPECT_EQ(notify->seen.size(), 1u);
    EXPECT_EQ(m_owner->notified, 2);

    request.unrequest();
    EXPECT_FALSE(request.isIssued());
    EXPECT_FALSE(manager.isPending(id));
    // Exactly one cancel reaches the quote data manager, and the list is still the same after the
    // idle withdrawals further down.
    EXPECT_EQ(quotes().cancels, std::vector<int> {id});
    // An answer already on its way when the request was withdrawn must not wake the owner, so the
    // count stays at 2.
    manager.onDailyData(id, 1, rows);
    EXPECT_EQ(m_owner->notified, 2);

    // Withdrawing an idle request asks nothing of anybody.
    request.unrequest();
    int none = -1;
    manager.unrequest(none);
    EXPECT_EQ(quotes().cancels, std::vector<int> {id});
}

TEST_F(DataRequestTest, RowsAtHandArriveInsideTheRequest)
{
    // The fake hands these rows over while request() is still running, so no later call to
    // onDailyData is needed.
    quotes().readyRows = {{"600000", {QVariant(1)}}};
    auto notify = std::make_shared<DailyNotify>();
    DailyRequest request(m_owner);
    request.setParam(2, "SH", nullptr);
    request.setCodes({"600000"});
    request.addSubRequest(10001, 1, 0, false);
    request.setNotify(notify);
    request.request();
    ASSERT_EQ(notify->seen.size(), 1u);
    // The listener is called before request() returns, yet must already see the final id.
    // Assigning the id only after the rows were delivered would break this.
    EXPECT_EQ(notify->seen[0].id, request.requestId());
    EXPECT_EQ(m_owner->notified, 1);
}

// Part of a table (fields the store held while others are still asked for)
// is no answer: it would stand for the whole table. The whole one comes from
// the quote data manager later.
TEST_F(DataRequestTest, PartOfATableAtHandIsNoAnswer)
{
    // The second field is an invalid QVariant, as for a value not yet in the store. The partial
    // flag, set next, marks the table as incomplete.
    quotes().readyRows = {{"600000", {QVariant(1), QVariant()}}};
    quotes().readyRowsPartial = true;
    auto notify = std::make_shared<DailyNotify>();
    DailyRequest request(m_owner);
    request.setParam(2, "SH", nullptr);
    request.setCodes({"600000"});
    request.addSubRequest(10001, 1, 0, false);
    request.addSubRequest(10001, 2, 0, false);
    request.setNotify(notify);
    request.request();
    // Holding back the part must not end the request: it stays issued, so that the whole table can
    // still find it by id.
    ASSERT_TRUE(request.isIssued());
    EXPECT_TRUE(notify->seen.empty());
    EXPECT_EQ(m_owner->notified, 0);

    DataManager::getInstance().onDailyData(request.requestId(), 0, {{"600000", {QVariant(1), QVariant(2)}}});
    ASSERT_EQ(notify->seen.size(), 1u);
    EXPECT_EQ(m_owner->notified, 1);
}

// A request destroyed while issued withdraws itself; one of another kind
// that vanished is dropped at its next answer. Either way the server
// stops answering for it.
TEST_F(DataRequestTest, GoneRequestsLeaveNothingPending)
{
    DataManager &manager = DataManager::getInstance();
    int id = -1;
    {
        // The scope ends the request's life while it is issued, without a call to unrequest(); the
        // id is kept outside to ask about it afterwards.
        auto request = std::make_shared<StocklyRequest>(m_owner, true);
        request->setTimeRange(0, 0);
        request->addSubRequest(1, 1, true, std::make_shared<GetCode>("SH", "600000"));
        request->request();
        id = request->requestId();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(manager.isPending(id));
    }
    EXPECT_FALSE(manager.isPending(id));
    EXPECT_EQ(quotes().cancels, std::vector<int> {id});

    int bareId = -1;
    {
        BareRequest bare;
        // Registered directly with the manager, which writes the new id into bareId. Nothing
        // removes the entry when bare leaves the scope.
        manager.requestDailyData(ui::manager::DailyRequestParam(), &bare, bareId);
        ASSERT_TRUE(manager.isPending(bareId));
    }
    // The manager has to notice that the object is gone before delivering: the answer is
    // discarded, the entry dropped and a cancel sent, which comes second in the list after the
    // first request's.
    manager.onDailyData(bareId, 0, DailyRows {{"600000", {}}});
    EXPECT_FALSE(manager.isPending(bareId));
    EXPECT_EQ(quotes().cancels, (std::vector<int> {id, bareId}));
}

// A day-bar request needs a sub-request besides its market, and cancel() makes it invalid again.
// An intraday one likewise needs a sub-request besides its time range.
TEST_F(DataRequestTest, ValidMeansSomethingToAsk)
{
    DailyRequest daily(m_owner);
    EXPECT_FALSE(daily.isValid());
    daily.setParam(2, "SH", nullptr);
    EXPECT_FALSE(daily.isValid());
    daily.addSubRequest(10001, 1, 0, false);
    EXPECT_TRUE(daily.isValid());
    daily.cancel();
    EXPECT_FALSE(daily.isValid());

    StocklyRequest stockly(m_owner, false);
    EXPECT_FALSE(stockly.isValid());
    stockly.setTimeRange(0, 0);
    EXPECT_FALSE(stockly.isValid());
    stockly.addSubRequest(1, 1, false, std::make_shared<GetCode>("SH", "600000"));
    EXPECT_TRUE(stockly.isValid());
}

// Every sub-request follows its date mode, also behind one whose date
// stays.
TEST_F(DataRequestTest, EveryDayBarDateFollowsItsMode)
{
    // The manager keeps the current date per key beyond the test, so each test that uses a key
    // picks its own number.
    const int key = 1101;
    DailyRequest request(m_owner);
    auto stock = std::make_shared<GetCode>("SH", "600000");
    // The stock object wins over the market passed beside it: "SZ" is given, but the request takes
    // "SH" and 600000 from the stock.
    request.setParam(2, "SZ", stock);
    EXPECT_EQ(request.param()->market, "SH");
    EXPECT_EQ(request.param()->codes, std::vector<std::string> {"600000"});
    EXPECT_EQ(request.marketNumber(), 1);
    // The third argument is the date mode: 0 is the current date, -1 the trading day before it,
    // and 2 gives 2005-01-04 whatever the current date is.
    request.addSubRequest(10001, 1, 0, false);
    request.addSubRequest(10001, 1, -1, false);
    request.addSubRequest(10001, 1, 2, false);
    // The return value tells whether anything changed, so setting the same key a second time gives
    // false.
    EXPECT_TRUE(request.setDateKey(key));
    EXPECT_FALSE(request.setDateKey(key));
    const std::size_t n = m_days.size();
    EXPECT_EQ(request.param()->subRequests[0].date, m_days[n - 1]);
    EXPECT_EQ(request.param()->subRequests[1].date, m_days[n - 2]);
    EXPECT_EQ(request.param()->subRequests[2].date, kxtest::dayTag(2005, 1, 4));

    EXPECT_FALSE(request.updateStock());
    // Moves the key's current date four trading days back. Mode -1 must follow from there:
    // m_days[n - 5] as current date gives m_days[n - 6].
    DataManager::getInstance().setCurrentDate(key, m_days[n - 5]);
    EXPECT_TRUE(request.updateStock());
    EXPECT_EQ(request.param()->subRequests[1].date, m_days[n - 6]);
    // The stock is shared with the request, but its change takes effect only at updateStock(),
    // which refreshes market, market number and codes together.
    stock->set("SZ", "000001");
    EXPECT_TRUE(request.updateStock());
    EXPECT_EQ(request.param()->market, "SZ");
    EXPECT_EQ(request.marketNumber(), 2);
    EXPECT_EQ(request.param()->codes, std::vector<std::string> {"000001"});

    const auto copy = std::dynamic_pointer_cast<DailyRequest>(request.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->dateKey(), key);
    EXPECT_EQ(copy->param()->codes, request.param()->codes);
    EXPECT_EQ(copy->dateModes(), request.dateModes());
    EXPECT_EQ(copy->firstSubRequestId(), request.firstSubRequestId());
}

TEST_F(DataRequestTest, IntradayRangesAndEndMarks)
{
    const int key = 1102;
    const std::size_t n = m_days.size();
    auto stock = std::make_shared<GetCode>("SH", "600000");
    // With the last argument true, the start is not a date but a count from the end: -240 asks for
    // the last 240 records, and the -3 of the time range is not used for it. The end is the last
    // second of the current day, its tag plus 86399.
    StocklyEndRequest whole(m_owner, 240, true);
    whole.setTimeRange(-3, 0);
    whole.addSubRequest(1, 1, true, stock);
    whole.setDateKey(key);
    EXPECT_EQ(whole.param()->start, -240);
    EXPECT_EQ(whole.param()->end, m_days[n - 1] + 86399);

    // With false the offsets count trading days: -3 from m_days[n - 1] is m_days[n - 4]. The end
    // is the bare day tag, without the 86399 seconds.
    StocklyEndRequest partial(m_owner, 240, false);
    partial.setTimeRange(-3, 0);
    partial.setDateKey(key);
    EXPECT_EQ(partial.param()->start, m_days[n - 4]);
    EXPECT_EQ(partial.param()->end, m_days[n - 1]);

    // The clone of an end request is a plain one.
    const auto copy = whole.clone();
    EXPECT_TRUE(std::dynamic_pointer_cast<StocklyRequest>(copy));
    EXPECT_FALSE(std::dynamic_pointer_cast<StocklyEndRequest>(copy));

    // A stock change of the second series counts.
    auto other = std::make_shared<GetCode>("SZ", "000001");
    StocklyRequest two(m_owner, false);
    two.setTimeRange(0, 0);
    two.addSubRequest(1, 1, false, stock);
    two.addSubRequest(1, 1, false, other);
    two.setDateKey(key);
    EXPECT_FALSE(two.updateStock());
    // Only the second series changes; a check that stopped at the first one would report no change
    // and go on asking for 000001.
    other->set("SZ", "000002");
    EXPECT_TRUE(two.updateStock());
    EXPECT_EQ(two.param()->subParams[1].code, "000002");
    // The request's own market and code remain those of its first series.
    EXPECT_EQ(two.market(), std::make_pair(std::string("SH"), std::string("600000")));
}

// One inner vector per field, each with one value per time: times {1, 2} with columns {{1, 2}, {3,
// 4}} are two records of two fields.
StocklySeries seriesOf(std::vector<int> times, std::vector<std::vector<QVariant>> columns)
{
    StocklySeries s;
    s.times = std::move(times);
    s.columns = std::move(columns);
    return s;
}

TEST(StocklyMerge, ByMergeType)
{
    // mergeInto() changes both arguments, so a case states two results: merged is the cache
    // afterwards, received the incoming series afterwards.
    struct Case
    {
        const char *name;
        StocklySeries cache;
        int type;
        StocklySeries series;
        StocklySeries merged;
        StocklySeries received;
    };
    const QVariant none;
    // Type 0 replaces the cache, 1 overwrites its last record, 2 appends, and 3 leaves the cache
    // alone and only passes the older records on. Updating times {1, 2} with {3} therefore gives
    // {1, 3}, not three records. An invalid value in an update takes the cached last one, 2 in
    // that case, in the cache and in the received series alike. An update without records changes
    // nothing.
    const Case cases[] = {
        {"replace", seriesOf({1, 2}, {{1, 2}}), 0, seriesOf({5}, {{9}}), seriesOf({5}, {{9}}),
         seriesOf({5}, {{9}})},
        {"update on an empty cache", StocklySeries(), 1, seriesOf({5}, {{9}}), seriesOf({5}, {{9}}),
         seriesOf({5}, {{9}})},
        {"update the last point", seriesOf({1, 2}, {{1, 2}, {3, 4}}), 1, seriesOf({3}, {{7}, {8}}),
         seriesOf({1, 3}, {{1, 7}, {3, 8}}), seriesOf({3}, {{7}, {8}})},
        {"a missing value keeps the last one", seriesOf({1, 2}, {{1, 2}, {3, 4}}), 1,
         seriesOf({3}, {{none}, {8}}), seriesOf({1, 3}, {{1, 2}, {3, 8}}), seriesOf({3}, {{2}, {8}})},
        {"append", seriesOf({1}, {{1}}), 2, seriesOf({2, 3}, {{2, 3}}), seriesOf({1, 2, 3}, {{1, 2, 3}}),
         seriesOf({2, 3}, {{2, 3}})},
        {"older", seriesOf({5}, {{1}}), 3, seriesOf({2}, {{2}}), seriesOf({5}, {{1}}), seriesOf({2}, {{2}})},
        {"an empty update", seriesOf({5}, {{1}}), 1, StocklySeries(), seriesOf({5}, {{1}}), StocklySeries()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because the table is const and the merge writes into both series.
        StocklySeries cache = c.cache;
        StocklySeries series = c.series;
        StocklyRequest::mergeInto(cache, c.type, series);
        EXPECT_EQ(cache.times, c.merged.times);
        EXPECT_EQ(cache.columns, c.merged.columns);
        EXPECT_EQ(series.columns, c.received.columns);
    }
}

// A series at hand goes to the request only when it is the whole one: a part
// (fields still asked for left empty) is no answer. The whole one comes from
// the quote data manager later.
TEST_F(DataRequestTest, PartOfASeriesAtHandIsNoAnswer)
{
    struct Case
    {
        bool partial;
        // The number of answers the listener has when request() returns: 1 for a whole series at
        // hand, 0 for a part.
        std::size_t answersAtOnce;
    };
    for (const Case &c : {Case {false, 1}, Case {true, 0}}) {
        SCOPED_TRACE(c.partial);
        // Both cases get the same data, with the second field empty, so the flag alone decides
        // whether it is delivered.
        quotes().readySeries = seriesOf({1, 2}, {{1, 2}, {QVariant(), QVariant()}});
        quotes().readySeriesPartial = c.partial;
        auto notify = std::make_shared<StocklyNotify>();
        StocklyRequest request(m_owner, false);
        request.setTimeRange(0, 0);
        request.addSubRequest(10002, 9, false, std::make_shared<GetCode>("SH", "600000"));
        request.addSubRequest(10002, 2, false, std::make_shared<GetCode>("SH", "600000"));
        request.setNotify(notify);
        request.request();
        ASSERT_TRUE(request.isIssued());
        EXPECT_EQ(notify->seen.size(), c.answersAtOnce);

        StocklySeries whole = seriesOf({1, 2}, {{1, 2}, {3, 4}});
        // Merge type 0 replaces whatever was delivered at once, so the last entry equals the whole
        // series in both cases.
        DataManager::getInstance().onStocklyData(request.requestId(), 0, whole);
        ASSERT_EQ(notify->seen.size(), c.answersAtOnce + 1);
        EXPECT_EQ(notify->seen.back().merged.columns, whole.columns);
        request.unrequest();
    }
}

// Covers the cache's dependence on a listener, the full flag, and replay().
TEST_F(DataRequestTest, IntradayAnswersMergeWhileSomebodyListens)
{
    auto notify = std::make_shared<StocklyNotify>();
    StocklyRequest request(m_owner, false);
    request.setTimeRange(0, 0);
    request.addSubRequest(1, 1, true, std::make_shared<GetCode>("SH", "600000"));
    request.request();
    const int id = request.requestId();
    StocklySeries first = seriesOf({1, 2}, {{1, 2}});
    // Without a listener the answer is not merged, so the cache stays empty and the data has to be
    // sent again once one is set.
    DataManager::getInstance().onStocklyData(id, 0, first);
    // Nobody listens yet: only the owner hears of it.
    EXPECT_TRUE(request.cache().empty());
    EXPECT_EQ(m_owner->notified, 1);

    request.setNotify(notify);
    DataManager::getInstance().onStocklyData(id, 0, first);
    StocklySeries more = seriesOf({3}, {{3}});
    DataManager::getInstance().onStocklyData(id, 2, more);
    ASSERT_EQ(notify->seen.size(), 2u);
    // A replacing answer is reported as full, an appended one is not; a listener can use this to
    // choose between rebuilding and extending.
    EXPECT_TRUE(notify->seen[0].full);
    EXPECT_FALSE(notify->seen[1].full);
    EXPECT_EQ(notify->seen[1].merged.times, (std::vector<int> {1, 2, 3}));
    // Hands out the cache again without asking the server: merged and received both cover times 1,
    // 2 and 3, and the call counts as full.
    request.replay();
    ASSERT_EQ(notify->seen.size(), 3u);
    EXPECT_TRUE(notify->seen[2].full);
    EXPECT_EQ(notify->seen[2].received.times, (std::vector<int> {1, 2, 3}));
    // One for the answer nobody listened to, two for the merged ones and one for the replay.
    EXPECT_EQ(m_owner->notified, 4);
    request.unrequest();
}

TEST_F(DataRequestTest, TheLocalRequestComputesOncePerIssue)
{
    const int key = 1103;
    // Three factors for the newest day under this key; date offset 2, set below, selects the
    // third, 42.5, counting from 0.
    canvas::manager::TimeAxisManager::getInstance().setFactors(key, {{m_days.back(), {1.0, 2.0, 42.5}}});
    auto notify = std::make_shared<StocklyNotify>();
    StocklyEms250Request request(m_owner, true);
    request.setTimeRange(0, 0);
    request.setDateKey(key);
    request.setDateOffset(2);
    request.setNotify(notify);
    const std::size_t asked = quotes().stocklyRequests.size();
    request.request();
    // The request still counts as issued after computing its result, so a second call adds no
    // answer; after unrequest() the next call computes again.
    request.request();
    ASSERT_EQ(notify->seen.size(), 1u);
    // A fixed negative id, not one handed out by the data manager, as this request never goes
    // through it to the quote side.
    EXPECT_EQ(request.requestId(), -65537);
    EXPECT_EQ(notify->seen[0].merged.times, std::vector<int> {m_days.back()});
    ASSERT_EQ(notify->seen[0].merged.columns.size(), 1u);
    EXPECT_EQ(notify->seen[0].merged.columns[0], std::vector<QVariant> {QVariant(42.5)});
    request.unrequest();
    request.request();
    EXPECT_EQ(notify->seen.size(), 2u);
    // Neither the two computations nor the withdrawal between them may reach the quote data
    // manager.
    EXPECT_EQ(quotes().stocklyRequests.size(), asked);
    EXPECT_TRUE(quotes().cancels.empty());
}

} // namespace
