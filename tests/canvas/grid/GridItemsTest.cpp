// The grid items: the factory, texts and colours by kind, comparisons, the
// header's sort marks, and the row ordering the grid sorts with, checked
// as a property over random rows.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/grid/AnalyticsItem.h"
#include "canvas/grid/CheckItem.h"
#include "canvas/grid/ColorItem.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/DiffItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/HoldPositionItem.h"
#include "canvas/grid/RowLess.h"
#include "canvas/grid/SwordItem.h"
#include "canvas/skin/ColorManager.h"

using namespace canvas::gridItem;

namespace {

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// environment and sets it up ahead of the first test.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

QColor scheme(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

TEST(GridItemsTest, FactoryMakesEveryKindButBaseAndPoker)
{
    for (int type = -1; type <= 20; ++type) {
        SCOPED_TRACE(type);
        const BaseItemPtr item = createGridItem(type);
        // The loop goes past both ends of the known ids, so that unknown ids are seen to give a
        // null pointer, not a default item. Callers have to check for it.
        if (type < 0 || type == 9 || type >= 15) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getType(), type);
        EXPECT_TRUE(item->hasNoValue());
        // An item that never had a value starts at age 2, not at 0, which stands for a change just
        // made.
        EXPECT_EQ(item->changeAge(), 2);
        EXPECT_EQ(item->isText(), type == 0 || type == 12);
    }
    auto check = std::dynamic_pointer_cast<CheckItem>(createGridItem(13));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->currentImage(), 174);
    check->toggle();
    EXPECT_EQ(check->currentImage(), 163);
}

TEST(GridItemsTest, TextsAndColoursByKind)
{
    ColorPriceItem flat;
    // The prices differ by 0.0000005, which counts as no change, so the colour is the one for flat
    // and not the one for a rise. The last argument is the number of decimals.
    flat.setPrice(10.5, 10.5000005, 2);
    flat.update();
    EXPECT_EQ(flat.text(), QStringLiteral("10.50"));
    EXPECT_EQ(flat.color(), scheme(6));
    ColorPriceItem up;
    up.setPrice(10.6, 10.5, 2);
    up.update();
    EXPECT_EQ(up.color(), scheme(4));

    ColorRateItem invalid;
    // A rate this large is taken as no valid number and shown as dashes. It still counts as a
    // value for sorting, so the ordering tests below use it as well.
    invalid.setRate(2e160);
    invalid.update();
    EXPECT_EQ(invalid.text(), QStringLiteral("---"));
    ColorRateItem down;
    down.setRate(-0.0123);
    down.update();
    EXPECT_EQ(down.text(), QStringLiteral("-1.23%"));
    EXPECT_EQ(down.color(), scheme(5));

    DoubleTagItem tagged;
    tagged.setValue(3.5, QStringLiteral("元"), 1);
    tagged.update();
    EXPECT_EQ(tagged.text(), QStringLiteral("3.5元"));

    HoldPositionItem hold;
    hold.setCounts(3, 7);
    hold.update();
    EXPECT_EQ(hold.text(), QStringLiteral("3/7"));

    AnalyticsItem analytics;
    // The third value, 500, does not appear in the text; the rate is shown as a percentage, 0.256
    // as 25.60%.
    analytics.setValues(120, 0.256, 500);
    analytics.update();
    EXPECT_EQ(analytics.text(), QStringLiteral("120 25.60%"));

    CommonItem common;
    // The text is trimmed before it is stored and compared, so the second setData below, with the
    // same name but no spaces, is no change.
    common.setData(QStringLiteral("  浦发银行 "));
    EXPECT_EQ(common.text(), QStringLiteral("浦发银行"));
    EXPECT_TRUE(common.isChanged());
    common.update();
    common.setData(QStringLiteral("浦发银行"));
    EXPECT_FALSE(common.isChanged());

    // Only both halves show a difference.
    DiffItem diff;
    diff.setValue(10);
    EXPECT_TRUE(diff.hasNoValue());
    EXPECT_FALSE(diff.isChanged());
    diff.setReference(10.25);
    diff.update();
    // The difference is reference minus value, 10.25 - 10 = 0.25, and a positive one takes the
    // same colour as a risen price.
    EXPECT_EQ(diff.text(), QStringLiteral("0.25"));
    EXPECT_EQ(diff.color(), scheme(4));

    // An unchanged colour index clears a pending change.
    ColorPriceItem pending;
    pending.setPrice(1, 1, 2);
    pending.setColorIndex(pending.colorIndex());
    // With the change cleared, update has nothing to do and the text is never built, although a
    // price was set.
    pending.update();
    EXPECT_TRUE(pending.text().isEmpty());
}

