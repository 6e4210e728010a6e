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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <log4cxx/logger.h>

#include "BeamChartPage.h"
#include "CostChartPage.h"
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
#include "KxTestPaths.h"

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool save(QWidget &widget, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    const bool ok = widget.grab().save(path);
    if (!ok)
        std::fprintf(stderr, "canvas-cost-beam: cannot write %s\n", qPrintable(path));
    return ok;
}

bool renderCostChart(const QString &out)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(selection.currentChannel(), "SH", "600000");
    auto &axis = canvas::manager::TimeAxisManager::getInstance();
    axis.setPeriodKind(kxtest::CostChartPage::kPage, canvas::manager::TimeAxisManager::PeriodDay);
    kxtest::CostChartPage page(QSize(900, 500), 220);
    page.activate();
    const auto price = page.pricePane();
    const auto &bars = price->getMainIndex()->getDataSet(0).results;
    const auto &days = page.cost->indexes()[0]->getDataSet(0).results;
    if (!waitFor([&] { return !bars.empty() && days.size() == bars.size(); })) {
        std::fprintf(stderr, "canvas-cost-beam: no day bars\n");
        return false;
    }
    waitFor([] { return false; }, 1000);
    // The pointer over the newest bar selects today.
    const QRect plot = price->getPlotRect();
    const int newest
        = static_cast<int>(price->getDrawer()->indexToPixelAt(static_cast<double>(bars.size()) - 1));
    QCursor::setPos(page.host->mapToGlobal(QPoint(newest, plot.center().y())));
    QApplication::processEvents();
    page.host->canvas()->repaint();
    page.cost->paintContent();
    page.host->canvas()->repaint();
    bool ok = save(*page.host, out, QStringLiteral("canvas-cost-chart.png"));
    // The read-out at a price in the upper and in the lower part.
    const QRect costPlot = page.cost->getPlotRect();
    page.cost->mouseMove(Qt::NoButton, QPoint(costPlot.center().x(), costPlot.top() + costPlot.height() / 3));
    ok = save(*page.host, out, QStringLiteral("canvas-cost-chart-readout.png")) && ok;
    page.cost->mouseMove(Qt::NoButton, QPoint(costPlot.center().x(), costPlot.bottom() - 60));
    ok = save(*page.host, out, QStringLiteral("canvas-cost-chart-readout-low.png")) && ok;
    page.deactivate();
    return ok;
}

bool renderBeamCharts(const QString &out, const kxpeer::MarketPeer &peer)
{
    std::vector<std::string> sectors;
    for (const auto &sector : peer.market().sectors("BK"))
        if (!sector.stocks.empty() && sectors.size() < 6)
            sectors.push_back(sector.code);
    auto &menuPage = canvas::manager::UserConfManager::getInstance().page(kxtest::BeamChartPage::kPage);
    menuPage.setMenuValue(201, 1);
    menuPage.setMenuValue(203, 30);
    kxtest::BeamChartPage page(sectors, QSize(900, 600));
    page.activate();
    const auto filled = [&] {
        for (const auto &line : page.lines)
            if (line->getDataSet(0).results.size() < 60)
                return false;
        return !page.leader->getDataSet(0).results.empty();
    };
    if (!waitFor(filled)) {
        std::fprintf(stderr, "canvas-cost-beam: no sector lines\n");
        return false;
    }
    // The slider a little before the newest bar, the beam linked 30 bars
    // before it, the second sector selected.
    page.members->moveSliderToBar(page.members->maxSeq() - 10);
    page.slider->slotXPox(page.members->getSliderX());
    page.members->slotBeamSelect(1);
    page.sums->slotBeamSelect(1);
    page.host->canvas()->repaint();
    page.host->canvas()->repaint();
    bool ok = save(*page.host, out, QStringLiteral("canvas-beam-charts.png"));

    QCursor::setPos(page.host->mapToGlobal(page.members->getPlotRect().center()));
    if (canvas::popview::MenuView *menu = page.members->showSettingsMenu()) {
        QApplication::processEvents();
        ok = save(*menu, out, QStringLiteral("canvas-beam-menu.png")) && ok;
        menu->close();
    }
    page.deactivate();
    menuPage.setMenuValue(201, 0);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-cost-beam <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenshotMarketSession session("canvas-cost-beam");
    if (!session.start())
        return 1;
    // Two hours of trading, so the sectors have long lines.
    for (int i = 0; i < 720; ++i)
        session.peer().pushRound();

    canvas::manager::DataManager::getInstance().setCurrentDate(kxtest::CostChartPage::kPage, session.today());
    canvas::manager::DataManager::getInstance().setCurrentDate(kxtest::BeamChartPage::kPage, session.today());
    bool ok = renderCostChart(out);
    ok = renderBeamCharts(out, session.peer()) && ok;
    return ok ? 0 : 1;
}
