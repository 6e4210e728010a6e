#include "peers/MarketPeer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include <QFile>

#include "peers/BodyColumns.h"
#include "peers/PeerCodec.h"
#include "peers/MarketTestSession.h"
#include "peers/QuoteWireClient.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"
#include "KxTestPaths.h"

namespace {

using kxpeer::MarketClock;
using kxpeer::MarketPeer;
using kxpeer::QuoteWireClient;
using kxpeer::SyntheticMarket;
using kxtest::answerOf;
using kxtest::BodyColumns;
using kxtest::loggedIn;
using kxtest::market;
using kxtest::shippedDataDef;
using kxtest::waitUntil;

// The codes and the value column of a day-bar body.
template<typename T> std::map<std::string, T> dayBarRows(const QByteArray &body, int precision)
{
    BodyColumns columns(body);
    std::vector<std::string> codes;
    std::vector<T> values;
    bool read = columns.codes(codes);
    if constexpr (std::is_same<T, int>::value)
        read = read && columns.ints(values, 1, precision);
    else
        read = read && columns.doubles(values, 1, precision);
    std::map<std::string, T> rows;
    if (!read || !columns.atEnd() || codes.size() != values.size()) {
        ADD_FAILURE() << "a day-bar body that does not decode";
        return rows;
    }
    for (std::size_t i = 0; i < codes.size(); ++i)
        rows[codes[i]] = values[i];
    return rows;
}

// The day-bar pushes (0x4002) of one field, their bodies in arrival order.
std::vector<QByteArray> dayBarPushes(const QuoteWireClient &client, qint32 field)
{
    std::vector<QByteArray> bodies;
    for (const QuoteWireClient::Package &package : client.packagesOfType(0x4002)) {
        kxpeer::PeerReader reader(package.plain);
        QByteArray marketCode;
        QByteArray body;
        qint32 meta = 0;
        qint32 pushed = 0;
        if (reader.text(marketCode) && reader.int32(meta) && reader.int32(pushed) && reader.text(body)
            && pushed == field)
            bodies.push_back(body);
    }
    return bodies;
}

class MarketPeerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_peer.reset(new MarketPeer(market(), shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
    }

    std::unique_ptr<MarketPeer> m_peer;
};

// Day-bar increases over a whole session move prices along the path, inside
// the day's limits, and never shrink a volume; an answer taken while the market runs plus every
// increase after it equals the answer at the end; at the close the pushes
// stop.
TEST_F(MarketPeerTest, DayBarIncreasesStaySmallAndAddUpToTheLaterAnswer)
{
    constexpr int kClose = 4;
    constexpr int kVolume = 5;
    m_peer->setClock(MarketClock::Mode::Stepped, 60);
    const qint32 today = m_peer->currentDay();
    const std::vector<QByteArray> codes = {"600000", "600001", "600002", "600149"};

    for (int round = 0; round < 20; ++round)
        m_peer->pushRound();
    QuoteWireClient early;
    ASSERT_TRUE(loggedIn(early, m_peer->port()));
    early.requestDaily(0x3002, "SH", codes, 10001, kClose, today, true, 1);
    early.requestDaily(0x3002, "SH", codes, 10001, kVolume, today, true, 2);
    ASSERT_TRUE(waitUntil([&] { return early.histories().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));

    // 240 minutes a day: the clock stands at the close after 240 rounds.
    for (int round = 20; round < 300; ++round)
        m_peer->pushRound();
    const std::size_t moves = 240 - 20;
    ASSERT_TRUE(waitUntil([&] { return dayBarPushes(early, kVolume).size() == moves; }));
    ASSERT_EQ(dayBarPushes(early, kClose).size(), moves);

    QuoteWireClient late;
    ASSERT_TRUE(loggedIn(late, m_peer->port()));
    late.requestDaily(0x3002, "SH", codes, 10001, kClose, today, false, 1);
    late.requestDaily(0x3002, "SH", codes, 10001, kVolume, today, false, 2);
    ASSERT_TRUE(waitUntil([&] { return late.histories().size() == 2; }));

    std::map<std::string, double> close = dayBarRows<double>(answerOf(early, 1), 2);
    std::map<std::string, int> volume = dayBarRows<int>(answerOf(early, 2), 0);
    const std::map<std::string, double> opened = close;
    ASSERT_EQ(close.size(), codes.size());
    for (const QByteArray &body : dayBarPushes(early, kClose)) {
        for (const auto &row : dayBarRows<double>(body, 2)) {
            SCOPED_TRACE(row.first);
            // A push a minute: at most the path's two largest minute steps,
            // never past the day's limits.
            const kxpeer::PricePath &path = *market()->path("SH", row.first);
            const int day = path.dayIndex(today);
            const kxpeer::DayTape tape = path.tape(day);
            int step = std::abs(tape.price[0] - tape.open);
            for (std::size_t k = 1; k < tape.price.size(); ++k)
                step = std::max(step, std::abs(tape.price[k] - tape.price[k - 1]));
            EXPECT_LE(std::fabs(row.second), 2 * step / 100.0 + 1e-9);
            close[row.first] += row.second;
            EXPECT_GE(close[row.first], path.limitDown(day) / 100.0 - 1e-9);
            EXPECT_LE(close[row.first], path.limitUp(day) / 100.0 + 1e-9);
        }
    }
    for (const QByteArray &body : dayBarPushes(early, kVolume)) {
        for (const auto &row : dayBarRows<int>(body, 0)) {
            EXPECT_GE(row.second, 0) << row.first;
            volume[row.first] += row.second;
        }
    }
    const std::map<std::string, double> closeAtEnd = dayBarRows<double>(answerOf(late, 1), 2);
    ASSERT_EQ(closeAtEnd.size(), close.size());
    for (const auto &row : close)
        EXPECT_NEAR(row.second, closeAtEnd.at(row.first), 1e-6) << row.first;
    EXPECT_EQ(volume, dayBarRows<int>(answerOf(late, 2), 0));
    EXPECT_NE(volume, dayBarRows<int>(answerOf(early, 2), 0));
}

// Reference data asked for by stock list holds those stocks only; by sector
// the sector's members in the market; "XXXXXX" the whole market.
TEST_F(MarketPeerTest, ReferenceAnswersHoldTheCodesAsked)
{
    const SyntheticMarket &synthetic = *market();
    std::vector<std::string> everySh;
    for (const kxpeer::SyntheticStock &stock : synthetic.stocks("SH"))
        everySh.push_back(stock.code);
    std::vector<std::string> membersInSh;
    for (const kxpeer::SyntheticSector &sector : synthetic.sectors("BK")) {
        if (sector.code != "B10001")
            continue;
        for (const std::string &code : sector.stocks) {
            if (std::find(everySh.begin(), everySh.end(), code) != everySh.end())
                membersInSh.push_back(code);
        }
    }
    ASSERT_FALSE(membersInSh.empty());
    struct Case
    {
        const char *name;
        quint16 type;
        std::string market;
        std::vector<QByteArray> codes;
        int meta;
        int field;
        std::vector<std::string> answered;
    };
    const Case cases[] = {
        {"previous close of two stocks", 0x3002, "SH", {"600003", "600001"}, 20001, 1, {"600003", "600001"}},
        {"stock names of one stock", 0x3002, "SZ", {"000005"}, 20002, 2, {"000005"}},
        {"a code the market lacks", 0x3002, "SH", {"600001", "999999"}, 20001, 6, {"600001"}},
        {"a sector's members", 0x3003, "SH", {"B10001"}, 20001, 1, membersInSh},
        {"the whole market", 0x3003, "SH", {"XXXXXX"}, 20001, 1, everySh},
        {"the whole market by stock list", 0x3002, "SH", {"XXXXXX"}, 20002, 1, everySh},
    };
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, m_peer->port()));
    qint32 seq = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        client.requestDaily(c.type, QByteArray::fromStdString(c.market), c.codes, c.meta, c.field,
                            m_peer->currentDay(), false, ++seq);
        ASSERT_TRUE(waitUntil([&] { return !answerOf(client, seq).isEmpty(); }));
        BodyColumns columns(answerOf(client, seq));
        std::vector<std::string> codes;
        ASSERT_TRUE(columns.codes(codes));
        EXPECT_EQ(codes, c.answered);
    }
}

