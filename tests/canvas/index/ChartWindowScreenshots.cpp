// canvas-chart-window: chart windows over the local market (a day-bar
// window of a stock and of SH 000001 with candles, MA and VOL, an intraday
// window over two days and a minute-bar window in 1- and 5-minute bars), the
// pane's context menu and a zoom rectangle, into PNGs in the folder given as
// the only argument (scripts/screenshots.sh).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <log4cxx/logger.h>

#include "canvas/CanvasApplication.h"
#include "canvas/PanelCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/blogcommander/KxBlogCommander.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/ServiceLinks.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "FixedPage.h"
#include "ScreenshotMarketSession.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

using canvas::index::IndexCanvas;
using canvas::index::IndexMain;

namespace {

struct Window
{
    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<IndexMain> chart;
};

// A header strip over a chart window of the page with the two pane keys.
Window openWindow(int page, const std::string &code, const IndexCanvas::Choices &choices,
                  const IndexCanvas::Choices &overlays)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(selection.currentChannel(), "SH", code);
    Window w;
    w.host.reset(new canvas::WidgetCanvas);
    auto panel = std::make_shared<canvas::PanelCanvas>();
    // A plain background: the overlay erases the pane's titles with it.
    panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    panel->setPage(std::make_shared<kxtest::FixedPage>(page));
    w.host->canvas()->setContent(panel);

    auto header = std::make_shared<canvas::index::PriceIndex>(0);
    header->setTitle(QString::fromStdString(code),
                     canvas::manager::DataManager::getInstance().stockName("SH", code));
    panel->addItem(canvas::LayoutItem(header, 0, {880, 26, 10, 0, 0, 0}));

    w.chart = std::make_shared<IndexMain>();
    w.chart->setPage(std::make_shared<kxtest::FixedPage>(page));
    w.chart->setup(choices, overlays);
    w.chart->setViewRange(w.chart->getViewRange());
    const auto range = w.chart->getViewRange();
    if (page == 100) {
        range->setIntradayMode();
        const int minutes
            = 240 * std::max<int>(1, int(canvas::manager::DataManager::getInstance().dayList(page).size()));
        w.chart->getMainCanvas()->setRange(0, minutes, 1, minutes);
    } else if (page == 102) {
        range->setMinuteBarMode();
    } else {
        range->setDayBarMode();
    }
    panel->addItem(canvas::LayoutItem(w.chart, 0, {900, 574, 0, 26, 0, 0}));
    w.host->resize(QSize(900, 600));
    w.host->show();
    QApplication::processEvents();
    w.chart->setVisible(true);
    w.chart->activate();
    for (const std::string &key : {std::string("af_main_dsi_ma"), std::string("mk_main_si_ma")})
        for (std::size_t i = 0; i < overlays.size(); ++i)
            if (overlays[i].second == key)
                w.chart->getMainCanvas()->slotMenuSelect(30000 + int(i), true);
    const auto main = w.chart->getMainCanvas();
    kxtest::waitFor(
        [&] { return main->getMainIndex() && !main->getMainIndex()->getDataSet(0).results.empty(); });
    // Let the other indices and the real-time leaf come in.
    kxtest::ScreenShooter::settle(1500);
    w.host->canvas()->repaint();
    QApplication::processEvents();
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-chart-window <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-chart-window", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenshotMarketSession session("canvas-chart-window");
    // An hour of trading, so the intraday chart has a line.
    if (!session.start(60))
        return 1;

    const IndexCanvas::Choices dayChoices {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}};
    const IndexCanvas::Choices dayOverlays {{"MA", "af_main_dsi_ma"}, {"MACD", "af_dsi_macd"}};
    {
        Window w = openWindow(101, "600000", dayChoices, dayOverlays);
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-day-stock.png"));

        // A zoom rectangle being drawn over the main pane.
        const auto main = w.chart->getMainCanvas();
        const QRect plot = main->getPlotRect();
        const QPoint from = plot.topLeft() + QPoint(plot.width() / 3, plot.height() / 4);
        const QPoint to = plot.topLeft() + QPoint(plot.width() * 2 / 3, plot.height() * 3 / 4);
        main->leftPress(Qt::LeftButton, from);
        main->mouseMove(Qt::LeftButton, to);
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-zoom-rectangle.png"));
        main->leftRelease(Qt::LeftButton, to);

        // The context menu of the main pane.
        QCursor::setPos(w.host->mapToGlobal(plot.center()));
        if (canvas::popview::MenuView *menu = main->openContextMenu()) {
            QApplication::processEvents();
            shooter.shootWidget(*menu, QStringLiteral("canvas-chart-window-menu.png"));
        }
        w.chart->deactivate();
    }
    {
        Window w = openWindow(101, "000001", {{"K线", "af_main_di_quote"}, {"成交量", "af_main_di_vol"}},
                              dayOverlays);
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-day-index.png"));
        w.chart->deactivate();
    }
    // The intraday window over two days, opened after the day-bar windows.
    {
        canvas::manager::DataManager::getInstance().rebuildDayList(100, 2);
        Window w = openWindow(100, "600000", {{"分时", "rt_main_ms_quote"}, {"成交量", "rt_ms_vol"}}, {});
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-intraday.png"));
        w.chart->deactivate();
    }
    // 1-minute bars over two days: the page's part first, its days and the
    // stamps of their trading minutes.
    {
        auto &data = canvas::manager::DataManager::getInstance();
        const std::vector<int> trade = data.tradeDays(102);
        std::vector<int> days;
        for (auto day = trade.rbegin(); day != trade.rend() && days.size() < 2; ++day)
            days.push_back(*day);
        data.setDayList(102, days);
        std::vector<int> stamps;
        for (auto day = days.rbegin(); day != days.rend(); ++day)
            for (int k = 0; k < 240; ++k)
                stamps.push_back(*day + (k < 120 ? 34200 + k * 60 : 46800 + (k - 120) * 60));
        auto &axis = canvas::manager::TimeAxisManager::getInstance();
        axis.setPeriodKind(102, 61);
        axis.setDays(102, stamps);
        Window w = openWindow(102, "600000", {{"K线", "mk_main_si_quote"}, {"成交量", "mk_main_si_vol"}},
                              {{"MA", "mk_main_si_ma"}});
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-minute-bars.png"));
        // The same window in 5-minute bars, chosen in the menu and
        // recomputed as the indicator panel does.
        w.chart->getMainCanvas()->slotMenuSelect(65, true);
        w.chart->clearPaneResults();
        w.chart->recalcPanes(nullptr);
        kxtest::ScreenShooter::settle(500);
        w.host->canvas()->repaint();
        QApplication::processEvents();
        shooter.shootWidget(*w.host, QStringLiteral("canvas-chart-window-minute-bars-5.png"));
        w.chart->deactivate();
    }
    return shooter.allWritten() ? 0 : 1;
}
