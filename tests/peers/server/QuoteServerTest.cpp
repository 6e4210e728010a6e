// kx-quote-server as a program, on a free port, seen by a wire client of the
// tests' own and by the project's controller; and how it starts.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <log4cxx/logger.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/quotecommander/KxRealTimeDataBase.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteInitData.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "kxlib/TimeHelpers.h"
#include "net/KxServiceConnection.h"
#include "net/NetTestSupport.h"
#include "peers/BodyColumns.h"
#include "peers/MarketPeer.h"
#include "peers/MarketClock.h"
#include "peers/PricePath.h"
#include "peers/QuoteWireClient.h"
#include "peers/server/DataDirectory.h"
#include "peers/SyntheticMarket.h"
#include "peers/server/ServerProcess.h"
#include "support/FloatCompare.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "KxTestPaths.h"

namespace {

using client2::control::KxController;
using client2::control::quote::KxRealTimeDataBase;
using client2::control::quote::KxRealTimeStockly2;
using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using kxpeer::QuoteWireClient;
using kxtest::BodyColumns;
using kxtest::ServerProcess;
using kxtest::waitUntil;

constexpr qint32 kOpen = 9 * 3600 + 30 * 60;
constexpr qint32 kClose = 15 * 3600;

QByteArray shippedDataDef()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Today at UTC+8, by Qt's reckoning, the Friday before on a weekend.
qint32 tradeDayAtUtc8()
{
    QDate date = QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600).date();
    while (date.dayOfWeek() > 5)
        date = date.addDays(-1);
    return qint32(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch());
}

// A fast market: a push every 20 ms, 20 market seconds each, so a session
// lasts about 15 s of the test.
QStringList fastMarket()
{
    return ServerProcess::serverArguments({"--push-ms", "20", "--step-seconds", "20"});
}

bool loggedIn(QuoteWireClient &client, quint16 port)
{
    if (!client.connectTo(port))
        return false;
    client.login();
    return waitUntil([&] { return !client.packagesOfType(0x1001).empty(); });
}

// Time tag and price of a tick of meta 1, field 1 (or the history's series).
struct Points
{
    std::vector<int> times;
    std::vector<double> prices;
};

Points pricePoints(const QByteArray &body)
{
    BodyColumns columns(body);
    Points points;
    if (!columns.ints(points.times, 1) || !columns.doubles(points.prices, 1, 2) || !columns.atEnd()
        || points.times.size() != points.prices.size())
        ADD_FAILURE() << "a price body that does not decode";
    return points;
}

std::vector<QuoteWireClient::StocklyPush> pushesOf(const QuoteWireClient &client, const QByteArray &code)
{
    std::vector<QuoteWireClient::StocklyPush> out;
    for (const QuoteWireClient::StocklyPush &push : client.stocklyPushes()) {
        if (push.code == code)
            out.push_back(push);
    }
    return out;
}

TEST(QuoteServerTest, IntradaySubscriptionGetsTheDaySoFarThenNewerPushes)
{
    ServerProcess server(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, server.port()));
    const qint32 today = tradeDayAtUtc8();
    client.requestStockly("SH", "600000", 1, 1, today, today + 86399, true, 1);
    ASSERT_TRUE(waitUntil([&] { return pushesOf(client, "600000").size() >= 5; }));

    // The answer comes first.
    const auto &packages = client.packages();
    const auto answer = std::find_if(packages.begin(), packages.end(),
                                     [](const QuoteWireClient::Package &p) { return p.type == 0x4001; });
    const auto firstPush = std::find_if(packages.begin(), packages.end(),
                                        [](const QuoteWireClient::Package &p) { return p.type == 0x4003; });
    ASSERT_TRUE(answer < firstPush);
    const Points history = pricePoints(client.histories().at(0).body);
    ASSERT_FALSE(history.times.empty());
    // From the open to the clock; the minute in progress at the clock's time.
    EXPECT_EQ(history.times.front() / 60, (today + kOpen) / 60);
    EXPECT_LT(history.times.back(), today + kClose);
    EXPECT_TRUE(std::is_sorted(history.times.begin(), history.times.end()));

    qint32 newest = history.times.back();
    for (const QuoteWireClient::StocklyPush &push : pushesOf(client, "600000")) {
        EXPECT_EQ(push.fields, std::vector<qint32> {1});
        const Points tick = pricePoints(push.body);
        ASSERT_EQ(tick.times.size(), 1u);
        EXPECT_GT(tick.times[0], newest);
        EXPECT_GT(tick.prices[0], 0.0);
        newest = tick.times[0];
    }
}