TEST(GridItemsTest, ComparisonsAndAges)
{
    ColorPriceItem a;
    ColorPriceItem b;
    a.setPrice(1, 0, 2);
    b.setPrice(2, 0, 2);
    EXPECT_LT(a.getComparator()(a, b), 0);
    EXPECT_GT(a.getComparator()(b, a), 0);
    EXPECT_EQ(a.getComparator()(a, a), 0);
    SwordItem s1;
    SwordItem s2;
    s1.setImage(3, 1);
    // The first numbers are equal, so the second one has to decide.
    s2.setImage(3, 2);
    EXPECT_LT(s1.getComparator()(s1, s2), 0);
    ColorItem red;
    ColorItem blue;
    red.setColor(QColor(255, 0, 0));
    blue.setColor(QColor(0, 0, 255));
    EXPECT_GT(red.getComparator()(red, blue), 0);
    // A NaN gives 1 on either side, so threeWay alone is no consistent order once a NaN takes
    // part. RowLess has to rank such cells itself, which the tests below check.
    EXPECT_EQ(threeWay(std::nan(""), 1.0), 1);
    EXPECT_EQ(threeWay(1.0, std::nan("")), 1);
    EXPECT_EQ(threeWay(QStringLiteral("a"), QStringLiteral("b")), -1);
    EXPECT_EQ(threeWay(2u, 1u), 1);

    // Age 0 after a change, one step per delayed redraw, up to 3.
    EXPECT_EQ(a.changeAge(), 0);
    // The result is true for the first two steps and false from the third on, when the age has
    // reached its end; a fourth call changes nothing.
    EXPECT_TRUE(a.stepAge(true));
    EXPECT_TRUE(a.stepAge(true));
    EXPECT_FALSE(a.stepAge(true));
    EXPECT_FALSE(a.stepAge(true));
    EXPECT_EQ(a.changeAge(), 3);
}

TEST(GridItemsTest, HeaderSortMarks)
{
    struct Case
    {
        int before, after;
    };
    // A mark of 2 goes to 0 on the first toggle, and from then on toggles swap 0 and 1. A mark of
    // 3 is fixed: setSortMark refuses to replace it and toggleSort leaves it alone.
    for (const Case c : std::vector<Case> {{2, 0}, {0, 1}, {1, 0}, {3, 3}}) {
        HeaderItem header;
        header.setSortMark(c.before);
        if (c.before == 3)
            EXPECT_FALSE(header.setSortMark(1));
        header.toggleSort();
        EXPECT_EQ(header.sortMark(), c.after) << "from " << c.before;
    }
}

// Makes a row just long enough to hold the cell at the given position. The default, 1, is the
// column that the RowLess objects in these tests compare, so a row of length 0 or 1 lacks it.
GridRowPtr rowWith(const BaseItemPtr &cell, int column = 1)
{
    auto row = std::make_shared<GridRow>(static_cast<std::size_t>(column + 1));
    (*row)[static_cast<std::size_t>(column)] = cell;
    return row;
}

// The reference result: a plain stable sort by RowLess on column 1, order 0 ascending and 1
// descending. The rows are taken by value, so the caller's list keeps its first order for
// comparison.
std::vector<GridRowPtr> sorted(std::vector<GridRowPtr> rows, int order)
{
    std::stable_sort(rows.begin(), rows.end(), RowLess {order, 1});
    return rows;
}

