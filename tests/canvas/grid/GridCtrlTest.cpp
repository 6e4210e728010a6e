// The grid control: layout (fraction widths, scroll bars), rows and cells,
// painting sampled offscreen, header clicks, selection by mouse and keys,
// column moves, pushed values and the highlight of changed cells.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/button/CheckButton.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/popview/TipView.h"
#include "canvas/skin/ColorManager.h"
#include "support/SignalWaiter.h"
#include "ui/manager/WindowUtils.h"

using namespace canvas::grid;
using canvas::gridItem::ColorPriceItem;
using canvas::gridItem::CommonItem;
using canvas::gridItem::HeaderItem;
using kxtest::shownTip;

namespace {

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

QColor scheme(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

HeaderItem header(int id, double width, const char *title = "")
{
    HeaderItem h;
    h.setTitle(QString::fromUtf8(title), width);
    h.setId(id);
    return h;
}

std::shared_ptr<GridCtrl> makeGrid(const std::vector<double> &widths, int headerHeight = 20)
{
    auto grid = std::make_shared<GridCtrl>();
    int id = 1;
    for (double w : widths)
        grid->addColumn(header(id++, w, "列"));
    grid->rebuildColumns();
    grid->setHeaderHeight(headerHeight);
    return grid;
}

// Rows keyed (1, "Rn") whose column 2 holds a price.
void addPriceRows(GridCtrl &grid, const std::vector<double> &prices)
{
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const RowKey key {1, "R" + std::to_string(i)};
        auto code = std::make_shared<CommonItem>();
        code->setData(QString::fromStdString(key.second));
        grid.setCell(key, 1, code);
        auto price = std::make_shared<ColorPriceItem>();
        price->setPrice(prices[i], 0, 2);
        grid.setCell(key, 2, price);
    }
}

std::vector<std::string> order(const GridCtrl &grid)
{
    std::vector<std::string> codes;
    for (int i = 0; i < grid.rowCount(); ++i)
        codes.push_back(grid.getRowKey(i).second);
    return codes;
}

TEST(GridCtrlTest, FractionWidthsAndVerticalBarRoom)
{
    auto grid = makeGrid({0.33, 0.66, 0.96});
    grid->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(grid->columnWidths(), (std::vector<int> {99, 99, 90}));
    EXPECT_FALSE(grid->hasScrollBar(1));
    addPriceRows(*grid, std::vector<double>(20, 1.0));
    grid->setGeometry(QRect(0, 0, 300, 201));
    // 287 = 300 - 13 for the bar.
    EXPECT_EQ(grid->columnWidths(), (std::vector<int> {94, 95, 86}));
    EXPECT_TRUE(grid->hasScrollBar(1));
    EXPECT_EQ(grid->rowsRect(), QRect(0, 20, 300 - 13, 200 - 20 + 1));
}

TEST(GridCtrlTest, PixelWidthsShrinkForTheBarWithoutCompounding)
{
    auto grid = makeGrid({100, 100, 100});
    addPriceRows(*grid, std::vector<double>(30, 1.0));
    for (int i = 0; i < 3; ++i)
        grid->setGeometry(QRect(0, 0, 400 + i, 200));
    // From the base widths every time: 100 x (402 - 13) / 402.
    EXPECT_EQ(grid->columnWidths(), (std::vector<int> {96, 96, 96}));
    EXPECT_EQ(grid->baseWidths(), (std::vector<int> {100, 100, 100}));
    // A last width of -1 fills the canvas: no horizontal bar.
    auto filling = makeGrid({100, 100});
    filling->setWidths({100, -1});
    filling->setGeometry(QRect(0, 0, 150, 100));
    EXPECT_EQ(filling->totalWidth(), 149);
    EXPECT_FALSE(filling->hasScrollBar(0));
}

TEST(GridCtrlTest, RowsCellsAndKeys)
{
    auto grid = makeGrid({50, 50, 50, 50, 50});
    EXPECT_EQ(grid->getCellCount(2), 5);
    auto narrow = makeGrid({50, 50});
    EXPECT_EQ(narrow->getCellCount(2), 3);
    EXPECT_FALSE(grid->setCell({1, "A"}, 99, std::make_shared<CommonItem>()));
    EXPECT_EQ(grid->getOrCreateCell({1, "A"}, 99, 0), nullptr);
    EXPECT_EQ(grid->clearColumn(-1, 99), -1);
    const auto cell = grid->getOrCreateCell({1, "A"}, 3, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid->getOrCreateCell({1, "A"}, 3, 1), cell);
    EXPECT_NE(grid->getOrCreateCell({1, "A"}, 3, 0), cell);
    EXPECT_EQ(grid->findRow({1, "A"}), 0);
    EXPECT_EQ(grid->findRow({1, "B"}), -1);
    EXPECT_EQ(grid->getRowKey(5), (RowKey {-1, ""}));
    EXPECT_EQ(grid->cellAt(0, 40), nullptr);

    // setRow with a key already shown replaces the row in place.
    auto first = std::make_shared<GridRow>(1);
    auto second = std::make_shared<GridRow>(1);
    grid->setRow({2, "X"}, first);
    grid->selectRow({2, "X"}, true);
    grid->setRow({2, "X"}, second);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->rowAt(1), second);
    EXPECT_EQ(grid->keyOfRow(second), (RowKey {2, "X"}));
    EXPECT_EQ(grid->getSelectedKeys(), (std::vector<RowKey> {{2, "X"}}));

