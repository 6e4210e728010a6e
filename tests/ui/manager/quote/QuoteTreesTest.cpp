// The request trees and data managers over a seeded store, with the
// commander's answers played into the bridge's slots by the test.
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <log4cxx/logger.h>

#include <QFile>
#include <QSharedPointer>

#include "SpyBridge.h"
#include "QuoteRequestCalls.h"
#include "RecordingReceiver.h"
#include "control/ControlInstances.h"
#include "control/KxController.h"
#include "control/quotecommander/CommanderHarness.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "data/KxData.h"
#include "kxlib/TimeHelpers.h"
#include "support/FloatCompare.h"
#include "ui/manager/quote/KxDailyRequestImp.h"
#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "ui/manager/quote/RequestIdCounter.h"
#include "KxTestPaths.h"

namespace {

using client2::data::RequestParam;
using kxtest::dailyParam;
using kxtest::RecordingReceiver;
using kxtest::SpyBridge;
using ui::manager::DailyRequestParam;
using ui::manager::DailyRows;
using ui::manager::StocklyRequestParam;
using ui::manager::StocklySeries;
namespace quote = client2::control::quote;

const int kToday = utils::dateTimeToSeconds(0, 20140616);
const int kD1 = utils::dateTimeToSeconds(0, 20140613);
const int kD2 = utils::dateTimeToSeconds(0, 20140612);
const int kD3 = utils::dateTimeToSeconds(0, 20140611);
const int kEndOfToday = kToday + 86399;

int todayAt(int hhmmss)
{
    return utils::dateTimeToSeconds(hhmmss, 20140616);
}

std::string fileTextOf(const char *path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

QVariant none()
{
    return QVariant();
}

template<typename Record, typename Value>
QSharedPointer<quote::KxRealTimeDataBase> dailyRecord(const std::set<int> &seqs,
                                                      std::vector<std::pair<std::string, Value>> values)
{
    Record *record = new Record(seqs);
    record->values = std::move(values);
    return QSharedPointer<quote::KxRealTimeDataBase>(record);
}

template<typename Record, typename Value>
QSharedPointer<quote::KxRealTimeDataBase> tick(int seq, int field, int time, Value value)
{
    Record *record = new Record(std::set<int> {seq}, field);
    record->item = client2::data::TStocklyDataItem<Value>(time, value);
    return QSharedPointer<quote::KxRealTimeDataBase>(record);
}

class QuoteTreesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        kxtest::initControlModuleOnce();
        store().clearRTData(0, "XX");
        const std::vector<int> days = {kD3, kD2, kD1, kToday};
        store().setInitData({{"SH", days}, {"SZ", days}},
                            {{"SH", {"600000", "600001", "600002"}}, {"SZ", {"000001"}}},
                            {{"B10001", {{"SH", "600000"}, {"SH", "600001"}, {"SZ", "000001"}}},
                             {"B10002", {{"SH", "600002"}}}});
        // Never started: the commander refuses in its own thread, which is
        // this one, and the test plays its answers.
        m_controller.reset(new client2::control::KxController(log4cxx::Logger::getRootLogger()));
        m_bridge.reset(new SpyBridge(m_controller.get(), std::string()));
        m_daily.reset(new ui::manager::KxQuoterdailyDataMgrImp(&m_ids, m_bridge.get()));
        m_stockly.reset(new ui::manager::KxQuoterStocklyDataMgrImp(&m_ids, m_bridge.get()));
    }

    void TearDown() override
    {
        m_stockly.reset();
        m_daily.reset();
        m_bridge.reset();
        m_controller.reset();
        store().clearRTData(0, "XX");
    }

    static client2::data::KxData &store() { return *client2::control::dataInstance(); }

    static void seedDaily(int meta, int field, int day, const std::map<std::string, double> &values)
    {
        std::vector<std::string> codes;
        for (const auto &value : values)
            codes.push_back(value.first);
        store().onHistoryData(RequestParam(client2::data::DAILY_STOCKLIST, "SH", codes, meta, field, day),
                              values);
    }
    static void seedDailyInt(int meta, int field, int day, const std::map<std::string, int> &values)
    {
        std::vector<std::string> codes;
        for (const auto &value : values)
            codes.push_back(value.first);
        store().onHistoryData(RequestParam(client2::data::DAILY_STOCKLIST, "SH", codes, meta, field, day),
                              values);
    }
    template<typename T>
    static void seedSeries(const std::string &code, int meta, int field, int start, int end,
                           std::vector<client2::data::TStocklyDataItem<T>> items)
    {
        store().onHistoryData(RequestParam("SH", code, meta, field, start, end), items);
    }