TEST(GridItemsTest, RowLessPutsEmptiesLastBothWays)
{
    auto priced = [](double v) {
        auto item = std::make_shared<ColorPriceItem>();
        item->setPrice(v, 0, 2);
        return item;
    };
    const GridRowPtr three = rowWith(priced(3));
    const GridRowPtr one = rowWith(priced(1));
    const GridRowPtr fresh = rowWith(std::make_shared<ColorPriceItem>());
    const GridRowPtr null = rowWith(nullptr);
    // Exactly as long as the column position: it lacks the column.
    const GridRowPtr shortRow = std::make_shared<GridRow>(1);
    const GridRowPtr nan = rowWith(priced(std::nan("")));
    const std::vector<GridRowPtr> rows = {shortRow, nan, three, null, fresh, one};
    // The cells without a usable number keep one fixed rank among themselves: NaN, never valued,
    // null, missing column. The input has them in another order, so a stable sort that took them
    // for equal would not give this result.
    EXPECT_EQ(sorted(rows, 0), (std::vector<GridRowPtr> {one, three, nan, fresh, null, shortRow}));
    EXPECT_EQ(sorted(rows, 1), (std::vector<GridRowPtr> {three, one, nan, fresh, null, shortRow}));
    // After a reset a cell sorts as valued (0).
    fresh->at(1)->reset();
    // The list shares its rows with fresh, so the reset is seen through it too. As 0 the cell now
    // comes before 1 and 3.
    EXPECT_EQ(sorted(rows, 0).front(), fresh);
    // Different kinds by type id.
    auto text = std::make_shared<CommonItem>();
    text->setData(QStringLiteral("x"));
    const GridRowPtr textRow = rowWith(text);
    // Here and in the next check the row expected in front goes in last, so a tie kept in input
    // order would fail.
    EXPECT_EQ(sorted({three, textRow}, 0).front(), textRow);
    EXPECT_EQ(sorted({textRow, three}, 1).front(), three);
    // An incomplete difference ranks as no value, whichever side it is on.
    auto partial = std::make_shared<DiffItem>();
    partial->setValue(1);
    // Both halves are set before the reset, so it is the reset that makes the difference
    // incomplete. Unlike the price cell above, it then ranks as empty and not as 0, and stays
    // behind the whole one in both orders.
    partial->setReference(2);
    partial->reset();
    auto whole = std::make_shared<DiffItem>();
    whole->setValue(1);
    whole->setReference(5);
    const GridRowPtr partialRow = rowWith(partial);
    const GridRowPtr wholeRow = rowWith(whole);
    EXPECT_EQ(sorted({partialRow, wholeRow}, 0).front(), wholeRow);
    EXPECT_EQ(sorted({partialRow, wholeRow}, 1).front(), wholeRow);
}