    // A row of height 0 is kept at 1.
    grid->setRowHeight(0);
    EXPECT_EQ(grid->rowHeight(), 1);
}

TEST(GridCtrlTest, SelectRowOutsideRowsLeavesNoEmptyMember)
{
    auto grid = makeGrid({50, 50, 50});
    addPriceRows(*grid, {1, 2, 3});
    grid->setGeometry(QRect(0, 0, 300, 200));
    grid->selectRowAt(1, true);
    grid->selectRowAt(17, true);
    EXPECT_TRUE(grid->getSelectedKeys().empty());
    // The keys still move from a real selection afterwards.
    grid->selectRowAt(0, true);
    QSignalSpy spy(grid.get(), &GridCtrl::sigSelectChange);
    EXPECT_TRUE(grid->keyPress(Qt::Key_Down, QString(), 0, 0, QPoint(10, 30), false));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<RowKey>(), (RowKey {1, "R1"}));
}

TEST(GridCtrlTest, VisibleRowsAndHitTests)
{
    auto grid = makeGrid({60, 60, 60});
    EXPECT_EQ(grid->visibleRows(), std::make_pair(0, -1));
    addPriceRows(*grid, std::vector<double>(30, 1.0));
    grid->setGeometry(QRect(0, 0, 300, 220));
    ASSERT_TRUE(grid->hasScrollBar(1));
    grid->scrollBar(1)->setValue(50);
    EXPECT_EQ(grid->scrollBar(1)->value(), 50);
    EXPECT_EQ(grid->visibleRows(), std::make_pair(1, 12));
    grid->scrollBar(1)->setValue(0);
    // The wheel over the rows reaches the vertical bar: one row per turn.
    QSignalSpy scrolled(grid->scrollBar(1).get(), &ScrollBarCanvas::sigScrollPos);
    EXPECT_TRUE(grid->wheel(Qt::NoButton, -120, QPoint(100, 100)));
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.at(0).at(1).toInt(), 20);
    EXPECT_TRUE(grid->testFlag(GridCtrl::FlagUserScrolled));
    grid->scrollBar(1)->setValue(0);
    // The top line of the rows hits nothing; one pixel lower is row 0.
    EXPECT_EQ(grid->hitTestCell(QPoint(10, 20)).first, -1);
    EXPECT_EQ(grid->hitTestCell(QPoint(10, 21)), std::make_pair(0, 0));
    EXPECT_EQ(grid->hitTestCell(QPoint(130, 45)), std::make_pair(1, 2));
    EXPECT_EQ(grid->hitTestHeader(QPoint(70, 5)), 1);
    EXPECT_EQ(grid->hitTestHeader(QPoint(70, 25)), -1);
    EXPECT_FALSE(grid->isLastRowVisible());
    grid->ensureRowVisible(29, true);
    EXPECT_TRUE(grid->isLastRowVisible());
    EXPECT_EQ(grid->currentCell(), std::make_pair(29, 0));
}

