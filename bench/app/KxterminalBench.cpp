// kxterminal as a user meets it, on the local market with 5,000 stocks: a
// push from the server's write to the end of the paint that shows it beside
// the commander's own push latency, the start to page 201 painted with data
// beside the login alone, both with the program's code in this process;
// each main page painted for a screen scaled 2x beside the same page at 1x;
// and the memory of the real program, kxterminal run beside
// kx-quote-server, once every page kind has been opened. Its own main: the
// pages are widget-application canvases. Run under xvfb-run (the memory
// benchmark needs an X display; the others also run offscreen).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include "app/KxterminalRun.h"
#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/ServiceLinks.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "KxTestPaths.h"
#include "KxterminalProcess.h"
#include "MarketServerProcess.h"
#include "ProcessFigures.h"

namespace {

using canvas::panel::GlobalPanel;
using Clock = std::chrono::steady_clock;

constexpr int kStocks = 5000;
constexpr int kPushRounds = 100;
constexpr double kFrameMs = 1000.0 / 60.0;

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

std::string readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

const std::string &dataDef()
{
    static const std::string text = readAll(QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml"));
    return text;
}

// The peer keeps the minutes of the day it serves for every security it
// has walked. Walked here, as the peer is built, they are ready before the
// first benchmark's pages ask for them.
void warmToday(const kxpeer::MarketPeer &market)
{
    const kxpeer::SyntheticMarket &synthetic = market.market();
    const qint32 today = market.currentDay();
    for (const std::string &code : kxpeer::SyntheticMarket::marketCodes()) {
        for (const kxpeer::SyntheticStock &stock : synthetic.stocks(code)) {
            if (const kxpeer::PricePath *path = synthetic.path(code, stock.code))
                path->reading(path->dayIndex(today), 0);
        }
    }
}

// The local market with 5,000 stocks, shared by every benchmark, as
// kx-quote-server --stocks 5000 serves it.
kxpeer::MarketPeer &peer()
{
    static std::unique_ptr<kxpeer::MarketPeer> shared = [] {
        kxpeer::SyntheticMarket::Options options;
        options.stocksPerMarket = kStocks / 2;
        auto market = std::make_shared<const kxpeer::SyntheticMarket>(options);
        auto peer = std::make_unique<kxpeer::MarketPeer>(market, dataDef());
        if (!peer->start())
            std::fprintf(stderr, "KxterminalBench: the market peer does not start\n");
        // An hour of trading.
        for (int i = 0; i < 360; ++i)
            peer->pushRound();
        warmToday(*peer);
        return peer;
    }();
    return *shared;
}

// The program's application object (each delivery an entry of the release
// rule), noting when the last paint of any widget ended: the pages' lists
// paint in widgets of their own inside the main window.
class PaintTimingApp : public canvas::CanvasApplication
{
public:
    using CanvasApplication::CanvasApplication;

    static Clock::time_point lastPaintEnd() { return s_lastPaintEnd; }
    static int paints() { return s_paints; }

protected:
    bool deliver(QObject *receiver, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = CanvasApplication::deliver(receiver, event);
        if (paint) {
            s_lastPaintEnd = Clock::now();
            ++s_paints;
        }
        return result;
    }

private:
    static Clock::time_point s_lastPaintEnd;
    static int s_paints;
};

Clock::time_point PaintTimingApp::s_lastPaintEnd;
int PaintTimingApp::s_paints = 0;

// The program has one message centre; the page singletons keep it.
ui::manager::KxMsgCenterMgr &sharedCenter()
{
    static ui::manager::KxMsgCenterMgr center;
    return center;
}

// What the program builds between its start and the main window: the
// controller, the message centre, the user and the configuration over a
// fresh data folder, the quote data manager, the login at the market.
class Session
{
public:
    Session()
    {
        static const bool moduleReady = [] {
            client2::control::KxControlModule::initControlModule(std::string(), dataDef());
            return true;
        }();
        (void)moduleReady;
        m_dataDir = m_temp.path() + "/";
        m_controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
        client2::control::quote::QuoteCommanderTiming timing;
        timing.reconnectBudget = 0;
        m_controller->getQuoteCommander()->setTiming(timing);
        m_controller->start();
        m_user = std::make_unique<ui::manager::UserContext>(m_dataDir);
        m_registry = std::make_unique<ui::manager::ConfigRegistry>(m_dataDir, m_user.get(), &center());
        m_registry->loadAll();
        ui::manager::ServiceLinks links;
        links.msgCenter = [this] { return &center(); };
        links.userContext = [this] { return m_user.get(); };
        links.configRegistry = [this] { return m_registry.get(); };
        m_mgr
            = std::make_unique<ui::manager::KxQuoteDataMgrImp>(m_controller, m_dataDir.toStdString(), links);
        QDir().mkpath(m_dataDir + "config");
        QFile::copy(QStringLiteral(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml"),
                    m_dataDir + "config/History2RealTimeRef_V2.xml");
        m_user->setUser("trader", "secret");
        int sender = 0;
        ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                                &sender);
        center().sendMsg(&installed);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
        canvas::manager::UserConfManager::getInstance();
        GlobalPanel::setDisplayUserSource([] { return QStringLiteral("trader"); });
    }

    ~Session()
    {
        GlobalPanel::setDisplayUserSource(nullptr);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        auto gone = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(m_controller, &QObject::destroyed, [gone] { *gone = true; });
        m_controller->deleteLater();
        waitFor([gone] { return gone->load(); });
    }

    // Until the commander works and knows the market's day.
    bool login()
    {
        kxpeer::MarketPeer &market = peer();
        m_mgr->loginQuoter("127.0.0.1", market.port(), "trader", "secret");
        const qint32 today = market.currentDay();
        return waitFor(
            [&] { return m_mgr->isWorking() == 1 && m_mgr->bridge()->dataHelper()->getDate("SH") == today; });
    }

    client2::control::quote::QuoteCommander *commander() const
    {
        return m_controller->getQuoteCommander().data();
    }
    ui::manager::KxMsgCenterMgr &center() { return sharedCenter(); }

private:
    QTemporaryDir m_temp;
    QString m_dataDir;
    client2::control::KxController *m_controller = nullptr;
    std::unique_ptr<ui::manager::UserContext> m_user;
    std::unique_ptr<ui::manager::ConfigRegistry> m_registry;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
};

// The main window's panel in its canvas widget.
struct MainWindow
{
    explicit MainWindow(ui::manager::KxMsgCenterMgr &center)
        : panel(std::make_shared<GlobalPanel>(&center))
        , host(std::make_unique<canvas::WidgetCanvas>())
    {
        host->resize(1280, 800);
        host->canvas()->setContent(panel);
        panel->layout();
        host->canvas()->setVisible(true);
        host->show();
        host->canvas()->activate();
    }
    ~MainWindow()
    {
        host.reset();
        panel.reset();
    }

    void show(int group, int index)
    {
        panel->showPage(group, index);
        panel->setGeometry(panel->geometry());
        panel->setVisible(true);
        panel->activate();
    }

    // The page's price chart has a value range from its data.
    bool chartHasData() const
    {
        auto page = panel->currentPage();
        auto chart = page ? page->mainChart() : nullptr;
        auto main = chart ? chart->getMainIndex() : nullptr;
        return main && main->valueRange().max > main->valueRange().min;
    }

    std::shared_ptr<GlobalPanel> panel;
    std::unique_ptr<canvas::WidgetCanvas> host;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at
        = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[at];
}

// What a user's kxterminal holds with every page kind open on the local
// market with 5,000 stocks: kxterminal and kx-quote-server --stocks 5000,
// each a process of its own on the X display under a window manager, the
// pages and windows opened with the X server's keys and pointer as a user
// opens them: the start-up page 201, F5 to the index pages 203, 202 and
// 200, 600000 typed on the quick search for the stock page 100, F5 to 102
// and 101, the browse window and the money-flow window. At each step, once
// the server has had five push rounds and both programs are quiet,
// kxterminal's memory as its smaps_rollup sums it (resident, proportional,
// anonymous). Each iteration starts both programs afresh on folders of
// their own, so every repetition measures the same. Goal: at most 250 MB
// resident with everything open (client_MB).
void BM_MemoryAllPages(benchmark::State &state)
{
    using kxbench::KxterminalProcess;
    static const bool managed = [] {
        static kxtest::WindowManager manager;
        return manager.startForOtherPrograms();
    }();
    struct Step
    {
        const char *name;
        std::function<bool(KxterminalProcess &)> open;
    };
    const std::vector<Step> steps = {
        {"start-up page 201", [](KxterminalProcess &) { return true; }},
        {"index page 203 (F5)", [](KxterminalProcess &client) { return client.key(KxterminalProcess::kF5); }},
        {"index page 202 (F5)", [](KxterminalProcess &client) { return client.key(KxterminalProcess::kF5); }},
        {"index page 200 (F5)", [](KxterminalProcess &client) { return client.key(KxterminalProcess::kF5); }},
        {"stock page 100 (600000, Return)",
         [](KxterminalProcess &client) {
             return client.type("600000") && client.key(KxterminalProcess::kReturn);
         }},
        {"stock page 102 (F5)", [](KxterminalProcess &client) { return client.key(KxterminalProcess::kF5); }},
        {"stock page 101 (F5)", [](KxterminalProcess &client) { return client.key(KxterminalProcess::kF5); }},
        // The lower arrow on the left edge, the cube on the right edge.
        {"browse window", [](KxterminalProcess &client) { return client.clickOnMain(QPoint(10, 276)); }},
        {"money-flow window",
         [](KxterminalProcess &client) { return client.clickOnMain(QPoint(1014, 240)); }},
    };
    for (auto _ : state) {
        KxterminalProcess client;
        if (!client.hasDisplay() || !managed) {
            state.SkipWithError("no X display with a window manager of our own: run under xvfb-run");
            return;
        }
        QTemporaryDir root;
        kxbench::MarketServerProcess server;
        if (!server.start(root.path() + "/server", kStocks)) {
            state.SkipWithError("kx-quote-server did not start");
            return;
        }
        // An hour of trading.
        bool traded = true;
        for (int i = 0; traded && i < 360; ++i)
            traded = server.push();
        if (!traded) {
            state.SkipWithError("kx-quote-server did not push");
            return;
        }
        const QString dir = root.path() + "/client";
        // A registered account: a guest is refused the money-flow window.
        if (!kxtest::makeDataFolder(dir, server.port()) || !client.start(dir, "trader", "secret")) {
            state.SkipWithError(("kxterminal did not start: " + client.said()).c_str());
            return;
        }
        std::vector<kxbench::Resident> resident;
        for (const Step &step : steps) {
            const long long asked = server.requests();
            bool done = step.open(client);
            for (int i = 0; done && i < 5; ++i)
                done = server.push();
            done = done && kxbench::waitQuiet({client.pid(), server.pid()}, kxtest::kEventTimeoutMs)
                && client.settle();
            const long long askedNow = server.requests();
            // Each step after the start asks the server for what it shows.
            if (!done || (&step != &steps.front() && askedNow <= asked)) {
                state.SkipWithError(
                    (std::string(step.name) + (done ? ": asked nothing; " : ": not done; ") + client.said())
                        .c_str());
                return;
            }
            resident.push_back(kxbench::residentOf(client.pid()));
            std::printf("memory: %-32s rss %6.1f MB, pss %6.1f MB, anonymous %6.1f MB, %lld series asked\n",
                        step.name, resident.back().rss / 1e6, resident.back().pss / 1e6,
                        resident.back().anonymous / 1e6, askedNow - asked);
        }
        if (!client.close())
            std::fprintf(stderr, "memory: kxterminal did not end with 0 from its close button\n");
        const auto rss = [&](std::size_t step) { return resident[step].rss / 1e6; };
        const double client_MB = rss(steps.size() - 1);
        state.counters["client_MB"] = client_MB;
        state.counters["client_pss_MB"] = resident.back().pss / 1e6;
        state.counters["client_anon_MB"] = resident.back().anonymous / 1e6;
        state.counters["start_MB"] = rss(0);
        state.counters["index_pages_MB"] = rss(3) - rss(0);
        state.counters["stock_pages_MB"] = rss(6) - rss(3);
        state.counters["browse_MB"] = rss(7) - rss(6);
        state.counters["money_flow_MB"] = rss(8) - rss(7);
        kxbench::reportGoal(state, client_MB / 250.0, kxbench::Goal::AtMost, 1.0);
    }
    std::printf("memory: goal at most 250 MB resident (ratio = client MB / 250 <= 1)\n");
}
BENCHMARK(BM_MemoryAllPages)->Iterations(1)->Unit(benchmark::kMillisecond);

// Page 100 beside the browse list of all 5,000 shares (it subscribes the
// rows it shows). Each iteration is one push round, started in a thread of
// its own: from its start (the peer builds and writes the round) to the
// commander's push signal (the floor), and to the end of the first paint of
// any widget after the program's thread took the push (push to pixel). The
// goal: p99 within the floor's p99 plus one frame at 60 Hz.
void BM_PushToPixel(benchmark::State &state)
{
    Session session;
    if (!session.login()) {
        state.SkipWithError("no login at the market peer");
        return;
    }
    MainWindow window(session.center());
    if (!waitFor([&] { return window.panel->currentPage() != nullptr; })) {
        state.SkipWithError("no first page");
        return;
    }
    window.show(100, 0);
    auto page = window.panel->currentPage();
    page->slotBrowseShow(0);
    kxpeer::MarketPeer &market = peer();
    for (int i = 0; i < 20; ++i) {
        market.pushRound();
        settle(50);
    }

    // The floor: the commander's push signal, in its own thread. Then the
    // bridge takes the push in the program's thread (queued before this
    // watcher's own slot), and the first paint that ends after that shows it.
    std::atomic<long long> firstPush {0};
    Clock::time_point taken;
    QObject mainThread;
    using client2::control::quote::KxRealTimeDataBase;
    using client2::control::quote::QuoteCommander;
    QObject::connect(
        session.commander(), &QuoteCommander::sigRealTime, session.commander(),
        [&firstPush](QSharedPointer<KxRealTimeDataBase>) {
            long long none = 0;
            firstPush.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        },
        Qt::DirectConnection);
    QObject::connect(session.commander(), &QuoteCommander::sigRealTime, &mainThread,
                     [&taken](QSharedPointer<KxRealTimeDataBase>) {
                         if (taken == Clock::time_point())
                             taken = Clock::now();
                     });

    std::vector<double> floorMs;
    std::vector<double> pixelMs;
    std::vector<double> takenMs;
    std::vector<double> overFloorMs;
    int missed = 0;
    for (auto _ : state) {
        settle(30);
        firstPush = 0;
        taken = Clock::time_point();
        // The server works in a thread of its own, as in its own process: the
        // round must not hold up the program's event loop.
        const Clock::time_point written = Clock::now();
        std::thread server([&market] { market.pushRound(); });
        const bool pushed = waitFor([&] { return firstPush.load() != 0; }, 2000);
        const Clock::time_point signalled {Clock::duration(firstPush.load())};
        const bool painted = pushed
            && waitFor([&] { return taken != Clock::time_point() && PaintTimingApp::lastPaintEnd() > taken; },
                       2000);
        const Clock::time_point shown = PaintTimingApp::lastPaintEnd();
        server.join();
        if (!painted) {
            if (missed == 0)
                std::fprintf(stderr, "push to pixel: %s\n", pushed ? "no paint after the push" : "no push");
            ++missed;
            continue;
        }
        floorMs.push_back(msSince(written, signalled));
        takenMs.push_back(msSince(written, taken));
        overFloorMs.push_back(msSince(signalled, shown));
        pixelMs.push_back(msSince(written, shown));
        state.SetIterationTime(msSince(written, shown) / 1000.0);
    }
    const double floorP99 = percentile(floorMs, 0.99);
    const double pixelP99 = percentile(pixelMs, 0.99);
    state.counters["floor_p50_ms"] = percentile(floorMs, 0.5);
    state.counters["floor_p99_ms"] = floorP99;
    state.counters["taken_p50_ms"] = percentile(takenMs, 0.5);
    state.counters["taken_p99_ms"] = percentile(takenMs, 0.99);
    state.counters["over_floor_p50_ms"] = percentile(overFloorMs, 0.5);
    state.counters["over_floor_p99_ms"] = percentile(overFloorMs, 0.99);
    state.counters["pixel_p50_ms"] = percentile(pixelMs, 0.5);
    state.counters["pixel_p99_ms"] = pixelP99;
    state.counters["missed"] = missed;
    std::set<std::string> codes;
    const std::vector<kxpeer::MarketPeer::QuoteRequest> open = market.openSubscriptions();
    for (const auto &request : open) {
        // A request by sector or market covers the codes the peer answers for it.
        const std::vector<std::string> covered
            = request.codes.empty() ? market.dailyCodes(request) : request.codes;
        codes.insert(covered.begin(), covered.end());
    }
    state.counters["subscriptions"] = static_cast<double>(open.size());
    state.counters["subscribed_codes"] = static_cast<double>(codes.size());
    // p99 over the floor plus one frame; at most 1.
    kxbench::reportGoal(state, floorP99 + kFrameMs > 0 ? pixelP99 / (floorP99 + kFrameMs) : 0,
                        kxbench::Goal::AtMost, 1.0);
    std::printf("push to pixel: goal p99 <= floor p99 + %.1f ms (ratio <= 1)\n", kFrameMs);
}
BENCHMARK(BM_PushToPixel)->UseManualTime()->Iterations(kPushRounds)->Unit(benchmark::kMillisecond);

// What a user on a real network waits for each answer (kx-quote-server
// --delay-ms does the same).
constexpr int kNetworkDelayMs = 20;

// The market's answers delayed while it lives; the other benchmarks measure
// without.
struct NetworkDelay
{
    explicit NetworkDelay(int milliseconds) { peer().quote().frames().setSendDelay(milliseconds); }
    ~NetworkDelay() { peer().quote().frames().setSendDelay(0); }
};

// From the program's first step after the application object (controller,
// services, data folder, login) to page 201 painted with data, against the
// login to WORKING alone, both in each iteration on a fresh data folder and
// with every answer of the market delayed as over a network. The login
// dialog and the main window's frame are left out. Goal: at most 1.5 times.
void BM_StartToFirstPage(benchmark::State &state)
{
    const NetworkDelay delay(kNetworkDelayMs);
    double startMs = 0;
    double loginMs = 0;
    double pageMs = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            Session session;
            if (!session.login()) {
                state.SkipWithError("no login at the market peer");
                return;
            }
            const Clock::time_point working = Clock::now();
            MainWindow window(session.center());
            bool shown = waitFor([&] {
                return window.panel->currentPageId() == 201 && window.chartHasData()
                    && PaintTimingApp::paints() > 0;
            });
            if (!shown) {
                state.SkipWithError("page 201 shows no data");
                return;
            }
            // The paint after the data came.
            const int paints = PaintTimingApp::paints();
            window.host->update();
            waitFor([&] { return PaintTimingApp::paints() > paints; });
            const double ms = msSince(start, PaintTimingApp::lastPaintEnd());
            startMs += ms;
            pageMs += msSince(working, PaintTimingApp::lastPaintEnd());
            state.SetIterationTime(ms / 1000.0);
        }
        {
            const Clock::time_point start = Clock::now();
            Session session;
            if (!session.login()) {
                state.SkipWithError("no login at the market peer");
                return;
            }
            loginMs += msSince(start, Clock::now());
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_to_201_ms"] = startMs / n;
    state.counters["login_to_working_ms"] = loginMs / n;
    // Of the start: from WORKING to page 201 painted with data.
    state.counters["working_to_201_ms"] = pageMs / n;
    state.counters["network_delay_ms"] = kNetworkDelayMs;
    kxbench::reportGoal(state, loginMs > 0 ? startMs / loginMs : 0, kxbench::Goal::AtMost, 1.5);
    std::printf("start to first page: goal at most 1.5 times the login to WORKING, both with a %d ms "
                "network delay\n",
                kNetworkDelayMs);
}
BENCHMARK(BM_StartToFirstPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A main page painted for a screen scaled 2x (the window's buffers at a
// device-pixel ratio of 2) against the same page at 1 in a window beside it,
// both with the market's data, the two paints one after the other in each
// iteration: four times the pixels, held to at most 4.4 times the time (the
// pixels plus 10%). One paint is the whole canvas tree into the window's
// buffer, as a relayout or a page switch paints it.
void BM_PageAtTwiceTheRatio(benchmark::State &state)
{
    const int pageId = static_cast<int>(state.range(0));
    Session session;
    if (!session.login()) {
        state.SkipWithError("no login at the market peer");
        return;
    }
    MainWindow scaled(session.center());
    MainWindow plain(session.center());
    for (MainWindow *window : {&scaled, &plain}) {
        window->show(pageId - pageId % 100, pageId % 100);
        if (!waitFor([&] { return window->panel->currentPageId() == pageId; })) {
            state.SkipWithError("the page did not open");
            return;
        }
        // Pages with a price chart wait for its data; the others for their
        // lists.
        waitFor([&] { return window->chartHasData(); }, 3000);
    }
    settle(300);
    scaled.host->setForcedRatio(2);
    plain.host->setForcedRatio(1);
    for (MainWindow *window : {&scaled, &plain}) {
        window->host->relayout();
        window->host->canvas()->update();
    }
    kxbench::PairedTiming timing(state);
    timing.run([&] { scaled.host->canvas()->update(); }, [&] { plain.host->canvas()->update(); });
    timing.reportCalls(1);
    const double ratio = timing.rateRatio() > 0 ? 1 / timing.rateRatio() : 0;
    kxbench::reportGoal(state, ratio, kxbench::Goal::AtMost, 4.4);
}
BENCHMARK(BM_PageAtTwiceTheRatio)
    ->Arg(201)
    ->Arg(100)
    ->Arg(102)
    ->Arg(101)
    ->Arg(200)
    ->Arg(203)
    ->Arg(202)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PaintTimingApp app(argc, argv);
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    return kxbench::runBenchmarks(argc, argv);
}
