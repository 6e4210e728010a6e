// The browse list over the real commander and the local market: the rows of
// a sector, the sort column's data for every row by sector, the other
// columns' data for the rows in view only, and what scrolling and sorting
// ask again.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <QApplication>
#include <QTest>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "support/TimerOrder.h"
#include "support/CapturingAppender.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/PowerStockList.h"
#include "canvas/button/CheckButton.h"
#include "canvas/components/MutiGridDailyRequest.h"
#include "canvas/grid/BaseItem.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/ScrollBarCanvas.h"
#include "canvas/popview/SelectView.h"
#include "canvas/popview/TipView.h"
#include "ui/manager/Formatting.h"

namespace {

using canvas::browse::BrowseList;
using canvas::browse::StockPair;
using canvas::browse::StockPairs;
using kxpeer::MarketPeer;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kPriceColumn = 1;
constexpr int kOpenColumn = 9;
constexpr int kVolumeColumn = 13;

class BrowseListTest : public kxtest::BrowseSessionTest
{
protected:
    // A list as the browse window makes it, with the default columns,
    // sorted by the change rate (position 4), shown and active.
    std::shared_ptr<BrowseList> makeList(const QSize &size = QSize(1000, 600))
    {
        auto list = std::make_shared<BrowseList>();
        list->setPage(std::make_shared<kxtest::FixedPage>(1001));
        list->setColumns(canvas::grid::BrowseDefManager::instance().getColumn(-1).data.front(), 132, 32, 28);
        list->setSort(4, 1);
        host(list, size);
        return list;
    }

    std::vector<MarketPeer::QuoteRequest> requestsSince(std::size_t from) const
    {
        const auto all = m_peer->quoteRequests();
        return std::vector<MarketPeer::QuoteRequest>(all.begin() + std::min(from, all.size()), all.end());
    }

    static bool isSectorRequest(const MarketPeer::QuoteRequest &r)
    {
        return r.codes.size() == 1 && r.codes[0].size() == 6 && r.codes[0][0] == 'S';
    }