TEST(GridCtrlTest, HeaderClicksSortAndSignal)
{
    auto grid = makeGrid({60, 60});
    addPriceRows(*grid, {3, 1, 2});
    auto empty = std::make_shared<ColorPriceItem>();
    grid->setCell({1, "E"}, 2, empty);
    grid->setGeometry(QRect(0, 0, 300, 200));
    QSignalSpy sorts(grid.get(), &GridCtrl::sigSortchange);
    QSignalSpy selects(grid.get(), &GridCtrl::sigSelectChange);
    const QPoint onHeader(90, 8);
    grid->leftPress(Qt::LeftButton, onHeader);
    grid->leftRelease(Qt::LeftButton, onHeader);
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R1", "R2", "R0", "E"}));
    EXPECT_EQ(grid->headers()[1]->sortMark(), 0);
    ASSERT_EQ(sorts.count(), 1);
    EXPECT_EQ(sorts.at(0).at(0).toInt(), 0);
    ASSERT_EQ(selects.count(), 1);
    EXPECT_EQ(selects.at(0).at(1).value<RowKey>(), (RowKey {1, "R1"}));
    EXPECT_EQ(grid->currentCell(), std::make_pair(0, 1));
    grid->leftPress(Qt::LeftButton, onHeader);
    grid->leftRelease(Qt::LeftButton, onHeader);
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R0", "R2", "R1", "E"}));
    // A header that cannot sort stays as it is.
    grid->headers()[0]->setSortMark(3);
    const auto before = order(*grid);
    grid->leftPress(Qt::LeftButton, QPoint(20, 8));
    grid->leftRelease(Qt::LeftButton, QPoint(20, 8));
    EXPECT_EQ(order(*grid), before);
    EXPECT_EQ(sorts.count(), 2);
}

TEST(GridCtrlTest, PushedValuesResortOnlyForTheSortColumn)
{
    auto grid = makeGrid({60, 60, 60});
    addPriceRows(*grid, {3, 1, 2});
    grid->sortRows(0, 0); // by code, position 0
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R0", "R1", "R2"}));
    grid->selectRow({1, "R2"}, true);
    // A push to another column keeps the order.
    std::static_pointer_cast<ColorPriceItem>(grid->cellAt(0, 1))->setPrice(0.5, 0, 2);
    grid->markColumnChanged(1);
    EXPECT_FALSE(grid->sortIfNeeded());
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R0", "R1", "R2"}));
    // Sorted by price, a push to the price column re-sorts; the selection follows its row.
    grid->setSort(1, 1);
    grid->sortRows(1, 1);
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R2", "R1", "R0"}));
    std::static_pointer_cast<ColorPriceItem>(grid->cellAt(grid->findRow({1, "R0"}), 1))->setPrice(9, 0, 2);
    grid->markColumnChanged(0);
    grid->markColumnChanged(1);
    EXPECT_TRUE(grid->sortIfNeeded());
    EXPECT_EQ(order(*grid), (std::vector<std::string> {"R0", "R2", "R1"}));
    EXPECT_EQ(grid->getSelectedKeys(), (std::vector<RowKey> {{1, "R2"}}));
}

