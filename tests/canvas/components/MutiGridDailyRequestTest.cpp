// A grid column filled from two day-bar answers: only codes both answered,
// the built-in price, change and rate columns, expressions with every digit,
// and descriptions or answers that do not fit writing nothing.
#include "canvas/components/MutiGridDailyRequest.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "FakeQuoteDataMgr.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/manager/DataManager.h"

namespace {

using canvas::components::MutiGridDailyRequest;
using canvas::grid::GridCtrl;
using canvas::manager::BrowseColumnDesc;
using canvas::manager::DataManager;
using ui::manager::DailyRows;

// Runs a grid column built from two day-bar requests and reads back the cells it writes, with a
// fake standing in for the quote side. The fixture prepares a grid with four column ids, make()
// configures both requests from a column description and issues them, answer() hands rows straight
// to the column under one request's id, and cell() looks up the result. Issuing comes before
// answering, because answers are matched by request id. Grid and owner belong to the fixture, so
// they outlast the request under test.
struct GridOwner : canvas::command::INotify
{
    void notify() override { }
};

class MutiGridDailyRequestTest : public testing::Test
{
protected:
    // Ids 1, 2 and 7 receive the price, change and rate cells in the tests below; 50 serves the
    // columns described purely by expressions. The grid is new for each test, while the data
    // manager is the process-wide one and has to be pointed at the fake again.
    void SetUp() override
    {
        quotes().setDays(kxtest::weekdays(QDate(2012, 1, 2), QDate(2012, 2, 15)));
        DataManager::getInstance().setQuoteDataMgr(&quotes());
        m_grid = std::make_shared<GridCtrl>();
        for (const int id : {1, 2, 7, 50}) {
            canvas::gridItem::HeaderItem header;
            header.setTitle(QStringLiteral("列"), 60);
            header.setId(id);
            m_grid->addColumn(header);
        }
        m_grid->rebuildColumns();
    }

    // Static because the data manager singleton keeps the pointer it is given; a fake owned by one
    // fixture would leave it dangling after that test.
    static kxtest::FakeQuoteDataMgr &quotes()
    {
        static kxtest::FakeQuoteDataMgr fake;
        return fake;
    }

    // A column over two answers: the current value and the previous close.
    static BrowseColumnDesc column(int id, int type, std::vector<std::string> exprs,
                                   std::vector<std::vector<canvas::manager::IntPair>> fields)
    {
        // With the two field lists most tests pass, {0,0} gives the first expression the first
        // answer's value and {1,1} gives the second expression the second answer's value.
        BrowseColumnDesc desc(id, "列", 60, 0, type);
        desc.exprs = std::move(exprs);
        desc.fields = std::move(fields);
        desc.digital = 2;
        return desc;
    }

    std::unique_ptr<MutiGridDailyRequest> make(const BrowseColumnDesc &desc)
    {
        auto request = std::make_unique<MutiGridDailyRequest>(m_owner, m_grid, desc);
        // Both requests are set up whatever the description uses, so a description with a single
        // expression still waits on two ids. The codes asked for are not what limits the rows: the
        // tests answer with other codes too.
        for (int i = 0; i < 2; ++i) {
            request->requestAt(i).setParam(2, "SH", nullptr);
            request->requestAt(i).setCodes({"600000", "600004"});
            request->requestAt(i).addSubRequest(i == 0 ? 1 : 20001, 1, 0, false);
        }
        request->request();
        return request;
    }

    static void answer(MutiGridDailyRequest &request, int index, const DailyRows &rows)
    {
        // Skips the data manager and calls the column directly, so the test decides which of the
        // two answers comes first.
        request.onDailyData(request.requestAt(index).requestId(), 0, rows);
    }

    // Null covers three outcomes: no row for the code, no cell in that column, or a cell of
    // another type than Item. The 1 in the row key is the number that goes with market "SH".
    template<typename Item> std::shared_ptr<Item> cell(const std::string &code, int column) const
    {
        const int row = m_grid->findRow({1, code});
        if (row < 0)
            return nullptr;
        return std::dynamic_pointer_cast<Item>(m_grid->cellAt(row, m_grid->getColumnPos(column)));
    }