    // Waits until the peer has seen the day requests of the list and then
    // for a while longer, so nothing still on its way is missed.
    std::vector<MarketPeer::QuoteRequest> settle(std::size_t from)
    {
        std::size_t seen = 0;
        for (int quiet = 0; quiet < 3;) {
            QTest::qWait(100);
            const std::size_t now = requestsSince(from).size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        return requestsSince(from);
    }

    static std::string cellText(const BrowseList &list, int row, int columnId)
    {
        const auto item = list.cellAt(row, list.getColumnPos(columnId));
        if (!item)
            return std::string();
        // A cell writes its text when it is painted or asked to.
        item->update();
        return item->text().toStdString();
    }

    std::string peerPrice(const std::string &code, int field) const
    {
        const boost::any value = m_peer->dayBarValue(1, field, code, m_today);
        double number = 0;
        if (value.type() == typeid(double))
            number = boost::any_cast<double>(value);
        else if (value.type() == typeid(float))
            number = boost::any_cast<float>(value);
        QString text;
        utils::formatFixed(number, text, 2);
        return text.toStdString();
    }
};

TEST_F(BrowseListTest, AllSharesAreRequestedBySectorThenTheRowsInViewByCode)
{
    auto list = makeList();
    const std::size_t before = m_peer->quoteRequests().size();
    list->setSector("S_HS_A");
    list->activate();

    // Every share of both lists has a name here, so each has its row.
    StockPairs expected = shares("SH");
    const StockPairs sz = shares("SZ");
    expected.insert(expected.end(), sz.begin(), sz.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list->sortedRowStocks(), expected);

    // The sort column (涨跌幅, filled by the price request) for all rows by
    // sector; the other columns once the sorted rows are in view.
    ASSERT_TRUE(waitUntil([&] { return !cellText(*list, 0, kOpenColumn).empty(); }));
    const auto requests = settle(before);
    std::set<std::pair<std::string, std::string>> sectorRequests;
    std::set<int> codeListMetas;
    std::set<StockPair> openAskedFor;
    const StockPairs rows = list->requestedRows();
    ASSERT_FALSE(rows.empty());
    const std::size_t inView = std::size_t(list->visibleRows().second - list->visibleRows().first + 1);
    EXPECT_EQ(rows, list->rowStocksAround(BrowseList::kRowMargin));
    for (const auto &r : requests) {
        if (isSectorRequest(r)) {
            sectorRequests.emplace(r.market, r.codes[0]);
            EXPECT_EQ(std::make_pair(r.meta, r.field), std::make_pair(1, 1)) << r.market;
            continue;
        }
        if (r.meta != 1)
            continue;
        codeListMetas.insert(r.field);
        // Only the rows in view and their margin: those of the final order,
        // or of an order between the two markets' sort answers.
        EXPECT_LE(r.codes.size(), inView + 2 * BrowseList::kRowMargin) << r.market << " " << r.field;
        if (r.field == 5) {
            for (const std::string &code : r.codes)
                openAskedFor.emplace(r.market, code);
        }
    }
    EXPECT_EQ(sectorRequests,
              (std::set<std::pair<std::string, std::string>> {{"SH", "S00764"}, {"SZ", "S00930"}}));
    EXPECT_TRUE(codeListMetas.count(5)) << "今开";
    EXPECT_TRUE(codeListMetas.count(2)) << "成交量";
    for (const StockPair &row : rows)
        EXPECT_TRUE(openAskedFor.count(row)) << row.second;
    EXPECT_LT(openAskedFor.size(), expected.size() / 2);

    // The cells hold the market's values: prices of every row, the opening
    // price of the rows around the view (and of none never asked for).
    ASSERT_TRUE(waitUntil([&] {
        for (int r = list->visibleRows().first; r <= list->visibleRows().second; ++r) {
            if (cellText(*list, r, kOpenColumn).empty())
                return false;
        }
        return true;
    }));
    int compared = 0;
    for (int r = 0; r < list->rowCount(); ++r) {
        const auto key = list->getRowKey(r);
        if (key.first != 1)
            continue;
        EXPECT_EQ(cellText(*list, r, kPriceColumn), peerPrice(key.second, 1)) << key.second;
        const bool around = std::binary_search(rows.begin(), rows.end(), StockPair("SH", key.second));
        if (around)
            EXPECT_EQ(cellText(*list, r, kOpenColumn), peerPrice(key.second, 5)) << key.second;
        else if (!openAskedFor.count(StockPair("SH", key.second)))
            EXPECT_EQ(cellText(*list, r, kOpenColumn), "") << key.second;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST_F(BrowseListTest, ScrollingPastTheMarginAsksForTheOtherColumnsOnly)
{
    auto list = makeList();
    list->setSector("S_HS_A");
    list->activate();
    ASSERT_TRUE(waitUntil([&] { return !cellText(*list, 0, kOpenColumn).empty(); }));
    std::size_t before = settle(0).size();
    ASSERT_TRUE(list->hasScrollBar(1));
    const int rowHeight = list->rowHeight();

    // As the user's scrolling does: the bar moves and tells the grid.
    auto scrollBy = [&](int rows) {
        list->scrollBar(1)->setValue(list->scrollBar(1)->value() + rows * rowHeight);
        list->slotScrollPos(1, list->scrollBar(1)->value());
    };
    // Within the margin: the rows in view were all asked for.
    scrollBy(5);
    EXPECT_TRUE(settle(before).empty());

    // Past it: the rows now in view, for the columns other than the sort's.
    const StockPairs oldRows = list->requestedRows();
    auto sortRequests = [&] {
        std::vector<const void *> kept;
        for (const auto &entry : list->gridRequests()) {
            if (entry.columnId == kPriceColumn)
                kept.push_back(entry.request.get());
        }
        return kept;
    };
    const auto sortBefore = sortRequests();
    ASSERT_EQ(sortBefore.size(), 2u);
    scrollBy(60);
    const auto requests = settle(before);
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(list->requestedRows(), oldRows);
    const StockPairs rows = list->requestedRows();
    for (const auto &r : requests) {
        EXPECT_FALSE(isSectorRequest(r)) << r.market << " " << r.meta << "," << r.field;
        EXPECT_LE(r.codes.size(), rows.size());
        for (const std::string &code : r.codes)
            EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), StockPair(r.market, code))) << code;
    }
    // The sort's requests (by sector, one per market) are left alone.
    EXPECT_EQ(sortRequests(), sortBefore);
    const int firstVisible = list->visibleRows().first;
    ASSERT_TRUE(waitUntil([&] { return !cellText(*list, firstVisible, kOpenColumn).empty(); }));
}

TEST_F(BrowseListTest, SortingBySameRequestColumnAsksForNothingAllRowsAndAnotherColumnDoes)
{
    auto list = makeList();
    list->setSector("S_HS_A");
    list->activate();
    ASSERT_TRUE(waitUntil([&] { return !cellText(*list, 0, kOpenColumn).empty(); }));
    const std::size_t before = settle(0).size();

    // 价格 shares its request column with 涨跌幅, the old sort.
    const int previous = list->sortColumn();
    list->setSort(list->getColumnPos(kPriceColumn), 1);
    emit list->sigSortchange(previous);
    for (const auto &r : settle(before))
        EXPECT_FALSE(isSectorRequest(r)) << r.market << " " << r.meta << "," << r.field;
    // Sorted by price now.
    std::vector<double> prices;
    for (int r = 0; r < 20; ++r)
        prices.push_back(std::stod(cellText(*list, r, kPriceColumn)));
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end())
                || std::is_sorted(prices.rbegin(), prices.rend()));

    // 成交量 has a request column of its own: asked for all rows by sector.
    const std::size_t next = m_peer->quoteRequests().size();
    const int pricePosition = list->sortColumn();
    list->setSort(list->getColumnPos(kVolumeColumn), 1);
    emit list->sigSortchange(pricePosition);
    std::set<std::string> markets;
    for (const auto &r : settle(next)) {
        if (isSectorRequest(r) && r.meta == 1 && r.field == 2)
            markets.insert(r.market);
    }
    EXPECT_EQ(markets, (std::set<std::string> {"SH", "SZ"}));
}