// With a network delay every frame the server sends leaves that much later,
// in the order it was sent.
TEST(QuoteServerTest, DelayedServerAnswersAfterItsDelayInOrder)
{
    constexpr int kDelayMs = 250;
    ServerProcess server(KX_QUOTE_SERVER,
                         ServerProcess::serverArguments({"--delay-ms", QString::number(kDelayMs)}));
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QuoteWireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    QElapsedTimer waited;
    waited.start();
    client.login();
    ASSERT_TRUE(waitUntil([&] { return !client.packagesOfType(0x1001).empty(); }));
    EXPECT_GE(waited.elapsed(), kDelayMs);
    QuoteWireClient probe;
    ASSERT_TRUE(loggedIn(probe, server.port()));

    // The answers travel together: each waits one delay from when it was
    // sent, not behind the one before. The probe's request goes out once the
    // first answer is here, after the server sent the other answers (it had
    // the requests before it), so their delays end before the probe's: they
    // are in when the probe's answer is. Answers one delay apart would leave
    // the last of five several delays after the probe's.
    constexpr qint32 kAnswers = 5;
    const qint32 today = tradeDayAtUtc8();
    waited.restart();
    for (qint32 seq = 1; seq <= kAnswers; ++seq)
        client.requestStockly("SH", "60000" + QByteArray::number(seq), 1, 1, today, today + 86399, false, seq);
    ASSERT_TRUE(waitUntil([&] { return !client.histories().empty(); }));
    EXPECT_GE(waited.elapsed(), kDelayMs);
    probe.requestStockly("SH", "600009", 1, 1, today, today + 86399, false, 9);
    ASSERT_TRUE(waitUntil([&] { return !probe.histories().empty(); }));
    client.readArrived();
    const auto histories = client.histories();
    ASSERT_EQ(histories.size(), std::size_t(kAnswers));
    for (qint32 seq = 1; seq <= kAnswers; ++seq)
        EXPECT_EQ(histories[std::size_t(seq - 1)].seq, seq);

    ServerProcess refused(KX_QUOTE_SERVER, ServerProcess::serverArguments({"--delay-ms", "-1"}));
    EXPECT_FALSE(refused.waitListening());
}

// Three subscriptions of one series, two of them to the same field: one
// tick per round, with both fields.
TEST(QuoteServerTest, OneTickPerSeriesCarriesEverySubscribedField)
{
    ServerProcess server(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, server.port()));
    const qint32 today = tradeDayAtUtc8();
    client.requestStockly("SH", "600001", 1, 1, today, today + 86399, true, 1);
    client.requestStockly("SH", "600001", 1, 1, today, today + 86399, true, 2);
    client.requestStockly("SH", "600001", 1, 2, today, today + 86399, true, 3);
    ASSERT_TRUE(waitUntil([&] { return client.histories().size() == 3; }));
    const std::size_t answered = client.packages().size();
    // The third subscription catches up right after its answer with ticks of
    // its own field alone, one for each minute the clock passed meanwhile;
    // from the next round on every tick carries both fields.
    const std::vector<qint32> both {1, 2};
    const auto pushesSince = [&](std::size_t first) {
        std::vector<QuoteWireClient::StocklyPush> pushes;
        for (std::size_t i = first; i < client.packages().size(); ++i) {
            QuoteWireClient::StocklyPush push;
            if (QuoteWireClient::readStocklyPush(client.packages()[i].plain, push))
                pushes.push_back(push);
        }
        const auto caughtUp = std::find_if(pushes.begin(), pushes.end(),
                                           [](const QuoteWireClient::StocklyPush &push) {
                                               return push.fields != std::vector<qint32> {2};
                                           });
        pushes.erase(pushes.begin(), caughtUp);
        return pushes;
    };
    ASSERT_TRUE(waitUntil([&] { return pushesSince(answered).size() >= 5; }));
    const std::vector<QuoteWireClient::StocklyPush> after = pushesSince(answered);
    int previous = 0;
    for (const QuoteWireClient::StocklyPush &push : after) {
        EXPECT_EQ(push.fields, both);
        BodyColumns columns(push.body);
        std::vector<int> times;
        std::vector<double> prices;
        std::vector<int> volumes;
        ASSERT_TRUE(columns.ints(times, 1) && columns.doubles(prices, 1, 2) && columns.ints(volumes, 1));
        EXPECT_TRUE(columns.atEnd());
        ASSERT_EQ(times.size(), 1u);
        EXPECT_GT(times[0], previous);
        previous = times[0];
    }
}

TEST(QuoteServerTest, StockListRequestForReferenceDataAnswersTheListedCodes)
{
    ServerProcess server(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, server.port()));
    client.requestDaily(0x3002, "SH", {"600001", "600003"}, 20001, 1, tradeDayAtUtc8(), false, 7);
    ASSERT_TRUE(waitUntil([&] { return !client.histories().empty(); }));
    BodyColumns columns(client.histories()[0].body);
    std::vector<std::string> codes;
    std::vector<double> closes;
    ASSERT_TRUE(columns.codes(codes) && columns.doubles(closes, 1, 2));
    EXPECT_EQ(codes, (std::vector<std::string> {"600001", "600003"}));
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_GT(closes[0], 0.0);
}

