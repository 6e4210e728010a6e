// canvas-money-flow: the money-flow window over the local market (sector
// lines, the class aggregate, the ranked lists and pies, the picked sector's
// stocks), into a PNG in the folder given as the only argument
// (scripts/screenshots.sh).
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <log4cxx/logger.h>
#include <memory>
#include <string>
#include <vector>
#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/PowerStockList.h"
#include "canvas/components/BeamView.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/MagicPanel.h"
#include "canvas/popview/SliderBar.h"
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

// Drives the panel through its whole life: layout, show, activate, wait for data, place beam and
// slider, shoot, deactivate. It returns nothing; a wait that runs out is reported through the
// shooter and ends the function before a picture is taken.
void renderPanel(kxtest::ScreenShooter &shooter)
{
    using canvas::panel::MagicPanel;
    auto panel = std::make_shared<MagicPanel>();
    canvas::WidgetCanvas host;
    host.resize(1280, 800);
    host.canvas()->setContent(panel);
    panel->layout();
    panel->setVisible(true);
    host.show();
    panel->activate();
    const auto filled = [&] {
        const auto &members = panel->beam(0)->indexes();
        // Without this check an empty list would skip the loop below and count as filled.
        if (members.empty())
            return false;
        for (const auto &member : members)
            if (member->getDataSet(0).results.size() < 60)
                return false;
        // The two ranked lists are summed, so one of them may be empty as long as the other has a
        // row.
        return panel->cashList(0)->rowCount() + panel->cashList(1)->rowCount() > 0
            && panel->stockList()->rowCount() > 0;
    };
    if (!kxtest::waitFor(filled)) {
        shooter.fail(QStringLiteral("no sector lines"));
        return;
    }
    // The beam an hour back, the slider ten minutes before the newest bar.
    panel->beam(0)->dragBeamTo(std::max(0, panel->beam(0)->maxSeq() - 70));
    // With a maxSeq() of 100 the beam goes to bar 30 and the slider to bar 90. The wait above asks
    // for only 60 points a line, so the beam's 70 bars back can pass the start and are held at 0.
    panel->beam(0)->moveSliderToBar(panel->beam(0)->maxSeq() - 10);
    // The slider bar takes its x from the beam view, so this has to follow the move to the bar;
    // earlier it would get the old position.
    panel->slider()->slotXPox(panel->beam(0)->getSliderX());
    kxtest::ScreenShooter::settle(1500);
    host.canvas()->repaint();
    host.canvas()->repaint();
    shooter.shootWidget(host, QStringLiteral("canvas-money-flow.png"));
    panel->deactivate();
}

} // namespace

// Exits with 2 when the folder argument is missing, and with 1 when the session does not start or
// the shooter does not report all pictures written.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-money-flow <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-money-flow", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    // Lives in main so that it outlasts the panel, which exists only inside renderPanel(). The 720
    // steps passed to start() make two hours at ten seconds each.
    kxtest::ScreenshotMarketSession session("canvas-money-flow");
    // Two hours of trading, so the sectors have long lines.
    if (!session.start(720))
        return 1;
    // The date is kept per page id, so it can be set before the panel exists.
    canvas::manager::DataManager::getInstance().setCurrentDate(canvas::panel::MagicPanel::kPageId,
                                                               session.today());
    renderPanel(shooter);
    return shooter.allWritten() ? 0 : 1;
}
