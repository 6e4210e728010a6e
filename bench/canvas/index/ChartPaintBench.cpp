// Painting the chart window (5-minute candles with the MA overlay, the
// volume pane and the time bar) and a MACD pane on the same view range,
// 200 bars visible, into one 1200 x 800 pixmap:
// - 100,000 bars held against 1,000: the cost follows the visible bars;
// - against QCustomPlot drawing the same candles, MA lines, volume and MACD
//   bars of the same 100,000 bars in three axis rects of the same pixmap,
//   its key range on the same 200 bars.
// Antialiasing is off on both sides. The bars are minute bars: 100,000 day
// bars would reach past the dates a 32-bit time holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <qcustomplot.h>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/FakeQuoteDataMgr.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

namespace {

using canvas::index::IndexCanvasPtr;
using canvas::index::IndexMain;
using canvas::manager::DataManager;
using canvas::manager::TimeAxisManager;

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kVisible = 200;
// The period kind of one bar per source point one minute apart.
constexpr int kOneMinute = 61;
// The day-bar series; the others are adjustment factors.
constexpr int kDayBarMeta = 10001;
// The day-bar pages of stocks and of indices: one for each chart, as the
// time axis is kept per page.
constexpr int kLongPage = 101;
constexpr int kShortPage = 202;

class Page : public canvas::command::IGetPage
{
public:
    explicit Page(int id)
        : m_id(id)
    {
    }
    int pageId() const override { return m_id; }

private:
    int m_id;
};

// Bars one trading minute apart (09:30-11:29, 13:00-14:59 of weekdays) up
// to the last day, with a random-walk price.
struct Bars
{
    Bars(int count, int lastDay)
    {
        const int dayCount = (count + 239) / 240;
        std::vector<int> days;
        for (int d = lastDay; int(days.size()) < dayCount; d -= 86400) {
            // 0 Sunday; a day tag is midnight at UTC+8.
            const int weekday = ((d + 8 * 3600) / 86400 + 4) % 7;
            if (weekday != 0 && weekday != 6)
                days.push_back(d);
        }
        std::reverse(days.begin(), days.end());
        unsigned seed = 12345;
        auto step = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 16) % 2001) / 1000.0 - 1.0;
        };
        double price = 20;
        for (const int day : days)
            for (int k = 0; k < 240 && int(times.size()) < count; ++k) {
                times.push_back(day + (k < 120 ? 34200 + k * 60 : 46800 + (k - 120) * 60));
                const double o = price;
                // A walk that keeps near 20.
                const double c = std::max(1.0, o * (1 + step() * 0.01) + (20 - o) * 0.002);
                const double h = std::max(o, c) * (1 + std::fabs(step()) * 0.003);
                const double l = std::min(o, c) * (1 - std::fabs(step()) * 0.003);
                columns[0].push_back(std::round(o * 100) / 100);
                columns[1].push_back(std::round(h * 100) / 100);
                columns[2].push_back(std::round(l * 100) / 100);
                columns[3].push_back(std::round(c * 100) / 100);
                columns[4].push_back(1000.0 + (seed >> 8) % 50000);
                columns[5].push_back(columns[4].back() * c);
                price = c;
            }
    }

    std::vector<int> times;
    // Open, high, low, close, volume, amount.
    std::vector<double> columns[6];
};

// Answers every series request at once with the bars it is set to.
class BarSource : public kxtest::FakeQuoteDataMgr
{
public:
    const Bars *bars = nullptr;

    void requestStockly(ui::manager::StocklySeries &series, const ui::manager::StocklyRequestParam &param,
                        ui::manager::IStocklyReceiver *, ui::manager::IQuoterStocklyAlignment *, int *id,
                        bool *complete) override
    {
        *id = ++nextId;
        *complete = true;
        series.clear();
        if (!bars || param.subParams.empty())
            return;
        if (param.subParams.front().metaId != kDayBarMeta) {
            // Adjustment factors: 1 from the first bar on.
            series.times = {bars->times.front()};
            for (std::size_t i = 0; i < param.subParams.size(); ++i)
                series.columns.push_back({QVariant(1.0)});
            return;
        }
        series.times = bars->times;
        for (const auto &sub : param.subParams) {
            const std::vector<double> &source
                = bars->columns[sub.fieldId >= 1 && sub.fieldId <= 6 ? sub.fieldId - 1 : 3];
            series.columns.emplace_back(source.begin(), source.end());
        }
    }
};

