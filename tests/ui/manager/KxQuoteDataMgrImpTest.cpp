#include "ui/manager/KxQuoteDataMgrImp.h"

#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include "QuoteDataMgrFixture.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/RamFiles.h"
#include "peers/MarketPeer.h"
#include "peers/PeerCodec.h"
#include "peers/SpeedPeer.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/IStocklyReceiver.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "ui/view/loginview/KxOptimizeServerClient.h"

namespace {

using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using kxpeer::MarketPeer;
using kxpeer::SpeedPeer;
using kxtest::market;
using kxtest::QuoteDataMgrTest;
using ui::manager::KxQuoteDataMgrImp;
namespace pubdef = ui::pubdef;

const QString kOtherCodeText = QString::fromUtf8("与行情服务器的连接已断开[代码:%1]");
const QString kNoNetworkText = QString::fromUtf8("网络异常，请检查本地网络");

TEST(QuoteDataMgrTexts, EveryLogoutCodeButTheResetHasAText)
{
    struct Case
    {
        int code;
        const char *reason;
        const char *text; // nullptr: the generic text with the code
    };
    const Case cases[] = {
        {1, "", "主动断开网络，服务暂停"},
        {1001, "", "主动断开网络，服务暂停"},
        {2, "", "系统正在维护，请稍后"},
        {4, "logged in from 1.2.3.4", "帐号在其他地方登录[ip:1.2.3.4]，请核查"},
        {4, "", "帐号在其他地方登录[ip:]，请核查"},
        {5, "", "帐号或密码错误，请重新输入"},
        {1002, "", "帐号或密码错误，请重新输入"},
        {6, "", "帐号被冻结，请联系客服"},
        {7, "", "帐号权限错误，请联系客服"},
        {8, "", "网络中断，请重新连接"},
        {1004, "", "网络中断，请重新连接"},
        {9, "", "软件本版过低，请升级软件"},
        {1007, "", "网络异常，请检查本地网络"},
        // Codes the table does not name still end the login dialog's wait.
        {0, "", nullptr},
        {3, "", nullptr},
        {10, "", nullptr},
        {1000, "", nullptr},
        {1003, "", nullptr},
        {1006, "", nullptr},
        {1008, "", nullptr},
        {-1, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QString text;
        ASSERT_TRUE(KxQuoteDataMgrImp::logoutText(c.code, c.reason, text));
        EXPECT_EQ(text, c.text ? QString::fromUtf8(c.text) : kOtherCodeText.arg(c.code));
    }
    // The server's reason is GBK.
    QString text;
    ASSERT_TRUE(KxQuoteDataMgrImp::logoutText(4, utils::utf8ToGbk("在 10.0.0.9"), text));
    EXPECT_EQ(text, QString::fromUtf8("帐号在其他地方登录[ip:10.0.0.9]，请核查"));
    EXPECT_FALSE(KxQuoteDataMgrImp::logoutText(1005, "", text));
}

TEST_F(QuoteDataMgrTest, CommanderStatesBecomeQuoteMessagesWithTheirTexts)
{
    QuoteCommander *c = commander();
    EXPECT_EQ(m_mgr->isWorking(), -1);
    emit c->sigFsmConnecting();
    emit c->sigFsmConnected();
    emit c->sigFsmLogining();
    emit c->sigFsmLogined();
    EXPECT_EQ(m_mgr->isWorking(), 0);
    emit c->sigTradelist();
    emit c->sigStocklist();
    emit c->sigSectorlist();
    emit c->sigLastclose();
    emit c->sigStartworking(QSharedPointer<QuoteInitData>(new QuoteInitData));
    EXPECT_EQ(m_mgr->isWorking(), 1);
    emit c->sigMarketStatus("SH", 20240102, 1);
    emit c->sigFsmLogouted(3, std::string());
    EXPECT_EQ(m_mgr->isWorking(), -1);

    const std::vector<std::pair<int, int>> expectedIds
        = {{1, 1},   {1, 2},   {1, 8},    {1, 16}, {1, 256}, {1, 256}, {1, 256},
           {1, 256}, {1, 128}, {1, 1024}, {5, 4},  {1, 512}, {1, 32}};
    EXPECT_EQ(m_recorder.ids(), expectedIds);
    const char *const texts[] = {"正在连接服务器...",
                                 "连接服务器成功",
                                 "正在登录服务器...",
                                 "正在加载初始化数据...",
                                 "收到交易日列表",
                                 "收到股票列表",
                                 "收到板块列表",
                                 "收到前收盘列表",
                                 "开始接收行情数据",
                                 "",
                                 "",
                                 "市场交易日改变"};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(m_recorder.seen[i].text, QString::fromUtf8(texts[i])) << i;
    EXPECT_EQ(m_recorder.seen.back().text, kOtherCodeText.arg(3));
    for (const kxtest::SeenMsg &msg : m_recorder.seen)
        EXPECT_EQ(msg.sender, static_cast<void *>(m_mgr.get()));

    // The reset sends nothing, but the state still falls back.
    emit c->sigStartworking(QSharedPointer<QuoteInitData>(new QuoteInitData));
    m_recorder.seen.clear();
    emit c->sigFsmLogouted(KxQuoteDataMgrImp::kResetCode, std::string());
    EXPECT_TRUE(m_recorder.seen.empty());
    EXPECT_EQ(m_mgr->isWorking(), -1);
}

// A later trade day found on working (a login or a reconnect after the
// change of day) is told as the change the server announces while working,
// before the pages start; once, and not again for a day already announced.
TEST_F(QuoteDataMgrTest, ALaterTradeDayFoundOnWorkingIsToldAsTheChangeOfDay)
{
    QuoteCommander *c = commander();
    auto working = [c](int day) {
        QSharedPointer<QuoteInitData> init(new QuoteInitData);
        init->currentDayByMarket["SH"] = day;
        emit c->sigStartworking(init);
    };
    auto changes = [this] {
        int n = 0;
        for (const kxtest::SeenMsg &msg : m_recorder.seen)
            n += msg.id == pubdef::MSG_QUOTE && msg.secondId == pubdef::QUOTE_TRADE_DAY_CHANGED ? 1 : 0;
        return n;
    };
    const int day = 1418659200;
    const int nextDay = day + 86400;
    working(day);
    working(day);
    EXPECT_EQ(changes(), 0);

    m_recorder.seen.clear();
    emit c->sigFsmLogouted(8, std::string());
    working(nextDay);
    ASSERT_EQ(changes(), 1);
    std::vector<std::pair<int, int>> ids;
    for (const kxtest::SeenMsg &msg : m_recorder.seen)
        ids.emplace_back(msg.id, msg.secondId);
    const std::vector<std::pair<int, int>> expected = {{1, 32}, {1, 512}, {1, 128}, {1, 1024}, {5, 4}};
    EXPECT_EQ(ids, expected);

    // Announced by the server first: told there, not again on working.
    m_recorder.seen.clear();
    emit c->sigMarketStatus("SH", nextDay + 86400, 1);
    working(nextDay + 86400);
    EXPECT_EQ(changes(), 1);
    // An earlier day (another server, behind) is no change.
    working(nextDay);
    EXPECT_EQ(changes(), 1);
}

// A day counts as told only once the pages hear of it: a change announced
// by a session ended here, or found by a start that is not told (its
// session logged out while its user's files followed), leaves the change to
// the next start that is told, which tells it once.
TEST_F(QuoteDataMgrTest, AChangeOfDayNobodyWasToldIsToldByTheNextStart)
{
    const auto changes
        = [this] { return m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_TRADE_DAY_CHANGED); };
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    const qint32 today = quotes.currentDay();
    QuoteCommander *c = commander();
    {
        SCOPED_TRACE("announced by a session ended here");
        const int day = today - 2 * 86400;
        auto working = [c](int serial, int on) {
            emit c->sigLoginTaken(serial);
            QSharedPointer<QuoteInitData> init(new QuoteInitData);
            init->currentDayByMarket["SH"] = on;
            emit c->sigStartworking(init);
        };
        // Serials far past those of the logins below.
        working(100, day);
        m_mgr->logoutQuoter("switch");
        m_recorder.seen.clear();
        emit c->sigMarketStatus("SH", day + 86400, 1);
        EXPECT_EQ(changes(), 0);
        working(101, day + 86400);
        EXPECT_EQ(changes(), 1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
    }
    SCOPED_TRACE("found by a start that was not told");
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(speed.start());
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));
    speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    int loginDialog = 0;
    pubdef::MsgCenterBaseData disconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_DISCONNECT, &loginDialog);
    const auto loginAs = [&](const char *account) {
        m_recorder.seen.clear();
        m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        ASSERT_TRUE(m_user->tryUser(account, "pw"));
        startLogin();
    };
    ASSERT_NO_FATAL_FAILURE(loginAs("trader"));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING) == 1; }));
    ASSERT_EQ(m_mgr->getTradeDate("SH"), today);
    quotes.startDay(today + 86400);
    bool followed = false;
    m_mgr->setUserFollower([&](const std::function<bool()> &) {
        // Logged out while the box asks.
        m_center->sendMsg(&disconnect);
        kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); });
        followed = true;
    });
    ASSERT_NO_FATAL_FAILURE(loginAs("bob"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return followed; }));
    EXPECT_EQ(m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING), 0);
    EXPECT_EQ(m_mgr->getTradeDate("SH"), today + 86400);
    m_mgr->setUserFollower(nullptr);
    ASSERT_NO_FATAL_FAILURE(loginAs("bob"));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING) == 1; }));
    EXPECT_EQ(changes(), 1);
    m_center->sendMsg(&disconnect);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
}