// Each connection is a session of its own on one market clock: both get
// the same ticks, and a cancel ends one client's subscription only, though
// both used the same number.
TEST(QuoteServerTest, TwoClientsWatchOneMarket)
{
    ServerProcess server(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QuoteWireClient first;
    QuoteWireClient second;
    ASSERT_TRUE(loggedIn(first, server.port()));
    ASSERT_TRUE(loggedIn(second, server.port()));
    const qint32 today = tradeDayAtUtc8();
    first.requestStockly("SZ", "000002", 1, 1, today, today + 86399, true, 1);
    second.requestStockly("SZ", "000002", 1, 1, today, today + 86399, true, 1);
    ASSERT_TRUE(
        waitUntil([&] { return first.stocklyPushes().size() >= 3 && second.stocklyPushes().size() >= 3; }));

    first.cancel(1);
    // Pushes every 20 ms: the cancel has long been read once the other
    // client has seen several more.
    std::size_t seen = second.stocklyPushes().size();
    ASSERT_TRUE(waitUntil([&] { return second.stocklyPushes().size() >= seen + 5; }));
    const std::size_t firstAfterCancel = first.stocklyPushes().size();
    seen = second.stocklyPushes().size();
    ASSERT_TRUE(waitUntil([&] { return second.stocklyPushes().size() >= seen + 5; }));
    EXPECT_EQ(first.stocklyPushes().size(), firstAfterCancel);

    std::map<int, double> ticks;
    for (const QuoteWireClient::StocklyPush &push : second.stocklyPushes()) {
        const Points tick = pricePoints(push.body);
        ticks[tick.times.at(0)] = tick.prices.at(0);
    }
    int shared = 0;
    for (const QuoteWireClient::StocklyPush &push : first.stocklyPushes()) {
        const Points tick = pricePoints(push.body);
        const auto same = ticks.find(tick.times.at(0));
        if (same != ticks.end()) {
            ++shared;
            EXPECT_EQ(same->second, tick.prices.at(0));
        }
    }
    EXPECT_GE(shared, 2);
}

// The project's own client: the commander, its store.
class ProjectClient
{
public:
    ProjectClient()
    {
        static const bool initialised = [] {
            client2::control::KxControlModule::initControlModule(std::string(),
                                                                 shippedDataDef().toStdString());
            return true;
        }();
        (void)initialised;
        m_controller = new KxController(log4cxx::Logger::getRootLogger());
        m_commander = m_controller->getQuoteCommander().data();
        QObject::connect(m_commander, &QuoteCommander::sigStartworking, &m_context,
                         [this](QSharedPointer<QuoteInitData> init) { m_init = init; });
        QObject::connect(m_commander, &QuoteCommander::sigHistory, &m_context,
                         [this](std::set<qint32> seqs) { m_answered.insert(seqs.begin(), seqs.end()); });
        QObject::connect(m_commander, &QuoteCommander::sigRealTime, &m_context,
                         [this](QSharedPointer<KxRealTimeDataBase> data) { m_realTimes.push_back(data); });
        m_controller->start();
    }

    ~ProjectClient()
    {
        // Destroyed in its own thread, as its owner does.
        auto gone = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(m_controller, &QObject::destroyed, [gone] { *gone = true; });
        m_controller->deleteLater();
        waitUntil([gone] { return gone->load(); });
    }

    bool login(quint16 port)
    {
        m_commander->asyncLoginQuoter("127.0.0.1", port, "trader", "secret", 0x01000000);
        return waitUntil([this] { return !m_init.isNull(); });
    }

    QuoteCommander *commander() const { return m_commander; }
    const QuoteInitData &init() const { return *m_init; }
    client2::data::KxData &store() const { return *m_controller->getDataCommander(); }
    bool answered(qint32 seq) const { return m_answered.count(seq) > 0; }
    // The price ticks that reached seq.
    std::vector<client2::data::TStocklyDataItem<double>> ticksOf(qint32 seq) const
    {
        std::vector<client2::data::TStocklyDataItem<double>> out;
        for (const auto &data : m_realTimes) {
            const auto tick = data.dynamicCast<KxRealTimeStockly2>();
            if (tick && std::count(tick->seqs.begin(), tick->seqs.end(), seq))
                out.push_back(tick->item);
        }
        return out;
    }

private:
    QObject m_context;
    KxController *m_controller = nullptr;
    QuoteCommander *m_commander = nullptr;
    QSharedPointer<QuoteInitData> m_init;
    std::set<qint32> m_answered;
    std::vector<QSharedPointer<KxRealTimeDataBase>> m_realTimes;
};

// The store holds the day's answer followed by the pushed points, one per
// minute of the day up to the newest push, without a gap.
TEST(QuoteServerTest, ProjectStoreHoldsTheAnswerAndThePushedPoints)
{
    ServerProcess server(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    ProjectClient client;
    ASSERT_TRUE(client.login(server.port()));
    const qint32 today = tradeDayAtUtc8();
    const client2::data::RequestParam series("SH", "600004", 1, 1, today, today + 86399);
    const qint32 seq = client.commander()->asyncRequestStockly(series, true);
    ASSERT_TRUE(waitUntil([&] { return client.answered(seq) && client.ticksOf(seq).size() >= 6; }));
    const std::vector<client2::data::TStocklyDataItem<double>> ticks = client.ticksOf(seq);

    std::vector<client2::data::TStocklyDataItem<double>> stored;
    client.store().requestData(series, stored);
    ASSERT_FALSE(stored.empty());
    // One point for every trading minute from the open, each at the time of
    // the newest point of its minute.
    std::vector<qint32> minutes;
    for (qint32 minute = today + kOpen; minute < today + 11 * 3600 + 30 * 60; minute += 60)
        minutes.push_back(minute);
    for (qint32 minute = today + 13 * 3600; minute < today + kClose; minute += 60)
        minutes.push_back(minute);
    ASSERT_LE(stored.size(), minutes.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].time / 60, minutes[i] / 60) << i;

    // Each pushed point is in the store, or a later one of its minute is.
    qint32 previous = 0;
    for (const auto &tick : ticks) {
        SCOPED_TRACE(tick.time);
        EXPECT_GT(tick.time, previous);
        previous = tick.time;
        const auto kept = std::find_if(stored.begin(), stored.end(),
                                       [&](const auto &point) { return point.time / 60 == tick.time / 60; });
        ASSERT_NE(kept, stored.end());
        EXPECT_GE(kept->time, tick.time);
        if (kept->time == tick.time) {
            EXPECT_DOUBLE_EQ(kept->value, tick.value);
        }
    }
    EXPECT_GE(stored.back().time, ticks.back().time);
}

// The market the server makes with its default options, for today.
std::shared_ptr<const kxpeer::SyntheticMarket> serversMarket(qint32 today)
{
    kxpeer::SyntheticMarket::Options options;
    options.seed = 7;
    options.stocksPerMarket = 150;
    options.tradeDayCount = 780;
    options.currentDate = utils::secondsToDate(today);
    return std::make_shared<const kxpeer::SyntheticMarket>(options);
}

// One stock through the commander into the store, the session run to its
// close: the stored day bars are the path's and bound their open and close,
// today's minutes (the answer, then the pushes) are the path's and never
// lose volume, and today's bar, kept by its increases, ends on the last
// minute.
TEST(QuoteServerTest, ProjectStoreHoldsOneStoryForAStock)
{
    // 50 market seconds a push: pushed points fall inside their minutes.
    ServerProcess server(KX_QUOTE_SERVER,
                         ServerProcess::serverArguments({"--push-ms", "20", "--step-seconds", "50"}));
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    ProjectClient client;
    ASSERT_TRUE(client.login(server.port()));
    const qint32 today = tradeDayAtUtc8();
    const auto market = serversMarket(today);
    const std::string code = "600007";
    const kxpeer::PricePath &path = *market->path("SH", code);
    const int at = path.dayIndex(today);
    ASSERT_EQ(path.days()[std::size_t(at)], today);

    const std::vector<int> &days = client.init().tradeDaysByMarket.at("SH");
    ASSERT_GE(days.size(), 4u);
    ASSERT_EQ(days.back(), today);
    std::vector<qint32> seqs;
    for (std::size_t back = 2; back <= 4; ++back) {
        for (int field = 1; field <= 5; ++field)
            seqs.push_back(client.commander()->asyncRequestDailyByStockList("SH", {code}, 10001, field,
                                                                            days[days.size() - back], false));
    }
    const qint32 closeSeq
        = client.commander()->asyncRequestDailyByStockList("SH", {code}, 10001, 4, today, true);
    const qint32 volumeSeq
        = client.commander()->asyncRequestDailyByStockList("SH", {code}, 10001, 5, today, true);
    const client2::data::RequestParam prices("SH", code, 1, 1, today, today + 86399);
    const client2::data::RequestParam volumes("SH", code, 1, 2, today, today + 86399);
    const qint32 priceSeq = client.commander()->asyncRequestStockly(prices, true);
    client.commander()->asyncRequestStockly(volumes, true);
    seqs.insert(seqs.end(), {closeSeq, volumeSeq, priceSeq});
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(seqs.begin(), seqs.end(), [&](qint32 seq) { return client.answered(seq); });
    }));
    // The clock stands at 14:59:59 after the close.
    const qint32 last = kxpeer::MarketClock::sessionTime(today, kxpeer::PricePath::kLastSecond);
    ASSERT_TRUE(waitUntil([&] {
        const auto ticks = client.ticksOf(priceSeq);
        return !ticks.empty() && ticks.back().time == last;
    }));
    ASSERT_FALSE(client.ticksOf(priceSeq).empty());

    // The last three day bars, as the store holds them.
    for (std::size_t back = 2; back <= 4; ++back) {
        const qint32 day = days[days.size() - back];
        SCOPED_TRACE(day);
        const kxpeer::TapeReading whole = path.reading(path.dayIndex(day), kxpeer::PricePath::kLastSecond);
        double bar[5] = {};
        for (int field = 1; field <= 5; ++field) {
            const client2::data::RequestParam param(client2::data::DAILY_STOCKLIST, "SH", {code}, 10001,
                                                    field, day);
            std::vector<std::pair<std::string, double>> decimals;
            std::vector<std::pair<std::string, int>> counts;
            if (field == 5)
                client.store().requestData(param, counts);
            else
                client.store().requestData(param, decimals);
            ASSERT_EQ(decimals.size() + counts.size(), 1u) << field;
            bar[field - 1] = field == 5 ? counts[0].second : decimals[0].second;
        }
        EXPECT_NEARLY(whole.open / 100.0, bar[0]);
        EXPECT_NEARLY(whole.high / 100.0, bar[1]);
        EXPECT_NEARLY(whole.low / 100.0, bar[2]);
        EXPECT_NEARLY(whole.price / 100.0, bar[3]);
        EXPECT_EQ(whole.volume, qint64(bar[4]));
        EXPECT_LE(bar[2], std::min(bar[0], bar[3]));
        EXPECT_GE(bar[1], std::max(bar[0], bar[3]));
    }
    // The reference columns join today to yesterday.
    const double previousClose = client.init().stocksByMarket.at("SH").at(code).previousClose;
    EXPECT_NEARLY(path.prevClose(at) / 100.0, previousClose);
    EXPECT_NEARLY(std::round(path.close(at - 1) / (path.factor(at) / path.factor(at - 1))) / 100.0,
                  previousClose);

    // Today's minutes, every one of them over at the close, whole: where
    // the answer had them and where pushes left their points, as the last
    // push inside a minute closes it.
    // Prices and volumes are series of their own, whose last pushes may be
    // stored a moment apart: both are read once they reach the close.
    std::vector<client2::data::TStocklyDataItem<double>> storedPrices;
    std::vector<client2::data::TStocklyDataItem<int>> storedVolumes;
    waitUntil([&] {
        storedPrices.clear();
        storedVolumes.clear();
        client.store().requestData(prices, storedPrices);
        client.store().requestData(volumes, storedVolumes);
        return !storedPrices.empty() && !storedVolumes.empty() && storedPrices.back().time == last
            && storedVolumes.back().time == last;
    });
    ASSERT_EQ(storedPrices.size(), std::size_t(kxpeer::DayTape::kMinutes));
    ASSERT_EQ(storedVolumes.size(), storedPrices.size());
    const kxpeer::DayTape tape = path.tape(at);
    int lastVolume = 0;
    for (std::size_t i = 0; i < storedPrices.size(); ++i) {
        const qint32 time = storedPrices[i].time;
        SCOPED_TRACE(time - today);
        // The two series are answered a moment apart, a push step between
        // them: a minute's point may stand at its start in one and at its
        // closing push in the other, whole in both.
        ASSERT_EQ(storedVolumes[i].time / 60, time / 60);
        const int second = kxpeer::MarketClock::sessionSecondAt(today, time);
        const kxpeer::TapeReading whole = kxpeer::PricePath::read(tape, second / 60 * 60 + 59);
        EXPECT_NEARLY(whole.price / 100.0, storedPrices[i].value);
        EXPECT_EQ(whole.volume, storedVolumes[i].value);
        EXPECT_GE(storedPrices[i].value, path.limitDown(at) / 100.0 - 1e-9);
        EXPECT_LE(storedPrices[i].value, path.limitUp(at) / 100.0 + 1e-9);
        EXPECT_GE(storedVolumes[i].value, lastVolume);
        lastVolume = storedVolumes[i].value;
    }
    EXPECT_EQ(storedPrices.back().time, last);
    EXPECT_NEARLY(path.close(at) / 100.0, storedPrices.back().value);

    // Today's bar, answered early and kept by the increases since: the
    // day's last minute. Its last increase may come in a package after the
    // minute's, so it is given the time to arrive.
    std::vector<std::pair<std::string, double>> close;
    std::vector<std::pair<std::string, int>> volume;
    waitUntil(
        [&] {
            close.clear();
            volume.clear();
            client.store().requestData(
                client2::data::RequestParam(client2::data::DAILY_STOCKLIST, "SH", {code}, 10001, 4, today),
                close);
            client.store().requestData(
                client2::data::RequestParam(client2::data::DAILY_STOCKLIST, "SH", {code}, 10001, 5, today),
                volume);
            return close.size() == 1 && volume.size() == 1 && volume[0].second == storedVolumes.back().value
                && std::fabs(close[0].second - storedPrices.back().value) < 1e-9;
        });
    ASSERT_EQ(close.size(), 1u);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_NEARLY(storedPrices.back().value, close[0].second);
    EXPECT_EQ(storedVolumes.back().value, volume[0].second);
}