// Whole-market reference answers are prepared once per market, meta, field
// and day: each request still gets its own number, a repeated one the same
// body, and a new day a new body.
TEST_F(MarketPeerTest, PreparedReferenceAnswersCarryEachRequestsNumber)
{
    QuoteWireClient first;
    QuoteWireClient second;
    ASSERT_TRUE(loggedIn(first, m_peer->port()));
    ASSERT_TRUE(loggedIn(second, m_peer->port()));
    const qint32 day = m_peer->currentDay();
    first.requestStockly("SH", "XXXXXX", 20003, 1, 0, 2147483632, false, 7);
    first.requestDaily(0x3003, "SH", {"XXXXXX"}, 20002, 2, day, false, 8);
    second.requestStockly("SH", "XXXXXX", 20003, 1, 0, 2147483632, false, 7);
    second.requestDaily(0x3003, "SH", {"XXXXXX"}, 20002, 2, day, false, 9);
    ASSERT_TRUE(waitUntil([&] { return first.histories().size() == 2 && second.histories().size() == 2; }));
    EXPECT_EQ(answerOf(first, 7), m_peer->referenceBody("SH", 20003, 1, day));
    EXPECT_EQ(answerOf(second, 7), answerOf(first, 7));
    EXPECT_EQ(answerOf(first, 8), m_peer->referenceBody("SH", 20002, 2, day));
    EXPECT_EQ(answerOf(second, 9), answerOf(first, 8));

    const qint32 next = day + 3 * 86400;
    m_peer->announceNewDay(next);
    second.requestStockly("SH", "XXXXXX", 20003, 1, 0, 2147483632, false, 7);
    ASSERT_TRUE(waitUntil([&] { return second.histories().size() == 3; }));
    EXPECT_EQ(second.histories().back().seq, 7);
    EXPECT_EQ(second.histories().back().body, m_peer->referenceBody("SH", 20003, 1, next));
    EXPECT_NE(second.histories().back().body, answerOf(first, 7));
}