TEST_F(QuoteDataMgrTest, LookUpsAnswerFromTheLastWorkingReferenceData)
{
    // Nothing before the first working connection.
    EXPECT_EQ(m_mgr->getTradeDate("SH"), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(m_mgr->getSectorLevel(1).empty());

    QSharedPointer<QuoteInitData> init(new QuoteInitData);
    init->currentDayByMarket = {{"SH", 1704153600}};
    init->previousDayByMarket = {{"SH", 1704067200}};
    init->tradeDaysByMarket = {{"SH", {1704067200, 1704153600}}};
    init->stockCodesByMarket = {{"SH", {"600000", "600001"}}};
    init->sectorCodes = {"B10000", "B10100", "B20000"};
    init->sectorLevels = {{"B10000", "B20000"}, {"B10100"}};
    init->stocksBySector = {{"B10000", {{"SH", "600000"}}}};
    init->sectorsByStock = {{{"SH", "600000"}, {"B10000", "B10100", "B20000"}}};
    init->stocksByMarket["SH"]["600000"].name = "浦发";
    init->sectorsByMarket["BK"]["B10000"].name = "行业";
    init->sectorCodeByName = {{"行业", "B10000"}};
    emit commander()->sigStartworking(init);
    // A logout keeps them.
    emit commander()->sigFsmLogouted(8, std::string());

    EXPECT_EQ(m_mgr->getTradeDate("SH"), 1704153600);
    EXPECT_EQ(m_mgr->getTradeDate("XX"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m_mgr->getLastTradeDate("SH"), 1704067200);
    EXPECT_EQ(m_mgr->getLastTradeDate("SZ"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m_mgr->getTradeDates("SH"), (std::vector<int32_t> {1704067200, 1704153600}));
    EXPECT_TRUE(m_mgr->getTradeDates("SZ").empty());
    EXPECT_EQ(m_mgr->getStockCodes("SH").size(), 2u);
    EXPECT_EQ(m_mgr->getSectorCodes().size(), 3u);
    EXPECT_TRUE(m_mgr->getSectorLevel(0).empty());
    EXPECT_EQ(m_mgr->getSectorLevel(1), (std::set<std::string> {"B10000", "B20000"}));
    EXPECT_EQ(m_mgr->getSectorLevel(2), (std::set<std::string> {"B10100"}));
    EXPECT_TRUE(m_mgr->getSectorLevel(3).empty());
    EXPECT_EQ(m_mgr->getSectorStocks("B10000").size(), 1u);
    EXPECT_TRUE(m_mgr->getSectorStocks("B99999").empty());
    EXPECT_EQ(m_mgr->getStockSectors("SH", "600000").size(), 3u);
    EXPECT_EQ(m_mgr->getStockSectorsAtLevel("SH", "600000", 2), (std::set<std::string> {"B10100"}));
    EXPECT_EQ(m_mgr->getStockSectorsAtLevel("SH", "600000", 1), (std::set<std::string> {"B10000", "B20000"}));

    KxQuoteDataMgrImp::StockReferenceInfo stock;
    stock.name = "unchanged";
    EXPECT_FALSE(m_mgr->getStockReferenceInfo("SH", "600009", stock));
    EXPECT_FALSE(m_mgr->getStockReferenceInfo("SZ", "600000", stock));
    EXPECT_EQ(stock.name, "unchanged");
    ASSERT_TRUE(m_mgr->getStockReferenceInfo("SH", "600000", stock));
    EXPECT_EQ(stock.name, "浦发");
    EXPECT_EQ(m_mgr->getStockReferenceInfos("SH").size(), 1u);
    KxQuoteDataMgrImp::SectorInfo sector;
    EXPECT_FALSE(m_mgr->getSectorInfo("BK", "B20000", sector));
    ASSERT_TRUE(m_mgr->getSectorInfo("BK", "B10000", sector));
    EXPECT_EQ(sector.name, "行业");
    EXPECT_EQ(m_mgr->getSectorInfos("BK").size(), 1u);
    EXPECT_EQ(m_mgr->getSectorCodeByName("行业"), "B10000");
    EXPECT_EQ(m_mgr->getSectorCodeByName("概念"), "");
}

TEST_F(QuoteDataMgrTest, ADesignatedServerOverridesTheProbesChoice)
{
    struct Case
    {
        const char *name;
        const char *designated;
        const char *probeIp;
        short probePort;
        const char *probeName;
        const char *host; // nullptr: refused with the no-network text
        int port;
        const char *serverName;
    };
    const Case cases[] = {
        {"no designated server", "", "127.0.0.1", 1703, "机房A", "127.0.0.1", 1703, "机房A"},
        {"host and port", "127.0.0.1:1709", "127.0.0.1", 1703, "机房A", "127.0.0.1", 1709, "指定主机"},
        {"no port: the probe's address", "127.0.0.1", "127.0.0.2", 1703, "机房A", "127.0.0.2", 1703,
         "指定主机"},
        {"three parts: the probe's address", "127.0.0.1:1709:1", "127.0.0.2", 1703, "机房A", "127.0.0.2",
         1703, "指定主机"},
        {"a port above 65535", "127.0.0.1:70000", "127.0.0.2", 1703, "机房A", nullptr, 0, "指定主机"},
        {"a negative port", "127.0.0.1:-5", "127.0.0.2", 1703, "机房A", nullptr, 0, "指定主机"},
        {"a port that is no number", "127.0.0.1:abc", "127.0.0.2", 1703, "机房A", nullptr, 0, "指定主机"},
        {"no host", ":1709", "127.0.0.2", 1703, "机房A", nullptr, 0, "指定主机"},
        {"the probe's fallback", "", "0.0.0.0", 0, "未知机房", nullptr, 0, "未知机房"},
        {"a designated server after the fallback", "127.0.0.1:1709", "0.0.0.0", 0, "未知机房", "127.0.0.1",
         1709, "指定主机"},
        {"a probe port above 32767", "", "127.0.0.1", short(40000), "机房A", "127.0.0.1", 40000, "机房A"},
    };
    QSignalSpy logins(commander(), &QuoteCommander::sigLoginQuoter);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSettings(QByteArray("[quoter]\nserver=") + c.designated + "\n");
        logins.clear();
        m_recorder.seen.clear();
        m_mgr->slotOptimizedServer(c.probeIp, c.probePort, 5, 0, QString::fromUtf8(c.probeName));

        EXPECT_EQ(m_user->getServerName(), QString::fromUtf8(c.serverName));
        if (c.host) {
            ASSERT_EQ(logins.count(), 1);
            EXPECT_EQ(logins.at(0).at(0).toString(), QString(c.host));
            EXPECT_EQ(logins.at(0).at(1).value<quint16>(), c.port);
            EXPECT_EQ(logins.at(0).at(4).toInt(), 1792);
            EXPECT_TRUE(m_recorder.seen.empty());
        } else {
            EXPECT_EQ(logins.count(), 0);
            ASSERT_EQ(m_recorder.seen.size(), 1u);
            EXPECT_EQ(m_recorder.seen[0].secondId, pubdef::QUOTE_LOGGED_OUT);
            EXPECT_EQ(m_recorder.seen[0].text, kNoNetworkText);
            EXPECT_EQ(m_mgr->isWorking(), -1);
        }
    }
}

// The login dialog's request runs the probe over three speed-test peers and
// logs in to the quote peer the chosen one names.
TEST_F(QuoteDataMgrTest, ALoginProbesChoosesLogsInAndAnnouncesTheCompletedLogin)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    const QByteArray port = QByteArray::number(quotes.port());
    SpeedPeer fast(SpeedPeer::Mode::Answer);
    SpeedPeer slow(SpeedPeer::Mode::Answer);
    SpeedPeer failing(SpeedPeer::Mode::Close);
    for (SpeedPeer *peer : {&fast, &slow, &failing}) {
        ASSERT_TRUE(peer->start());
        peer->setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    }
    slow.setDelay(200);
    const QString servers
        = QString::fromUtf8("<servers><free>"
                            "<agent name=\"快\" ip=\"127.0.0.1\" port=\"%1\" checked=\"0\"/>"
                            "<agent name=\"慢\" ip=\"127.0.0.1\" port=\"%2\" checked=\"1\"/>"
                            "<agent name=\"坏\" ip=\"127.0.0.1\" port=\"%3\" checked=\"1\"/>"
                            "</free></servers>")
              .arg(fast.port())
              .arg(slow.port())
              .arg(failing.port());
    ASSERT_TRUE(kxtest::writeFile(dataDir() + "config/servers.xml", servers.toUtf8()));
    m_registry->serverList()->load();

    startLogin();
    m_recorder.seen.erase(m_recorder.seen.begin());
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_LOGIN, 4) == 1; }))
        << m_recorder.seen.size();

    // The ticked server, though the unticked one answered first.
    EXPECT_EQ(m_user->getServerName(), QString::fromUtf8("慢"));
    const std::vector<std::pair<int, int>> expected = {
        {1, 1}, {1, 2}, {1, 8}, {1, 16}, {1, 256}, {1, 256}, {1, 256}, {1, 256}, {1, 128}, {1, 1024}, {5, 4}};
    EXPECT_EQ(m_recorder.ids(), expected);
    EXPECT_EQ(m_mgr->isWorking(), 1);
    EXPECT_EQ(m_mgr->getTradeDate("SH"), quotes.currentDay());
    EXPECT_FALSE(m_mgr->getStockCodes("SZ").empty());

    // The account, the password's digest and the packed version reached the
    // server.
    const auto logins = quotes.quote().requestsOfType(0x0001);
    ASSERT_EQ(logins.size(), 1u);
    kxpeer::PeerReader reader(logins[0].plain);
    QByteArray user;
    QByteArray digest;
    qint32 version = 0;
    ASSERT_TRUE(reader.text(user) && reader.text(digest) && reader.int32(version) && reader.atEnd());
    EXPECT_EQ(user, QByteArray("TRADER"));
    // SHA-1 of "secret", from Python's hashlib.
    EXPECT_EQ(digest, QByteArray("E5E9FA1BA31ECD1AE84F75CAAA474F3A663F05F4"));
    EXPECT_EQ(version, 1792);

    // The user disconnects: the server gets the reason, the dialog the text.
    m_recorder.seen.clear();
    int loginDialog = 0;
    pubdef::MsgCenterBaseData disconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_DISCONNECT, &loginDialog);
    m_center->sendMsg(&disconnect);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !quotes.logoutTexts().empty(); }));
    EXPECT_EQ(quotes.logoutTexts()[0], utils::utf8ToGbk("用户主动断开网络"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 32) == 1; }));
    EXPECT_EQ(statuses().back().second, QString::fromUtf8("主动断开网络，服务暂停"));
    EXPECT_EQ(m_mgr->isWorking(), -1);

    // No server answers: the fallback ends the attempt without a connection.
    fast.frames().stopListening();
    slow.frames().stopListening();
    m_recorder.seen.clear();
    startLogin();
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 32) == 1; }));
    EXPECT_EQ(statuses().back().second, kNoNetworkText);
    EXPECT_EQ(m_user->getServerName(), QString::fromUtf8("未知机房"));
    EXPECT_EQ(quotes.quote().frames().connectionCount(), 1);
}

