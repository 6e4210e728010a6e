// The indexes of the system list "S_HS_S" besides SH 000001 and SZ 399001,
// and the money-flow classes of BK, as the market peer serves them over the
// wire: named, quoted from their members, with series, day bars and pushes.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCodec>

#include "peers/BodyColumns.h"
#include "peers/MarketPeer.h"
#include "peers/PeerCodec.h"
#include "peers/PricePath.h"
#include "peers/MarketTestSession.h"
#include "peers/QuoteWireClient.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"
#include "KxTestPaths.h"

namespace {

using kxpeer::MarketClock;
using kxpeer::MarketPeer;
using kxpeer::PricePath;
using kxpeer::QuoteWireClient;
using kxpeer::SyntheticMarket;
using kxtest::BodyColumns;
using kxtest::market;
using kxtest::shippedDataDef;
using kxtest::waitUntil;

// Index series are asked under this meta, while the last test reads the member stocks' minutes
// under meta 1.
constexpr int kIndexQuote = 2;
constexpr int kDayBar = 10001;
constexpr int kClose = 4;
constexpr int kSectorTree = 10006;
constexpr int kPreClose = 20001;
constexpr int kStockList = 20002;

// One row to ask for over the wire. The pointers refer to string literals, so rows can be copied
// freely; where a test does not read the name it is left empty, as in the picks of the last test.
struct Quoted
{
    const char *market;
    const char *code;
    const char *name; // UTF-8
};

const Quoted kListIndexes[] = {{"SH", "000300", "沪深300"},
                               {"SH", "000016", "上证50"},
                               {"SH", "000010", "上证180"},
                               {"SZ", "399005", "中小板指"},
                               {"SZ", "399006", "创业板指"}};
// Each class and the group whose sectors it holds.
const std::pair<const char *, const char *> kClasses[]
    = {{"B00101", "B10000"}, {"B00100", "B20000"}, {"B00103", "B30000"}};

QString fromGbk(const std::string &bytes)
{
    return QTextCodec::codecForName("GBK")->toUnicode(bytes.c_str());
}

// Member codes are bare; SH's stocks begin with 6.
std::string marketOf(const std::string &code)
{
    // Only for member stocks: SH's own index 000300 begins with 0 and would come out as SZ.
    return code[0] == '6' ? "SH" : "SZ";
}

// The peer's field values hold an int or a double. A value of another type makes the second cast
// throw boost::bad_any_cast, which ends the test as a failure.
double number(const boost::any &value)
{
    return value.type() == typeid(int) ? boost::any_cast<int>(value) : boost::any_cast<double>(value);
}

// Gives each test its own peer and a logged-in client. The helpers turn the client's asynchronous
// answers into plain return values, so a test can compare what came over the wire with a figure
// recomputed from the basket's members.
class MarketListIndexesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_peer.reset(new MarketPeer(market(), shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        // A stepped clock ties the day's progress to pushRound() instead of the time of the run,
        // so answers asked between two rounds belong to the same moment.
        m_peer->setClock(MarketClock::Mode::Stepped, 60);
        ASSERT_TRUE(m_client.connectTo(m_peer->port()));
        m_client.login();
        // The login reply has to be in before a test asks its first question. A fatal failure here
        // or above keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return !m_client.packagesOfType(0x1001).empty(); }));
    }

    // Sends one day-bar request and blocks until its answer is in, returning the undecoded body.
    QByteArray ask(quint16 type, const std::string &marketCode, const std::vector<std::string> &codes,
                   int meta, int field, qint32 day, bool subscribe = false)
    {
        std::vector<QByteArray> asked;
        for (const std::string &code : codes)
            asked.push_back(QByteArray::fromStdString(code));
        // The counter is shared with the series requests sent directly by the last test, so a
        // number is used once per test and identifies a single answer.
        const qint32 seq = ++m_seq;
        m_client.requestDaily(type, QByteArray::fromStdString(marketCode), asked, meta, field, day, subscribe,
                              seq);
        return answer(seq);
    }
    // Finds an answer by its sequence number rather than by arrival, so several requests can be
    // outstanding and read in any order. An empty body counts as not yet arrived; when the wait
    // runs out, the empty body goes back to the caller.
    QByteArray answer(qint32 seq)
    {
        QByteArray body;
        waitUntil([&] {
            for (const QuoteWireClient::History &history : m_client.histories()) {
                if (history.seq == seq)
                    body = history.body;
            }
            return !body.isEmpty();
        });
        return body;
    }
    // Code -> value of a body of codes and one column of two-decimal prices.
    static std::map<std::string, double> prices(const QByteArray &body)
    {
        // Codes come first in the body and are read first, since the columns are taken in
        // sequence. After a failed decode the map is empty, and a caller's at() then throws
        // instead of comparing a made-up zero.
        BodyColumns columns(body);
        std::vector<std::string> codes;
        std::vector<double> values;
        std::map<std::string, double> rows;
        if (!columns.codes(codes) || !columns.doubles(values, 1, 2) || codes.size() != values.size()) {
            ADD_FAILURE() << "a body that does not decode";
            return rows;
        }
        for (std::size_t i = 0; i < codes.size(); ++i)
            rows[codes[i]] = values[i];
        return rows;
    }
    // The day's close of every member, asked for over the wire, weighted as
    // the basket weights them.
    double weightedMemberClose(const PricePath &basket, qint32 day)
    {
        // A request names one market, so members are grouped first: 000300, with stocks of both
        // exchanges, takes two requests, one for SH and one for SZ.
        std::map<std::string, std::vector<std::string>> byMarket;
        for (const PricePath *member : basket.members())
            byMarket[marketOf(member->code())].push_back(member->code());
        std::map<std::string, std::map<std::string, double>> closes;
        for (const auto &entry : byMarket)
            closes[entry.first] = prices(ask(0x3002, entry.first, entry.second, kDayBar, kClose, day));
        double weighted = 0;
        // Weights are looked up by position, so j has to follow the order of members(), not that
        // of the grouped answers.
        for (std::size_t j = 0; j < basket.members().size(); ++j) {
            const std::string &code = basket.members()[j]->code();
            // The weight is taken for the day asked, and the sum is not divided afterwards, so the
            // weights already carry the scale of the index. Weights of 0.25 and 0.75 on closes of
            // 10.00 and 20.00 give 2.50 + 15.00 = 17.50.
            weighted += basket.memberWeight(j, basket.dayIndex(day)) * closes[marketOf(code)].at(code);
        }
        return weighted;
    }

    // Declared before the client, so it is destroyed after it: the client goes away while its peer
    // still exists.
    std::unique_ptr<MarketPeer> m_peer;
    QuoteWireClient m_client;
    qint32 m_seq = 0;
};

TEST_F(MarketListIndexesTest, TheListIndexesAreNamedAndValuedFromTheirMembers)
{
    const qint32 today = m_peer->currentDay();
    for (const Quoted &index : kListIndexes) {
        SCOPED_TRACE(index.code);
        // Named and quoted in the reference lists.
        BodyColumns names(ask(0x3002, index.market, {index.code}, kStockList, 2, today));
        std::vector<std::string> codes;
        std::vector<std::string> texts;
        // The second codes() call reads the name column, which is laid out as strings just like
        // the codes.
        ASSERT_TRUE(names.codes(codes) && names.codes(texts));
        ASSERT_EQ(codes, std::vector<std::string> {index.code});
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(fromGbk(texts[0]), QString::fromUtf8(index.name));
        const auto listed
            = std::find_if(market()->stocks(index.market).begin(), market()->stocks(index.market).end(),
                           [&](const kxpeer::SyntheticStock &s) { return s.code == index.code; });
        ASSERT_NE(listed, market()->stocks(index.market).end());
        EXPECT_TRUE(listed->index);
        // The tolerance covers floating-point noise only, so the listed previous close must itself
        // be a two-decimal price.
        EXPECT_NEAR(prices(ask(0x3002, index.market, {index.code}, kPreClose, 1, today)).at(index.code),
                    listed->previousClose, 1e-9);

        // Its members are stocks of the list's markets; its close on a past
        // day is theirs weighted.
        const PricePath &path = *market()->path(index.market, index.code);
        ASSERT_TRUE(path.isBasket());
        std::set<std::string> memberMarkets;
        for (const PricePath *member : path.members()) {
            // Members are plain stocks, not baskets, so one level of weighting is enough to
            // rebuild the index.
            EXPECT_FALSE(member->isBasket());
            memberMarkets.insert(marketOf(member->code()));
        }
        // Wrapping the literal in std::string makes this a comparison of text; two const char
        // pointers would be compared by address.
        EXPECT_EQ(memberMarkets,
                  (index.code == std::string("000300") ? std::set<std::string> {"SH", "SZ"}
                                                       : std::set<std::string> {index.market}));
        const qint32 yesterday = market()->tradeDaysBefore(index.market, today).back();
        const double close
            = prices(ask(0x3002, index.market, {index.code}, kDayBar, kClose, yesterday)).at(index.code);
        // Rounding to two decimals moves a close by up to 0.005; the bound adds 0.001 to that. A
        // weighted 17.3449 served as 17.34 is off by 0.0049 and passes.
        EXPECT_NEAR(close, weightedMemberClose(path, yesterday), 0.006);
    }
    // The list's sizes: fifty of SH, and the smaller half of SZ.
    EXPECT_EQ(market()->path("SH", "000016")->members().size(), 50u);
    EXPECT_EQ(market()->path("SZ", "399005")->members().size(), 75u);
}

TEST_F(MarketListIndexesTest, TheClassesHoldTheirGroupsSectorsAtLevelOneAndAreQuotedFromThem)
{
    const qint32 today = m_peer->currentDay();
    // The sector tree: each class one level below the root.
    BodyColumns tree(ask(0x3003, "BK", {"XXXXXX"}, kSectorTree, 4, today));
    std::vector<std::string> codes;
    std::vector<int> levels;
    ASSERT_TRUE(tree.codes(codes) && tree.ints(levels, 1));
    ASSERT_EQ(codes.size(), levels.size());
    std::map<std::string, int> levelOf;
    for (std::size_t i = 0; i < codes.size(); ++i)
        levelOf[codes[i]] = levels[i];

    // Held by reference, so that the iterators found below can be compared with this list's end().
    const std::vector<kxpeer::SyntheticSector> &sectors = market()->sectors("BK");
    auto sector = [&](const std::string &code) {
        return std::find_if(sectors.begin(), sectors.end(),
                            [&](const kxpeer::SyntheticSector &s) { return s.code == code; });
    };
    const qint32 yesterday = market()->tradeDaysBefore("SH", today).back();
    for (const auto &entry : kClasses) {
        SCOPED_TRACE(entry.first);
        // A class absent from the tree reads as level 0 through operator[], so it fails here as
        // well.
        EXPECT_EQ(levelOf[entry.first], 1);
        const auto found = sector(entry.first);
        ASSERT_NE(found, sectors.end());
        // The class takes over the group's sectors directly; the group does not appear as a level
        // between them, which is why the sectors sit at level 2.
        EXPECT_EQ(found->children, sector(entry.second)->children);
        // Its line is over every stock of its sectors.
        std::set<std::string> held;
        // Collected into a set, because a stock may belong to several sectors and is to be counted
        // once.
        for (const std::string &child : found->children) {
            EXPECT_EQ(levelOf[child], 2) << child;
            held.insert(sector(child)->stocks.begin(), sector(child)->stocks.end());
        }
        const PricePath &path = *market()->path("BK", entry.first);
        ASSERT_TRUE(path.isBasket());
        std::set<std::string> members;
        for (const PricePath *member : path.members())
            members.insert(member->code());
        EXPECT_EQ(members, held);
        const double close
            = prices(ask(0x3002, "BK", {entry.first}, kDayBar, kClose, yesterday)).at(entry.first);
        // The sector's close was asked under BK, but its members are asked under their own
        // exchanges, SH or SZ.
        EXPECT_NEAR(close, weightedMemberClose(path, yesterday), 0.006);
    }
}

TEST_F(MarketListIndexesTest, SeriesDayBarsAndPushesFollowTheMembers)
{
    // Moves the day on first, so that the ten latest minutes asked for below exist.
    for (int round = 0; round < 30; ++round)
        m_peer->pushRound();
    const qint32 today = m_peer->currentDay();
    const std::vector<Quoted> picks = {{"SH", "000300", ""}, {"SZ", "399006", ""}, {"BK", "B00100", ""}};
    std::vector<qint32> seqs;
    for (const Quoted &pick : picks) {
        // The numbers are kept so that the three answers can be read after all the requests are
        // out.
        seqs.push_back(++m_seq);
        // Negative bounds count back from the latest point: -10 to -1 is the last ten minutes. The
        // request also subscribes, which the pushes further down depend on.
        m_client.requestStockly(pick.market, pick.code, kIndexQuote, 1, -10, -1, true, m_seq);
    }
    // The later rounds reach only subscriptions the peer has registered. Day-bar questions do not
    // subscribe by default, so these three are the only ones open.
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == picks.size(); }));
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const Quoted &pick = picks[i];
        SCOPED_TRACE(pick.code);
        BodyColumns series(answer(seqs[i]));
        std::vector<int> times;
        std::vector<double> values;
        ASSERT_TRUE(series.ints(times, 1) && series.doubles(values, 1, 2));
        ASSERT_EQ(times.size(), 10u);
        ASSERT_EQ(values.size(), times.size());
        // Each minute is the members' minute weighted.
        const PricePath &path = *market()->path(pick.market, pick.code);
        const int at = path.dayIndex(today);
        // The latest point is left out, so nine of the ten are compared. Writing k + 1 on the left
        // avoids the wrap-around that size() - 1 has on an empty list.
        for (std::size_t k = 0; k + 1 < times.size(); ++k) {
            double weighted = 0;
            for (std::size_t j = 0; j < path.members().size(); ++j) {
                const std::string &member = path.members()[j]->code();
                // Member minutes are read from the peer in process, at the very time stamp the
                // series gave, so both sides speak of the same minute.
                weighted += path.memberWeight(j, at)
                    * number(m_peer->fieldValue(1, 1, member, times[k], marketOf(member)));
            }
            EXPECT_NEAR(values[k], weighted, 0.006) << "minute " << times[k];
        }
    }

    // Pushed as the clock moves, with the day bars of the indexes.
    const std::vector<std::string> shIndexes = {"000300", "000016", "000010"};
    // Called for its subscription; the body is dropped. Waiting for the answer ensures the peer
    // has handled the request before the next round.
    ask(0x3002, "SH", shIndexes, kDayBar, kClose, today, true);
    // Marks what has already arrived, so the wait below counts new pushes only: three rounds for
    // three picks make at least nine.
    const std::size_t before = m_client.stocklyPushes().size();
    for (int round = 0; round < 3; ++round)
        m_peer->pushRound();
    ASSERT_TRUE(waitUntil([&] { return m_client.stocklyPushes().size() >= before + 3 * picks.size(); }));
    std::set<std::string> pushed;
    // Market and code are joined so that equal codes on different markets would stay apart.
    for (const QuoteWireClient::StocklyPush &push : m_client.stocklyPushes())
        pushed.insert(push.market.toStdString() + push.code.toStdString());
    EXPECT_EQ(pushed, (std::set<std::string> {"SH000300", "SZ399006", "BKB00100"}));
    std::set<std::string> dayBarsPushed;
    // Each poll goes through the packages from the start again; inserting into a set makes the
    // repeats harmless.
    ASSERT_TRUE(waitUntil([&] {
        for (const QuoteWireClient::Package &package : m_client.packagesOfType(0x4002)) {
            kxpeer::PeerReader reader(package.plain);
            QByteArray marketCode;
            QByteArray body;
            qint32 meta = 0;
            qint32 field = 0;
            // The reads follow the package's layout, so meta and field have to be read to reach
            // the body although their values are not used. Only the codes matter here, as a push
            // carries increases, not closes.
            if (reader.text(marketCode) && reader.int32(meta) && reader.int32(field) && reader.text(body)) {
                for (const auto &row : prices(body))
                    dayBarsPushed.insert(row.first);
            }
        }
        return dayBarsPushed.size() == shIndexes.size();
    }));
    EXPECT_EQ(dayBarsPushed, std::set<std::string>(shIndexes.begin(), shIndexes.end()));
}

} // namespace
