// canvas-indicators: the chart window over the indicator list on the local
// market: a day-bar page with one and with three indicator panes, the add
// pop-up open over it, the list folded away, and an intraday page shown and
// folded, into PNGs in the folder given as the only argument
// (scripts/screenshots.sh).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <log4cxx/logger.h>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/IndicatorsMgr.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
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
using canvas::index::IndicatorsShowView;

namespace {

// The page's indicator groups: one group holding the indicators, and a
// second one to show a second tab.
void setGroups(int pageId, const std::vector<std::string> &indicators)
{
    // The page belongs to the configuration singleton and keeps its groups between scenes. Without
    // the clear, the three-pane scene would add its indicators to those of the one-pane scene.
    auto &page = canvas::manager::UserConfManager::getInstance().page(pageId);
    page.groups().clear();
    const auto &definitions = canvas::manager::IndexDefManager::getInstance();
    page.addGroup(0, "自选指标");
    for (const std::string &id : indicators) {
        canvas::manager::UserIndex entry;
        entry.indexs = {id};
        // The entry takes its display name from the indicator's definition, so each id must be one
        // the definition manager knows.
        entry.name = definitions.find(id).cname;
        page.addIndex(0, entry, -1, "自选指标");
    }
    page.addGroup(1, "趋势");
}

// One scene: the top-level widget that is photographed, and the chart area inside it, kept apart
// so that the caller can open the pop-up, fold the list and deactivate it before the scene ends.
struct View
{
    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<IndicatorsShowView> view;
};

// Builds a scene and returns it ready to be photographed: select the stock, lay out header and
// chart area, set the range mode, show and activate, then wait for data and repaint. The market is
// fixed to SH, so the code must be one from there.
View openView(int pageId, const std::string &code, const IndexCanvas::Choices &choices,
              const IndexCanvas::Choices &overlays)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(selection.currentChannel(), "SH", code);
    View v;
    v.host.reset(new canvas::WidgetCanvas);
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    panel->setPage(std::make_shared<kxtest::FixedPage>(pageId));
    v.host->canvas()->setContent(panel);

    auto header = std::make_shared<canvas::index::PriceIndex>(0);
    header->setTitle(QString::fromStdString(code),
                     canvas::manager::DataManager::getInstance().stockName("SH", code));
    // The header strip is 26 high and the chart area starts below it: 26 + 774 fills the host's
    // height of 800.
    panel->addItem(canvas::LayoutItem(header, 0, {880, 26, 10, 0, 0, 0}));

    v.view = std::make_shared<IndicatorsShowView>(choices, overlays);
    v.view->setPage(std::make_shared<kxtest::FixedPage>(pageId));
    v.view->layout();
    const auto range = v.view->chartWindow()->getViewRange();
    // Page 100 is treated as the intraday page and any other id as day bars. The mode is set
    // before the view is activated, so the view does not start in the wrong one.
    if (pageId == 100) {
        range->setIntradayMode();
        v.view->chartWindow()->getMainCanvas()->setRange(0, 240, 1, 240);
    } else {
        range->setDayBarMode();
    }
    panel->addItem(canvas::LayoutItem(v.view, 0, {900, 774, 0, 26, 0, 0}));
    v.host->resize(QSize(900, 800));
    v.host->show();
    QApplication::processEvents();
    v.view->setVisible(true);
    v.view->activate();
    // Overlays are switched on through the main pane's menu, where the id is 30000 plus the
    // position in the list: a single overlay is 30000, and an empty list selects nothing.
    for (std::size_t i = 0; i < overlays.size(); ++i)
        v.view->chartWindow()->getMainCanvas()->slotMenuSelect(30000 + int(i), true);
    const auto main = v.view->chartWindow()->getMainCanvas();
    // The main index may not exist yet while the pane is loading, so it is tested before its
    // results are read.
    kxtest::waitFor(
        [&] { return main->getMainIndex() && !main->getMainIndex()->getDataSet(0).results.empty(); });
    // One empty pane keeps the wait going; a list without panes ends it at once.
    kxtest::waitFor([&] {
        for (const auto &pane : v.view->indicatorList()->panes())
            if (pane->getMainIndex()->getDataSet(0).results.empty())
                return false;
        return true;
    });
    // Let the other indices and the real-time leaf come in.
    kxtest::ScreenShooter::settle(1000);
    // The data came in after the first show, so the canvas is painted again and the pending events
    // are handled before a picture is taken.
    v.host->canvas()->repaint();
    QApplication::processEvents();
    return v;
}