TEST_F(QuoteDataMgrTest, RefusalsAndKickOutsOfTheServerReachTheLoginDialog)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    struct Case
    {
        const char *name;
        int loginResult;
        int kickout; // 0: none
        const char *kickoutText;
        QString text;
    };
    const Case cases[] = {
        {"wrong password", 5, 0, "", QString::fromUtf8("帐号或密码错误，请重新输入")},
        {"a code the table does not name", 3, 0, "", kOtherCodeText.arg(3)},
        {"a code from 10 up", 12, 0, "", kOtherCodeText.arg(12)},
        {"logged in elsewhere", 0, 4, "login from 10.1.1.7",
         QString::fromUtf8("帐号在其他地方登录[ip:10.1.1.7]，请核查")},
    };
    QSignalSpy closed(commander(), &QuoteCommander::sigDisconnected);
    int attempts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quotes.quote().setLoginResult(c.loginResult);
        if (c.kickout)
            quotes.quote().setKickoutOnLogin(c.kickout, c.kickoutText);
        m_recorder.seen.clear();
        m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 32) >= 1; }))
            << m_recorder.seen.size();
        EXPECT_EQ(statuses().back().second, c.text);
        EXPECT_EQ(m_mgr->isWorking(), -1);
        // The next attempt only once the commander has seen the refused
        // connection close.
        ASSERT_TRUE(kxtest::waitForSignal(closed, ++attempts));
    }
}