TEST(GridCtrlTest, CtrlShiftClicksAndKeys)
{
    auto grid = makeGrid({60, 60});
    addPriceRows(*grid, std::vector<double>(8, 1.0));
    grid->setGeometry(QRect(0, 0, 300, 240));
    auto rowPoint = [](int r) { return QPoint(30, 20 + r * 20 + 10); };
    int modifiers = 0;
    utils::setKeyboardModifiersProvider([&modifiers] { return modifiers; });
    grid->leftPress(Qt::LeftButton, rowPoint(2));
    grid->leftRelease(Qt::LeftButton, rowPoint(2));
    modifiers = Qt::ShiftModifier;
    grid->leftPress(Qt::LeftButton, rowPoint(5));
    EXPECT_EQ(grid->getSelectedKeys().size(), 4u);
    modifiers = Qt::ControlModifier;
    grid->leftPress(Qt::LeftButton, rowPoint(3));
    EXPECT_EQ(grid->getSelectedKeys().size(), 3u);
    EXPECT_FALSE(grid->isSelected(grid->rowAt(3)));
    EXPECT_TRUE(grid->isSelected(grid->rowAt(4)));
    // Home with several rows selected does nothing.
    EXPECT_FALSE(grid->keyPress(Qt::Key_Home, QString(), 0, 0, rowPoint(1), false));
    modifiers = 0;
    utils::setKeyboardModifiersProvider(nullptr);
    // A plain click selects one row; without 0x100 a click on it again deselects it.
    grid->setStyleFlag(GridCtrl::StyleKeepSelection, false);
    QSignalSpy spy(grid.get(), &GridCtrl::sigSelectChange);
    grid->leftPress(Qt::LeftButton, rowPoint(7));
    EXPECT_EQ(grid->getSelectedKeys(), (std::vector<RowKey> {{1, "R7"}}));
    grid->leftPress(Qt::LeftButton, rowPoint(7));
    EXPECT_TRUE(grid->getSelectedKeys().empty());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).value<RowKey>(), (RowKey {-1, ""}));
    // Down on the last row and Up on the first are not taken.
    grid->selectRowAt(7, true);
    EXPECT_FALSE(grid->keyPress(Qt::Key_Down, QString(), 0, 0, rowPoint(1), false));
    EXPECT_TRUE(grid->keyPress(Qt::Key_Home, QString(), 0, 0, rowPoint(1), false));
    EXPECT_FALSE(grid->keyPress(Qt::Key_Up, QString(), 0, 0, rowPoint(1), false));
    EXPECT_TRUE(grid->keyPress(Qt::Key_End, QString(), 0, 0, rowPoint(1), false));
    EXPECT_EQ(grid->getSelectedKeys(), (std::vector<RowKey> {{1, "R7"}}));
    // Nothing selected: moveSelection picks row 0.
    grid->selectRowAt(7, false);
    grid->moveSelection(1);
    EXPECT_EQ(grid->getSelectedKeys(), (std::vector<RowKey> {{1, "R0"}}));
}