// Sends the same signal as a click on the button, so it runs the view's own folding code. The
// signal toggles: a second call on the same view would bring the list back.
void fold(View &v)
{
    emit v.view->hideButton()->sigClicked(0);
    kxtest::ScreenShooter::settle(300);
    v.host->canvas()->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget or pixmap is made. It also comes before
    // the argument check, so Qt's own options are already taken out of argc.
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-indicators <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-indicators", QString::fromLocal8Bit(argv[1]));
    // The runtime folder is set before the session is created and started, so paths are resolved
    // against it from the beginning.
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenshotMarketSession session("canvas-indicators");
    // An hour of trading, so the intraday chart has a line.
    if (!session.start(60))
        return 1;

    const IndexCanvas::Choices dayChoices {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}};
    const IndexCanvas::Choices dayOverlays {{"MA", "af_main_dsi_ma"}};
    {
        // The groups are written before the view is opened, so that it finds them on its page.
        // Each scene has its own block, which destroys its window before the next one opens, while
        // the session outlives them all.
        setGroups(101, {"af_dsi_macd"});
        View v = openView(101, "600000", dayChoices, dayOverlays);
        shooter.shootWidget(*v.host, QStringLiteral("canvas-indicators-day-one-pane.png"));
        v.view->deactivate();
    }
    {
        setGroups(101, {"af_dsi_macd", "af_dsi_kdj", "af_dsi_rsi"});
        View v = openView(101, "600000", dayChoices, dayOverlays);
        shooter.shootWidget(*v.host, QStringLiteral("canvas-indicators-day-three-panes.png"));

        // The add pop-up over the page, as the screen shows it.
        v.view->indicatorList()->slotAddIndex(0);
        if (auto *popup = v.view->indicatorList()->indicatorsMgr()) {
            QApplication::processEvents();
            // The pop-up is a window of its own and does not appear in a grab of the host, so the
            // two pictures are put together by hand. Subtracting the host's screen origin gives
            // the place inside the page: a pop-up at (400, 300) over a host at (100, 50) is drawn
            // at (300, 250).
            QImage page = v.host->grab().toImage();
            QPainter painter(&page);
            painter.drawImage(popup->geometry().topLeft() - v.host->mapToGlobal(QPoint(0, 0)),
                              popup->grab().toImage());
            // Painting is ended before the image is saved, so the painter no longer holds it.
            painter.end();
            shooter.save(page, QStringLiteral("canvas-indicators-add-popup.png"));
            popup->hide();
        } else {
            // A missing pop-up is recorded instead of ending the run, so the remaining pictures
            // are still taken.
            shooter.fail(QStringLiteral("the add pop-up did not open"));
        }
        // Folds the view already open, so this picture shows the same three-indicator page with
        // its list away.
        fold(v);
        shooter.shootWidget(*v.host, QStringLiteral("canvas-indicators-day-folded.png"));
        v.view->deactivate();
    }
    {
        // This page gets no indicator groups from here; clearing them keeps stored ones out of the
        // picture.
        canvas::manager::UserConfManager::getInstance().page(100).groups().clear();
        View v = openView(100, "600000", {{"分时", "rt_main_ms_quote"}, {"成交量", "rt_ms_vol"}}, {});
        shooter.shootWidget(*v.host, QStringLiteral("canvas-indicators-intraday.png"));
        fold(v);
        shooter.shootWidget(*v.host, QStringLiteral("canvas-indicators-intraday-folded.png"));
        v.view->deactivate();
    }
    // Decided only at the end, so one failed picture does not keep the others from being made.
    return shooter.allWritten() ? 0 : 1;
}
