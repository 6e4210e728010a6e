// canvas-bars: one sheet of the tab bars (image tabs with the overflow tab
// and a close box, navigation tabs of both corners, page tabs, the period
// pickers of the chart pages, the page-kind icon column and the coin badge),
// a sheet of time bars (intraday days, minute bars) under the price header,
// and the splitter strip, over the generated skin, into PNGs in the folder
// given as the only argument (scripts/screenshots.sh).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDateTime>

#include "canvas/CanvasApplication.h"
#include "canvas/PanelCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndicatorBar.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/index/PageBar.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/DataManager.h"
#include "ui/manager/PathManager.h"
#include "FixedPage.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

using namespace canvas::index;

namespace {

// The layout item takes the size before the position, so QRect(20, 10, 560, 26) is handed over as
// {560, 26, 20, 10, 0, 0}.
void place(canvas::PanelCanvas &panel, const std::shared_ptr<canvas::Canvas> &bar, const QRect &rect)
{
    panel.addItem(canvas::LayoutItem(bar, 0, {rect.width(), rect.height(), rect.left(), rect.top(), 0, 0}));
}

// Time bars of three modes and, above them, the price header.
void renderTimeBars(kxtest::ScreenShooter &shooter)
{
    // Day lists hold the days' starts in Unix seconds, newest first.
    std::vector<int> days;
    // Counting down gives the newest-first order: five midnights, each 86400 seconds before the
    // last. The fixed offset of eight hours keeps the values the same in whatever time zone the
    // machine runs; the first is 1353600000, which still fits an int.
    for (int day = 23; day >= 19; --day)
        days.push_back(static_cast<int>(
            QDateTime(QDate(2012, 11, day), QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch()));
    // The lists are stored under 100 and 102, the page numbers the two bars get below, and before
    // those bars are made.
    canvas::manager::DataManager::getInstance().setDayList(100, days);
    canvas::manager::DataManager::getInstance().setDayList(102, days);

    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(85, QRect());
    host.canvas()->setContent(panel);

    auto header = std::make_shared<PriceIndex>(0);
    header->setTitle(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    header->setRefPrice(10.0);
    header->setLastPrice(10.5);
    place(*panel, header, QRect(20, 10, 560, 26));

    struct Bar
    {
        int page;
        int mode; // 0 intraday, 1 minute bars
        int y;
    };
    // Keeps a reference to each bar until the function returns, so they outlive the painting and
    // the shot.
    std::vector<std::shared_ptr<TimeBar>> bars;
    for (const Bar &b : {Bar {100, 0, 50}, Bar {102, 1, 90}}) {
        auto bar = std::make_shared<TimeBar>();
        // The page is set before layout() runs, and the drawer is asked for after it. Its owner is
        // dereferenced without a check, so it must exist by then.
        bar->setPage(std::make_shared<kxtest::FixedPage>(b.page));
        bar->layout();
        // A reference, not a copy: the mode and range set through it have to reach the bar's own
        // space.
        DrawSpace &space = *bar->getDrawer()->owner();
        // Both branches pass the same range, so the two bars differ in page, view mode and row
        // alone.
        if (b.mode == 0) {
            space.getViewRange()->setIntradayMode();
            space.setRange(0, 1204, 1, 1204);
        } else {
            space.getViewRange()->setMinuteBarMode();
            space.setRange(0, 1204, 1, 1204);
        }
        place(*panel, bar, QRect(20, b.y, 560, 24));
        bars.push_back(bar);
    }
    host.resize(QSize(600, 130));
    host.show();
    // The first pass delivers the show and resize events, the repaint then draws at the final
    // size, and the second pass handles what that left queued before the shot.
    QApplication::processEvents();
    host.canvas()->repaint();
    QApplication::processEvents();
    shooter.shootWidget(host, QStringLiteral("canvas-time-bars.png"));
}

void renderStrip(kxtest::ScreenShooter &shooter)
{
    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(85, QRect());
    host.canvas()->setContent(panel);
    host.resize(QSize(300, 200));
    host.show();
    QApplication::processEvents();
    // Declared after the host, so it is destroyed first, while the host it was given still exists.
    SpliterBar strip(&host);
    // Global coordinates, hence the host is shown and its events processed first. At 180 high in a
    // host of 200, the strip leaves 10 pixels above and below.
    strip.attach(QRect(host.mapToGlobal(QPoint(150, 10)), QSize(8, 180)));
    strip.show();
    QApplication::processEvents();
    shooter.shootWidget(strip, QStringLiteral("canvas-splitter-strip.png"));
}

} // namespace

// Returns 2 when the folder is missing, 1 when a picture could not be written and 0 otherwise.
int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-bars <output folder>\n");
        return 2;
    }
    // Set before the first canvas is made, so that what is loaded from here on is looked up in the
    // build's runtime folder.
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));

    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(85, QRect());
    host.canvas()->setContent(panel);

    auto tabs = std::make_shared<ImageBar>();
    tabs->layout();
    const char *const groups[] = {"常用指标", "趋势指标", "超买超卖", "能量指标", "成交量", "自定义"};
    // Ids run from 1 to 6, one above the index, so the current id 2 is the second tab. Six tabs
    // are more than the width holds, which brings in the overflow tab.
    for (int i = 0; i < 6; ++i)
        tabs->addTextItem(QString::fromUtf8(groups[i]), i + 1, true);
    tabs->setCurrentId(2);
    place(*panel, tabs, QRect(60, 10, 480, 24));

    auto right = std::make_shared<NavigationBar>(1);
    right->layout();
    place(*panel, right, QRect(60, 50, 152, 22));
    auto left = std::make_shared<NavigationBar>(0);
    left->layout();
    left->setCurrentId(4);
    place(*panel, left, QRect(230, 50, 152, 22));

    auto pages = std::make_shared<PageBar>();
    pages->layout();
    pages->setCurrentId(100);
    place(*panel, pages, QRect(60, 86, 300, 30));

    // The four rows start at 130, 160, 190 and 220; the last ends above the coin badge at 254.
    int y = 130;
    for (int mode : {0, 1, 2, 3}) {
        auto periods = std::make_shared<PeriodSelection>(mode);
        periods->layout();
        // layout() fills the ids, so it has to come first. The second period is chosen, for
        // example 3 in mode 0, to show a marker away from the start.
        periods->setCurrentId(periods->getIds().at(1));
        place(*panel, periods, QRect(60, y, 480, 22));
        y += 30;
    }

    auto icons = std::make_shared<IndicatorBar>();
    icons->setPages({200, 201, 202, 203}, 202);
    place(*panel, icons, QRect(10, 10, 36, 230));

    auto coins = std::make_shared<CrestCorn>();
    coins->layout();
    // Sent after layout(), which creates the badge's two amount buttons.
    coins->slotCorn(12345.6, 7);
    place(*panel, coins, QRect(60, 254, 200, 22));

    host.resize(QSize(580, 290));
    host.show();
    QApplication::processEvents();
    // The same rectangle again makes the bar lay out its tabs anew now that the host is shown.
    tabs->setGeometry(tabs->geometry());
    host.canvas()->repaint();
    QApplication::processEvents();
    kxtest::ScreenShooter shooter("canvas-bars", QString::fromLocal8Bit(argv[1]));
    shooter.shootWidget(host, QStringLiteral("canvas-bars.png"));
    renderTimeBars(shooter);
    renderStrip(shooter);
    // Asked once at the end, so a sheet that fails does not keep the later ones from being tried.
    return shooter.allWritten() ? 0 : 1;
}