    int requestDaily(const DailyRequestParam &param, DailyRows *rows = nullptr, bool *complete = nullptr)
    {
        return kxtest::requestDaily(*m_daily, m_receiver, param, rows, complete);
    }

    int requestStockly(const StocklyRequestParam &param, StocklySeries *series = nullptr,
                       bool *complete = nullptr)
    {
        return kxtest::requestStockly(*m_stockly, m_receiver, param, series, complete);
    }

    // The sequence number sent for (meta, field), -1 when there is none.
    int seqOf(int meta, int field) const
    {
        for (const SpyBridge::Sent &sent : m_bridge->sent) {
            if (sent.param.metaId == meta && sent.param.fieldId == field)
                return sent.seq;
        }
        return -1;
    }

    ui::manager::RequestIdCounter m_ids;
    std::unique_ptr<client2::control::KxController> m_controller;
    std::unique_ptr<SpyBridge> m_bridge;
    std::unique_ptr<ui::manager::KxQuoterdailyDataMgrImp> m_daily;
    std::unique_ptr<ui::manager::KxQuoterStocklyDataMgrImp> m_stockly;
    RecordingReceiver m_receiver;
};

// Three fields of a sector's stocks, all in the store: the table comes back
// from the request itself, complete, one row per stock of the sector in the
// market, invalid where a field lacks the stock; nothing goes to the server.
TEST_F(QuoteTreesTest, DayBarRequestFromTheStoreAnswersAtOnce)
{
    seedDaily(10001, 1, kD1, {{"600000", 10.1}, {"600001", 11.1}, {"600002", 12.1}});
    seedDaily(10001, 4, kD1, {{"600000", 10.5}});
    seedDailyInt(10001, 5, kD1, {{"600000", 100}, {"600001", 200}});

    DailyRows rows;
    bool complete = false;
    requestDaily(
        dailyParam(3, {"B10001"}, {{10001, 1, kD1, false}, {10001, 4, kD1, false}, {10001, 5, kD1, false}}),
        &rows, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(rows, (DailyRows {{"600000", {10.1, 10.5, 100}}, {"600001", {11.1, none(), 200}}}));
    EXPECT_TRUE(m_bridge->sent.empty());
    EXPECT_TRUE(m_receiver.daily.empty());
}

// The store lacks two parts of a field: both are asked for, the table is
// reported once, after the second answer, and not a moment before;
// increments before that are dropped. A leaf waiting under both numbers
// takes a record naming both once.
TEST_F(QuoteTreesTest, DayBarLeafRequestsEveryMissingPartAndCompletesOnce)
{
    seedDaily(10001, 1, kD1, {{"600000", 1.0}, {"600001", 2.0}});
    m_bridge->missingParts = [](const RequestParam &param, const SpyBridge::Parts &parts) {
        if (parts.empty() || param.fieldId != 4)
            return parts;
        RequestParam first(client2::data::DAILY_STOCKLIST, "SH", {"600000"}, 10001, 4, kD1);
        RequestParam second(client2::data::DAILY_STOCKLIST, "SH", {"600001"}, 10001, 4, kD1);
        return SpyBridge::Parts {first, second};
    };
    DailyRows rows;
    bool complete = true;
    const int id
        = requestDaily(dailyParam(2, {"600000", "600001"}, {{10001, 1, kD1, true}, {10001, 4, kD1, true}}),
                       &rows, &complete);
    EXPECT_FALSE(complete);
    // What the store has goes out at once.
    EXPECT_EQ(rows, (DailyRows {{"600000", {1.0, none()}}, {"600001", {2.0, none()}}}));
    ASSERT_EQ(m_bridge->sent.size(), 2u);
    const int first = m_bridge->sent[0].seq;
    const int second = m_bridge->sent[1].seq;
    EXPECT_EQ(m_bridge->sent[0].param.codes, std::vector<std::string> {"600000"});
    EXPECT_EQ(m_bridge->sent[1].param.codes, std::vector<std::string> {"600001"});
    EXPECT_TRUE(m_bridge->sent[1].param.issub);

    seedDaily(10001, 4, kD1, {{"600000", 5.0}});
    m_bridge->slotHistory({first});
    m_bridge->slotHistory({4242});
    m_bridge->slotRealtime(dailyRecord<quote::KxRealTimeDaily2, double>({first}, {{"600000", 5.5}}));
    EXPECT_TRUE(m_receiver.daily.empty());

    seedDaily(10001, 4, kD1, {{"600001", 6.0}});
    m_bridge->slotHistory({second});
    ASSERT_EQ(m_receiver.daily.size(), 1u);
    EXPECT_EQ(m_receiver.daily[0].id, id);
    EXPECT_EQ(m_receiver.daily[0].backType, ui::manager::DailyComplete);
    EXPECT_EQ(m_receiver.daily[0].rows, (DailyRows {{"600000", {1.0, 5.0}}, {"600001", {2.0, 6.0}}}));

    m_bridge->slotRealtime(dailyRecord<quote::KxRealTimeDaily2, double>({first, second}, {{"600001", 6.5}}));
    ASSERT_EQ(m_receiver.daily.size(), 2u);
    EXPECT_EQ(m_receiver.daily[1].rows, (DailyRows {{"600001", {none(), 6.5}}}));
}

// Increments of a complete table: per field, only that field's value set,
// ascending, filtered to the request's stocks ("XXXXXX" lets every stock
// through). A real-time field of today that the store holds whole still
// subscribes, or it would never move; a history field, or another day,
// has no increments to follow and asks nothing.
TEST_F(QuoteTreesTest, DayBarIncrementsArePerFieldAndFilteredToTheRequest)
{
    seedDaily(1, 1, kToday, {{"600000", 1.0}, {"600001", 2.0}, {"600002", 3.0}});
    seedDailyInt(1, 2, kToday, {{"600000", 10}, {"600001", 20}, {"600002", 30}});
    seedDaily(10001, 4, kToday, {{"600000", 0.5}});
    seedDaily(1, 1, kD1, {{"600000", 0.5}});
    // The store answers a real-time meta's current day from the server
    // each time; here it holds the day.
    m_bridge->missingParts
        = [](const RequestParam &, const SpyBridge::Parts &) { return SpyBridge::Parts(); };

    bool complete = false;
    const int id = requestDaily(dailyParam(3, {"B10001"}, {{1, 1, kToday, true}, {1, 2, kToday, true}}),
                                nullptr, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(m_bridge->sent.size(), 2u);
    for (const SpyBridge::Sent &sent : m_bridge->sent) {
        EXPECT_TRUE(sent.param.issub);
        EXPECT_EQ(sent.param.type, client2::data::DAILY_SECTORLIST);
        EXPECT_EQ(sent.param.codes, std::vector<std::string> {"B10001"});
        EXPECT_EQ(sent.param.start, kToday);
    }
    const int close = seqOf(1, 1);
    const int volume = seqOf(1, 2);

    m_bridge->slotRealtime(dailyRecord<quote::KxRealTimeDaily2, double>(
        {close}, {{"600002", 3.3}, {"600001", 2.2}, {"600000", 1.1}}));
    m_bridge->slotRealtime(dailyRecord<quote::KxRealTimeDaily1, int>({volume}, {{"600001", 22}}));
    m_bridge->slotRealtime(dailyRecord<quote::KxRealTimeDaily1, int>({}, {{"600001", 99}}));
    ASSERT_EQ(m_receiver.daily.size(), 2u);
    EXPECT_EQ(m_receiver.daily[0].id, id);
    EXPECT_EQ(m_receiver.daily[0].backType, ui::manager::DailyIncrement);
    EXPECT_EQ(m_receiver.daily[0].rows, (DailyRows {{"600000", {1.1, none()}}, {"600001", {2.2, none()}}}));
    EXPECT_EQ(m_receiver.daily[1].rows, (DailyRows {{"600001", {none(), 22}}}));

    // The subscription's own answer refreshes the whole table.
    m_bridge->slotHistory({close});
    ASSERT_EQ(m_receiver.daily.size(), 3u);
    EXPECT_EQ(m_receiver.daily[2].backType, ui::manager::DailyComplete);

    m_bridge->sent.clear();
    m_receiver.daily.clear();
    requestDaily(dailyParam(3, {"B10002", "XXXXXX"}, {{1, 1, kToday, true}}));
    m_bridge->slotRealtime(
        dailyRecord<quote::KxRealTimeDaily2, double>({seqOf(1, 1)}, {{"600000", 4.0}, {"600002", 5.0}}));
    ASSERT_EQ(m_receiver.daily.size(), 1u);
    EXPECT_EQ(m_receiver.daily[0].rows, (DailyRows {{"600000", {4.0}}, {"600002", {5.0}}}));

    m_bridge->sent.clear();
    bool others = false;
    requestDaily(dailyParam(2, {"600000"}, {{1, 1, kD1, true}, {10001, 4, kToday, true}}), nullptr, &others);
    EXPECT_TRUE(others);
    EXPECT_TRUE(m_bridge->sent.empty());
}

TEST_F(QuoteTreesTest, RequestIdsAreSharedAndEmptyRequestsTakeNoServerRequest)
{
    seedDaily(10001, 4, kD1, {{"600000", 1.0}});
    EXPECT_EQ(requestDaily(dailyParam(2, {"600000"}, {{10001, 4, kD1, false}})), 1);
    StocklyRequestParam intraday;
    intraday.start = kD3;
    intraday.end = kD1 + 86399;
    intraday.subParams.push_back({"SH", "600000", 10001, 4, false});
    EXPECT_EQ(requestStockly(intraday), 2);

    // Without a series there is nothing to ask: no tree, no id.
    StocklySeries series;
    bool complete = true;
    EXPECT_EQ(requestStockly(StocklyRequestParam(), &series, &complete), -1);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(series.empty());

    // Without codes: registered, never started, never answering.
    m_bridge->sent.clear();
    DailyRows rows;
    bool untouched = true;
    const int empty = requestDaily(dailyParam(2, {}, {{10001, 4, kD1, true}}), &rows, &untouched);
    EXPECT_EQ(empty, 3);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(untouched);
    EXPECT_TRUE(m_bridge->sent.empty());
    EXPECT_TRUE(m_daily->cancelRequest(empty));
    EXPECT_FALSE(m_daily->cancelRequest(77));
    EXPECT_FALSE(m_stockly->cancelRequest(1));
}

// A cancelled tree closes its server requests at once and hears nothing
// more; it is deleted at the next cancellation.
TEST_F(QuoteTreesTest, CancelClosesServerRequestsAtOnce)
{
    const int first = requestDaily(dailyParam(2, {"600000"}, {{10001, 4, kToday, true}}));
    const int seq = seqOf(10001, 4);
    ASSERT_NE(seq, -1);
    EXPECT_TRUE(m_daily->cancelRequest(first));
    EXPECT_EQ(m_bridge->cancelled, std::vector<int> {seq});
    EXPECT_EQ(m_daily->tree(first), nullptr);
    EXPECT_EQ(m_daily->parkedCount(), 1u);
    m_bridge->slotHistory({seq});
    EXPECT_TRUE(m_receiver.daily.empty());

    const int second = requestDaily(dailyParam(2, {"600001"}, {{10001, 4, kToday, true}}));
    EXPECT_TRUE(m_daily->cancelRequest(second));
    EXPECT_EQ(m_daily->parkedCount(), 1u);
    EXPECT_EQ(m_bridge->cancelled.size(), 2u);
}

// A receiver that cancels its own request and another inside the answer:
// the trees are stopped but not deleted under the answer's feet.
TEST_F(QuoteTreesTest, CancelInsideAnAnswerDeletesNothingUnderfoot)
{
    StocklyRequestParam param;
    param.start = kToday;
    param.end = kEndOfToday;
    param.subParams.push_back({"SH", "600000", 1, 1, true});
    const int a = requestStockly(param);
    param.subParams.front().code = "600001";
    const int b = requestStockly(param);
    ASSERT_EQ(m_bridge->sent.size(), 2u);
    const int seqA = m_bridge->sent[0].seq;

    m_receiver.onAnswer = [&](int id) {
        if (id != a)
            return;
        m_stockly->cancelRequest(a);
        m_stockly->cancelRequest(b);
    };
    m_bridge->slotHistory({seqA});
    ASSERT_EQ(m_receiver.stockly.size(), 1u);
    EXPECT_EQ(m_stockly->parkedCount(), 2u);
    EXPECT_EQ(m_bridge->cancelled.size(), 2u);

    m_receiver.onAnswer = nullptr;
    const int c = requestStockly(param);
    EXPECT_TRUE(m_stockly->cancelRequest(c));
    EXPECT_EQ(m_stockly->parkedCount(), 1u);
}

TEST_F(QuoteTreesTest, DestroyedManagersCloseEveryServerRequest)
{
    requestDaily(dailyParam(2, {"600000"}, {{10001, 4, kToday, true}, {10001, 5, kToday, true}}));
    StocklyRequestParam param;
    param.start = kToday;
    param.end = kEndOfToday;
    param.subParams.push_back({"SH", "600000", 1, 1, true});
    requestStockly(param);
    ASSERT_EQ(m_bridge->sent.size(), 3u);

    m_stockly.reset();
    m_daily.reset();
    std::set<int> sent;
    for (const SpyBridge::Sent &s : m_bridge->sent)
        sent.insert(s.seq);
    EXPECT_EQ(std::set<int>(m_bridge->cancelled.begin(), m_bridge->cancelled.end()), sent);
}

// A history series up to today: its stored days, then today's point from
// the real-time meta, stamped with today's start and scaled by the table;
// one report at completion, then one aligned point per round however many
// leaves took part, the newest value of each, invalid for a field without
// a new point, and a round without any point merges nothing.
TEST_F(QuoteTreesTest, IntradayHistoryFollowsTodayThroughTheRealTimeMeta)
{
    ASSERT_TRUE(m_bridge->metaIds()->loadFromText(R"(<Configs><Special><Item phMetaId="10001">
        <Field rtMetaId="1" phField="Close" rtField="Price" stockType="stock" factor="0.5"/>
        <Field rtMetaId="1" phField="Volume" rtField="Volume"/>
    </Item></Special></Configs>)"));
    seedSeries<double>("600000", 10001, 4, kD3, kD1 + 86399, {{kD3, 10.0}, {kD2, 10.5}, {kD1, 11.0}});
    seedSeries<int>("600000", 10001, 5, kD3, kD1 + 86399, {{kD3, 100}, {kD2, 200}, {kD1, 300}});

    StocklyRequestParam param;
    param.start = kD3;
    param.end = kEndOfToday;
    param.subParams.push_back({"SH", "600000", 10001, 4, false});
    param.subParams.push_back({"SH", "600000", 10001, 5, false});
    StocklySeries series;
    bool complete = true;
    const int id = requestStockly(param, &series, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(series.times, (std::vector<int> {kD3, kD2, kD1}));
    // The missing stretch of each history series and a follower of today.
    ASSERT_EQ(m_bridge->sent.size(), 4u);
    const int rtClose = seqOf(1, 1);
    const int rtVolume = seqOf(1, 2);
    ASSERT_NE(rtClose, -1);
    ASSERT_NE(rtVolume, -1);
    for (const SpyBridge::Sent &sent : m_bridge->sent) {
        if (sent.param.metaId != 1)
            continue;
        EXPECT_TRUE(sent.param.issub);
        EXPECT_EQ(sent.param.start, -1);
        EXPECT_EQ(sent.param.end, kEndOfToday);
    }

    seedSeries<double>("600000", 1, 1, kToday, kEndOfToday,
                       {{todayAt(100000), 20.0}, {todayAt(100100), 20.4}});
    seedSeries<int>("600000", 1, 2, kToday, kEndOfToday, {{todayAt(100000), 1000}, {todayAt(100100), 1500}});
    std::set<int> all;
    for (const SpyBridge::Sent &sent : m_bridge->sent)
        all.insert(sent.seq);
    m_bridge->slotHistory(all);
    ASSERT_EQ(m_receiver.stockly.size(), 1u);
    const RecordingReceiver::Stockly &full = m_receiver.stockly[0];
    EXPECT_EQ(full.id, id);
    EXPECT_EQ(full.mergeType, ui::manager::MergeReplace);
    EXPECT_EQ(full.series.times, (std::vector<int> {kD3, kD2, kD1, kToday}));
    ASSERT_EQ(full.series.columns.size(), 2u);
    ASSERT_EQ(full.series.columns[0].size(), 4u);
    EXPECT_NEARLY(10.2, full.series.columns[0][3].toDouble());
    EXPECT_EQ(full.series.columns[1], (std::vector<QVariant> {100, 200, 300, 1500}));

    m_bridge->slotRealtime(tick<quote::KxRealTimeStockly2, double>(rtClose, 1, todayAt(100200), 20.6));
    m_bridge->slotRealtime(tick<quote::KxRealTimeStockly2, double>(rtClose, 1, todayAt(100300), 20.8));
    m_bridge->slotRealtime(tick<quote::KxRealTimeStockly1, int>(rtVolume, 2, todayAt(100300), 1600));
    m_bridge->slotRealtimeMetaComplete({rtClose, rtVolume});
    ASSERT_EQ(m_receiver.stockly.size(), 2u);
    EXPECT_EQ(m_receiver.stockly[1].mergeType, ui::manager::MergeUpdateLast);
    EXPECT_EQ(m_receiver.stockly[1].series.times, std::vector<int> {kToday});
    EXPECT_NEARLY(10.4, m_receiver.stockly[1].series.columns[0][0].toDouble());
    EXPECT_EQ(m_receiver.stockly[1].series.columns[1], std::vector<QVariant> {1600});

    m_bridge->slotRealtime(tick<quote::KxRealTimeStockly2, double>(rtClose, 1, todayAt(100400), 21.0));
    m_bridge->slotRealtimeMetaComplete({rtClose, rtVolume});
    ASSERT_EQ(m_receiver.stockly.size(), 3u);
    EXPECT_NEARLY(10.5, m_receiver.stockly[2].series.columns[0][0].toDouble());
    EXPECT_EQ(m_receiver.stockly[2].series.columns[1], std::vector<QVariant>(1));

    m_bridge->slotRealtimeMetaComplete({rtClose});
    ASSERT_EQ(m_receiver.stockly.size(), 4u);
    EXPECT_EQ(m_receiver.stockly[3].mergeType, ui::manager::MergeOlder);
    EXPECT_EQ(m_receiver.stockly[3].series.times, std::vector<int> {-1});
}

// What the store holds up to today needs no real-time point on top; a range
// wholly in the store is complete inside the request and asks nothing.
TEST_F(QuoteTreesTest, IntradayFromTheStore)
{
    ASSERT_TRUE(
        m_bridge->metaIds()->loadFromText(fileTextOf(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml")));
    seedSeries<double>("600001", 10001, 4, kD3, kD1 + 86399, {{kD3, 1.0}, {kD2, 2.0}, {kD1, 3.0}});
    StocklyRequestParam param;
    param.start = kD3;
    param.end = kD1 + 86399;
    param.subParams.push_back({"SH", "600001", 10001, 4, true});
    StocklySeries series;
    bool complete = false;
    requestStockly(param, &series, &complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(m_bridge->sent.empty());
    EXPECT_EQ(series.times, (std::vector<int> {kD3, kD2, kD1}));
    EXPECT_EQ(series.columns, (std::vector<std::vector<QVariant>> {{1.0, 2.0, 3.0}}));

    seedSeries<double>("600002", 10001, 4, kD1, kEndOfToday, {{kD1, 5.0}, {kToday, 6.0}});
    seedSeries<double>("600002", 1, 1, kToday, kEndOfToday, {{todayAt(100000), 99.0}});
    param.start = kD1;
    param.end = kEndOfToday;
    param.subParams.front().code = "600002";
    requestStockly(param, &series, &complete);
    EXPECT_EQ(series.times, (std::vector<int> {kD1, kToday}));
    EXPECT_EQ(series.columns, (std::vector<std::vector<QVariant>> {{5.0, 6.0}}));
}

// Before any series has a point there is nothing to align a round's point
// onto: the round reports nothing, and the first real point appends.
TEST_F(QuoteTreesTest, RoundBeforeAnyPointReportsNothing)
{
    StocklyRequestParam param;
    param.start = kToday;
    param.end = kEndOfToday;
    param.subParams.push_back({"SH", "600000", 1, 1, true});
    StocklySeries series;
    requestStockly(param, &series);
    EXPECT_TRUE(series.empty());
    const int seq = seqOf(1, 1);

    m_bridge->slotRealtimeMetaComplete({seq});
    EXPECT_TRUE(m_receiver.stockly.empty());

    m_bridge->slotRealtime(tick<quote::KxRealTimeStockly2, double>(seq, 1, todayAt(100005), 7.0));
    m_bridge->slotRealtimeMetaComplete({seq});
    ASSERT_EQ(m_receiver.stockly.size(), 1u);
    EXPECT_EQ(m_receiver.stockly[0].mergeType, ui::manager::MergeAppend);
    EXPECT_EQ(m_receiver.stockly[0].series.times, std::vector<int> {todayAt(100005)});
}

} // namespace
