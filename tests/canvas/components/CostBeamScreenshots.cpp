// canvas-cost-beam: the cost distribution chart beside its price pane and
// the money-flow beam charts (members and leader, with the handle, the
// newest-bar line, a selected sector and the slider) and their settings
// menu, over the local market, into PNGs in the folder given as the only
// argument (scripts/screenshots.sh).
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

#include "BeamChartPage.h"
#include "CostChartPage.h"
#include "canvas/CanvasApplication.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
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
#include "ScreenshotMarketSession.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

// Takes three pictures of one page: the whole chart with the newest day selected, then two
// read-outs. If the bars don't arrive in time it reports the failure and returns, and main still
// goes on to the beam charts.
void renderCostChart(kxtest::ScreenShooter &shooter)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(selection.currentChannel(), "SH", "600000");
    auto &axis = canvas::manager::TimeAxisManager::getInstance();
    axis.setPeriodKind(kxtest::CostChartPage::kPage, canvas::manager::TimeAxisManager::PeriodDay);
    kxtest::CostChartPage page(QSize(900, 500), 220);
    page.activate();
    const auto price = page.pricePane();
    // Both are references into the live data sets, so the wait below sees the vectors grow. Copies
    // would stay at the size they had here.
    const auto &bars = price->getMainIndex()->getDataSet(0).results;
    const auto &days = page.cost->indexes()[0]->getDataSet(0).results;
    // The test for empty bars matters: before any data arrives both sizes are 0, and comparing
    // sizes alone would end the wait at once.
    if (!kxtest::waitFor([&] { return !bars.empty() && days.size() == bars.size(); })) {
        shooter.fail(QStringLiteral("no day bars"));
        return;
    }
    kxtest::ScreenShooter::settle(1000);
    // The pointer over the newest bar selects today.
    const QRect plot = price->getPlotRect();
    // Bars count from 0, so with 240 bars the newest is index 239.
    const int newest
        = static_cast<int>(price->getDrawer()->indexToPixelAt(static_cast<double>(bars.size()) - 1));
    QCursor::setPos(page.host->mapToGlobal(QPoint(newest, plot.center().y())));
    QApplication::processEvents();
    // The price pane has to handle the pointer first, then the cost chart paints the day it was
    // given, and the second repaint brings that result onto the host widget.
    page.host->canvas()->repaint();
    page.cost->paintContent();
    page.host->canvas()->repaint();
    shooter.shootWidget(*page.host, QStringLiteral("canvas-cost-chart.png"));
    // The read-out at a price in the upper and in the lower part.
    const QRect costPlot = page.cost->getPlotRect();
    // Goes straight to the chart, without moving the real cursor. The column also picks a day, so
    // the centre stands for one near the middle of the shown range; the height picks the price.
    page.cost->mouseMove(Qt::NoButton, QPoint(costPlot.center().x(), costPlot.top() + costPlot.height() / 3));
    shooter.shootWidget(*page.host, QStringLiteral("canvas-cost-chart-readout.png"));
    page.cost->mouseMove(Qt::NoButton, QPoint(costPlot.center().x(), costPlot.bottom() - 60));
    shooter.shootWidget(*page.host, QStringLiteral("canvas-cost-chart-readout-low.png"));
    page.deactivate();
}

// The peer only supplies the sector codes here; the lines themselves reach the page through the
// running session.
void renderBeamCharts(kxtest::ScreenShooter &shooter, const kxpeer::MarketPeer &peer)
{
    std::vector<std::string> sectors;
    for (const auto &sector : peer.market().sectors("BK"))
        if (!sector.stocks.empty() && sectors.size() < 6)
            sectors.push_back(sector.code);
    auto &menuPage = canvas::manager::UserConfManager::getInstance().page(kxtest::BeamChartPage::kPage);
    // Set before the page is built, and 201 goes back to 0 on the last line.
    menuPage.setMenuValue(201, 1);
    menuPage.setMenuValue(203, 30);
    kxtest::BeamChartPage page(sectors, QSize(900, 600));
    page.activate();
    // Sixty bars leave room for the positions below: with the last bar at 59, the slider goes to
    // 49 and the beam to 19, still inside every line. The leader is checked separately because its
    // sums are a data set of its own.
    const auto filled = [&] {
        for (const auto &line : page.lines)
            if (line->getDataSet(0).results.size() < 60)
                return false;
        return !page.leader->getDataSet(0).results.empty();
    };
    if (!kxtest::waitFor(filled)) {
        shooter.fail(QStringLiteral("no sector lines"));
        return;
    }
    // The slider a little before the newest bar, the beam linked 30 bars
    // before it, the second sector selected.
    page.members->moveSliderToBar(page.members->maxSeq() - 10);
    // Read after the move, so the slider widget gets the new position and not the old one.
    page.slider->slotXPox(page.members->getSliderX());
    // Sectors count from 0. Members and leader are each told, so that both views mark the same
    // one.
    page.members->slotBeamSelect(1);
    page.sums->slotBeamSelect(1);
    page.host->canvas()->repaint();
    page.host->canvas()->repaint();
    shooter.shootWidget(*page.host, QStringLiteral("canvas-beam-charts.png"));

    QCursor::setPos(page.host->mapToGlobal(page.members->getPlotRect().center()));
    // A null menu just leaves this picture out; no failure is reported for it.
    if (canvas::popview::MenuView *menu = page.members->showSettingsMenu()) {
        QApplication::processEvents();
        shooter.shootWidget(*menu, QStringLiteral("canvas-beam-menu.png"));
        menu->close();
    }
    page.deactivate();
    menuPage.setMenuValue(201, 0);
}

} // namespace

// Exits with 2 without an output folder, with 1 if the session doesn't start or a picture is
// missing, and otherwise with 0.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-cost-beam <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-cost-beam", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenshotMarketSession session("canvas-cost-beam");
    // Two hours of trading, so the sectors have long lines.
    if (!session.start(720))
        return 1;

    // Needs the started session for its day, and must come before the pages are activated. Each
    // page number keeps its own date, hence two calls.
    canvas::manager::DataManager::getInstance().setCurrentDate(kxtest::CostChartPage::kPage, session.today());
    canvas::manager::DataManager::getInstance().setCurrentDate(kxtest::BeamChartPage::kPage, session.today());
    renderCostChart(shooter);
    renderBeamCharts(shooter, session.peer());
    // The render functions return nothing, so the shooter alone decides the result.
    return shooter.allWritten() ? 0 : 1;
}