TEST(GridCtrlTest, ColumnDragMovesHeadersAndCells)
{
    auto grid = std::make_shared<GridCtrl>();
    for (int id : {0, 3, 4, 5})
        grid->addColumn(header(id, 50));
    grid->rebuildColumns();
    grid->setHeaderHeight(20);
    grid->setStyleFlag(GridCtrl::StyleMovableColumns, true);
    for (int id : {0, 3, 4, 5}) {
        auto item = std::make_shared<CommonItem>();
        item->setData(QString::number(id));
        grid->setCell({1, "A"}, id, item);
    }
    grid->setGeometry(QRect(0, 0, 300, 100));
    QSignalSpy spy(grid.get(), &GridCtrl::sigColChange);
    // Drag the header of column 5 (x 150..200) onto position 1.
    grid->leftPress(Qt::LeftButton, QPoint(170, 8));
    EXPECT_TRUE(grid->mouseMove(Qt::LeftButton, QPoint(70, 8)));
    EXPECT_TRUE(grid->leftRelease(Qt::LeftButton, QPoint(70, 8)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<std::vector<int>>(), (std::vector<int> {0, 5, 3, 4}));
    EXPECT_EQ(grid->cellAt(0, 1)->text(), QStringLiteral("5"));
    EXPECT_EQ(grid->getColumnPos(5), 1);
    // Column 0 is neither moved nor a target.
    grid->leftPress(Qt::LeftButton, QPoint(70, 8));
    grid->mouseMove(Qt::LeftButton, QPoint(20, 8));
    grid->leftRelease(Qt::LeftButton, QPoint(20, 8));
    EXPECT_EQ(spy.count(), 1);
    grid->removeColumn(3);
    EXPECT_EQ(grid->getColumnIds(), (std::vector<int> {0, 5, 4}));
    EXPECT_EQ(grid->cellAt(0, 2)->text(), QStringLiteral("4"));
    grid->removeColumn(77);
    EXPECT_EQ(spy.count(), 2);
}

// Hosted grid painted into the host's buffer.
struct PaintedGrid
{
    explicit PaintedGrid(std::shared_ptr<GridCtrl> g)
        : host(QSize(360, 260))
        , grid(std::move(g))
    {
        host.place(grid, QRect(0, 0, 300, 240));
    }
    QImage paint()
    {
        grid->paint();
        return host.backBuffer();
    }
    kxtest::HostedPanel host;
    std::shared_ptr<GridCtrl> grid;
};

// A value or a column title wider than its column shows elided; the pointer
// resting on it shows it whole in a tool tip, and resting on a text shown
// whole closes the tip.
TEST(GridCtrlTest, AnElidedValueOrTitleShowsWholeInAToolTip)
{
    const QString longValue = QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString longTitle = QString::fromUtf8("一个很长很长的栏目标题");
    kxtest::HostedPanel host(QSize(320, 240));
    auto grid = std::make_shared<GridCtrl>();
    grid->addColumn(header(1, 60, "代码"));
    grid->addColumn(header(2, 60, "一个很长很长的栏目标题"));
    grid->addColumn(header(3, 100, "价格"));
    grid->rebuildColumns();
    grid->setHeaderHeight(20);
    for (int row = 0; row < 3; ++row) {
        const RowKey key {1, "R" + std::to_string(row)};
        auto value = std::make_shared<CommonItem>();
        value->setData(row == 1 ? longValue : QStringLiteral("OK"));
        grid->setCell(key, 1, value);
    }
    host.place(grid, QRect(0, 0, 300, 220));
    grid->paint();

    const int rowTop = grid->rowsRect().top();
    const int rowHeight = grid->rowHeight();
    const QPoint elidedValue(30, rowTop + rowHeight + rowHeight / 2);
    const QPoint wholeValue(30, rowTop + rowHeight / 2);
    const QPoint elidedTitle(90, 10);
    const QPoint wholeTitle(200, 10);
    ASSERT_EQ(grid->hitTestCell(elidedValue), std::make_pair(1, 0));
    ASSERT_EQ(grid->hitTestHeader(elidedTitle), 1);

    const struct
    {
        QPoint at;
        QString tip; // empty: none
    } rests[] = {
        {wholeValue, QString()},
        {elidedValue, longValue},
        {wholeTitle, QString()},
        {elidedTitle, longTitle},
        {wholeValue, QString()},
    };
    for (const auto &rest : rests) {
        SCOPED_TRACE(rest.tip.toStdString());
        QTest::mouseMove(host.host.get(), rest.at);
        if (rest.tip.isEmpty()) {
            EXPECT_TRUE(kxtest::waitUntil([] { return shownTip() == nullptr; }));
            QTest::qWait(150);
            EXPECT_EQ(shownTip(), nullptr);
        } else {
            ASSERT_TRUE(kxtest::waitUntil([] { return shownTip() != nullptr; }));
            EXPECT_EQ(shownTip()->textButton()->text(), rest.tip);
        }
    }
}

TEST(GridCtrlTest, HighlightAgesAtAlpha64Then32ThenNone)
{
    auto grid = makeGrid({100, 100});
    grid->setStyleFlag(GridCtrl::StylePaintSelection, false);
    addPriceRows(*grid, {1});
    // Aged by hand first: the timer must not age the cell in between, however
    // slow the machine.
    grid->setDelayRedrawInterval(60000);
    PaintedGrid painted(grid);
    const QColor c9 = scheme(9);
    const QColor background = [] {
        PaintedGrid other(makeGrid({100, 100}));
        return other.paint().pixelColor(105, 24);
    }();
    auto expected = [&](int alpha) {
        // The highlight over the (transparent) back buffer of the panel.
        QColor c = c9;
        c.setAlpha(alpha);
        return c;
    };
    ASSERT_EQ(background.alpha(), 0);
    // Sampled in the price cell (x 100..200 of row 0) away from its text.
    EXPECT_PIXEL_NEAR(painted.paint(), 105, 24, expected(64), 3);
    EXPECT_TRUE(grid->testFlag(GridCtrl::FlagRedrawPending));
    grid->slotDelayRedraw();
    EXPECT_PIXEL_NEAR(painted.paint(), 105, 24, expected(32), 3);
    grid->slotDelayRedraw();
    EXPECT_PIXEL_NEAR(painted.paint(), 105, 24, background, 3);
    // One round more finds nothing flashing and asks for none.
    grid->slotDelayRedraw();
    EXPECT_FALSE(grid->testFlag(GridCtrl::FlagRedrawPending));

    // Then by the timer itself: a new value flashes and ages out on its own,
    // and the timer ends once every cell has aged out.
    grid->setDelayRedrawInterval(20);
    addPriceRows(*grid, {2});
    EXPECT_PIXEL_NEAR(painted.paint(), 105, 24, expected(64), 3);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !grid->testFlag(GridCtrl::FlagRedrawPending); }));
    EXPECT_PIXEL_NEAR(painted.paint(), 105, 24, background, 3);
}