BarSource &source()
{
    static BarSource instance;
    return instance;
}

// Our chart window over n bars, with its MACD pane below it.
struct OurChart
{
    OurChart(int page, int count)
        : bars(count, source().tradeDate)
    {
        auto &data = DataManager::getInstance();
        auto &axis = TimeAxisManager::getInstance();
        (void)data;
        axis.setPeriodKind(page, kOneMinute);
        axis.setAdjustMode(page, TimeAxisManager::AdjustNone);
        source().bars = &bars;

        host.reset(new canvas::WidgetCanvas);
        auto panel = std::make_shared<canvas::PanelCanvas>();
        panel->setPage(std::make_shared<Page>(page));
        host->canvas()->setContent(panel);
        window = std::make_shared<IndexMain>();
        window->setPage(std::make_shared<Page>(page));
        window->setup({{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}}, {{"MA", "af_main_dsi_ma"}});
        window->setViewRange(window->getViewRange());
        window->getViewRange()->setDayBarMode();
        panel->addItem(canvas::LayoutItem(window, 0, {kWidth, 600, 0, 0, 0, 0}));

        macd = canvas::index::createIndexCanvas();
        macd->setPage(std::make_shared<Page>(page));
        auto entry = std::make_shared<canvas::manager::UserIndex>();
        entry->indexs = {"af_dsi_macd"};
        macd->setIndexGroup(entry);
        macd->setViewRange(window->getViewRange());
        panel->addItem(canvas::LayoutItem(macd, 0, {kWidth, kHeight - 600, 0, 600, 0, 0}));

        host->resize(QSize(kWidth, kHeight));
        host->show();
        QApplication::processEvents();
        window->setVisible(true);
        macd->setVisible(true);
        window->activate();
        macd->activate();
        // The MA overlay from the menu, unless the page's stored panes
        // brought it back already.
        if (window->getMainCanvas()->indexes().size() < 2)
            window->getMainCanvas()->slotMenuSelect(30000, true);
        source().bars = nullptr;
        const auto main = window->getMainCanvas();
        held = main->getMainIndex()->getDataSet(0).results.size();
        const int total = int(held);
        main->setRange(total - kVisible, total, 1, total);
        paint();
    }

    void paint()
    {
        window->paint();
        macd->paint();
    }

    Bars bars;
    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<IndexMain> window;
    IndexCanvasPtr macd;
    std::size_t held = 0;
};

// The same bars as QCustomPlot draws them: candles and four MAs, volume
// bars, MACD bars with DIF and DEA, in three axis rects.
struct PeerChart
{
    explicit PeerChart(const Bars &bars)
        : image(kWidth, kHeight)
    {
        QVector<double> keys;
        for (std::size_t i = 0; i < bars.times.size(); ++i)
            keys.push_back(double(i));
        auto column = [&](int c) { return QVector<double>(bars.columns[c].begin(), bars.columns[c].end()); };
        const QVector<double> open = column(0), high = column(1), low = column(2), close = column(3),
                              volume = column(4);
        const int n = keys.size();

        plot.setGeometry(0, 0, kWidth, kHeight);
        plot.setNotAntialiasedElements(QCP::aeAll);
        plot.setAntialiasedElements(QCP::aeNone);
        plot.plotLayout()->clear();
        auto *mainRect = new QCPAxisRect(&plot);
        auto *volumeRect = new QCPAxisRect(&plot);
        auto *macdRect = new QCPAxisRect(&plot);
        plot.plotLayout()->addElement(0, 0, mainRect);
        plot.plotLayout()->addElement(1, 0, volumeRect);
        plot.plotLayout()->addElement(2, 0, macdRect);
        plot.plotLayout()->setRowStretchFactors({6, 2, 2});
        rects = {mainRect, volumeRect, macdRect};

        auto *candles = new QCPFinancial(mainRect->axis(QCPAxis::atBottom), mainRect->axis(QCPAxis::atLeft));
        candles->setChartStyle(QCPFinancial::csCandlestick);
        candles->setWidthType(QCPFinancial::wtPlotCoords);
        candles->setWidth(0.7);
        candles->setTwoColored(true);
        candles->setData(keys, open, high, low, close, true);
        plottables.push_back(candles);
        for (const int period : {5, 10, 20, 60}) {
            QVector<double> ma(n);
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                sum += close[i] - (i >= period ? close[i - period] : 0);
                ma[i] = sum / std::min(i + 1, period);
            }
            auto *line = new QCPGraph(mainRect->axis(QCPAxis::atBottom), mainRect->axis(QCPAxis::atLeft));
            line->setData(keys, ma, true);
            plottables.push_back(line);
        }

