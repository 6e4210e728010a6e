// canvas-components: the quote components over the generated skin, fed with
// the local market's values (the market peer's books at one moment of its
// day and a minute before), into PNGs in the folder given as the only
// argument (scripts/screenshots.sh).
#include <cstdio>
#include <memory>
#include <vector>

#include <boost/any.hpp>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>

#include "FakeQuoteDataMgr.h"
#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/components/BuySaleQueue.h"
#include "canvas/components/CakeView.h"
#include "canvas/components/ChangeDateCanvas.h"
#include "canvas/components/GroupComponents.h"
#include "canvas/components/TsTransactions.h"
#include "canvas/command/IGetPage.h"
#include "canvas/data/DataRequest.h"
#include "canvas/data/MutiDailyRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "peers/MarketPeer.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

namespace {

// Three of the four renders feed components through the DataManager singleton: main installs a
// fake quote manager and the stock, and the render functions take values from one constant market
// peer. For the order queue and the trade list, those values go in as answers under the ids of the
// component's own requests, so both have to refresh their requests first. The pies get their
// numbers directly. Each picture is grabbed only after events are processed and the canvas is
// repainted, and each render returns whether its pictures were written, which main turns into the
// exit code.
const std::string kCode = "600004";
constexpr int kChannel = 1000;

// The file suffix in the name picks the image format, and the folder has to exist because saving
// does not create it. A failure is reported and returned rather than ending the run, so the other
// pictures are still tried.
bool save(QWidget &widget, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    const bool ok = widget.grab().save(path);
    if (!ok)
        std::fprintf(stderr, "canvas-components: cannot write %s\n", qPrintable(path));
    return ok;
}

// Gives the peer's value as a list whatever its shape: a vector is copied, a single double becomes
// one element. Any other type, a single integer or an empty value included, gives an empty list,
// so test for empty before calling front().
std::vector<double> numbers(const boost::any &value)
{
    if (value.type() == typeid(std::vector<double>))
        return boost::any_cast<std::vector<double>>(value);
    std::vector<double> out;
    if (value.type() == typeid(std::vector<int>)) {
        for (const int v : boost::any_cast<std::vector<int>>(value))
            out.push_back(v);
    } else if (value.type() == typeid(double)) {
        out.push_back(boost::any_cast<double>(value));
    }
    return out;
}

// The position counts in the component's own request list and has to hold a DataRequest, since the
// cast's result is used at once.
int requestId(const canvas::Canvas &canvas, std::size_t position)
{
    return std::dynamic_pointer_cast<canvas::data::DataRequest>(canvas.requests().at(position))->requestId();
}

bool renderOrderQueue(const QString &dir, const kxpeer::MarketPeer &peer)
{
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    host.canvas()->setContent(panel);
    auto queue = std::make_shared<canvas::components::BuySaleQueue>(kChannel);
    panel->addItem(canvas::LayoutItem(queue, 0, {260, 300, 0, 0, 0, 0}));
    queue->layout();
    queue->refreshRequests();
    queue->activate();

    // 10:30 and 10:31 of the market's day (day tags are 00:00 at UTC+8).
    const qint32 now = peer.currentDay() + 10 * 3600 + 31 * 60;
    const std::vector<double> last = numbers(peer.fieldValue(1, 1, kCode, now, "SH"));
    // The emptiness test comes before front(); a day without a close counts as 0.
    const double previousClose = numbers(peer.dayBarValue(20001, 1, kCode, peer.currentDay())).empty()
        ? 0
        : numbers(peer.dayBarValue(20001, 1, kCode, peer.currentDay())).front();
    // The first request bundles two: part 0 takes the last price and part 1 the previous close.
    // The reference cast throws if the request is of another type.
    auto &prices = dynamic_cast<canvas::data::MutiDailyRequest &>(*queue->requests().at(0));
    canvas::manager::DataManager::getInstance().onDailyData(prices.requestAt(0).requestId(), 0,
                                                            {{kCode, {QVariant(last.front())}}});
    canvas::manager::DataManager::getInstance().onDailyData(prices.requestAt(1).requestId(), 0,
                                                            {{kCode, {QVariant(previousClose)}}});
    // The older snapshot goes in first, so the queue already holds a book when the second arrives
    // and can tell which levels changed. With now at 37860 seconds into the day, the first is at
    // 37800.
    for (const qint32 time : {now - 60, now}) {
        // 5 holds the bids and 6 the asks, answered to requests 1 and 2 of the queue.
        for (const int meta : {5, 6}) {
            ui::manager::StocklySeries series;
            series.times = {time};
            // One time means one entry per column, and that entry is itself the vector of all the
            // levels: prices in the first column, volumes in the second.
            series.columns = {{QVariant::fromValue(numbers(peer.fieldValue(meta, 1, kCode, time, "SH")))},
                              {QVariant::fromValue(numbers(peer.fieldValue(meta, 2, kCode, time, "SH")))}};
            canvas::manager::DataManager::getInstance().onStocklyData(requestId(*queue, meta == 5 ? 1 : 2), 0,
                                                                      series);
        }
    }
    std::fprintf(stderr, "canvas-components: last price %.2f, previous close %.2f\n",
                 last.empty() ? 0.0 : last.front(), previousClose);

    host.resize(QSize(260, 300));
    host.show();
    // main never enters the application's event loop, so events posted by show() are handled only
    // here; the second call takes whatever the repaint posted.
    QApplication::processEvents();
    host.canvas()->repaint();
    QApplication::processEvents();
    const bool ok = save(host, dir, QStringLiteral("order-queue.png"));
    queue->deactivate();
    return ok;
}

// The single-value counterpart of numbers(). A cast out of boost::any needs the exact type, so
// int, long and long long are each tested; anything else, an empty value included, gives 0.
double number(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long))
        return static_cast<double>(boost::any_cast<long>(value));
    if (value.type() == typeid(long long))
        return static_cast<double>(boost::any_cast<long long>(value));
    if (value.type() == typeid(double))
        return boost::any_cast<double>(value);
    return 0;
}