// The header picture is kept between paints: after each change of what it
// shows (sort mark, width, title, alignment, a frozen column scrolled) a grid
// painted before paints what a grid painted for the first time paints.
TEST(GridCtrlTest, KeptHeaderPicturePaintsWhatAFreshGridPaints)
{
    const auto build = [] {
        auto grid = makeGrid({80, 70, 70, 90});
        for (auto &h : grid->headers())
            h->setTextFlags(Qt::AlignRight | Qt::AlignVCenter);
        addPriceRows(*grid, {3, 1, 2});
        return grid;
    };
    const struct
    {
        const char *name;
        std::function<void(GridCtrl &)> change;
    } cases[] = {
        {"sort mark", [](GridCtrl &g) { g.setSort(1, HeaderItem::Ascending); }},
        {"sort mark turned",
         [](GridCtrl &g) {
             g.setSort(1, HeaderItem::Ascending);
             g.setSort(1, HeaderItem::Descending);
         }},
        {"sort moved",
         [](GridCtrl &g) {
             g.setSort(1, HeaderItem::Ascending);
             g.setSort(2, HeaderItem::Ascending);
         }},
        {"column resized",
         [](GridCtrl &g) {
             g.setColumnWidth(1, 120);
             // Laid out again, as a resize by the mouse is.
             if (g.geometry().isValid())
                 g.setGeometry(g.geometry());
         }},
        {"title", [](GridCtrl &g) { g.headers()[2]->setTitle(QStringLiteral("最新价"), 70); }},
        {"alignment", [](GridCtrl &g) { g.headers()[0]->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter); }},
        {"no titles", [](GridCtrl &g) { g.setStyleFlag(GridCtrl::StyleNoHeaderTitles, true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PaintedGrid kept(build());
        const QImage before = kept.paint();
        c.change(*kept.grid);
        // Changed before its first paint.
        auto changed = build();
        c.change(*changed);
        PaintedGrid fresh(changed);
        const QImage expected = fresh.paint();
        // The change shows.
        EXPECT_FALSE(before == expected);
        EXPECT_TRUE(kept.paint() == expected);
        // And unchanged, painted again from the kept picture.
        EXPECT_TRUE(kept.paint() == expected);
    }
    // A frozen first column over a scrolled header.
    PaintedGrid kept(build());
    kept.grid->setLastFrozenColumn(0);
    kept.grid->setColumnWidth(3, 400);
    kept.paint();
    kept.grid->scrollBar(0)->setValue(60);
    PaintedGrid fresh(build());
    fresh.grid->setLastFrozenColumn(0);
    fresh.grid->setColumnWidth(3, 400);
    fresh.grid->scrollBar(0)->setValue(60);
    EXPECT_TRUE(kept.paint() == fresh.paint());
}

// Thousands of keys, some differing only by market, each pushed twice: every
// key keeps one row and one cell through the growth of the row index, and
// after clear() the same keys come back as new rows.
TEST(GridCtrlTest, ManyKeysKeepOneRowEach)
{
    auto grid = makeGrid({50, 50, 50});
    const int count = 3000;
    const auto keyOf = [](int i) { return RowKey {i % 3, std::to_string(i / 3)}; };
    std::vector<canvas::gridItem::BaseItemPtr> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back(grid->getOrCreateCell(keyOf(i), 2, 1));
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(grid->rowCount(), count);
        for (int i = 0; i < count; i += 7) {
            SCOPED_TRACE(i);
            EXPECT_EQ(grid->getOrCreateCell(keyOf(i), 2, 1), cells[static_cast<std::size_t>(i)]);
            EXPECT_EQ(grid->findRow(keyOf(i)), i);
            EXPECT_EQ(grid->getRowKey(i), keyOf(i));
        }
        EXPECT_FALSE(grid->hasRow({3, "0"}));
        EXPECT_FALSE(grid->hasRow({0, std::to_string(count)}));
        // setCell on a listed key adds no row.
        for (int i = 0; i < count; i += 11)
            grid->setCell(keyOf(i), 3, std::make_shared<CommonItem>());
        ASSERT_EQ(grid->rowCount(), count);
        if (pass == 0) {
            grid->clear();
            EXPECT_EQ(grid->rowCount(), 0);
            EXPECT_EQ(grid->findRow(keyOf(0)), -1);
            for (int i = 0; i < count; ++i)
                cells[static_cast<std::size_t>(i)] = grid->getOrCreateCell(keyOf(i), 2, 1);
        }
    }
}

// The keys of a range of positions in one call are those of getRowKey, in a
// sorted grid, after a row is replaced and where the range passes the ends.
TEST(GridCtrlTest, RowKeysOfARangeMatchTheKeysOneByOne)
{
    auto grid = makeGrid({50, 50, 50});
    std::vector<double> prices;
    for (int i = 0; i < 300; ++i)
        prices.push_back((i * 37) % 101);
    addPriceRows(*grid, prices);
    grid->setSort(1, 1);
    grid->setRow({1, "R7"}, std::make_shared<GridRow>(3));
    const struct
    {
        int first;
        int last;
    } ranges[] = {{0, 299}, {10, 40}, {250, 400}, {-5, 3}, {7, 7}, {5, 4}, {300, 310}};
    for (const auto &range : ranges) {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last));
        std::vector<RowKey> expected;
        for (int r = std::max(range.first, 0); r <= std::min(range.last, grid->rowCount() - 1); ++r)
            expected.push_back(grid->getRowKey(r));
        EXPECT_EQ(grid->getRowKeys(range.first, range.last), expected);
    }
    EXPECT_TRUE(makeGrid({50})->getRowKeys(0, 10).empty());
}

