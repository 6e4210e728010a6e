// kxterminal's start-up as a user meets it, on a real X display, against
// kx-quote-server run as a child process: the account and password typed and
// the login button clicked, then every quote page kind opened in turn on a
// stock and an index. The server and the test build the same synthetic
// market from the same seed, so each page's series is compared with the
// market's own values; a push round moves the last point, a switch leaves no
// subscription of the old security at the server, and the program ends with 0
// and its settings saved. It runs with the settings of a local run
// (scripts/run-local-client.ini), under which it asks no host but the
// loopback: every connection and name look-up of the process is watched.
// The program runs once: one test, its own main.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "InProcessRun.h"
#include "QuoteServerChild.h"
#include "app/MyApp.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/PowerStockList.h"
#include "canvas/button/Button.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/MagicPanel.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/EditCanvas.h"
#include "kxlib/TimeHelpers.h"
#include "peers/MarketClock.h"
#include "peers/MarketPeer.h"
#include "peers/SyntheticMarket.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "ui/view/loginview/LoginView.h"
#include "KxTestPaths.h"

namespace {

// What the process reached for: every internet address it connected to and
// every name it looked up, as text.
std::mutex g_reachedMutex;
std::vector<std::string> g_connected;
std::vector<std::string> g_lookedUp;

std::string addressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
    return text;
}

bool isLoopback(const std::string &address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

// Stand in for the C library's in this program, and so for Qt's sockets,
// the project's clients and the web views alike; each hands on to the real
// one.
extern "C" int connect(int fd, const sockaddr *address, socklen_t length)
{
    using Real = int (*)(int, const sockaddr *, socklen_t);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "connect"));
    if (address && (address->sa_family == AF_INET || address->sa_family == AF_INET6)) {
        const std::string text = addressText(address);
        std::lock_guard<std::mutex> lock(g_reachedMutex);
        g_connected.push_back(text);
    }
    return real(fd, address, length);
}

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **results)
{
    using Real = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node) {
        std::lock_guard<std::mutex> lock(g_reachedMutex);
        g_lookedUp.push_back(node);
    }
    return real(node, service, hints, results);
}

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using kxtest::QuoteServer;
using kxtest::waitUntil;

double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long long))
        return double(boost::any_cast<long long>(value));
    if (value.type() == typeid(double))
        return boost::any_cast<double>(value);
    return std::nan("");
}

bool nearlyEqual(double a, double b)
{
    // Prices travel as single precision.
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(a));
}

struct Security
{
    std::string market;
    std::string code;
    std::string text() const { return market + " " + code; }
};

// The whole scenario, run inside kxterminal's own event loops.
class Scenario
{
public:
    Scenario(QuoteServer &server, kxpeer::MarketPeer &mirror)
        : m_server(server)
        , m_mirror(mirror)
    {
        for (const auto &stock : mirror.market().stocks("SH"))
            if (!stock.index && m_stocks.size() < 8)
                m_stocks.push_back({"SH", stock.code});
        for (const char *name : {"SH", "SZ"})
            for (const auto &stock : mirror.market().stocks(name))
                if (stock.index && stock.code != "000001" && m_otherIndex.code.empty())
                    m_otherIndex = {name, stock.code};
    }

    // Looks for the login dialog until it shows, then logs in.
    void loginWhenShown()
    {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *login = qobject_cast<ui::view::loginview::LoginView *>(widget);
                if (login && login->isVisible()
                    && QTest::qWaitForWindowExposed(login, kxtest::kEventTimeoutMs)) {
                    poll->deleteLater();
                    logIn(login);
                    return;
                }
            }
        });
        poll->start(50);
    }

    bool loggedIn() const { return m_loggedIn; }
    bool finished() const { return m_finished; }
    const std::vector<std::string> &opened() const { return m_opened; }
    qint64 closedAt() const { return m_closedAt; }