// A login asked right after a logout, while the old connection is still
// closing, runs once it has closed and reaches the working state; a newer
// logout withdraws a login still waiting.
TEST_F(QuoteDataMgrTest, ALoginAskedDuringALogoutRunsOnceTheLogoutIsDone)
{
    // The fallback far beyond every wait below: here only the old
    // connection's close may end a logout.
    m_mgr->setLogoutWaitMs(600000);
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 128) == 1; }));
    EXPECT_FALSE(m_mgr->isLoggingOut());

    m_recorder.seen.clear();
    m_mgr->logoutQuoter("again");
    EXPECT_TRUE(m_mgr->isLoggingOut());
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 128) == 1; }))
        << statuses().back().second.toStdString();
    EXPECT_EQ(m_mgr->isWorking(), 1);
    // The logout's text, then the new login's steps, and no other logout.
    ASSERT_FALSE(statuses().empty());
    EXPECT_EQ(statuses().front(), std::make_pair(32, QString::fromUtf8("主动断开网络，服务暂停")));
    EXPECT_EQ(m_recorder.count(pubdef::MSG_QUOTE, 32), 1);
    EXPECT_EQ(quotes.quote().requestsOfType(0x0001).size(), 2u);

    // Logged out again before the waiting login could run: it never runs. A
    // waiting login is handed to the commander as the logout ends.
    QSignalSpy handed(commander(), &QuoteCommander::sigLoginQuoter);
    m_mgr->logoutQuoter("again");
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    m_mgr->logoutQuoter("again");
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
    EXPECT_EQ(handed.count(), 0);
    EXPECT_EQ(m_mgr->isWorking(), -1);
    EXPECT_EQ(quotes.quote().requestsOfType(0x0001).size(), 2u);

    // A login that cannot start (no server) waits behind the logout too: the
    // dialog's last word is why its own login ended, not the session
    // before's logout.
    m_recorder.seen.clear();
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 128) == 1; }));
    m_recorder.seen.clear();
    m_mgr->logoutQuoter("again");
    ASSERT_TRUE(m_mgr->isLoggingOut());
    m_mgr->loginQuoter("", 0, "trader", "secret");
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 32) == 2; }));
    const std::vector<std::pair<int, QString>> ends
        = {{32, QString::fromUtf8("主动断开网络，服务暂停")}, {32, kNoNetworkText}};
    EXPECT_EQ(statuses(), ends);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));

    // Nothing connected: nothing to wait for, the login runs at once.
    m_recorder.seen.clear();
    m_mgr->logoutQuoter("again");
    EXPECT_FALSE(m_mgr->isLoggingOut());
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 128) == 1; }));
    EXPECT_EQ(quotes.quote().requestsOfType(0x0001).size(), 4u);
}

// The user the context names as each quote status goes out: the name, with
// "?" while on trial.
class UserAtStatus : public pubdef::IMsgReceive
{
public:
    UserAtStatus(ui::manager::KxMsgCenterMgr &center, const ui::manager::UserContext &user)
        : m_center(center)
        , m_user(user)
    {
        m_center.registerReceiver(nullptr, this, pubdef::MSG_QUOTE, -1, false);
    }
    ~UserAtStatus() { m_center.unregisterReceiver(this); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        if (msg->id == pubdef::MSG_QUOTE)
            m_seen.push_back(
                {msg->secondId, msg->text, m_user.getUserName() + (m_user.isUserOnTrial() ? "?" : "")});
        return false;
    }
    // At the first status of that id (and text, when given).
    QString at(int secondId, const QString &text = QString()) const
    {
        for (const Seen &seen : m_seen) {
            if (seen.secondId == secondId && (text.isEmpty() || seen.text == text))
                return seen.user;
        }
        return "<none>";
    }
    void clear() { m_seen.clear(); }

private:
    struct Seen
    {
        int secondId;
        QString text;
        QString user;
    };
    ui::manager::KxMsgCenterMgr &m_center;
    const ui::manager::UserContext &m_user;
    std::vector<Seen> m_seen;
};