// Random rows of every awkward kind: the ordering must be a strict weak
// ordering (irreflexive, asymmetric, transitive, incomparability
// transitive), so that sorting is defined and a stable sort keeps equal
// rows in their order.
TEST(GridItemsTest, RowLessIsAStrictWeakOrderingOverRandomRows)
{
    // The seed is fixed, and the values are drawn with % instead of a library distribution, so a
    // failing round comes back on the next run.
    std::mt19937 random(20261214);
    auto makeRow = [&random]() -> GridRowPtr {
        const int kind = static_cast<int>(random() % 9);
        // 2 is listed twice to make ties likely; NaN, infinity and 2e160 are the values that a
        // plain comparison or a validity limit could treat differently.
        const double values[]
            = {1, 2, 2, 3, std::nan(""), std::numeric_limits<double>::infinity(), 2e160, -1};
        const double value = values[random() % 8];
        switch (kind) {
        case 0:
            // Length 0 or 1: both lack position 1, the sorted column.
            return std::make_shared<GridRow>(random() % 2); // short
        case 1:
            return rowWith(nullptr);
        case 2:
            return rowWith(std::make_shared<ColorPriceItem>()); // never valued
        case 3: {
            // Each half is set or left out on its own, so the item may have neither, one or both,
            // and one in three is then reset.
            auto item = std::make_shared<DiffItem>();
            if (random() % 2)
                item->setValue(value);
            if (random() % 2)
                item->setReference(1);
            if (random() % 3 == 0)
                item->reset();
            return rowWith(item);
        }
        case 4: {
            auto item = std::make_shared<CommonItem>();
            // Only three texts exist, so equal text cells are frequent.
            item->setData(QString::number(random() % 3));
            return rowWith(item);
        }
        case 5: {
            auto item = std::make_shared<ColorRateItem>();
            item->setRate(value);
            return rowWith(item);
        }
        // Kinds 6, 7 and 8 end up here, so about a third of the rows are price cells and numbers
        // meet each other often.
        default: {
            auto item = std::make_shared<ColorPriceItem>();
            item->setPrice(value, 0, 2);
            if (random() % 5 == 0)
                item->reset();
            return rowWith(item);
        }
        }
    };
    for (int round = 0; round < 10; ++round) {
        std::vector<GridRowPtr> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back(makeRow());
        for (int order = 0; order < 2; ++order) {
            const RowLess less {order, 1};
            auto equivalent
                = [&](const GridRowPtr &a, const GridRowPtr &b) { return !less(a, b) && !less(b, a); };
            for (const auto &a : rows) {
                ASSERT_FALSE(less(a, a));
                for (const auto &b : rows) {
                    if (less(a, b))
                        ASSERT_FALSE(less(b, a));
                    for (const auto &c : rows) {
                        if (less(a, b) && less(b, c))
                            ASSERT_TRUE(less(a, c));
                        // This is the rule that a careless NaN breaks: if NaN tied with every
                        // number, 1 would tie with NaN and NaN with 3, yet 1 is less than 3, and
                        // the sorted order would depend on the input.
                        if (equivalent(a, b) && equivalent(b, c))
                            ASSERT_TRUE(equivalent(a, c));
                    }
                }
            }
            // Stable: equivalent rows keep their first order.
            const std::vector<GridRowPtr> result = sorted(rows, order);
            std::vector<GridRowPtr> fast = rows;
            stableSortRows(fast, order, 1);
            // The lists hold shared pointers, so this compares which row stands where, not what it
            // shows; two equal rows swapped would fail.
            ASSERT_EQ(fast, result);
            for (std::size_t i = 0; i + 1 < result.size(); ++i) {
                ASSERT_FALSE(less(result[i + 1], result[i]));
                if (equivalent(result[i], result[i + 1])) {
                    // Each row was allocated on its own, so a search by pointer finds its one
                    // place in the input.
                    const auto first = std::find(rows.begin(), rows.end(), result[i]);
                    const auto second = std::find(rows.begin(), rows.end(), result[i + 1]);
                    ASSERT_LT(first, second);
                }
            }
        }
    }
}

// The grid's sort compares plain numbers when the column holds one kind of
// number; it must give exactly the rows' stable order by RowLess.
TEST(GridItemsTest, NumericSortMatchesRowLess)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<GridRowPtr> rows;
        for (int i = 0; i < 64; ++i) {
            const int kind = static_cast<int>(random() % 10);
            if (kind == 0) {
                rows.push_back(rowWith(nullptr));
            } else if (kind == 1) {
                rows.push_back(std::make_shared<GridRow>(1));
            } else {
                // Apart from null and missing cells the column holds price items only, the one
                // kind of number that the quick comparison needs. Kind 2 stays without a value, so
                // that empties are mixed in.
                auto item = std::make_shared<ColorPriceItem>();
                const double values[] = {1, 2, 2, -3, std::nan(""), 2e160, 0};
                if (kind != 2)
                    item->setPrice(values[random() % 7], 0, 2);
                rows.push_back(rowWith(item));
            }
        }
        for (int order = 0; order < 2; ++order) {
            std::vector<GridRowPtr> fast = rows;
            stableSortRows(fast, order, 1);
            // The pointers must match one by one, ties and empties included, in both orders.
            ASSERT_EQ(fast, sorted(rows, order)) << "round " << round << " order " << order;
        }
    }
}

} // namespace
