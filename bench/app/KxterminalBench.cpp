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
#include "OwnDisplay.h"
#include "ProcessFigures.h"

namespace {

using canvas::panel::GlobalPanel;
using Clock = std::chrono::steady_clock;

constexpr int kStocks = 5000;
constexpr int kPushRounds = 100;
constexpr double kFrameMs = 1000.0 / 60.0;
// A row of the side list on the stock pages, from the main window's top left.
const QPoint kSideListRow(80, 160);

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

// How long the memory benchmark pages about after everything was opened:
// a few minutes, as a user's next minutes; KX_BENCH_PAGING_SECONDS shortens
// it for a trial.
int pagingSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KX_BENCH_PAGING_SECONDS", &ok);
    return ok && seconds >= 0 ? seconds : 180;
}

// kxterminal and kx-quote-server --stocks 5000 (an hour of trading pushed),
// each a process of its own, on an X display of their own under openbox,
// kxterminal at a scale, logged in as a registered account (a guest is
// refused the money-flow window). Each measure is kxterminal's memory as its
// smaps_rollup sums it, once the server has had five push rounds and both
// programs are quiet.
class MemoryRun
{
public:
    using Client = kxbench::KxterminalProcess;
    using Action = std::function<bool(Client &)>;

    MemoryRun(const QSize &screen, qreal scale)
        : m_display(screen)
        , m_scale(scale)
    {
    }

    // Empty when both run; what went wrong otherwise.
    std::string start()
    {
        if (!m_display.isValid())
            return "no X display of our own with openbox (Xvfb, openbox)";
        m_client = std::make_unique<Client>();
        if (!m_client->hasDisplay())
            return "the display takes no input (XTEST)";
        if (!m_server.start(m_root.path() + "/server", kStocks))
            return "kx-quote-server did not start";
        for (int i = 0; i < 360; ++i)
            if (!m_server.push())
                return "kx-quote-server did not push";
        const QString dir = m_root.path() + "/client";
        if (!kxtest::makeDataFolder(dir, m_server.port()) || !m_client->start(dir, "trader", "secret", m_scale))
            return "kxterminal did not start: " + m_client->said();
        return std::string();
    }

    // An action, five push rounds, both quiet. Empty when done; with
    // `asks`, it must have asked the server for something.
    std::string act(const char *name, const Action &action, bool asks)
    {
        const long long asked = m_server.requests();
        if (!action(*m_client))
            return std::string(name) + ": the keys or clicks were not taken; " + m_client->said();
        for (int i = 0; i < 5; ++i) {
            if (!m_server.push())
                return std::string(name) + ": kx-quote-server did not push; " + m_client->said();
        }
        if (!quiet())
            return std::string(name) + ": the programs did not come to rest; " + m_client->said();
        if (asks && m_server.requests() <= asked)
            return std::string(name) + ": asked nothing; " + m_client->said();
        return std::string();
    }

    bool quiet()
    {
        return kxbench::waitQuiet({m_client->pid(), m_server.pid()}, kxtest::kEventTimeoutMs) && m_client->settle();
    }

    kxbench::Resident measure(const char *name)
    {
        const kxbench::Resident resident = kxbench::residentOf(m_client->pid());
        std::printf("memory at %.0fx: %-34s rss %6.1f MB, pss %6.1f MB, anonymous %6.1f MB\n", m_scale, name,
                    resident.rss / 1e6, resident.pss / 1e6, resident.anonymous / 1e6);
        return resident;
    }

    void close()
    {
        if (!m_client->close())
            std::fprintf(stderr, "memory: kxterminal did not end with 0 from its close button\n");
    }

    Client &client() { return *m_client; }

private:
    kxbench::OwnDisplay m_display;
    qreal m_scale;
    QTemporaryDir m_root;
    kxbench::MarketServerProcess m_server;
    // Made on the display of our own.
    std::unique_ptr<Client> m_client;
};

struct MemoryStep
{
    const char *name;
    MemoryRun::Action open;
};