TEST(MarketPeerDataDefTest, DefinitionsThatCannotServeAreToldApart)
{
    const std::string shipped = shippedDataDef();
    ASSERT_FALSE(shipped.empty());
    std::mt19937 random(5);
    std::string noise(2000, '\0');
    for (char &c : noise)
        c = char(random());
    auto without = [&](const std::string &from, const std::string &to) {
        std::string text = shipped;
        const std::size_t start = text.find(from);
        text.erase(start, text.find(to, start) + to.size() - start);
        return text;
    };
    std::string intPreviousClose = shipped;
    const std::size_t preClose = intPreviousClose.find("<Field type=\"2\" id=\"1\">PreClose</Field>");
    ASSERT_NE(preClose, std::string::npos);
    intPreviousClose.replace(preClose, 16, "<Field type=\"1\" ");
    struct Case
    {
        const char *name;
        std::string text;
        bool usable;
        const char *named; // in the reason
    };
    const Case cases[] = {
        {"the shipped file", shipped, true, ""},
        {"an empty file", "", false, "well-formed"},
        {"cut in half", shipped.substr(0, shipped.size() / 2), false, "well-formed"},
        {"random bytes", noise, false, "well-formed"},
        {"no market status", without("<Struct id=\"30\"", "</Struct>"), false, "meta 30 field 1"},
        {"previous close as int", intPreviousClose, false, "meta 20001 field 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(MarketPeer::checkDataDef(c.text, problem), c.usable);
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    }
}

// Definitions that cannot write a status record: the login is answered and
// the peer goes on serving; nothing escapes its event handlers.
TEST(MarketPeerDataDefTest, UnusableDefinitionsNeverStopThePeer)
{
    const std::string shipped = shippedDataDef();
    MarketPeer peer(market(), shipped.substr(0, shipped.size() / 2));
    ASSERT_TRUE(peer.start());
    QuoteWireClient first;
    ASSERT_TRUE(loggedIn(first, peer.port()));
    QuoteWireClient second;
    ASSERT_TRUE(loggedIn(second, peer.port()));
    second.requestStockly("SH", "600000", 1, 1, peer.currentDay(), peer.currentDay() + 86399, true, 1);
    ASSERT_TRUE(waitUntil([&] { return !second.histories().empty(); }));
    peer.pushRound();
    EXPECT_EQ(peer.quote().frames().openConnections(), 2);
}

} // namespace

