// canvas-quote-pages: the seven quote pages in the main panel over the local
// market, the side part's splitter, the date picker and the guest box, into
// PNGs in the folder given as the only argument (scripts/screenshots.sh).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <log4cxx/logger.h>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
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

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;

// Takes one live main panel through its pages and the windows they open, and writes a picture of
// each state. main() starts the market session and lends its peer and message centre to
// renderPages(), which pushes rounds, lets them arrive and shoots. The steps share the panel and
// some process-wide hooks, so each one puts back what would show in the next. settle() waits on a
// condition that never holds, so it lasts its full time.
void settle(int ms)
{
    kxtest::waitFor([] { return false; }, ms);
}

void renderPages(kxtest::ScreenShooter &shooter, kxpeer::MarketPeer &peer,
                 ui::manager::KxMsgCenterMgr &center)
{
    auto panel = std::make_shared<GlobalPanel>(&center);
    auto host = std::make_unique<canvas::WidgetCanvas>();
    host->resize(1280, 800);
    // The main window's frame under the pages, as the program shows them.
    host->setBackgroundImage(117, QRect(17, 17, 17, 17));
    host->canvas()->setContent(panel);
    panel->layout();
    host->canvas()->setVisible(true);
    host->show();
    host->canvas()->activate();
    // There is no current page until the sectors are answered, and the code below uses the page
    // without a check.
    if (!kxtest::waitFor([&] { return panel->currentPage() != nullptr; })) {
        shooter.fail(QStringLiteral("no sector answer"));
        return;
    }
    // Group plus index is the page id: 200 and 1 make page 201.
    const struct
    {
        int group;
        int index;
        const char *name;
    } pages[] = {
        {200, 1, "canvas-page-201-index-intraday.png"},   {200, 0, "canvas-page-200-index-seconds.png"},
        {200, 2, "canvas-page-202-index-day-bars.png"},   {200, 3, "canvas-page-203-index-minute-bars.png"},
        {100, 0, "canvas-page-100-stock-real-time.png"},  {100, 1, "canvas-page-101-stock-day-bars.png"},
        {100, 2, "canvas-page-102-stock-minute-bars.png"}};
    for (const auto &p : pages) {
        panel->showPage(p.group, p.index);
        panel->setGeometry(panel->geometry());
        panel->setVisible(true);
        panel->activate();
        // Fetched again after each switch. A checked right toggle means the side part is hidden,
        // and the slot flips it, so it is called only when checked.
        auto page = panel->currentPage();
        // The stock page shows its side part.
        if (page->rightToggle() && page->rightToggle()->isChecked())
            page->slotRightShow(0);
        // Rounds pushed while the page's subscriptions are still on their way bring it nothing, so
        // twenty are spread over at least 800 ms.
        for (int i = 0; i < 20; ++i) {
            peer.pushRound();
            settle(40);
        }
        host->canvas()->repaint();
        // The day under the pointer, as the price chart announces it.
        if (page->pageIdOfPanel() == 101 || page->pageIdOfPanel() == 202) {
            // No pointer moves here, so the signal is sent by hand with the page's current date.
            // The repaint before it came too early to show its effect, hence the second one.
            emit page->sigDateChange(
                canvas::manager::DataManager::getInstance().currentDate(page->pageIdOfPanel()));
            host->canvas()->repaint();
        }
        shooter.shootWidget(*host, QString::fromLatin1(p.name));
    }

    // The side part widened by the splitter on the day-bar page.
    panel->showPage(100, 1);
    panel->setVisible(true);
    // Kept beyond the next page switch: the guest box below is still asked for through this page.
    auto day = panel->currentPage();
    // A drag to the left is negative and widens the side part by about as many pixels.
    day->slotRightPosChange(-150);
    emit day->sigDateChange(canvas::manager::DataManager::getInstance().currentDate(101));
    settle(300);
    host->canvas()->repaint();
    shooter.shootWidget(*host, QStringLiteral("canvas-page-101-splitter-wider.png"));

    // The date picker.
    day->slotMainProcess(9);
    // The picker is shot by itself, not through the host, and closed before the next step.
    if (QCalendarWidget *picker = day->datePicker()) {
        settle(100);
        shooter.shootWidget(*picker, QStringLiteral("canvas-page-date-picker.png"));
        picker->close();
    }

    // The browse window on the stock page, over the market's shares.
    panel->showPage(100, 0);
    panel->setGeometry(panel->geometry());
    panel->setVisible(true);
    panel->activate();
    auto live = panel->currentPage();
    live->slotBrowseShow(0);
    for (int i = 0; i < 10; ++i) {
        peer.pushRound();
        settle(40);
    }
    host->canvas()->repaint();
    shooter.shootWidget(*host, QStringLiteral("canvas-page-100-browse-window.png"));
    // The browse window takes the place of the page's chart and list. Unchecking it brings them
    // back.
    live->setBrowseChecked(false);
    live->setGeometry(live->geometry());

    // The user-sector editor the page's edit button opens.
    BasePanel::setDialogRunner([&](canvas::popview::PopView *dialog) {
        // The runner stands in for the modal run, which would wait for a user. The picture has to
        // be taken in here, as the editor does not outlive the run.
        dialog->show();
        settle(300);
        shooter.shootWidget(*dialog, QStringLiteral("canvas-page-sector-editor.png"));
        dialog->close();
        return 0;
    });
    live->slotEditSector(0);
    // The runner is process-wide and holds references to this function's surroundings, so it must
    // not stay set after its use.
    BasePanel::setDialogRunner(nullptr);

    // The box a guest gets for the money-flow window.
    canvas::panel::PageServiceCalls::setServices(
        {nullptr, [] { return QStringLiteral("anonymous~00aabbccddee"); }, nullptr, nullptr});
    // With the guest name supplied above, the money-flow slot opens this box instead of the
    // window.
    BasePanel::setDialogRunner([&](canvas::popview::PopView *dialog) {
        dialog->show();
        settle(200);
        shooter.shootWidget(*dialog, QStringLiteral("canvas-page-guest-box.png"));
        dialog->close();
        return 0;
    });
    day->slotMagicShow(0);
    BasePanel::setDialogRunner(nullptr);
    // Empty services replace the guest name, which would otherwise stay for the whole process.
    canvas::panel::PageServiceCalls::setServices({});

    // The host goes before the panel it shows, the order the early return gets from reverse
    // destruction. Both end here, while the message centre the panel points to is still alive in
    // the caller's session.
    host.reset();
    panel.reset();
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first because widgets need the application object, and it outlives the shooter and the
    // session declared after it.
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-quote-pages <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-quote-pages", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    // A fixed name keeps the pictures the same whoever runs the program.
    GlobalPanel::setDisplayUserSource([] { return QStringLiteral("trader"); });
    // A round is ten seconds of market time, so the 360 below make 3600 seconds.
    kxtest::ScreenshotMarketSession session("canvas-quote-pages");
    // An hour of trading.
    if (!session.start(360))
        return 1;
    renderPages(shooter, session.peer(), session.center());
    GlobalPanel::setDisplayUserSource(nullptr);
    // 1 stands for a picture not written, as for a session that did not start; 2 is kept for a
    // missing folder argument.
    return shooter.allWritten() ? 0 : 1;
}