        auto *volumeBars
            = new QCPBars(volumeRect->axis(QCPAxis::atBottom), volumeRect->axis(QCPAxis::atLeft));
        volumeBars->setWidth(0.7);
        volumeBars->setData(keys, volume, true);
        plottables.push_back(volumeBars);

        QVector<double> dif(n), dea(n), histogram(n);
        double shortAverage = close[0], longAverage = close[0], signal = 0;
        for (int i = 0; i < n; ++i) {
            shortAverage += (close[i] - shortAverage) * 2 / 13;
            longAverage += (close[i] - longAverage) * 2 / 27;
            dif[i] = shortAverage - longAverage;
            signal += (dif[i] - signal) * 2 / 10;
            dea[i] = signal;
            histogram[i] = 2 * (dif[i] - dea[i]);
        }
        auto *macdBars = new QCPBars(macdRect->axis(QCPAxis::atBottom), macdRect->axis(QCPAxis::atLeft));
        macdBars->setWidth(0.3);
        macdBars->setData(keys, histogram, true);
        plottables.push_back(macdBars);
        for (const QVector<double> *line : {&dif, &dea}) {
            auto *graph = new QCPGraph(macdRect->axis(QCPAxis::atBottom), macdRect->axis(QCPAxis::atLeft));
            graph->setData(keys, *line, true);
            plottables.push_back(graph);
        }

        for (QCPAxisRect *rect : rects)
            rect->axis(QCPAxis::atBottom)->setRange(n - kVisible - 0.5, n - 0.5);
        held = std::size_t(n);
        paint();
    }

    // As ours, the value axes follow the visible bars on every paint.
    void paint()
    {
        bool first[3] = {true, true, true};
        for (QCPAbstractPlottable *p : plottables) {
            const int r
                = int(std::find(rects.begin(), rects.end(), p->keyAxis()->axisRect()) - rects.begin());
            p->rescaleValueAxis(!first[r], true);
            first[r] = false;
        }
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
    }

    QCustomPlot plot;
    std::vector<QCPAxisRect *> rects;
    std::vector<QCPAbstractPlottable *> plottables;
    QPixmap image;
    std::size_t held = 0;
};

// The process's data and skins, once.
void prepare()
{
    static const bool ready = [] {
        ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
        // Today: a Friday.
        const int today = kxtest::dayTag(2014, 6, 20);
        source().setDays({today});
        DataManager::getInstance().setQuoteDataMgr(&source());
        auto &selection = canvas::manager::StockSelection::getInstance();
        selection.setStock(selection.currentChannel(), "SH", "600000");
        return true;
    }();
    (void)ready;
}

void BM_PaintLongSeriesAgainstShort(benchmark::State &state)
{
    prepare();
    OurChart many(kLongPage, 100000);
    OurChart few(kShortPage, 1000);
    if (many.held < 100000 || few.held < 1000) {
        state.SkipWithError("the charts did not take their bars");
        return;
    }
    kxbench::PairedTiming timing(state);
    timing.run([&] { many.paint(); }, [&] { few.paint(); });
    timing.reportCalls(1);
    state.counters["bars_held"] = double(many.held);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.2);
}
BENCHMARK(BM_PaintLongSeriesAgainstShort)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaintAgainstQCustomPlot(benchmark::State &state)
{
    prepare();
    OurChart ours(kLongPage, 100000);
    PeerChart peer(ours.bars);
    if (ours.held < 100000 || peer.held != ours.held) {
        state.SkipWithError("the charts do not hold the same bars");
        return;
    }
    kxbench::PairedTiming timing(state);
    timing.run([&] { ours.paint(); }, [&] { peer.paint(); });
    timing.reportCalls(1);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.0);
    // Our picture, for comparing it before and after a change of the paint path.
    const QByteArray dump = qgetenv("KX_CHART_PAINT_DUMP");
    if (!dump.isEmpty())
        ours.host->backBuffer()->save(QString::fromLocal8Bit(dump));
}
BENCHMARK(BM_PaintAgainstQCustomPlot)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    kxbench::preferOffscreen();
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