// A client's speed test of the server, before any login: its keep-alive is
// offered the address service and the address it asks for is the server
// itself; a logged-in client's keep-alive is answered as a keep-alive, with
// the time it carried, and nothing else.
TEST_F(MarketPeerTest, SpeedTestsAreAnsweredWithTheServersOwnAddress)
{
    QuoteWireClient probe;
    ASSERT_TRUE(probe.connectTo(m_peer->port()));
    probe.send(0x0006, QByteArray());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !probe.packagesOfType(0x1043).empty(); }));
    QByteArray request;
    kxpeer::appendText(request, "quote");
    kxpeer::appendText(request, QByteArray());
    kxpeer::appendText(request, QByteArray());
    kxpeer::appendInt32(request, 1);
    probe.send(0x0024, request);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !probe.packagesOfType(0x1039).empty(); }));
    kxpeer::PeerReader reader(probe.packagesOfType(0x1039).front().plain);
    QByteArray service, second, address;
    qint32 port = 0;
    ASSERT_TRUE(reader.text(service) && reader.text(second) && reader.text(address) && reader.int32(port)
                && reader.atEnd());
    EXPECT_EQ(service, "quote");
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, m_peer->port());

    QuoteWireClient client;
    ASSERT_TRUE(client.connectTo(m_peer->port()));
    client.login();
    ASSERT_TRUE(kxtest::waitUntil([&] { return !client.packagesOfType(0x1001).empty(); }));
    // Frames are read in their order: once the keep-alive's answer is in,
    // the address request before it has been handed to the session's
    // requests. Those are answered on another thread, so they are drained
    // first; a second keep-alive's answer then comes after anything they
    // sent.
    client.send(0x0024, request);
    client.send(0x0006, QByteArray::fromHex("04030201"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return !client.packagesOfType(0x1006).empty(); }));
    EXPECT_EQ(client.packagesOfType(0x1006).front().plain, QByteArray::fromHex("01020304"));
    ASSERT_TRUE(m_peer->drainRequests(kxtest::kEventTimeoutMs));
    client.send(0x0006, QByteArray::fromHex("08070605"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return client.packagesOfType(0x1006).size() == 2; }));
    EXPECT_TRUE(client.packagesOfType(0x1043).empty());
    EXPECT_TRUE(client.packagesOfType(0x1039).empty());
}

// A server told to be silent sends nothing at all, neither answers nor
// pushes, until it is told to speak again.
TEST_F(MarketPeerTest, SilentServerSendsNothingUntilItSpeaksAgain)
{
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, m_peer->port()));
    const qint32 today = m_peer->currentDay();
    client.requestStockly("SH", "600000", 1, 1, today, today + kxpeer::kDay - 1, true, 1);
    ASSERT_TRUE(
        waitUntil([&] { return !client.histories().empty() && m_peer->openSubscriptions().size() == 1; }));

    m_peer->setSilent(true);
    const std::size_t heard = client.packages().size();
    client.send(0x0006, QByteArray::fromHex("01000000"));
    client.requestStockly("SH", "600001", 1, 1, today, today + kxpeer::kDay - 1, false, 2);
    ASSERT_TRUE(waitUntil([&] { return m_peer->quoteRequests().size() == 2; }));
    m_peer->pushRound();

    m_peer->setSilent(false);
    client.send(0x0006, QByteArray::fromHex("02000000"));
    ASSERT_TRUE(waitUntil([&] { return !client.packagesOfType(0x1006).empty(); }));
    ASSERT_EQ(client.packages().size(), heard + 1);
    EXPECT_EQ(client.packages().back().type, 0x1006);
    EXPECT_EQ(client.packages().back().plain, QByteArray::fromHex("00000002"));
}