// The login dialog's way over a working session: the old session logged
// out, the new account on trial in the user context, the probe asked. The
// account is kept only once the login works, before the status says so;
// logged in and loading, it is still on trial. A refusal, a load that times
// out or no usable server give the context back to the account before,
// and say so, before the reason is told; the old session's logout
// meanwhile drops nothing.
TEST_F(QuoteDataMgrTest, TheUserOnTrialIsKeptOnceTheLoginWorksAndGoesBackOtherwise)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    // A server whose trade days never come: the load times out after the
    // login and the user's configuration.
    MarketPeer stalled(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(stalled.start());
    stalled.withhold(20003, 1);
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(speed.start());
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));
    record(pubdef::MSG_USERCONFIG);

    UserAtStatus users(*m_center, *m_user);
    QSignalSpy closed(commander(), &QuoteCommander::sigDisconnected);
    const QString paused = QString::fromUtf8("主动断开网络，服务暂停");
    enum End { Works, Refused, LoadTimedOut, NoServer };
    const struct
    {
        const char *what;
        End end;
        QString reason; // the last status's text when it does not work
    } cases[] = {{"the login works", Works, QString()},
                 {"a wrong password", Refused, QString::fromUtf8("帐号或密码错误，请重新输入")},
                 {"the load times out", LoadTimedOut, kNoNetworkText},
                 // Last: the speed-test peer stays closed.
                 {"no usable server", NoServer, kNoNetworkText}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        quotes.quote().setLoginResult(0);
        speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
        m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isWorking() == 1; }));
        const int closedBefore = closed.count();
        if (c.end == Refused)
            quotes.quote().setLoginResult(5);
        if (c.end == LoadTimedOut)
            speed.setAnswer("t1", "t2", "127.0.0.1", stalled.port());
        if (c.end == NoServer)
            speed.frames().stopListening();
        users.clear();
        m_recorder.seen.clear();

        int loginDialog = 0;
        pubdef::MsgCenterBaseData disconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_DISCONNECT, &loginDialog);
        m_center->sendMsg(&disconnect);
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));
        startLogin();
        if (c.end == Works) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.count(pubdef::MSG_QUOTE, 128) == 1; }));
        } else {
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return !statuses().empty() && statuses().back() == std::make_pair(32, c.reason); }));
        }
        EXPECT_EQ(users.at(pubdef::QUOTE_LOGGED_OUT, paused), "bob?");
        EXPECT_FALSE(m_user->isUserOnTrial());
        if (c.end == Works || c.end == LoadTimedOut) {
            EXPECT_EQ(users.at(pubdef::QUOTE_LOADING), "bob?");
        }
        if (c.end == Works) {
            EXPECT_EQ(users.at(pubdef::QUOTE_WORKING), "bob");
            EXPECT_EQ(m_user->getUserName(), "bob");
            EXPECT_EQ(m_recorder.count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_USER_BACK), 0);
            kxpeer::PeerReader reader(quotes.quote().requestsOfType(0x0001).back().plain);
            QByteArray user;
            ASSERT_TRUE(reader.text(user));
            EXPECT_EQ(user, QByteArray("BOB"));
        } else {
            EXPECT_EQ(users.at(pubdef::QUOTE_LOGGED_OUT, c.reason), "trader");
            EXPECT_EQ(m_user->getUserName(), "trader");
            EXPECT_EQ(m_user->getPassword(), "secret");
            EXPECT_EQ(m_user->getUserPath(), dataDir() + "users/trader/");
            // Said once, before the reason.
            EXPECT_EQ(m_recorder.count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_USER_BACK), 1);
            std::size_t back = 0;
            std::size_t told = 0;
            for (std::size_t i = 0; i < m_recorder.seen.size(); ++i) {
                const kxtest::SeenMsg &msg = m_recorder.seen[i];
                if (msg.id == pubdef::MSG_USERCONFIG && msg.secondId == pubdef::USERCONFIG_USER_BACK)
                    back = i;
                if (msg.id == pubdef::MSG_QUOTE && msg.secondId == pubdef::QUOTE_LOGGED_OUT
                    && msg.text == c.reason)
                    told = i;
            }
            EXPECT_LT(back, told);
        }
        // The next login only once the connections opened here have closed.
        if (c.end == Works)
            m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitForSignal(closed, closedBefore + (c.end == NoServer ? 1 : 2)));
    }
}