TEST(GridCtrlTest, ScrolledPaintKeepsFrozenColumnAndRowNumbers)
{
    auto grid = makeGrid({60, 120, 120, 120});
    grid->setStyleFlag(GridCtrl::StyleRowNumbers, true);
    grid->setLastFrozenColumn(0);
    for (int i = 0; i < 30; ++i) {
        const RowKey key {1, "R" + std::to_string(i)};
        auto price = std::make_shared<ColorPriceItem>();
        price->setPrice(30 - i, 0, 2);
        grid->setCell(key, 2, price);
        price->stepAge(true);
        price->stepAge(true);
        price->stepAge(true);
    }
    grid->sortRows(0, 1);
    EXPECT_EQ(grid->getRowKey(0).second, "R29");
    PaintedGrid painted(grid);
    grid->scrollBar(1)->setValue(50);
    grid->scrollBar(0)->setValue(100);
    const QImage scrolled = painted.paint();
    // The frozen row-number column keeps its place: the first painted row is
    // row 2 (skip 2), 10 pixels above the rows' top, so row 3 shows "4" at
    // y 20 + 10 .. 30 + 20; its text is drawn in the text colour somewhere in x 0..59.
    bool textInFrozen = false;
    for (int x = 1; x < 59 && !textInFrozen; ++x) {
        for (int y = 31; y < 50; ++y)
            textInFrozen |= kxtest::nearColor(scrolled.pixelColor(x, y), scheme(2), 40);
    }
    EXPECT_TRUE(textInFrozen);
    EXPECT_EQ(grid->hitTestCell(QPoint(30, 35)), std::make_pair(3, 0));
    // The columns shrank for the vertical bar: 60 x 287 / 300.
    EXPECT_EQ(grid->frozenWidth(), 57);
}

TEST(GridCtrlTest, RowNumbersFollowTheDisplayOrderAfterASort)
{
    auto grid = makeGrid({40, 60, 60});
    grid->setStyleFlag(GridCtrl::StyleRowNumbers, true);
    for (int i = 0; i < 4; ++i) {
        const RowKey key {1, "R" + std::to_string(i)};
        grid->setCell(key, 1, std::make_shared<CommonItem>());
        auto price = std::make_shared<ColorPriceItem>();
        price->setPrice(i, 0, 2);
        grid->setCell(key, 3, price);
    }
    PaintedGrid painted(grid);
    grid->sortRows(1, 2);
    painted.paint();
    EXPECT_EQ(grid->getRowKey(0).second, "R3");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->cellAt(i, 0)->text(), QString::number(i + 1));
}

} // namespace