private:
    // A click where the screen shows that point of the window, on the
    // widget under it.
    static void click(QWidget *window, const QPoint &global)
    {
        const QPoint inWindow = window->mapFromGlobal(global);
        QWidget *target = window->childAt(inWindow);
        if (!target)
            target = window;
        const QPoint at = target->mapFromGlobal(global);
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    void logIn(ui::view::loginview::LoginView *login)
    {
        // A press anywhere stops the start-up countdown, as for a user.
        QTest::mouseClick(login->accountBox(), Qt::LeftButton);
        QLineEdit *account = login->accountBox()->lineEdit();
        ASSERT_TRUE(account);
        account->selectAll();
        QTest::keyClick(account, Qt::Key_Backspace);
        QTest::keyClicks(account, "trader");
        QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
        QTest::keyClicks(login->passwordEdit(), "secret");
        EXPECT_FALSE(login->isCountingDown());
        click(login, login->loginButton()->globalRect().center());
        // The main window comes once the dialog's loop has ended.
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            QWidget *main = app::MyApp::mainWidget();
            if (main && main->isVisible() && GlobalPanel::instance()
                && GlobalPanel::instance()->currentPage()) {
                poll->deleteLater();
                m_loggedIn = true;
                QTimer::singleShot(0, [this] {
                    runPages();
                    m_finished = true;
                    m_closedAt = QDateTime::currentMSecsSinceEpoch();
                    app::MyApp::mainWidget()->close();
                });
            }
        });
        poll->start(50);
    }

    std::shared_ptr<BasePanel> show(int pageId, const Security &security)
    {
        GlobalPanel *panel = GlobalPanel::instance();
        canvas::manager::StockSelection::getInstance().setStock(pageId < 200 ? 1000 : 1, security.market,
                                                                security.code);
        // As the page table's own notices switch pages.
        panel->pageGroup(pageId - pageId % 100).setCurrentIndex(pageId % 100);
        panel->slotPageNotify(0, pageId - pageId % 100);
        auto page = panel->currentPage();
        EXPECT_EQ(page->pageIdOfPanel(), pageId);
        page->setStock(0, {security.market, security.code});
        waitUntil([&] { return !page->pendingActivation(); });
        return page;
    }

    static const std::vector<canvas::index::IndexPoint> &points(const std::shared_ptr<BasePanel> &page)
    {
        return page->mainChart()->getMainIndex()->getDataSet(0).results;
    }

    static bool names(const kxpeer::MarketPeer::QuoteRequest &open, const Security &security)
    {
        return open.market == security.market && open.codes == std::vector<std::string> {security.code};
    }

    // Pushes rounds at the server and the mirror alike until the page's
    // last point has moved and holds the market's value.
    void expectPushMoves(const std::shared_ptr<BasePanel> &page, const Security &security, bool intraday)
    {
        const auto &series = points(page);
        ASSERT_FALSE(series.empty());
        const int time = series.back().time;
        const std::vector<double> values = series.back().values;
        const auto metaField = canvas::manager::DataManager::stocklyMetaPair(security.market, security.code);
        bool moved = false;
        for (int i = 0; i < 12 && !moved; ++i) {
            ASSERT_TRUE(m_server.push());
            m_mirror.pushRound();
            moved = waitUntil(
                [&] {
                    if (series.empty() || series.back().values.empty())
                        return false;
                    const auto &last = series.back();
                    if (!intraday)
                        return last.time != time || last.values != values;
                    return last.time > time
                        && nearlyEqual(
                               asDouble(m_mirror.fieldValue(metaField.first, metaField.second, security.code,
                                                            last.time, security.market)),
                               last.values[0]);
                },
                400);
        }
        EXPECT_TRUE(moved) << "the last point did not move with the pushes";
    }

    // Every point but the last (the minute in progress) the market's value;
    // after a switch, once the new security's answer has come.
    void expectIntradaySeries(const std::shared_ptr<BasePanel> &page, const Security &security)
    {
        const auto &series = points(page);
        const auto metaField = canvas::manager::DataManager::stocklyMetaPair(security.market, security.code);
        const auto market = [&](std::size_t i) {
            return asDouble(m_mirror.fieldValue(metaField.first, metaField.second, security.code,
                                                series[i].time, security.market));
        };
        const auto matches = [&] {
            if (series.size() < 3)
                return false;
            for (std::size_t i = 0; i + 1 < series.size(); ++i)
                if (!nearlyEqual(market(i), series[i].values[0]))
                    return false;
            return true;
        };
        if (waitUntil(matches))
            return;
        ASSERT_GE(series.size(), 3u) << security.text();
        for (std::size_t i = 0; i + 1 < series.size(); ++i)
            ASSERT_TRUE(nearlyEqual(market(i), series[i].values[0]))
                << security.text() << " at " << series[i].time << ": " << series[i].values[0] << " against "
                << market(i);
    }

    void expectDaySeries(const std::shared_ptr<BasePanel> &page, const Security &security)
    {
        const auto &bars = points(page);
        const int today = utils::dayStartSeconds(m_mirror.currentDay());
        // The peer names a stock before the index of the same code.
        const bool comparable = security.code != "000001";
        const auto market = [&](std::size_t i) {
            return asDouble(m_mirror.dayBarValue(10001, 4, security.code, bars[i].time));
        };
        const auto matches = [&] {
            if (bars.size() < 2 || bars.back().time != today)
                return false;
            for (std::size_t i = 0; comparable && i + 1 < bars.size(); ++i)
                if (!nearlyEqual(market(i), bars[i].values[3]))
                    return false;
            return true;
        };
        if (waitUntil(matches))
            return;
        ASSERT_FALSE(bars.empty()) << security.text();
        ASSERT_EQ(bars.back().time, today) << security.text();
        for (std::size_t i = 0; comparable && i + 1 < bars.size(); ++i)
            ASSERT_TRUE(nearlyEqual(market(i), bars[i].values[3]))
                << security.text() << " on " << bars[i].time << ": " << bars[i].values[3] << " against "
                << market(i);
    }

    // After the switch the server keeps no subscription of the old one.
    void expectSwitchedAway(const Security &old, const Security &now)
    {
        bool newOnes = waitUntil([&] {
            for (const auto &open : m_server.subscriptions())
                if (names(open, now))
                    return true;
            return false;
        });
        EXPECT_TRUE(newOnes) << "nothing subscribed for " << now.text();
        // The old ones are cancelled after the switch: their end is waited
        // for, then whatever is left is named.
        waitUntil([&] {
            for (const auto &open : m_server.subscriptions())
                if (names(open, old))
                    return false;
            return true;
        });
        for (const auto &open : m_server.subscriptions())
            EXPECT_FALSE(names(open, old))
                << "meta " << open.meta << " field " << open.field << " still subscribed for " << old.text();
    }

    // The money-flow window's stock list shows the market's money flow of
    // each stock in its "资金" column, sorted by it.
    void expectMoneyFlowColumn(const canvas::grid::GridCtrl &list)
    {
        const int position = list.getColumnPos(6);
        ASSERT_GE(position, 0);
        const auto flowAt = [&](int row) {
            return std::dynamic_pointer_cast<canvas::gridItem::ColorPriceItem>(list.cellAt(row, position));
        };
        const bool filled = waitUntil([&] {
            for (int row = 0; row < list.rowCount(); ++row)
                if (!flowAt(row))
                    return false;
            return list.rowCount() > 0;
        });
        ASSERT_TRUE(filled) << "the money-flow column stays empty";
        const int today = utils::dayStartSeconds(m_mirror.currentDay());
        std::vector<double> shown;
        for (int row = 0; row < list.rowCount(); ++row) {
            const std::string code = list.getRowKey(row).second;
            shown.push_back(flowAt(row)->value());
            EXPECT_TRUE(nearlyEqual(shown.back(), asDouble(m_mirror.dayBarValue(99, 1, code, today))))
                << code << ": " << shown.back();
        }
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())
                    || std::is_sorted(shown.rbegin(), shown.rend()));
    }

    void opened(int pageId, const char *kind, const Security &security)
    {
        const std::string line = std::to_string(pageId) + " " + kind + " on " + security.text();
        std::printf("opened page %s\n", line.c_str());
        std::fflush(stdout);
        m_opened.push_back(line);
    }

    void runPages()
    {
        ASSERT_GE(m_stocks.size(), 6u);
        ASSERT_FALSE(m_otherIndex.code.empty());
        const Security mainIndex {"SH", "000001"};
        // The start-up page: the index intraday page on SH 000001.
        EXPECT_EQ(GlobalPanel::instance()->currentPageId(), 201);
        struct Kind
        {
            int pageId;
            const char *name;
            bool intraday;
            Security first;
            Security second;
        };
        const std::vector<Kind> kinds {
            {100, "real-time", true, m_stocks[0], m_stocks[1]},
            {102, "minute bars", false, m_stocks[2], m_stocks[3]},
            {101, "day bars", false, m_stocks[4], m_stocks[6]},
            {201, "index intraday", true, m_otherIndex, mainIndex},
            {200, "index seconds", true, mainIndex, m_otherIndex},
            {203, "index minute bars", false, m_otherIndex, mainIndex},
            {202, "index day bars", false, m_otherIndex, mainIndex},
        };
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(kind.pageId);
            auto page = show(kind.pageId, kind.first);
            opened(kind.pageId, kind.name, kind.first);
            if (kind.pageId == 100 || kind.pageId == 201)
                expectIntradaySeries(page, kind.first);
            else if (kind.pageId == 101 || kind.pageId == 202)
                expectDaySeries(page, kind.first);
            else
                EXPECT_TRUE(waitUntil([&] { return !points(page).empty(); }));
            if (testing::Test::HasFailure())
                return;
            expectPushMoves(page, kind.first, kind.intraday);
            page->setStock(0, {kind.second.market, kind.second.code});
            waitUntil([&] { return !page->pendingActivation(); });
            opened(kind.pageId, kind.name, kind.second);
            if (kind.pageId == 100 || kind.pageId == 201)
                expectIntradaySeries(page, kind.second);
            else if (kind.pageId == 101 || kind.pageId == 202)
                expectDaySeries(page, kind.second);
            else
                EXPECT_TRUE(waitUntil([&] { return !points(page).empty(); }));
            expectSwitchedAway(kind.first, kind.second);
        }

        // The browse window over the real-time page: all shares of the market.
        auto page = show(100, m_stocks[5]);
        page->slotBrowseShow(0);
        auto browse = std::dynamic_pointer_cast<canvas::panel::BrowsePanel>(BasePanel::browseWindowPanel());
        ASSERT_TRUE(browse);
        opened(100, "browse", m_stocks[5]);
        canvas::browse::StockPairs all;
        for (const char *name : {"SH", "SZ"})
            for (const auto &stock : m_mirror.market().stocks(name))
                if (!stock.index)
                    all.emplace_back(name, stock.code);
        std::sort(all.begin(), all.end());
        EXPECT_TRUE(waitUntil([&] { return browse->list()->rowCount() == int(all.size()); }));
        canvas::browse::StockPairs rows = browse->list()->rowStocks();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, all);

        // The money-flow window in its place.
        page->slotMagicShow(0);
        EXPECT_TRUE(page->isMagicChecked());
        auto magic = std::dynamic_pointer_cast<canvas::panel::MagicPanel>(BasePanel::magicWindowPanel());
        ASSERT_TRUE(magic);
        opened(100, "money flow", m_stocks[5]);
        EXPECT_TRUE(waitUntil([&] { return magic->stockList()->rowCount() > 0; }));
        expectMoneyFlowColumn(*magic->stockList());
        page->setBrowseChecked(false);
        page->slotMagicShow(0);

        // The services nobody answers on the loopback left their pages empty,
        // with no box about it.
        for (QWidget *widget : QApplication::allWidgets()) {
            const auto *box = dynamic_cast<canvas::popview::MessageBoxView *>(widget);
            EXPECT_FALSE(box && box->isVisible()) << "a message box is shown";
        }
    }

    QuoteServer &m_server;
    kxpeer::MarketPeer &m_mirror;
    std::vector<Security> m_stocks;
    Security m_otherIndex;
    bool m_loggedIn = false;
    bool m_finished = false;
    qint64 m_closedAt = 0;
    std::vector<std::string> m_opened;
};

