// canvas-bars: one sheet of the tab bars (image tabs with the overflow tab
// and a close box, navigation tabs of both corners, page tabs, the period
// pickers of the chart pages, the page-kind icon column and the coin badge)
// over the generated skin, into a PNG in the folder given as the only
// argument (scripts/screenshots.sh).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>

#include "canvas/PanelCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndicatorBar.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/index/PageBar.h"
#include "canvas/index/PeriodSelection.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using namespace canvas::index;

namespace {

void place(canvas::PanelCanvas &panel, const std::shared_ptr<canvas::Canvas> &bar, const QRect &rect)
{
    panel.addItem(canvas::LayoutItem(bar, 0, {rect.width(), rect.height(), rect.left(), rect.top(), 0, 0}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-bars <output folder>\n");
        return 2;
    }
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));

    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(85, QRect());
    host.canvas()->setContent(panel);

    auto tabs = std::make_shared<ImageBar>();
    tabs->layout();
    const char *const groups[] = {"常用指标", "趋势指标", "超买超卖", "能量指标", "成交量", "自定义"};
    for (int i = 0; i < 6; ++i)
        tabs->addTextItem(QString::fromUtf8(groups[i]), i + 1, true);
    tabs->setCurrentId(2);
    place(*panel, tabs, QRect(60, 10, 480, 24));

    auto right = std::make_shared<NavigationBar>(1);
    right->layout();
    place(*panel, right, QRect(60, 50, 240, 22));
    auto left = std::make_shared<NavigationBar>(0);
    left->layout();
    left->setCurrentId(4);
    place(*panel, left, QRect(310, 50, 240, 22));

    auto pages = std::make_shared<PageBar>();
    pages->layout();
    pages->setCurrentId(100);
    place(*panel, pages, QRect(60, 86, 300, 30));

    int y = 130;
    for (int mode : {0, 1, 2, 3}) {
        auto periods = std::make_shared<PeriodSelection>(mode);
        periods->layout();
        periods->setCurrentId(periods->getIds().at(1));
        place(*panel, periods, QRect(60, y, 480, 22));
        y += 30;
    }

    auto icons = std::make_shared<IndicatorBar>();
    icons->setPages({200, 201, 202, 203}, 202);
    place(*panel, icons, QRect(10, 10, 36, 230));

    auto coins = std::make_shared<CrestCorn>();
    coins->layout();
    coins->slotCorn(12345.6, 7);
    place(*panel, coins, QRect(60, 254, 200, 22));

    host.resize(QSize(580, 290));
    host.show();
    QApplication::processEvents();
    tabs->setGeometry(tabs->geometry());
    host.canvas()->repaint();
    QApplication::processEvents();
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("canvas-bars.png"));
    const bool ok = host.grab().save(path);
    if (!ok)
        std::fprintf(stderr, "canvas-bars: cannot write %s\n", qPrintable(path));
    return ok ? 0 : 1;
}
