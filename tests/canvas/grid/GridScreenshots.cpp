// canvas-grid: a browse-style grid of the shipped columns (sort mark,
// frozen code and name columns, a selected row, highlighted changes, both
// scroll bars) over a second grid in a split canvas, once at rest and once
// with the boundary being dragged, into PNGs in the folder given as the only
// argument (scripts/screenshots.sh).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>

#include "canvas/CanvasApplication.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/MutiCodeItem.h"
#include "canvas/grid/SplitCanvas.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

using namespace canvas::grid;
using namespace canvas::gridItem;

namespace {

// UTF-8 text, read back with fromUtf8. The browse grid goes through the 14 names twice, for 28
// rows.
const char *const kNames[]
    = {"浦发银行", "白云机场", "东风汽车", "中国国贸", "首创股份", "上海机场", "包钢股份",
       "华能国际", "皖通高速", "华夏银行", "民生银行", "日照港",   "上港集团", "宝钢股份"};

std::shared_ptr<GridCtrl> browseGrid()
{
    auto grid = std::make_shared<GridCtrl>();
    const BrowseDefManager &defs = BrowseDefManager::instance();
    // One branch is a temporary, so the conditional yields a copy in either case, and the
    // reference keeps that copy alive for the loop below. The fixed ids serve when there is no
    // default list.
    const std::vector<int> &defaults = defs.getColumn(-1).data.empty() ? std::vector<int> {0, 4, 5, 1, 2}
                                                                       : defs.getColumn(-1).data.front();
    for (int id : defaults) {
        HeaderItem header;
        header.loadColumn(id);
        grid->addColumn(header);
    }
    grid->rebuildColumns();
    grid->setHeaderHeight(24);
    grid->setRowHeight(34);
    grid->setStyleFlag(GridCtrl::StyleRowNumbers | GridCtrl::StyleRowLines, true);
    // This is a position, not a column id: in the fallback list 0, 4, 5, 1, 2 position 2 is id 5,
    // the name.
    grid->setLastFrozenColumn(2);
    const int n = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
    for (int i = 0; i < n * 2; ++i) {
        // The number is made unique by i * 7, and the leading 6 belongs to the key only: for i = 1
        // the key is 6600007, and mid(1) below shows 600007.
        const RowKey key {1, QStringLiteral("6%1").arg(600000 + i * 7).toStdString()};
        auto code = std::make_shared<MutiCodeItem>();
        code->setTexts(QString::fromStdString(key.second).mid(1), QStringLiteral("SH"));
        // Cells are set by column id, while cellAt, setSort and sortRows take positions;
        // getColumnPos turns one into the other.
        grid->setCell(key, 4, code);
        auto name = std::make_shared<CommonItem>();
        name->setData(QString::fromUtf8(kNames[i % n]));
        grid->setCell(key, 5, name);
        // Spreads the rows without random numbers, so each run draws the same picture. Closes lie
        // between 5 and 23.13, and prices within 10 percent of them: for i = 1 the close is 18.69,
        // the price 3 percent higher, and the rate below comes back as 0.03.
        const double close = 5 + (i * 37 % 50) * 0.37;
        const double price = close * (1 + ((i * 13) % 21 - 10) / 100.0);
        auto priceItem = std::make_shared<ColorPriceItem>();
        priceItem->setPrice(price, close, 2);
        grid->setCell(key, 1, priceItem);
        auto rate = std::make_shared<ColorRateItem>();
        rate->setRate(price / close - 1);
        grid->setCell(key, 2, rate);
        for (int column : {8, 9, 10, 11, 12, 13, 14, 16, 17}) {
            auto value = std::make_shared<DoubleTagItem>();
            value->setValue(column == 13 ? 120000.0 * (i + 3) : price * (1 + column / 100.0), QString(), 2);
            grid->setCell(key, column, value);
        }
        // Only a few cells just changed: their highlight shows.
        if (i % 5 != 1) {
            // Three steps take a fresh cell from age 0 to 3, the end of its ageing. Rows 1, 6, 11
            // and so on are left at 0. Positions without a cell are passed over.
            for (int position = 0; position < static_cast<int>(grid->headers().size()); ++position) {
                if (BaseItemPtr cell = grid->cellAt(grid->findRow(key), position)) {
                    cell->stepAge(true);
                    cell->stepAge(true);
                    cell->stepAge(true);
                }
            }
        }
    }
    // Mind the argument order: setSort takes the position first, sortRows the sort order first. 1
    // is descending in both.
    grid->setSort(grid->getColumnPos(2), 1);
    grid->sortRows(1, grid->getColumnPos(2));
    // Comes after the sort, so 3 counts rows in their sorted order.
    grid->selectRowAt(3, true);
    return grid;
}

std::shared_ptr<GridCtrl> plainGrid()
{
    auto grid = std::make_shared<GridCtrl>();
    const char *titles[] = {"时间", "价格", "成交量"};
    for (int i = 0; i < 3; ++i) {
        HeaderItem header;
        header.setTitle(QString::fromUtf8(titles[i]), i == 2 ? 0.96 : (i + 1) * 0.33);
        // Ids equal positions here, so the setCell calls below can use 0, 1 and 2 directly.
        header.setId(i);
        grid->addColumn(header);
    }
    grid->rebuildColumns();
    grid->setHeaderHeight(22);
    for (int i = 0; i < 6; ++i) {
        const RowKey key {i, std::string()};
        auto time = std::make_shared<CommonItem>();
        time->setData(QStringLiteral("14:5%1").arg(i));
        grid->setCell(key, 0, time);
        auto price = std::make_shared<ColorPriceItem>();
        // The first two prices, 10.20 and 10.23, lie below the reference 10.25 and the other four
        // above it, so both colours show.
        price->setPrice(10.2 + i * 0.03, 10.25, 2);
        grid->setCell(key, 1, price);
        auto volume = std::make_shared<DoubleTagItem>();
        volume->setValue(300 + i * 120, QStringLiteral("手"), 0);
        grid->setCell(key, 2, volume);
    }
    return grid;
}

// Builds the whole scene anew for each picture, so nothing of a drag or a scroll carries over. A
// failed save is reported and returned, and the caller goes on.
bool render(const QString &dir, const QString &name, bool dragging)
{
    canvas::WidgetCanvas host;
    host.setWindowTitle(QStringLiteral("grid"));
    auto split = std::make_shared<SplitCanvas>();
    // A background under the grids, so that each paint starts from it.
    split->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    auto top = browseGrid();
    auto bottom = plainGrid();
    // One column and two rows, with the boundary at 0.618 of the height.
    split->setCells({top, bottom}, makeStretch(2), {0, 0.618, 1});
    host.canvas()->setContent(split);
    host.resize(QSize(900, 560));
    host.show();
    QApplication::processEvents();
    // Done after the show and its events, when the layout is in place; a bar may be null and is
    // then skipped. 48 is one row of 34 and 14 pixels more, so the top row is cut. setValue sends
    // no scroll signal, hence the repaint below.
    top->scrollBar(0) ? top->scrollBar(0)->setValue(120) : void();
    top->scrollBar(1) ? top->scrollBar(1)->setValue(48) : void();
    split->repaint();
    if (dragging) {
        const int boundary = top->geometry().bottom();
        const QPoint press(300, boundary);
        // The press on the boundary starts the drag and the move draws its guide 90 pixels higher.
        // No release follows, so the guide is still there for the picture.
        split->leftPress(Qt::LeftButton, press);
        split->hoverTest(press);
        split->mouseMove(Qt::LeftButton, QPoint(300, boundary - 90));
    } else {
        split->repaint();
    }
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name);
    // Must come before the split is hidden below, since hiding it ends the drag.
    const bool ok = host.grab().save(path);
    if (!ok)
        std::fprintf(stderr, "canvas-grid: cannot write %s\n", qPrintable(path));
    if (dragging)
        split->setVisible(false); // lets the pointer go
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-grid <output folder>\n");
        return 2;
    }
    // Set before the first render, because the column definitions and skin are used from there on.
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = render(dir, QStringLiteral("canvas-grid-browse.png"), false);
    // render stands before && ok, so the second picture is made even if the first one failed. The
    // exit code is 1 if either failed and 2 for a missing argument.
    ok = render(dir, QStringLiteral("canvas-grid-split-drag.png"), true) && ok;
    return ok ? 0 : 1;
}