    std::shared_ptr<GridOwner> m_owner = std::make_shared<GridOwner>();
    std::shared_ptr<GridCtrl> m_grid;
};

TEST_F(MutiGridDailyRequestTest, OnlyCodesEveryAnswerHoldsAreWritten)
{
    const auto request = make(column(1, 1, {"", ""}, {{{0, 0}}, {{1, 1}}}));
    // The second request is answered first, to show that order does not matter and that a lone
    // answer leaves the grid without rows.
    answer(*request, 1, {{"600000", {QVariant(10.0)}}, {"600004", {QVariant(20.0)}}});
    EXPECT_EQ(m_grid->rowCount(), 0);
    // 600000 is in both answers and gets a cell with value 10.5 and reference 10.0. 600001 is
    // missing from the second answer and 600004 from the first, so neither gets a row.
    answer(*request, 0, {{"600000", {QVariant(10.5)}}, {"600001", {QVariant(7.0)}}});
    ASSERT_TRUE(cell<canvas::gridItem::ColorPriceItem>("600000", 1));
    EXPECT_DOUBLE_EQ(cell<canvas::gridItem::ColorPriceItem>("600000", 1)->value(), 10.5);
    EXPECT_DOUBLE_EQ(cell<canvas::gridItem::ColorPriceItem>("600000", 1)->reference(), 10.0);
    EXPECT_EQ(m_grid->findRow({1, "600001"}), -1);
    EXPECT_EQ(m_grid->findRow({1, "600004"}), -1);
}

TEST_F(MutiGridDailyRequestTest, BuiltInChangeAndRateColumns)
{
    struct Case
    {
        double value;
        double close;
        bool written;
        // In percent, unlike the rate cell, which holds the plain ratio: 10.5 over 10.0 gives a
        // change of 5 and a rate of 0.05.
        double change;
        // 134 goes with a rise and also with an unchanged price, 133 with a fall.
        int image;
    };
    const std::vector<Case> cases {{10.5, 10.0, true, 5, 134},
                                   {9.5, 10.0, true, -5, 133},
                                   {10.0, 10.0, true, 0, 134},
                                   // No previous close: no change at all, rather than an infinite one.
                                   {10.0, 0.0, false, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The grid is shared by the cases; without clearing, a row of the case before would make
        // the last case look written.
        m_grid->clear();
        auto desc = column(2, 3, {"", ""}, {{{0, 0}}, {{1, 1}}});
        // One description fills two columns: its own, id 2, and the linked rate column, id 7.
        desc.linked = {7};
        const auto request = make(desc);
        answer(*request, 0, {{"600000", {QVariant(c.value)}}});
        answer(*request, 1, {{"600000", {QVariant(c.close)}}});
        const auto change = cell<canvas::gridItem::DoubleTagItem>("600000", 2);
        const auto rate = cell<canvas::gridItem::ColorRateItem>("600000", 7);
        ASSERT_EQ(change != nullptr, c.written);
        // The linked rate column follows.
        ASSERT_EQ(rate != nullptr, c.written);
        if (!c.written)
            continue;
        // Tolerances are needed since 10.5 / 10.0 - 1 is not exactly 0.05 in binary floating
        // point.
        EXPECT_NEAR(rate->value(), c.value / c.close - 1, 1e-12);
        EXPECT_NEAR(change->value(), c.change, 1e-9);
        EXPECT_EQ(change->imageId(), c.image);
    }
}

TEST_F(MutiGridDailyRequestTest, ExpressionsAndDescriptionsThatDoNotFit)
{
    struct Case
    {
        const char *name;
        BrowseColumnDesc desc;
        bool written;
        double value;
        double reference;
    };
    // In the first case 123456789 - 123456780 must give 9; formatted with six significant digits
    // both would read 1.23457e+08 and the difference would be 0. A price without a second
    // expression is still written, with reference 0, whereas a change without one is not.
    const std::vector<Case> cases {
        // Large amounts keep every digit through the template.
        {"difference of amounts", column(50, 3, {"%1%-%2%"}, {{{0, 0}, {1, 1}}}), true, 9, 0},
        {"price with one expression", column(1, 1, {""}, {{{0, 0}}}), true, 123456789, 0},
        {"value index out of range", column(50, 3, {""}, {{{0, 5}}}), false, 0, 0},
        {"expression beyond the fields", column(50, 3, {"", "%1%"}, {{{0, 0}}}), false, 0, 0},
        {"template wanting a third value", column(50, 3, {"%1%+%3%"}, {{{0, 0}, {1, 1}}}), false, 0, 0},
        {"change with one expression", column(2, 3, {""}, {{{0, 0}}}), false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_grid->clear();
        const auto request = make(c.desc);
        answer(*request, 0, {{"600000", {QVariant(123456789.0)}}});
        answer(*request, 1, {{"600000", {QVariant(123456780.0)}}});
        // Chosen by column id because column 1 holds a price item, the only kind here whose
        // reference is checked.
        if (c.desc.id == 1) {
            const auto price = cell<canvas::gridItem::ColorPriceItem>("600000", 1);
            ASSERT_TRUE(price);
            EXPECT_DOUBLE_EQ(price->value(), c.value);
            EXPECT_DOUBLE_EQ(price->reference(), c.reference);
            continue;
        }
        const auto item = cell<canvas::gridItem::DoubleTagItem>("600000", c.desc.id);
        ASSERT_EQ(item != nullptr, c.written);
        if (item)
            EXPECT_DOUBLE_EQ(item->value(), c.value);
    }
}

} // namespace