// A login of a new user has the objects above follow that user before the
// user is kept and its work told, outside any message's dispatch; the
// follower may ask the user and run events meanwhile, as the switch's box
// does. What the session does while it asks is recorded, not told: once the
// follower is done, the newest of it is told once, and only then. The user
// sees one outcome: a session that goes on (a reconnect meanwhile included)
// keeps the user and starts the pages once, on its newest data; one still
// reconnecting when answered is followed again once it works; a session
// ended meanwhile (the server's end, a logout, the dialog's withdrawal)
// gives the user before back and tells its end; the program's end meanwhile
// tells nothing.
TEST_F(QuoteDataMgrTest, WhatTheSessionDoesWhileTheSwitchAsksIsToldOnceAfterTheAnswer)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(speed.start());
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));
    speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    record(pubdef::MSG_USERCONFIG);
    // A lost connection is reconnected to.
    client2::control::quote::QuoteCommanderTiming timing;
    timing.loadStepTimeoutMs = 5000;
    timing.net.releaseWaitMs = 100;
    commander()->setTiming(timing);
    QSignalSpy closed(commander(), &QuoteCommander::sigDisconnected);
    // Queued to this thread after the manager's own slots: each counts once
    // the manager has handled the signal.
    QObject handled;
    int starts = 0;
    int closes = 0;
    QObject::connect(commander(), &QuoteCommander::sigStartworking, &handled, [&] { ++starts; });
    QObject::connect(commander(), &QuoteCommander::sigDisconnected, &handled, [&] { ++closes; });
    const QString maintenance = QString::fromUtf8("系统正在维护，请稍后");
    const QString paused = QString::fromUtf8("主动断开网络，服务暂停");
    enum Meanwhile { Nothing, Reconnect, StillReconnecting, ServerEnd, Logout, Withdrawn, ProgramEnd };
    const struct
    {
        const char *what;
        Meanwhile meanwhile;
        bool stands; // at the first answer
        bool switched;
        QString endText; // the end told once the follower is done
    } cases[] = {{"the session goes on", Nothing, true, true, QString()},
                 {"the session reconnects", Reconnect, true, true, QString()},
                 {"the session is still reconnecting", StillReconnecting, false, true, QString()},
                 {"the server ends the session", ServerEnd, false, false, maintenance},
                 {"the session is logged out", Logout, false, false, paused},
                 {"the login dialog withdraws its login", Withdrawn, false, false, paused},
                 // Last: the manager knows the program ends from now on.
                 {"the program's end begins", ProgramEnd, false, false, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_mgr->setUserFollower(nullptr);
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isWorking() == 1; }));
        int loginDialog = 0;
        pubdef::MsgCenterBaseData disconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_DISCONNECT, &loginDialog);
        m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));

        int dialog = 0;
        int serial = 0;
        int followed = 0;
        bool done = false;
        std::size_t followedAt = 0;
        std::size_t toldWhileAsked = 0;
        QString userWhenAsked;
        bool stood = false;
        m_mgr->setUserFollower([&](const std::function<bool()> &stands) {
            if (++followed > 1) {
                // Followed again once the reconnect works: nothing asks.
                stood = stands();
                done = true;
                return;
            }
            userWhenAsked = m_user->getUserName() + (m_user->isUserOnTrial() ? "?" : "");
            followedAt = m_recorder.seen.size();
            const int closesBefore = closes;
            // The asker's event loop, as a box runs it, until what comes
            // meanwhile has been handled: each quit is queued after the
            // manager's own slot for the signal. A session still
            // reconnecting is answered as soon as its close is handled: the
            // reconnect's start, queued after it, comes after the answer.
            QEventLoop loop;
            switch (c.meanwhile) {
            case Reconnect:
                QObject::connect(commander(), &QuoteCommander::sigStartworking, &loop, [&] {
                    if (closes > closesBefore)
                        loop.quit();
                });
                break;
            case StillReconnecting:
                QObject::connect(commander(), &QuoteCommander::sigDisconnected, &loop,
                                 [&loop] { loop.quit(); });
                break;
            case ServerEnd:
            case Logout:
            case Withdrawn:
                QObject::connect(commander(), &QuoteCommander::sigFsmLogouted, &loop,
                                 [&loop] { loop.quit(); });
                break;
            default:
                // One round.
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                break;
            }
            QTimer::singleShot(kxtest::kEventTimeoutMs, &loop, &QEventLoop::quit);
            if (c.meanwhile == Reconnect || c.meanwhile == StillReconnecting)
                quotes.quote().closeConnection();
            if (c.meanwhile == ServerEnd)
                quotes.quote().kickout(2, QByteArray());
            if (c.meanwhile == Logout)
                m_center->sendMsg(&disconnect);
            if (c.meanwhile == Withdrawn) {
                pubdef::MsgCenterBaseData cancel(pubdef::MSG_LOGIN, pubdef::LOGIN_CANCEL, &dialog, serial);
                m_center->sendMsg(&cancel);
            }
            if (c.meanwhile == ProgramEnd) {
                int mainWindow = 0;
                pubdef::MsgCenterBaseData end(pubdef::MSG_SYSTEM, pubdef::SYSTEM_SAVE_AND_QUIT, &mainWindow);
                m_center->sendMsg(&end);
            }
            loop.exec();
            // The dialog's own withdrawal gives the user back at once.
            for (std::size_t i = followedAt; i < m_recorder.seen.size(); ++i)
                toldWhileAsked += m_recorder.seen[i].id == pubdef::MSG_QUOTE
                        || (m_recorder.seen[i].secondId == pubdef::USERCONFIG_USER_BACK
                            && c.meanwhile != Withdrawn)
                    ? 1
                    : 0;
            stood = stands();
            EXPECT_EQ(stood, c.stands);
            done = c.meanwhile != StillReconnecting;
        });
        m_recorder.seen.clear();
        pubdef::MsgCenterBaseData start(pubdef::MSG_LOGIN, pubdef::LOGIN_START, &dialog);
        m_center->sendMsg(&start);
        serial = start.wParam;
        ASSERT_TRUE(kxtest::waitUntil([&] { return done; }));
        EXPECT_EQ(followed, c.meanwhile == StillReconnecting ? 2 : 1);
        EXPECT_EQ(userWhenAsked, "bob?");
        EXPECT_EQ(toldWhileAsked, 0u);
        EXPECT_EQ(stood, c.switched);
        const auto count = [&](int id, int secondId) { return m_recorder.count(id, secondId); };
        EXPECT_EQ(count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING), c.switched ? 1 : 0);
        EXPECT_EQ(count(pubdef::MSG_QUOTE, pubdef::QUOTE_START_PAGES), c.switched ? 1 : 0);
        EXPECT_EQ(count(pubdef::MSG_LOGIN, pubdef::LOGIN_BLOG_RECONNECT), c.switched ? 1 : 0);
        std::vector<QString> told;
        for (const kxtest::SeenMsg &msg : m_recorder.seen) {
            if (msg.id == pubdef::MSG_QUOTE && msg.secondId == pubdef::QUOTE_LOGGED_OUT
                && msg.serial == serial)
                told.push_back(msg.text);
        }
        EXPECT_EQ(told, c.endText.isEmpty() ? std::vector<QString>() : std::vector<QString> {c.endText});
        if (c.switched) {
            EXPECT_EQ(m_mgr->isWorking(), 1);
            EXPECT_EQ(m_user->getUserName(), "bob");
            EXPECT_FALSE(m_user->isUserOnTrial());
        } else if (c.meanwhile == ProgramEnd) {
            // Nothing told after it, nobody kept.
            EXPECT_EQ(m_recorder.seen.size(), followedAt);
            EXPECT_TRUE(m_user->isUserOnTrial());
        } else {
            EXPECT_EQ(m_user->getUserName(), "trader");
            EXPECT_FALSE(m_user->isUserOnTrial());
            EXPECT_EQ(count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_USER_BACK), 1);
        }
        // A session that goes on is told as usual after the answer: its
        // next lost connection starts it again.
        if (c.meanwhile == Reconnect) {
            m_recorder.seen.clear();
            const int startsBefore = starts;
            quotes.quote().closeConnection();
            ASSERT_TRUE(kxtest::waitUntil([&] { return starts > startsBefore; }));
            EXPECT_EQ(count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING), 1);
            EXPECT_EQ(count(pubdef::MSG_QUOTE, pubdef::QUOTE_START_PAGES), 1);
        }
        const int closedBefore = closed.count();
        m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        if (c.meanwhile != ServerEnd && c.meanwhile != Logout && c.meanwhile != Withdrawn)
            ASSERT_TRUE(kxtest::waitForSignal(closed, closedBefore + 1));
    }
    m_mgr->setUserFollower(nullptr);
}