// Every page kind and both windows, opened as a user opens them.
const std::vector<MemoryStep> &allPagesSteps()
{
    using Client = kxbench::KxterminalProcess;
    static const std::vector<MemoryStep> steps = {
        {"start-up page 201", [](Client &) { return true; }},
        {"index page 203 (F5)", [](Client &client) { return client.key(Client::kF5); }},
        {"index page 202 (F5)", [](Client &client) { return client.key(Client::kF5); }},
        {"index page 200 (F5)", [](Client &client) { return client.key(Client::kF5); }},
        {"stock page 100 (600000, Return)",
         [](Client &client) { return client.quickSearch("600000"); }},
        {"stock page 102 (F5)", [](Client &client) { return client.key(Client::kF5); }},
        {"stock page 101 (F5)", [](Client &client) { return client.key(Client::kF5); }},
        // The lower arrow on the left edge, the cube on the right edge.
        {"browse window", [](Client &client) { return client.clickOnMain(QPoint(10, 276)); }},
        {"money-flow window", [](Client &client) { return client.clickOnMain(QPoint(1014, 240)); }},
    };
    return steps;
}

// The steps of allPagesSteps on a run; the memory after each. Empty with
// the error set when one was not done.
std::vector<kxbench::Resident> openAllPages(benchmark::State &state, MemoryRun &run)
{
    std::vector<kxbench::Resident> resident;
    const std::vector<MemoryStep> &steps = allPagesSteps();
    for (const MemoryStep &step : steps) {
        const std::string failed = run.act(step.name, step.open, &step != &steps.front());
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            return {};
        }
        resident.push_back(run.measure(step.name));
    }
    return resident;
}

// A user's next minutes after everything was opened: the key and clicks
// of one round, repeated for the paging time.
const std::vector<MemoryStep> &pagingRound()
{
    using Client = kxbench::KxterminalProcess;
    static const std::vector<MemoryStep> round = {
        {"F5", [](Client &client) { return client.key(Client::kF5); }},
        {"PageDown", [](Client &client) { return client.key(Client::kPageDown); }},
        {"side list row", [](Client &client) { return client.clickOnMain(kSideListRow); }},
        {"side list next row", [](Client &client) { return client.clickOnMain(kSideListRow + QPoint(0, 45)); }},
        {"F3", [](Client &client) { return client.key(Client::kF3); }},
        {"PageDown", [](Client &client) { return client.key(Client::kPageDown); }},
        {"F4", [](Client &client) { return client.key(Client::kF4); }},
        {"PageDown", [](Client &client) { return client.key(Client::kPageDown); }},
        {"F5", [](Client &client) { return client.key(Client::kF5); }},
        {"stock page 100 (600000, Return)",
         [](Client &client) { return client.quickSearch("600000"); }},
    };
    return round;
}