TEST_F(BrowseListTest, ShortDataGroupRequestsNothing)
{
    canvas::manager::BrowseColumnDesc shortGroup(9001, "短", 60, 0x82, 3);
    shortGroup.requestcol = 9001;
    shortGroup.data = {{1, 5, 0, -1}, {1}};
    canvas::manager::BrowseColumnDesc fine(9002, "好", 60, 0x82, 3);
    fine.requestcol = 9002;
    fine.data = {{1, 5, 0, -1}};
    kxtest::LogCapture log;
    EXPECT_FALSE(BrowseList::hasUsableGroups(shortGroup, false));
    EXPECT_EQ(log.matching("Browse column 9001 not requested").size(), 1u);
    EXPECT_TRUE(BrowseList::hasUsableGroups(fine, false));
    canvas::grid::BrowseDefManager::instance().insert(shortGroup);
    auto list = makeList();
    list->showStocks({{"SH", shares("SH").front().second}});
    list->requestColumn(shortGroup, list->rowStocks(), list->rowStocks(), false);
    list->requestColumn(shortGroup, list->loadedStocks(), {{"SH", "S00764"}}, true);
    for (const auto &entry : list->gridRequests())
        EXPECT_NE(entry.columnId, 9001);
    // Logged once, not at every scroll.
    EXPECT_EQ(log.matching("Browse column 9001 not requested").size(), 1u);
}

// A list that counts its paints.
class PaintCountingList : public BrowseList
{
public:
    void paint() override
    {
        ++paints;
        BrowseList::paint();
    }
    int paints = 0;
};

// A pushed round reaches the window without the host's redraw tick (held
// off here): answers that land together are painted once, and at once.
TEST_F(BrowseListTest, PushedRoundIsPaintedOnceWithoutWaitingForTheRedrawTick)
{
    auto list = std::make_shared<PaintCountingList>();
    // Nor the highlight's own redraws.
    list->setDelayRedrawInterval(600000);
    list->setPage(std::make_shared<kxtest::FixedPage>(1001));
    list->setColumns(canvas::grid::BrowseDefManager::instance().getColumn(-1).data.front(), 132, 32, 28);
    list->setSort(4, 1);
    host(list, QSize(1000, 600));
    list->setSector("S_HS_A");
    list->activate();
    ASSERT_TRUE(waitUntil([&] { return !cellText(*list, 0, kOpenColumn).empty(); }));
    settle(0);
    canvas::WidgetCanvas::Timing timing = m_host->timing();
    timing.redrawInterval = 600000;
    m_host->setTiming(timing);
    EXPECT_TRUE(kxtest::runTimersDueWithin(50));

    // Three answers before the event loop runs: one paint.
    const int before = list->paints;
    list->notify();
    list->notify();
    list->notify();
    EXPECT_TRUE(kxtest::waitUntil([&] { return list->paints > before; }));
    EXPECT_TRUE(kxtest::runTimersDueWithin(50));
    EXPECT_EQ(list->paints, before + 1);
    EXPECT_FALSE(list->testFlag(canvas::Canvas::FlagDirty));

    // A round of the market: the rows in view show new prices, painted.
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (int r = 0; r < 10; ++r)
            rows.push_back(list->getRowKey(r).second + " " + cellText(*list, r, kPriceColumn));
        return rows;
    };
    const std::vector<std::string> old = shown();
    EXPECT_TRUE(kxtest::runTimersDueWithin(50));
    const int beforeRound = list->paints;
    m_peer->pushRound();
    EXPECT_TRUE(waitUntil([&] { return list->paints > beforeRound && shown() != old; }));
}