// Every state of a login carries its serial, the one the dialog's request
// was answered with; the states of the session before carry that session's.
// A late signal of the session before (its data starting to flow, its end),
// emitted before the commander took the new login, decides nothing about
// the user on trial: the new login's own end drops that user, its own start
// keeps them.
TEST_F(QuoteDataMgrTest, AnEarlierSessionsLateSignalsDecideNothingAboutTheLoginOnTrial)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(speed.start());
    speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));
    UserAtStatus users(*m_center, *m_user);
    QSignalSpy closed(commander(), &QuoteCommander::sigDisconnected);

    const auto askLogin = [&] {
        int loginDialog = 0;
        pubdef::MsgCenterBaseData start(pubdef::MSG_LOGIN, pubdef::LOGIN_START, &loginDialog);
        m_center->sendMsg(&start);
        return start.wParam;
    };
    const auto serialsOf = [&](int secondId) {
        std::vector<int> serials;
        for (const kxtest::SeenMsg &msg : m_recorder.seen) {
            if (msg.id == pubdef::MSG_QUOTE && msg.secondId == secondId)
                serials.push_back(msg.serial);
        }
        return serials;
    };
    enum Late { Working, LoggedOut };
    const struct
    {
        const char *what;
        Late late;
        bool refused; // the new login's own end
    } cases[] = {{"the session before starts working late, the login is refused", Working, true},
                 {"the session before ends late, the login works", LoggedOut, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        quotes.quote().setLoginResult(0);
        m_recorder.seen.clear();
        const int before = askLogin();
        ASSERT_GT(before, 0);
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isWorking() == 1; }));
        EXPECT_EQ(serialsOf(pubdef::QUOTE_WORKING), std::vector<int> {before});
        int loginDialog = 0;
        pubdef::MsgCenterBaseData disconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_DISCONNECT, &loginDialog);
        m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        quotes.quote().setLoginResult(c.refused ? 5 : 0);

        users.clear();
        m_recorder.seen.clear();
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));
        // The commander has not taken the login when the late signal comes.
        m_mgr->loginQuoter("127.0.0.1", quotes.port(), "bob", "pw");
        if (c.late == Working)
            emit commander()->sigStartworking(QSharedPointer<QuoteInitData>(new QuoteInitData));
        else
            emit commander()->sigFsmLogouted(8, std::string());
        EXPECT_TRUE(m_user->isUserOnTrial());
        // The session before was logged out: its late start of work tells
        // nothing (no pages restart), its end is told under its serial.
        ASSERT_EQ(m_recorder.seen.size(), c.late == Working ? 0u : 1u);
        if (c.late == LoggedOut)
            EXPECT_EQ(m_recorder.seen.front().serial, before);

        if (c.refused) {
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT) == 1; }));
            EXPECT_EQ(m_user->getUserName(), "trader");
            EXPECT_EQ(users.at(pubdef::QUOTE_LOGGED_OUT), "trader");
        } else {
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return m_recorder.count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING) == 1; }));
            EXPECT_EQ(users.at(pubdef::QUOTE_LOGGED_OUT), "bob?");
            EXPECT_EQ(users.at(pubdef::QUOTE_WORKING), "bob");
            EXPECT_EQ(m_user->getUserName(), "bob");
        }
        EXPECT_FALSE(m_user->isUserOnTrial());
        // The new login's own states: a serial of their own, after the one
        // before.
        std::set<int> own;
        for (std::size_t i = c.late == Working ? 0 : 1; i < m_recorder.seen.size(); ++i) {
            if (m_recorder.seen[i].id == pubdef::MSG_QUOTE)
                own.insert(m_recorder.seen[i].serial);
        }
        ASSERT_EQ(own.size(), 1u);
        EXPECT_GT(*own.begin(), before);
        if (!c.refused)
            m_center->sendMsg(&disconnect);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        kxtest::waitUntil([] { return false; }, 200);
    }
}

// The dialog's cancel names its login: that of a dialog gone after a newer
// login was asked withdraws nothing; its own stops the probe's choice.
TEST_F(QuoteDataMgrTest, ACancelWithdrawsOnlyTheLoginItNames)
{
    SpeedPeer slow(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(slow.start());
    slow.setDelay(2000);
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), slow.port()));
    int loginDialog = 0;
    const auto send = [&](int secondId, int serial) {
        pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, secondId, &loginDialog, serial);
        m_center->sendMsg(&msg);
        return msg.wParam;
    };
    const int first = send(pubdef::LOGIN_START, 0);
    send(pubdef::LOGIN_CANCEL, first);
    const int second = send(pubdef::LOGIN_START, 0);
    EXPECT_GT(second, first);
    ASSERT_TRUE(m_mgr->probe()->isRunning());
    send(pubdef::LOGIN_CANCEL, first);
    EXPECT_TRUE(m_mgr->probe()->isRunning());
    send(pubdef::LOGIN_CANCEL, second);
    EXPECT_FALSE(m_mgr->probe()->isRunning());
}