// The points of an intraday answer of one field, by minute.
std::map<qint32, double> answerByMinute(const QByteArray &body, bool decimal, int precision)
{
    BodyColumns columns(body);
    std::vector<int> times;
    std::vector<double> values;
    bool read = columns.ints(times, 1);
    if (decimal) {
        read = read && columns.doubles(values, 1, precision);
    } else {
        std::vector<int> counts;
        read = read && columns.ints(counts, 1);
        values.assign(counts.begin(), counts.end());
    }
    std::map<qint32, double> byMinute;
    if (!read || !columns.atEnd() || times.size() != values.size()) {
        ADD_FAILURE() << "an answer that does not decode";
        return byMinute;
    }
    for (std::size_t i = 0; i < times.size(); ++i)
        byMinute[times[i] / 60] = values[i];
    return byMinute;
}

// The commander logged in, under either clock, from a moment of the session
// to its close: the store holds every field of a stock's quote as a fresh
// request answers it, minute by minute, and the last price pushed inside a
// minute is the minute's answered price.
TEST(QuoteServerTest, ProjectStoreHoldsWhatAFreshRequestAnswers)
{
    struct Case
    {
        const char *name;
        kxpeer::MarketClock::Mode mode;
        int step;
    };
    const Case cases[] = {
        {"stepped, 50 s a push", kxpeer::MarketClock::Mode::Stepped, 50},
        {"wall clock, uneven pushes", kxpeer::MarketClock::Mode::Wall, 1},
    };
    const qint32 today = tradeDayAtUtc8();
    const auto market = serversMarket(today);
    const std::string code = "600011";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kxpeer::MarketPeer peer(market, shippedDataDef().toStdString());
        qint64 wall = today + 9 * 3600 + 47 * 60 + 13;
        const int wallSteps[] = {13, 47, 2, 31, 66, 9};
        peer.setClock(c.mode, c.step, [&wall] { return wall; });
        ASSERT_TRUE(peer.start());
        for (int round = 0; round < 10; ++round) {
            wall += wallSteps[round % 6];
            peer.pushRound();
        }
        ProjectClient client;
        ASSERT_TRUE(client.login(peer.port()));
        std::vector<qint32> seqs;
        for (int field = 1; field <= 7; ++field)
            seqs.push_back(client.commander()->asyncRequestStockly(
                client2::data::RequestParam("SH", code, 1, field, today, today + 86399), true));
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(seqs.begin(), seqs.end(), [&](qint32 seq) { return client.answered(seq); })
                && peer.openSubscriptions().size() == seqs.size();
        }));
        const qint32 close = kxpeer::MarketClock::sessionTime(today, kxpeer::PricePath::kLastSecond);
        for (int round = 10; round < 2000 && peer.tickTime(peer.pushedRounds() - 1) != close; ++round) {
            wall += wallSteps[round % 6];
            peer.pushRound();
        }
        ASSERT_TRUE(
            waitUntil([&] {
                return std::all_of(seqs.begin(), seqs.end(), [&](qint32 seq) {
                    const auto ticks = client.ticksOf(seq);
                    return seq == seqs[1] || (!ticks.empty() && ticks.back().time == close);
                });
            }));

        QuoteWireClient fresh;
        ASSERT_TRUE(loggedIn(fresh, peer.port()));
        for (int field = 1; field <= 7; ++field)
            fresh.requestStockly("SH", QByteArray::fromStdString(code), 1, field, today, today + 86399, false,
                                 field);
        ASSERT_TRUE(waitUntil([&] { return fresh.histories().size() == 7; }));
        for (int field = 1; field <= 7; ++field) {
            SCOPED_TRACE(field);
            QByteArray body;
            for (const QuoteWireClient::History &history : fresh.histories()) {
                if (history.seq == field)
                    body = history.body;
            }
            const std::map<qint32, double> answered = answerByMinute(body, field != 2, field == 3 ? 0 : 2);
            ASSERT_EQ(answered.size(), std::size_t(kxpeer::DayTape::kMinutes));
            const client2::data::RequestParam param("SH", code, 1, field, today, today + 86399);
            std::map<qint32, double> stored;
            // The last pushes may still be on their way into the store.
            waitUntil([&] {
                stored.clear();
                if (field == 2) {
                    std::vector<client2::data::TStocklyDataItem<int>> points;
                    client.store().requestData(param, points);
                    for (const auto &point : points)
                        stored[point.time / 60] = point.value;
                } else {
                    std::vector<client2::data::TStocklyDataItem<double>> points;
                    client.store().requestData(param, points);
                    for (const auto &point : points)
                        stored[point.time / 60] = point.value;
                }
                return stored.size() == answered.size()
                    && std::fabs(stored.rbegin()->second - answered.rbegin()->second) < 1e-6;
            });
            ASSERT_EQ(stored.size(), answered.size());
            for (const auto &minute : answered) {
                ASSERT_EQ(stored.count(minute.first), 1u);
                EXPECT_NEARLY(minute.second, stored[minute.first]) << "minute " << minute.first * 60 - today;
            }
        }
        std::map<qint32, double> lastPrice;
        for (const auto &tick : client.ticksOf(seqs[0]))
            lastPrice[tick.time / 60] = tick.value;
        ASSERT_GT(lastPrice.size(), 10u);
        QByteArray prices;
        for (const QuoteWireClient::History &history : fresh.histories()) {
            if (history.seq == 1)
                prices = history.body;
        }
        const std::map<qint32, double> answeredPrices = answerByMinute(prices, true, 2);
        for (const auto &minute : lastPrice)
            EXPECT_NEARLY(answeredPrices.at(minute.first), minute.second) << minute.first * 60 - today;
        if (testing::Test::HasFailure())
            return;
    }
}