// What a user's kxterminal holds, as a user meets it (see MemoryRun):
// - client_MB: every page kind and both windows opened (allPagesSteps), at
//   1x on a 1920x1080 screen; goal at most 250 MB resident.
// - client_MB_2x: the same at QT_SCALE_FACTOR 2 on a 3840x2160 screen (the
//   same logical screen), and ratio_2x, its ratio to client_MB of the same
//   repetition; goal at most 1.3: what is held grows with what is shown.
// - client_MB_after_use: after client_MB, the browse and money-flow windows
//   closed through the window manager and a few minutes of paging (F5,
//   PageDown, F3/F4, the side list; pagingSeconds), at 1x; goal at most
//   250 MB: what was once opened and is out of sight holds nothing for good.
// - capture_held_MB: at 2x, after client_MB_2x and the windows closed, what
//   one screenshot overlay (Ctrl+Alt+Q, then Esc, the post window it brings
//   closed) leaves held; goal at most 5 MB.
// goal_met is 1 when every goal is met; ratio is client_MB against its goal,
// as before. Each repetition starts the programs afresh on folders of their
// own, so every repetition measures the same.
void BM_MemoryAllPages(benchmark::State &state)
{
    using Client = kxbench::KxterminalProcess;
    for (auto _ : state) {
        std::vector<kxbench::Resident> resident;
        double afterUseMB = 0;
        {
            MemoryRun run(QSize(1920, 1080), 1);
            const std::string failed = run.start();
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                return;
            }
            resident = openAllPages(state, run);
            if (resident.empty())
                return;
            std::string error = run.act("browse and money-flow windows closed",
                                        [](Client &client) { return client.closeOtherWindows(); }, false);
            QElapsedTimer paging;
            paging.start();
            int rounds = 0;
            while (error.empty() && (rounds == 0 || !paging.hasExpired(pagingSeconds() * 1000LL))) {
                for (const MemoryStep &step : pagingRound()) {
                    error = run.act(step.name, step.open, false);
                    if (!error.empty())
                        break;
                }
                ++rounds;
                // Where it levels off, or not.
                if (error.empty())
                    run.measure(("paging round " + std::to_string(rounds)).c_str());
            }
            if (!error.empty()) {
                state.SkipWithError(("paging: " + error).c_str());
                return;
            }
            afterUseMB = run.measure("after the windows and paging").rss / 1e6;
            std::printf("memory: %d rounds of paging in %.0f s\n", rounds, paging.elapsed() / 1000.0);
            run.close();
        }
        std::vector<kxbench::Resident> resident2x;
        double captureHeldMB = 0;
        {
            MemoryRun run(QSize(3840, 2160), 2);
            const std::string failed = run.start();
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                return;
            }
            resident2x = openAllPages(state, run);
            if (resident2x.empty())
                return;
            std::string error = run.act("browse and money-flow windows closed",
                                        [](Client &client) { return client.closeOtherWindows(); }, false);
            const double before = error.empty() ? run.measure("before the screenshot").rss : 0;
            if (error.empty())
                error = run.act("screenshot overlay (Ctrl+Alt+Q)", [](Client &client) {
                    return client.chord({Client::kControl, Client::kAlt}, 'q') && client.waitForOtherWindow();
                }, false);
            if (error.empty())
                error = run.act("screenshot overlay closed (Esc)", [](Client &client) {
                    // The post window the capture brings is closed too:
                    // closed before it came, it would stay shown.
                    return client.keyAnywhere(Client::kEscape) && client.waitForCaptureEnd()
                        && client.closeOtherWindows();
                }, false);
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            captureHeldMB = (run.measure("after the screenshot").rss - before) / 1e6;
            run.close();
        }
        const auto rss = [&](std::size_t step) { return resident[step].rss / 1e6; };
        const double client_MB = rss(resident.size() - 1);
        const double client_MB_2x = resident2x.back().rss / 1e6;
        state.counters["client_MB"] = client_MB;
        state.counters["client_pss_MB"] = resident.back().pss / 1e6;
        state.counters["client_anon_MB"] = resident.back().anonymous / 1e6;
        state.counters["start_MB"] = rss(0);
        state.counters["index_pages_MB"] = rss(3) - rss(0);
        state.counters["stock_pages_MB"] = rss(6) - rss(3);
        state.counters["browse_MB"] = rss(7) - rss(6);
        state.counters["money_flow_MB"] = rss(8) - rss(7);
        state.counters["client_MB_2x"] = client_MB_2x;
        state.counters["client_anon_MB_2x"] = resident2x.back().anonymous / 1e6;
        state.counters["ratio_2x"] = client_MB_2x / client_MB;
        state.counters["client_MB_after_use"] = afterUseMB;
        state.counters["capture_held_MB"] = captureHeldMB;
        const struct
        {
            const char *name;
            double figure;
            double goal;
        } goals[] = {
            {"goal_met_1x", client_MB, 250},
            {"goal_met_2x", client_MB_2x / client_MB, 1.3},
            {"goal_met_after_use", afterUseMB, 250},
            // Nothing held is met too.
            {"goal_met_capture", std::max(captureHeldMB, 1e-3), 5},
        };
        bool all = true;
        for (const auto &goal : goals) {
            const bool met = kxbench::goalMet(goal.figure, kxbench::Goal::AtMost, goal.goal);
            state.counters[goal.name] = met ? 1 : 0;
            all = all && met;
        }
        kxbench::reportGoal(state, client_MB / 250.0, kxbench::Goal::AtMost, 1.0);
        state.counters["goal_met"] = all ? 1 : 0;
    }
    std::printf("memory: goals client_MB <= 250, client_MB_2x / client_MB <= 1.3, client_MB_after_use <= 250, "
                "capture_held_MB <= 5 (ratio = client_MB / 250)\n");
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