TEST_F(BrowseListTest, PowerListIgnoresTheListItShows)
{
    auto list = std::make_shared<canvas::browse::PowerStockList>();
    list->setPage(std::make_shared<kxtest::FixedPage>(1001));
    list->setColumns({4, 5, 1}, 132, 32, 28);
    host(list, QSize(600, 400));
    const StockPairs all = shares("SH");
    const StockPairs stocks(all.begin(), all.begin() + 5);
    list->setStocks(stocks);
    list->activate();
    ASSERT_EQ(list->rowCount(), 5);
    const std::size_t before = settle(0).size();
    const auto requests = list->gridRequests();
    list->setStocks(stocks);
    EXPECT_EQ(list->gridRequests().size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(list->gridRequests()[i].request, requests[i].request);
    EXPECT_TRUE(settle(before).empty());
}

// A movable column's title opens the column's menu under the pointer; shown
// elided, it also shows whole in a tool tip, as over any other grid's title,
// and a title shown whole closes the tip.
TEST_F(BrowseListTest, AnElidedTitleOfAMovableColumnShowsWholeInAToolTip)
{
    auto list = makeList();
    list->setStyleFlag(canvas::grid::GridCtrl::StyleMovableColumns, true);
    std::vector<int> movable;
    for (int p = list->lastFrozenColumn() + 1; p < static_cast<int>(list->headers().size()); ++p) {
        if (canvas::grid::BrowseDefManager::isMovableColumn(list->getColumnId(p)))
            movable.push_back(p);
    }
    ASSERT_GE(movable.size(), 2u);
    const int narrow = movable[0];
    const int whole = movable[1];
    list->setColumnWidth(narrow, 20);
    list->paint();
    ASSERT_TRUE(list->headers()[narrow]->isElided());
    ASSERT_FALSE(list->headers()[whole]->isElided());

    // The middle of a column's title.
    const int y = list->contentRect().top() + list->headerHeight() / 2;
    const auto titleOf = [&](int position) {
        int first = -1;
        int last = -1;
        for (int x = list->geometry().left(); x <= list->geometry().right(); ++x) {
            if (list->hitTestHeader(QPoint(x, y)) == position) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return QPoint((first + last) / 2, y);
    };
    const QPoint narrowTitle = titleOf(narrow);
    const QPoint wholeTitle = titleOf(whole);
    ASSERT_EQ(list->hitTestHeader(narrowTitle), narrow);
    ASSERT_EQ(list->hitTestHeader(wholeTitle), whole);
    const auto menuShown = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<canvas::popview::SelectView *>(widget) && widget->isVisible())
                return true;
        }
        return false;
    };

    // The hover comes after a pause of the pointer; under a loaded machine
    // it can come late, so each step waits for what the hover opens.
    QTest::mouseMove(m_host.get(), narrowTitle);
    ASSERT_TRUE(waitUntil([] { return kxtest::shownTip() != nullptr; }));
    EXPECT_EQ(kxtest::shownTip()->textButton()->text(), list->headers()[narrow]->text());
    EXPECT_TRUE(menuShown());

    // Moving off the title closes its menu at once; the hover over the next
    // title opens that title's menu, and with it the tip stays closed.
    QTest::mouseMove(m_host.get(), wholeTitle);
    EXPECT_TRUE(waitUntil([] { return kxtest::shownTip() == nullptr; }));
    EXPECT_TRUE(waitUntil(menuShown));
    EXPECT_EQ(kxtest::shownTip(), nullptr);
}

} // namespace