// A market of 5,000 stocks just started: while one client's index history
// is being summed (the background sums not done yet), another client's
// requests are answered in their usual time.
TEST(QuoteServerTest, OneClientsLongAnswerHoldsUpNoOtherClient)
{
    ServerProcess server(KX_QUOTE_SERVER,
                         ServerProcess::serverArguments({"--stocks", "5000", "--push-ms", "0", "--control"}));
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    const auto requestsHeard = [&] { return server.command("requests", "requests").section(' ', 1).toInt(); };
    QuoteWireClient slow;
    QuoteWireClient quick;
    ASSERT_TRUE(loggedIn(slow, server.port()));
    ASSERT_TRUE(loggedIn(quick, server.port()));
    const qint32 today = tradeDayAtUtc8();
    qint32 seq = 0;
    // A stock's series and day bars; true once both are answered.
    const auto ask = [&] {
        const std::size_t before = quick.histories().size();
        quick.requestStockly("SZ", "000011", 1, 1, today, today + 86399, false, ++seq);
        quick.requestDaily(0x3002, "SH", {"600011", "600012"}, 10001, 4, today, false, ++seq);
        return waitUntil([&] { return quick.histories().size() == before + 2; });
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ask()) << i;

    // Three years of the SH index's day bars: every member's minutes of every
    // day not summed yet.
    const int heard = requestsHeard();
    slow.requestStockly("SH", "000001", 10001, 4, 0, today + 86399, false, 1);
    // The later rounds go out once the server has the long request.
    ASSERT_TRUE(waitUntil([&] { return requestsHeard() > heard; }));
    // Told by the order of events, not by the time they took: every round
    // of the quick client is answered while the long answer is still being
    // summed. Answered one client at a time, the quick client would hear
    // only after the long answer.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ask());
        EXPECT_TRUE(slow.histories().empty()) << "the quick answers waited for the long one";
    }
}