// The last trades of the morning, with a filter that hides the small ones.
bool renderTimeAndSales(const QString &dir, const kxpeer::MarketPeer &peer)
{
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    host.canvas()->setContent(panel);
    // In a component group, as the real-time stock page shows it.
    auto group = std::make_shared<canvas::components::GroupComponents>(kChannel);
    group->layout();
    std::shared_ptr<canvas::components::TsTransactions> ts;
    group->addItem(
        0, "分时成交", "分",
        [&ts](int channel, const std::string &) {
            ts = std::make_shared<canvas::components::TsTransactions>(channel);
            return ts;
        },
        1, std::string());
    panel->addItem(canvas::LayoutItem(group, 0, {240, 380, 0, 0, 0, 0}));
    group->select(0);
    ts->refreshRequests();
    ts->activate();

    host.resize(QSize(240, 380));
    host.show();
    QApplication::processEvents();
    // Trades arrive into a shown list, which follows its end.
    const qint32 now = peer.currentDay() + 10 * 3600 + 31 * 60;
    auto &prices = dynamic_cast<canvas::data::MutiDailyRequest &>(*ts->requests().at(0));
    const double previousClose = number(peer.dayBarValue(20001, 1, kCode, peer.currentDay()));
    canvas::manager::DataManager::getInstance().onDailyData(prices.requestAt(0).requestId(), 0,
                                                            {{kCode, {QVariant(previousClose)}}});
    ui::manager::StocklySeries series;
    // Sized up front because the loop appends to the columns by index. Each pass adds one value to
    // all three, which keeps them as long as the list of times.
    series.columns.resize(3);
    for (const qint32 time : peer.seriesTimes(84, -30, now)) {
        series.times.push_back(time);
        series.columns[0].push_back(number(peer.fieldValue(84, 1, kCode, time, "SH")));
        series.columns[1].push_back(number(peer.fieldValue(84, 2, kCode, time, "SH")));
        series.columns[2].push_back(0);
    }
    canvas::manager::DataManager::getInstance().onStocklyData(requestId(*ts, 1), 0, series);
    // The host's redraw tick lays the list out again and scrolls it.
    QEventLoop wait;
    // A real loop is needed here: processEvents returns once nothing is pending and would not wait
    // for a timer that is not yet due.
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();

    host.canvas()->repaint();
    QApplication::processEvents();
    const bool ok = save(host, dir, QStringLiteral("group-time-and-sales.png"));
    ts->deactivate();
    return ok;
}

