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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <log4cxx/logger.h>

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
#include "ScreenshotMarketSession.h"
#include "KxTestPaths.h"

using canvas::index::IndexCanvas;
using canvas::index::IndicatorsShowView;

namespace {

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

bool saveImage(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    const bool ok = image.save(path);
    if (!ok)
        std::fprintf(stderr, "canvas-indicators: cannot write %s\n", qPrintable(path));
    return ok;
}

bool save(QWidget &widget, const QString &dir, const QString &name)
{
    return saveImage(widget.grab().toImage(), dir, name);
}

// The page's indicator groups: one group holding the indicators, and a
// second one to show a second tab.
void setGroups(int pageId, const std::vector<std::string> &indicators)
{
    auto &page = canvas::manager::UserConfManager::getInstance().page(pageId);
    page.groups().clear();
    const auto &definitions = canvas::manager::IndexDefManager::getInstance();
    page.addGroup(0, "自选指标");
    for (const std::string &id : indicators) {
        canvas::manager::UserIndex entry;
        entry.indexs = {id};
        entry.name = definitions.find(id).cname;
        page.addIndex(0, entry, -1, "自选指标");
    }
    page.addGroup(1, "趋势");
}

struct View
{
    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<IndicatorsShowView> view;
};

View openView(int pageId, const std::string &code, const IndexCanvas::Choices &choices,
              const IndexCanvas::Choices &overlays)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(selection.currentChannel(), "SH", code);
    View v;
    v.host.reset(new canvas::WidgetCanvas);
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    panel->setPage(std::make_shared<Page>(pageId));
    v.host->canvas()->setContent(panel);

    auto header = std::make_shared<canvas::index::PriceIndex>(0);
    header->setTitle(QString::fromStdString(code),
                     canvas::manager::DataManager::getInstance().stockName("SH", code));
    panel->addItem(canvas::LayoutItem(header, 0, {880, 26, 10, 0, 0, 0}));

    v.view = std::make_shared<IndicatorsShowView>(choices, overlays);
    v.view->setPage(std::make_shared<Page>(pageId));
    v.view->layout();
    const auto range = v.view->chartWindow()->getViewRange();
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
    for (std::size_t i = 0; i < overlays.size(); ++i)
        v.view->chartWindow()->getMainCanvas()->slotMenuSelect(30000 + int(i), true);
    const auto main = v.view->chartWindow()->getMainCanvas();
    waitFor([&] { return main->getMainIndex() && !main->getMainIndex()->getDataSet(0).results.empty(); });
    waitFor([&] {
        for (const auto &pane : v.view->indicatorList()->panes())
            if (pane->getMainIndex()->getDataSet(0).results.empty())
                return false;
        return true;
    });
    // Let the other indices and the real-time leaf come in.
    waitFor([] { return false; }, 1000);
    v.host->canvas()->repaint();
    QApplication::processEvents();
    return v;
}

void fold(View &v)
{
    emit v.view->hideButton()->sigClicked(0);
    waitFor([] { return false; }, 300);
    v.host->canvas()->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-indicators <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenshotMarketSession session("canvas-indicators");
    if (!session.start())
        return 1;
    // An hour of trading, so the intraday chart has a line.
    for (int i = 0; i < 60; ++i)
        session.peer().pushRound();

    bool ok = true;
    const IndexCanvas::Choices dayChoices {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}};
    const IndexCanvas::Choices dayOverlays {{"MA", "af_main_dsi_ma"}};
    {
        setGroups(101, {"af_dsi_macd"});
        View v = openView(101, "600000", dayChoices, dayOverlays);
        ok = save(*v.host, out, QStringLiteral("canvas-indicators-day-one-pane.png")) && ok;
        v.view->deactivate();
    }
    {
        setGroups(101, {"af_dsi_macd", "af_dsi_kdj", "af_dsi_rsi"});
        View v = openView(101, "600000", dayChoices, dayOverlays);
        ok = save(*v.host, out, QStringLiteral("canvas-indicators-day-three-panes.png")) && ok;

        // The add pop-up over the page, as the screen shows it.
        v.view->indicatorList()->slotAddIndex(0);
        if (auto *popup = v.view->indicatorList()->indicatorsMgr()) {
            QApplication::processEvents();
            QImage page = v.host->grab().toImage();
            QPainter painter(&page);
            painter.drawImage(popup->geometry().topLeft() - v.host->mapToGlobal(QPoint(0, 0)),
                              popup->grab().toImage());
            painter.end();
            ok = saveImage(page, out, QStringLiteral("canvas-indicators-add-popup.png")) && ok;
            popup->hide();
        } else {
            std::fprintf(stderr, "canvas-indicators: the add pop-up did not open\n");
            ok = false;
        }
        fold(v);
        ok = save(*v.host, out, QStringLiteral("canvas-indicators-day-folded.png")) && ok;
        v.view->deactivate();
    }
    {
        canvas::manager::UserConfManager::getInstance().page(100).groups().clear();
        View v = openView(100, "600000", {{"分时", "rt_main_ms_quote"}, {"成交量", "rt_ms_vol"}}, {});
        ok = save(*v.host, out, QStringLiteral("canvas-indicators-intraday.png")) && ok;
        fold(v);
        ok = save(*v.host, out, QStringLiteral("canvas-indicators-intraday-folded.png")) && ok;
        v.view->deactivate();
    }
    return ok ? 0 : 1;
}