// A logged-in session that asks for nothing hears only the answers to its
// keep-alives; the project's connection stays for twenty of its time-outs
// (ten ticks each, counted in the connection's own ticks, not by the wall
// clock). A stall of the server's process past the time-out may drop the
// connection, but only after a tick that heard nothing; it then reconnects
// and logs in again, and the count goes on.
TEST(QuoteServerTest, QuietLoggedInSessionStaysConnectedForTwentyTimeOuts)
{
    ServerProcess server(KX_QUOTE_SERVER, ServerProcess::serverArguments({}));
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    client2::net::KxNetTiming timing;
    timing.keepAliveIntervalMs = 20;
    timing.keepAliveTimeoutMs = 10 * timing.keepAliveIntervalMs;
    timing.releaseWaitMs = 100;
    kxtest::RunningThread network("network");
    kxtest::RecordingManager manager;
    kxtest::SignalCounter events;
    auto *connection = new kxtest::TickCountingConnection(manager, QuoteWireClient::loginFrame());
    connection->setTiming(timing);
    connection->setManager(&manager);
    connection->start(network.get());
    events.hook(connection, &client2::net::KxTcpConnection::sigConnectionEstablish, "establish");
    const auto received = [&manager](quint16 type) {
        int count = 0;
        for (const std::vector<unsigned char> &frame : manager.frames())
            count += frame.size() >= 8 && ((frame[6] << 8) | frame[7]) == type;
        return count;
    };

    connection->setAutoReconnect(0);
    connection->connect("127.0.0.1", server.port());
    ASSERT_TRUE(events.waitFor("establish"));
    EXPECT_TRUE(waitUntil([&] { return received(0x1001) >= 1; }));
    const int answers = 20 * timing.keepAliveTimeoutMs / timing.keepAliveIntervalMs;
    EXPECT_TRUE(waitUntil([&] {
        return received(0x1006) >= answers || connection->dropsOfAHeardPeer() > 0
            || connection->otherCloses() > 0;
    }));
    kxtest::drainThreads({network.get()});
    EXPECT_GE(received(0x1006), answers);
    EXPECT_EQ(connection->dropsOfAHeardPeer(), 0);
    // The server never closes a quiet session itself.
    EXPECT_EQ(connection->otherCloses(), 0);

    connection->setManager(nullptr);
    EXPECT_TRUE(kxtest::destroyLater(connection));
}