// Money flowing in and out, divided among the members of a sector, the
// largest inflow selected.
bool renderPie(const QString &dir)
{
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    host.canvas()->setContent(panel);
    auto in = std::make_shared<canvas::components::CakeView>();
    in->setCaption(QStringLiteral("资金流入"));
    auto out = std::make_shared<canvas::components::CakeView>();
    out->setCaption(QStringLiteral("资金流出"));
    panel->addItem(canvas::LayoutItem(in, 0, {240, 270, 0, 0, 0, 0}));
    // The second pie starts at 250, ten pixels after the first one's 240, and ends at 490, the
    // width of the host.
    panel->addItem(canvas::LayoutItem(out, 0, {240, 270, 250, 0, 0, 0}));
    host.resize(QSize(490, 270));
    host.show();
    QApplication::processEvents();
    // The last argument is the sum of the slices: 52 + 31 + 12 + 6 + 3 = 104 million here, and -41
    // - 22 - 9 = -72 million for the outflow.
    in->setData({{0, 52000000}, {1, 31000000}, {2, 12000000}, {3, 6000000}, {4, 3000000}}, 150000000,
                104000000);
    in->slotSelect(0);
    out->setData({{0, -41000000}, {1, -22000000}, {2, -9000000}}, 150000000, -72000000);
    out->slotSelect(1);
    host.canvas()->repaint();
    QApplication::processEvents();
    return save(host, dir, QStringLiteral("pie.png"));
}

// The date changer on a page with its menu open, and its calendar.
bool renderDateChanger(const QString &dir, kxtest::FakeQuoteDataMgr &quotes, const kxpeer::MarketPeer &peer)
{
    struct Page : canvas::command::IGetPage
    {
        int pageId() const override { return 3107; }
    };
    // Day tags are 86400 seconds apart; the two days left out before the current one form a gap
    // like a weekend.
    quotes.setDays({peer.currentDay() - 4 * 86400, peer.currentDay() - 3 * 86400, peer.currentDay()});
    // Set under the id that Page returns, and before setPage, so that the changer finds this date
    // when it gets its page.
    canvas::manager::DataManager::getInstance().setCurrentDate(3107, peer.currentDay());
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(232, QRect(10, 10, 10, 10));
    host.canvas()->setContent(panel);
    auto changer = std::make_shared<canvas::components::ChangeDateCanvas>();
    panel->addItem(canvas::LayoutItem(changer, 0, {100, 24, 10, 10, 0, 0}));
    changer->setPage(std::make_shared<Page>());
    host.resize(QSize(240, 160));
    host.show();
    QApplication::processEvents();
    host.canvas()->repaint();
    changer->slotNotify(0);
    QApplication::processEvents();
    bool ok = false;
    // The menu is a window of its own, so it is looked for among the top-level widgets. If no
    // visible one turns up, ok stays false and the run fails.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<canvas::popview::MenuView *>(widget)) {
            if (menu->isVisible()) {
                // The changer spans 10 to 34 in height, so the menu sits two pixels below it.
                menu->move(host.mapToGlobal(QPoint(10, 36)));
                QApplication::processEvents();
                ok = save(*menu, dir, QStringLiteral("date-changer-menu.png"));
                menu->slotForceClose(0);
            }
        }
    }
    // save() stands to the left of && so that the picture is written even when the menu's failed;
    // the calendar below follows the same pattern.
    ok = save(host, dir, QStringLiteral("date-changer.png")) && ok;
    // This choice opens the calendar instead of emitting a date; the null test below makes a
    // missing calendar count as a failure.
    changer->slotMenuSelect(canvas::components::ChangeDateCanvas::kCalendar, false);
    QApplication::processEvents();
    ok = changer->calendar() && save(*changer->calendar(), dir, QStringLiteral("date-changer-calendar.png"))
        && ok;
    return ok;
}

} // namespace

// Returns 2 without an output folder, 1 when DataDef.xml cannot be opened or a picture failed, and
// 0 when all were written.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-components <output folder>\n");
        return 2;
    }
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    QFile dataDef(QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml"));
    if (!dataDef.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "canvas-components: no DataDef.xml\n");
        return 1;
    }
    const kxpeer::MarketPeer peer(std::make_shared<const kxpeer::SyntheticMarket>(),
                                  dataDef.readAll().toStdString());
    kxtest::FakeQuoteDataMgr quotes;
    // One day is enough for the first renders; the date changer, which runs last, replaces the
    // list with its own.
    quotes.setDays({peer.currentDay()});
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(&quotes);
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", kCode);

    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = renderOrderQueue(dir, peer);
    ok = renderTimeAndSales(dir, peer) && ok;
    ok = renderPie(dir) && ok;
    ok = renderDateChanger(dir, quotes, peer) && ok;
    // DataManager outlives this function while quotes is a local, so the pointer is taken back
    // before quotes is destroyed.
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
    return ok ? 0 : 1;
}
