// Every column a browse page shows by default or offers to add, filled over
// the real commander from the local market: each cell holds the value the
// market computes for its stock, and the price-like cells are coloured
// against the right reference.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/grid/BaseItem.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/SecurityCodes.h"

namespace {

using canvas::browse::BrowseList;
using canvas::grid::BrowseDefManager;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// One stock's values as the market holds them today.
struct Quote
{
    double price, volume, amount, average, open, high, low;
    double preClose, limitUp, limitDown, totalShares, floatShares;
};

// The column, the value its cell must hold and, for a cell coloured against
// a reference, that reference (NaN: the cell has none).
struct ColumnCase
{
    int id;
    std::function<double(const Quote &)> value;
    std::function<double(const Quote &)> reference;
};

double none(const Quote &)
{
    return std::nan("");
}
double preClose(const Quote &q)
{
    return q.preClose;
}
double zero(const Quote &)
{
    return 0;
}

const std::vector<ColumnCase> &columnCases()
{
    static const std::vector<ColumnCase> cases = {
        {1, [](const Quote &q) { return q.price; }, preClose},
        {2, [](const Quote &q) { return q.price / q.preClose * 100 - 100; }, none},
        {8, [](const Quote &q) { return q.price - q.preClose; }, zero},
        {9, [](const Quote &q) { return q.open; }, preClose},
        {10, [](const Quote &q) { return q.high; }, preClose},
        {11, [](const Quote &q) { return q.low; }, preClose},
        {12, [](const Quote &q) { return q.preClose; }, none},
        {13, [](const Quote &q) { return q.volume; }, none},
        {14, [](const Quote &q) { return q.amount; }, none},
        {15, [](const Quote &q) { return q.average; }, preClose},
        {16, [](const Quote &q) { return q.volume / q.floatShares; }, none},
        {17, [](const Quote &q) { return (q.high - q.low) / q.preClose; }, none},
        {18, [](const Quote &q) { return q.limitUp; }, none},
        {19, [](const Quote &q) { return q.limitDown; }, none},
        {20, [](const Quote &q) { return q.totalShares; }, none},
        {21, [](const Quote &q) { return q.floatShares; }, none},
        {22, [](const Quote &q) { return q.price * q.totalShares; }, none},
    };
    return cases;
}

class BrowseColumnsDataPathTest : public kxtest::BrowseSessionTest
{
protected:
    double marketNumber(int meta, int field, const std::string &code) const
    {
        const boost::any value = m_peer->dayBarValue(meta, field, code, m_today);
        if (value.type() == typeid(double))
            return boost::any_cast<double>(value);
        if (value.type() == typeid(float))
            return boost::any_cast<float>(value);
        if (value.type() == typeid(int))
            return boost::any_cast<int>(value);
        if (value.type() == typeid(qint64))
            return double(boost::any_cast<qint64>(value));
        ADD_FAILURE() << "meta " << meta << " field " << field << " of " << code << " is no number";
        return std::nan("");
    }

    Quote quote(const std::string &market, const std::string &code) const
    {
        Quote q {};
        q.price = marketNumber(1, 1, code);
        q.volume = marketNumber(1, 2, code);
        q.amount = marketNumber(1, 3, code);
        q.average = marketNumber(1, 4, code);
        q.open = marketNumber(1, 5, code);
        q.high = marketNumber(1, 6, code);
        q.low = marketNumber(1, 7, code);
        q.preClose = marketNumber(20001, 1, code);
        q.limitUp = marketNumber(20001, 2, code);
        q.limitDown = marketNumber(20001, 3, code);
        // The total shares are the stock's, not its price path's.
        q.totalShares = std::nan("");
        for (const kxpeer::SyntheticStock &stock : m_peer->market().stocks(market)) {
            if (stock.code == code)
                q.totalShares = stock.totalShares;
        }
        q.floatShares = marketNumber(20001, 7, code);
        return q;
    }