// The login dialog closed while its login waited, for the probe's choice or
// for the old session to close: that login never runs, not even on the
// fallback; the logout stands and is reported as any other. One already
// handed to the commander (a near server answers before the user can press
// Esc) is logged out before it works.
TEST_F(QuoteDataMgrTest, ALoginTheDialogWithdrewNeverRuns)
{
    m_mgr->setLogoutWaitMs(200);
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(speed.start());
    speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));

    int loginDialog = 0;
    auto sendLogin = [&](int secondId) {
        pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, secondId, &loginDialog);
        m_center->sendMsg(&msg);
    };
    enum Waiting { Probe, OldSession, UnderWay };
    const struct
    {
        const char *waitingFor;
        Waiting waiting;
    } cases[] = {{"the server's choice", Probe},
                 {"the old session's close", OldSession},
                 {"nothing: the login is under way", UnderWay}};
    const QString paused = QString::fromUtf8("主动断开网络，服务暂停");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.waitingFor);
        m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isWorking() == 1; }));
        m_recorder.seen.clear();
        sendLogin(pubdef::LOGIN_DISCONNECT);
        ASSERT_TRUE(m_mgr->isLoggingOut());
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));
        QSignalSpy logins(commander(), &QuoteCommander::sigLoginQuoter);
        if (c.waiting == Probe) {
            sendLogin(pubdef::LOGIN_START);
        } else if (c.waiting == OldSession) {
            m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
        } else {
            ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
            m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
            ASSERT_EQ(logins.count(), 1);
        }
        sendLogin(pubdef::LOGIN_CANCEL);
        EXPECT_FALSE(m_mgr->probe()->isRunning());

        // The logout ends (at the latest with the fallback), then a while
        // longer than the probe's answer takes, for what must not follow.
        EXPECT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        kxtest::waitUntil([] { return false; }, 800);
        EXPECT_FALSE(m_mgr->isLoggingOut());
        EXPECT_EQ(logins.count(), c.waiting == UnderWay ? 1 : 0);
        EXPECT_EQ(m_mgr->isWorking(), -1);
        // The account before the withdrawn login is the user again.
        EXPECT_FALSE(m_user->isUserOnTrial());
        EXPECT_EQ(m_user->getUserName(), "trader");
        const std::vector<std::pair<int, QString>> seen = statuses();
        if (c.waiting != UnderWay) {
            const std::vector<std::pair<int, QString>> expected = {{pubdef::QUOTE_LOGGED_OUT, paused}};
            EXPECT_EQ(seen, expected);
            continue;
        }
        // The login's first steps may show; it never works, and its end is
        // told as a logout.
        ASSERT_FALSE(seen.empty());
        for (const auto &status : seen)
            EXPECT_NE(status.first, pubdef::QUOTE_WORKING);
        EXPECT_EQ(seen.back(), std::make_pair(int(pubdef::QUOTE_LOGGED_OUT), paused));
    }
}

TEST_F(QuoteDataMgrTest, TheMicroBlogReconnectAndOtherMessagesAreIgnored)
{
    QSignalSpy logins(commander(), &QuoteCommander::sigLoginQuoter);
    QSignalSpy logouts(commander(), &QuoteCommander::sigLogoutQuoter);
    int blog = 0;
    pubdef::MsgCenterBaseData reconnect(pubdef::MSG_LOGIN, pubdef::LOGIN_BLOG_RECONNECT, &blog);
    m_center->sendMsg(&reconnect);
    EXPECT_FALSE(m_mgr->probe()->isRunning());
    EXPECT_EQ(logins.count(), 0);
    EXPECT_EQ(logouts.count(), 0);
    EXPECT_FALSE(m_mgr->recvMsg(&reconnect));
}

// The user's history-to-real-time table reaches the bridge when the user's
// configuration is installed; a missing or empty file leaves it as it is.
TEST_F(QuoteDataMgrTest, TheUsersMetaIdTableReachesTheBridge)
{
    const QString path = m_user->getUserRamPath() + "History2RealTimeRef_V2.xml";
    int sender = 0;
    pubdef::MsgCenterBaseData installed(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, &sender);
    m_center->sendMsg(&installed);
    EXPECT_TRUE(m_mgr->bridge()->metaIds()->empty());

    ASSERT_TRUE(client2::kxlib::ramWriteFile(path, R"(<Configs><Special><Item phMetaId="10001">
        <Field rtMetaId="1" phField="Close" rtField="Price" stockType="stock" factor="0.5"/>
    </Item></Special></Configs>)"));
    m_center->sendMsg(&installed);
    EXPECT_FALSE(m_mgr->bridge()->metaIds()->empty());

    ASSERT_TRUE(client2::kxlib::ramWriteFile(path, QByteArray()));
    m_center->sendMsg(&installed);
    EXPECT_FALSE(m_mgr->bridge()->metaIds()->empty());
}

struct NullReceiver : ui::manager::IDailyReceiver, ui::manager::IStocklyReceiver
{
    void onDailyData(int, int, const ui::manager::DailyRows &) override { }
    void onStocklyData(int, int, ui::manager::StocklySeries &) override { }
};

// Both kinds of request draw their ids from one counter; the reference data
// are announced once the look-ups answer from them.
TEST_F(QuoteDataMgrTest, RequestsShareOneIdCounterAndReferenceDataAreAnnounced)
{
    NullReceiver receiver;
    ui::manager::DailyRows rows;
    ui::manager::DailyRequestParam daily;
    int first = -1;
    m_mgr->requestDaily(rows, daily, &receiver, &first, nullptr);
    ui::manager::StocklySeries series;
    ui::manager::StocklyRequestParam stockly;
    stockly.subParams.push_back({"SH", "600000", 1, 1, false});
    int second = -1;
    bool complete = true;
    m_mgr->requestStockly(series, stockly, &receiver, nullptr, &second, &complete);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    m_mgr->cancelRequest(first);
    m_mgr->cancelRequest(second);

    QSignalSpy announced(m_mgr.get(), &KxQuoteDataMgrImp::sigReferenceData);
    int32_t seen = 0;
    QObject::connect(m_mgr.get(), &KxQuoteDataMgrImp::sigReferenceData,
                     [&](QSharedPointer<QuoteInitData>) { seen = m_mgr->getTradeDate("SH"); });
    QSharedPointer<QuoteInitData> init(new QuoteInitData);
    init->currentDayByMarket = {{"SH", 1704153600}};
    emit commander()->sigStartworking(init);
    ASSERT_TRUE(announced.count() == 1 || announced.wait(kxtest::kEventTimeoutMs));
    EXPECT_EQ(seen, 1704153600);
    EXPECT_EQ(m_mgr->initData(), init);
}

TEST_F(QuoteDataMgrTest, ADailyRequestForAMetaTheDefinitionsLackAsksNothingAndThrowsNothing)
{
    // Meta 99 is a list column of another data definition.
    NullReceiver receiver;
    ui::manager::DailyRows rows;
    ui::manager::DailyRequestParam daily;
    daily.type = 3;
    daily.market = "SH";
    daily.codes = {"600000"};
    ui::manager::DailySubRequest unknown;
    unknown.metaId = 99;
    unknown.fieldId = 1;
    daily.subRequests.push_back(unknown);
    int id = -1;
    EXPECT_NO_THROW(m_mgr->requestDaily(rows, daily, &receiver, &id, nullptr));
    EXPECT_TRUE(rows.empty());
    m_mgr->cancelRequest(id);
}

} // namespace