// Definitions the server could not answer with are refused before it
// listens, with the file named; the check logs in to no server with them and
// ends at once with the commander's reason.
TEST(QuoteServerTest, DamagedDefinitionsAreRefusedAtStartUp)
{
    ServerProcess running(KX_QUOTE_SERVER, fastMarket());
    ASSERT_TRUE(running.waitListening()) << qPrintable(running.errors());
    const QByteArray shipped = shippedDataDef();
    ASSERT_FALSE(shipped.isEmpty());
    std::mt19937 random(11);
    QByteArray noise(4096, '\0');
    for (char &c : noise)
        c = char(random());
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"empty", QByteArray()}, {"cut in half", shipped.left(shipped.size() / 2)}, {"random bytes", noise}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dataDir;
        ASSERT_TRUE(dataDir.isValid());
        const QString defPath = dataDir.filePath("config/DataDef.xml");
        ASSERT_TRUE(kxtest::writeFile(defPath, c.text));
        ServerProcess server(KX_QUOTE_SERVER, fastMarket() << dataDir.path());
        ASSERT_TRUE(server.waitFinished());
        EXPECT_EQ(server.exitCode(), 2);
        EXPECT_TRUE(server.errors().contains("cannot use the data definitions in " + defPath))
            << qPrintable(server.errors());
        EXPECT_FALSE(server.output().contains("listening"));

        ServerProcess check(KX_QUOTE_CHECK,
                            {"--port", QString::number(running.port()), "--timeout", "60", dataDir.path()});
        ASSERT_TRUE(check.waitFinished());
        EXPECT_EQ(check.exitCode(), 1);
        EXPECT_TRUE(
            check.output().contains("logged out with code 1008: data definitions missing or unreadable"))
            << qPrintable(check.output()) << qPrintable(check.errors());
    }
    ServerProcess missing(KX_QUOTE_SERVER, fastMarket() << "/nonexistent/kovex-data");
    ASSERT_TRUE(missing.waitFinished());
    EXPECT_EQ(missing.exitCode(), 2);
    EXPECT_TRUE(missing.errors().contains("no such directory: /nonexistent/kovex-data"));
}

