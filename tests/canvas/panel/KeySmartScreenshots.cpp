// canvas-quick-search: the quick search listing "yh" over a plain page, its
// stocks those of the local market, into a PNG file in the folder given as
// the only argument (scripts/screenshots.sh).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QTest>

#include "FakeQuoteDataMgr.h"
#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/KeySmartMgr.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

// The synthetic market's stocks as the quote commander lists them.
class MarketQuotes : public kxtest::FakeQuoteDataMgr
{
public:
    std::map<std::string, StockReferenceInfo> getStockReferenceInfos(const std::string &market) override
    {
        std::map<std::string, StockReferenceInfo> infos;
        for (const kxpeer::SyntheticStock &stock : m_market.stocks(market)) {
            StockReferenceInfo info;
            info.name = stock.name;
            infos[stock.code] = info;
        }
        return infos;
    }

private:
    kxpeer::SyntheticMarket m_market;
};

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-quick-search <output folder>\n");
        return 2;
    }
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    kxtest::ScreenShooter shooter("canvas-quick-search", QString::fromLocal8Bit(argv[1]));

    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(117, utils::rectFromEdges(17, 17, 17, 17));
    host.canvas()->setContent(panel);
    host.setGeometry(40, 40, 760, 620);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs))
        shooter.fail(QStringLiteral("the page was not shown"));

    MarketQuotes quotes;
    canvas::popview::KeySmartMgr search(&host, &quotes);
    search.showFor(&host, QStringLiteral("yh"), false);
    shooter.shoot(host.geometry(), QStringLiteral("quick-search.png"), &host);
    return shooter.allWritten() ? 0 : 1;
}