Scenario *g_scenario = nullptr;

// Run by the application object's constructor: the scenario starts with the
// first event loop.
void startScenario()
{
    QTimer::singleShot(0, [] { g_scenario->loginWhenShown(); });
}

TEST(KxterminalEndToEnd, LogsInOpensEveryPageKindWithTheMarketsDataAndEndsWithZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(source, target));
    }
    QuoteServer server;
    ASSERT_TRUE(server.start(dir.path())) << "kx-quote-server did not start";
    const QByteArray dataDef = kxtest::readFile(dir.path() + "/config/DataDef.xml");
    kxpeer::SyntheticMarket::Options options;
    options.seed = QuoteServer::kSeed;
    options.currentDate = utils::secondsToDate(kxpeer::MarketClock::tradeDayAt(utils::clockSeconds(false)));
    options.tradeDayCount = 780;
    options.stocksPerMarket = (QuoteServer::kStocks + 1) / 2;
    kxpeer::MarketPeer mirror(std::make_shared<const kxpeer::SyntheticMarket>(options),
                              dataDef.toStdString());
    // Half an hour into the session, so the series have a past.
    for (int i = 0; i < 180; ++i) {
        ASSERT_TRUE(server.push());
        mirror.pushRound();
    }

    const QByteArray servers = kxtest::readFile(dir.path() + "/config/servers.xml");
    QByteArray onServer = servers;
    onServer.replace("port=\"9610\"", "port=\"" + QByteArray::number(server.port()) + "\"");
    ASSERT_NE(onServer, servers);
    ASSERT_TRUE(kxtest::writeFile(dir.path() + "/config/servers.xml", onServer));
    // The settings a local run adds.
    const QByteArray local = kxtest::readFile(KX_RUNTIME_DIR "/../scripts/run-local-client.ini");
    ASSERT_FALSE(local.isEmpty());
    const QByteArray settings = kxtest::readFile(dir.path() + "/config/client.ini");
    ASSERT_TRUE(kxtest::writeFile(dir.path() + "/config/client.ini", settings + "\n" + local));
    {
        std::lock_guard<std::mutex> lock(g_reachedMutex);
        g_connected.clear();
        g_lookedUp.clear();
    }

    Scenario scenario(server, mirror);
    g_scenario = &scenario;
    qAddPreRoutine(startScenario);
    // The scenario logs in as trader by hand: on a loaded machine the
    // start-up countdown must not log in anonymously before its click.
    ui::view::loginview::LoginView::setCountdownMs(10 * 60 * 1000);
    const auto started = std::chrono::steady_clock::now();
    // The scenario answers the login dialog of the start-up, a modal run.
    const kxtest::ModalGuard::Expected answered(ui::view::loginview::LoginView::staticMetaObject, 1);
    const int result = kxtest::runKxterminalOn(dir.path());
    g_scenario = nullptr;
    std::printf("kxterminal ran %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    EXPECT_TRUE(scenario.loggedIn());
    EXPECT_TRUE(scenario.finished());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(scenario.opened().size(), 16u);
    // The user's settings written on the way out.
    bool saved = false;
    QDirIterator written(dir.path() + "/users", QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        written.next();
        if (written.fileInfo().fileName() == "index_user.xml"
            && written.fileInfo().lastModified().toMSecsSinceEpoch() >= scenario.closedAt() - 1000)
            saved = true;
    }
    EXPECT_TRUE(saved) << "no index_user.xml written on close";

    // Nothing but the loopback was asked for, though the server was reached
    // (the watch works).
    std::lock_guard<std::mutex> lock(g_reachedMutex);
    bool sawServer = false;
    for (const std::string &address : g_connected) {
        EXPECT_TRUE(isLoopback(address)) << "connected to " << address;
        sawServer = sawServer || address == "127.0.0.1";
    }
    EXPECT_TRUE(sawServer);
    for (const std::string &name : g_lookedUp)
        EXPECT_TRUE(name == "localhost" || isLoopback(name)) << "looked up " << name;
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