    static std::shared_ptr<canvas::gridItem::BaseItem> cell(const BrowseList &list, int row, int columnId)
    {
        return list.cellAt(row, list.getColumnPos(columnId));
    }
};

TEST_F(BrowseColumnsDataPathTest, EveryOfferedAndDefaultColumnShowsTheMarketsValue)
{
    const BrowseDefManager &defs = BrowseDefManager::instance();
    // The columns of both lists, each once; the text columns (row number,
    // code, name) are not filled from quote data.
    std::set<int> listed;
    for (const int listId : {-1, -2}) {
        ASSERT_FALSE(defs.getColumn(listId).data.empty()) << listId;
        for (const int id : defs.getColumn(listId).data.front())
            listed.insert(id);
    }
    for (const int text : {0, 3, 4, 5})
        listed.erase(text);
    std::set<int> tabled;
    for (const ColumnCase &c : columnCases())
        tabled.insert(c.id);
    ASSERT_EQ(listed, tabled) << "a listed column without a case, or a case for no listed column";

    // All columns side by side and none scrolled away, so every one is asked
    // for; sorted by the change rate as the browse page is.
    std::vector<int> ids = {0, 4, 5, 1, 2};
    for (const int id : listed) {
        if (id != 1 && id != 2)
            ids.push_back(id);
    }
    auto list = std::make_shared<BrowseList>();
    list->setPage(std::make_shared<kxtest::FixedPage>(1001));
    list->setColumns(ids, 132, 32, 28);
    list->setSort(4, 1);
    host(list, QSize(2000, 300));
    list->setSector("S_HS_A");
    list->activate();

    // A few rows at the top, of both markets once sorted.
    constexpr int kRows = 5;
    // The columns some of these rows have no value in yet.
    auto unfilled = [&] {
        std::set<int> empty;
        for (int r = 0; r < kRows; ++r) {
            for (const ColumnCase &c : columnCases()) {
                const auto item = r < list->rowCount() ? cell(*list, r, c.id) : nullptr;
                if (!item || item->hasNoValue())
                    empty.insert(c.id);
            }
        }
        return empty;
    };
    waitUntil([&] { return unfilled().empty(); });
    ASSERT_EQ(unfilled(), std::set<int>()) << "columns whose first rows never received data";

    for (int r = 0; r < kRows; ++r) {
        const auto key = list->getRowKey(r);
        const std::string market = key.first == 1 ? "SH" : "SZ";
        const Quote q = quote(market, key.second);
        const int pricePrecision
            = utils::getPricePrecision(QString::fromStdString(market), QString::fromStdString(key.second));
        for (const ColumnCase &c : columnCases()) {
            SCOPED_TRACE(testing::Message() << "column " << c.id << " of " << market << key.second);
            const canvas::manager::BrowseColumnDesc &desc = defs.getColumn(c.id);
            const auto item = cell(*list, r, c.id);
            ASSERT_TRUE(item);
            const double expected = c.value(q);
            double shown = std::nan("");
            double reference = std::nan("");
            if (const auto price = std::dynamic_pointer_cast<canvas::gridItem::ColorPriceItem>(item)) {
                shown = price->value();
                reference = price->reference();
            } else if (const auto number = std::dynamic_pointer_cast<canvas::gridItem::DoubleTagItem>(item)) {
                shown = number->value();
            } else {
                ADD_FAILURE() << "cell of type " << item->getType() << " holds no number";
                continue;
            }
            EXPECT_NEAR(shown, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
            const double wantReference = c.reference(q);
            if (std::isnan(wantReference))
                EXPECT_TRUE(std::isnan(reference)) << "a number cell, not a coloured one";
            else
                EXPECT_NEAR(reference, wantReference, 1e-9 * std::max(1.0, std::fabs(wantReference)));

            // What the user reads: the market's value in the column's form.
            QString text;
            if (c.id == 1) {
                utils::formatFixed(expected, text, pricePrecision);
            } else if (c.id == 2) {
                utils::formatWithUnit(expected, text, 2);
                text += QLatin1Char('%');
            } else {
                desc.formatter(expected, text, desc.digital == -2 ? pricePrecision : desc.digital);
            }
            item->update();
            EXPECT_EQ(item->text().toStdString(), text.toStdString());
        }
    }
}

} // namespace