class DataDirectoryTest : public kxtest::TempDirTest
{
};

TEST_F(DataDirectoryTest, NamedDirectoryFirstThenTheInstallationThenTheSourceTree)
{
    const QString installed = filePath("bin");
    const QString built = filePath("source/runtime");
    const QString bare = filePath("bare");
    ASSERT_TRUE(kxtest::writeFile(installed + "/config/DataDef.xml", "<MarketData/>"));
    ASSERT_TRUE(kxtest::writeFile(built + "/config/DataDef.xml", "<MarketData/>"));
    ASSERT_TRUE(QDir().mkpath(bare));
    struct Case
    {
        const char *name;
        QString named;
        QString programDir;
        QString builtRuntime;
        QString found; // empty: refused
    };
    const Case cases[] = {
        {"named", bare, installed, built, bare},
        {"named but missing", filePath("nowhere"), installed, built, QString()},
        {"the runtime next to the program", QString(), installed, built, installed},
        {"the source tree's", QString(), bare, built, built},
        {"none", QString(), bare, filePath("nowhere"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString problem;
        EXPECT_EQ(kxpeer::findDataDirectory(c.named, c.programDir, c.builtRuntime, problem), c.found);
        EXPECT_EQ(problem.isEmpty(), !c.found.isEmpty()) << qPrintable(problem);
    }
}

} // namespace
