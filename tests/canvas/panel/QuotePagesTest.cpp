// The quote pages in the main panel over the real commander logged in to the
// local market: what their charts hold is what the market holds, a stock
// switch leaves the new stock's subscriptions only, a held PageDown asks for
// the last stock only, and the pages' toggles, splitter and keys.
#include <algorithm>
#include <atomic>
#include <iomanip>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QTest>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "MarketSessionFixture.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/BaseBar.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/EditingPlate.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/MkIndexPanel.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
#include "kxlib/TimeHelpers.h"
#include "platform/KeyState.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SecurityCodes.h"

namespace {

using canvas::manager::DataManager;
using canvas::manager::StockSelection;
using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long long))
        return double(boost::any_cast<long long>(value));
    if (value.type() == typeid(double))
        return boost::any_cast<double>(value);
    return 0;
}

bool nearlyEqual(double a, double b)
{
    // Prices travel as single precision.
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(a));
}

class QuotePagesTest : public kxtest::LoggedInPagesTest
{
protected:
    QuotePagesTest() { installHistoryTable(); }

    void SetUp() override
    {
        LoggedInPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        openPanel();
    }

    std::shared_ptr<BasePanel> show(int pageId)
    {
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        auto page = m_panel->currentPage();
        EXPECT_EQ(page->pageIdOfPanel(), pageId);
        return page;
    }

    static const std::vector<canvas::index::IndexPoint> &points(const std::shared_ptr<BasePanel> &page)
    {
        return page->mainChart()->getMainIndex()->getDataSet(0).results;
    }

    std::string stockOf(int channel) const
    {
        const auto stock = StockSelection::getInstance().stock(channel);
        return stock ? stock->market() + stock->code() : std::string();
    }

    std::vector<std::string> plainStocks(std::size_t n) const
    {
        std::vector<std::string> codes;
        for (const auto &stock : m_peer->market().stocks("SH"))
            if (!stock.index && codes.size() < n)
                codes.push_back(stock.code);
        return codes;
    }

    // Holds PageDown over the page for that many presses, then lets it go.
    static void holdPageDown(const std::shared_ptr<BasePanel> &page, int presses)
    {
        QWidget target;
        platform::KeyState &keys = platform::KeyState::instance();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &down);
        ASSERT_TRUE(keys.isDown(0x22));
        const QPoint inChart = page->mainPane()->geometry().center();
        for (int i = 0; i < presses; ++i) {
            EXPECT_TRUE(page->keyPress(Qt::Key_PageDown, QString(), 0, 0, inChart, i > 0));
            QTest::qWait(10);
        }
        EXPECT_TRUE(page->pendingActivation());
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &up);
        page->keyRelease(Qt::Key_PageDown, 0, 0, inChart, false);
        EXPECT_FALSE(page->pendingActivation());
    }

    // Waits until the peer has had no new request for a while: the answers
    // to the page's last switch have come and gone.
    void settle() const
    {
        std::size_t seen = m_peer->quoteRequests().size();
        for (int quiet = 0, rounds = 0; quiet < 4 && rounds < 100; ++rounds) {
            QTest::qWait(50);
            const std::size_t now = m_peer->quoteRequests().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }

    // After the request count `before`, the page asks the market for the
    // stock it stopped at and for none it passed over. The stock lists'
    // column data (several codes a request) are the lists' own business.
    void expectAskedForTheLastOnly(std::size_t before, const std::vector<std::string> &passed,
                                   const std::string &last) const
    {
        const auto asksFor = [](const kxpeer::MarketPeer::QuoteRequest &request, const std::string &code) {
            return request.codes.size() == 1 && request.codes.front() == code;
        };
        ASSERT_TRUE(waitUntil([&] {
            const auto requests = m_peer->quoteRequests();
            for (std::size_t i = before; i < requests.size(); ++i)
                if (asksFor(requests[i], last))
                    return true;
            return false;
        })) << "never asked for "
            << last;
        const auto requests = m_peer->quoteRequests();
        for (std::size_t i = before; i < requests.size(); ++i)
            for (const std::string &code : passed)
                EXPECT_FALSE(asksFor(requests[i], code)) << "asked for " << code << " passed over";
    }

    static canvas::browse::StockPairs shares(const kxpeer::SyntheticMarket &market)
    {
        canvas::browse::StockPairs stocks;
        for (const char *name : {"SH", "SZ"})
            for (const auto &stock : market.stocks(name))
                if (!stock.index)
                    stocks.emplace_back(name, stock.code);
        std::sort(stocks.begin(), stocks.end());
        return stocks;
    }

};

TEST_F(QuotePagesTest, RealTimeStockPageHoldsTheMarketsSeriesAndSwitchesCleanly)
{
    const std::vector<std::string> codes = plainStocks(2);
    ASSERT_EQ(codes.size(), 2u);
    StockSelection::getInstance().setStock(1000, "SH", codes[0]);
    auto page = show(100);
    const auto &series = points(page);
    const std::pair<int, int> metaField = DataManager::stocklyMetaPair("SH", codes[0]);
    ASSERT_TRUE(waitUntil([&] { return !series.empty(); }));
    // From the open, every point the market's value at its time.
    EXPECT_EQ(series.front().time, m_today + 9 * 3600 + 30 * 60);
    for (const auto &point : series) {
        const double market
            = asDouble(m_peer->fieldValue(metaField.first, metaField.second, codes[0], point.time, "SH"));
        ASSERT_TRUE(nearlyEqual(market, point.values[0])) << point.time;
    }

    // Once the market holds the page's subscription, a push round moves the
    // last point with the market.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &open : m_peer->openSubscriptions())
            if (open.meta == metaField.first && open.codes == std::vector<std::string> {codes[0]})
                return true;
        return false;
    }));
    const int before = series.back().time;
    m_peer->pushRound();
    EXPECT_TRUE(waitUntil([&] {
        const auto &last = series.back();
        return last.time > before
            && nearlyEqual(
                   asDouble(m_peer->fieldValue(metaField.first, metaField.second, codes[0], last.time, "SH")),
                   last.values[0]);
    }));

    std::set<std::pair<int, int>> oldKinds;
    for (const auto &open : m_peer->openSubscriptions())
        if (std::find(open.codes.begin(), open.codes.end(), codes[0]) != open.codes.end())
            oldKinds.insert({open.meta, open.field});
    ASSERT_FALSE(oldKinds.empty());
    // Another stock, then three days: the market keeps the new stock's
    // subscriptions only, none twice.
    page->setStock(0, {"SH", codes[1]});
    ASSERT_TRUE(waitUntil([&] { return !page->pendingActivation(); }));
    page->periodBar()->setCurrentId(46);
    page->onBarSelect(page->periodBar()->indexOfId(46), 46);
    EXPECT_EQ(page->dayList().size(), 3u);
    EXPECT_EQ(canvas::manager::UserConfManager::getInstance().page(100).menuValue(44), 46);
    // The switch has reached the market once the new stock holds the kinds
    // of subscription the first one held and the first one holds none.
    auto kindsOf = [&](const std::string &code) {
        std::set<std::pair<int, int>> kinds;
        for (const auto &open : m_peer->openSubscriptions())
            if (std::find(open.codes.begin(), open.codes.end(), code) != open.codes.end())
                kinds.insert({open.meta, open.field});
        return kinds;
    };
    EXPECT_TRUE(waitUntil([&] { return kindsOf(codes[1]) == oldKinds && kindsOf(codes[0]).empty(); }));
    // The same kinds of subscription as for the first stock, each once: the
    // price header and the chart share one subscription of the same series.
    std::set<std::pair<int, int>> newKinds;
    for (const auto &open : m_peer->openSubscriptions()) {
        EXPECT_EQ(std::find(open.codes.begin(), open.codes.end(), codes[0]), open.codes.end())
            << "meta " << open.meta << " still subscribed for the first stock";
        if (std::find(open.codes.begin(), open.codes.end(), codes[1]) == open.codes.end())
            continue;
        EXPECT_TRUE(newKinds.insert({open.meta, open.field}).second)
            << "meta " << open.meta << " field " << open.field << " subscribed twice (start " << open.start
            << ", end " << open.end << ")";
    }
    EXPECT_EQ(newKinds, oldKinds);
}

// Keys as a user types them: the first on the main window, the rest where
// Qt delivers them while the quick search is open (its input holds the
// keyboard).
TEST_F(QuotePagesTest, QuickSearchTypedOnTheMainWindowOpensTheSelectedSecurity)
{
    using canvas::grid::RowKey;
    // As the main window wires it: the panel sees every key first.
    QObject::connect(m_host->canvas().get(), &canvas::GlobalCanvasView::sigPreKeyDown, m_panel.get(),
                     &GlobalPanel::slotPreKeyDown);
    auto &search = canvas::popview::KeySmartMgr::getInstance();
    const auto keyTarget = [] {
        QWidget *grabber = QWidget::keyboardGrabber();
        return grabber ? grabber : QApplication::focusWidget();
    };
    const auto type = [&](const char *keys) {
        for (const char *key = keys; *key; ++key) {
            QWidget *target = keyTarget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, *key);
        }
    };
    const auto selected = [&] {
        const std::vector<RowKey> keys = search.list()->getSelectedKeys();
        return keys.size() == 1 ? keys.front() : RowKey();
    };

    QTest::keyClick(m_host.get(), '6');
    ASSERT_TRUE(search.isVisible());
    EXPECT_EQ(search.input()->text(), "6");
    type("00000");
    EXPECT_EQ(search.input()->text(), "600000");
    ASSERT_GT(search.list()->rowCount(), 0);
    EXPECT_EQ(search.list()->getRowKey(0), (RowKey {utils::marketId("SH"), "600000"}));
    EXPECT_EQ(selected(), search.list()->getRowKey(0));

    // A shorter code lists many: each move goes one row or one page, the
    // pointer over the list or not.
    QTest::keyClick(keyTarget(), Qt::Key_Backspace);
    QTest::keyClick(keyTarget(), Qt::Key_Backspace);
    EXPECT_EQ(search.input()->text(), "6000");
    const int page = search.list()->rowsRect().height() / search.list()->rowHeight();
    ASSERT_GT(page, 1);
    ASSERT_GT(search.list()->rowCount(), page + 2);
    const QPoint overList = search.widgetCanvas()->mapToGlobal(search.list()->geometry().center());
    for (const QPoint &pointer : {QPoint(0, 0), overList}) {
        QCursor::setPos(pointer);
        SCOPED_TRACE(pointer == overList ? "over the list" : "elsewhere");
        const struct
        {
            Qt::Key key;
            int row;
        } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_PageDown, 1 + page}, {Qt::Key_Up, page},
                     {Qt::Key_PageUp, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                     {Qt::Key_Up, 0}};
        for (const auto &move : moves) {
            QTest::keyClick(keyTarget(), move.key);
            EXPECT_EQ(selected(), search.list()->getRowKey(move.row)) << "key " << int(move.key);
        }
        EXPECT_EQ(search.input()->text(), "6000");
    }
    QCursor::setPos(0, 0);
    QTest::keyClick(keyTarget(), Qt::Key_Down);

    // Return opens the selected security on the real-time stock page.
    const RowKey picked = selected();
    ASSERT_EQ(picked.first, utils::marketId("SH"));
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(m_panel->currentPageId(), 100);
    EXPECT_EQ(stockOf(1000), "SH" + picked.second);

    // Opened again: the new key starts the input, and Esc hides it.
    QTest::keyClick(m_host.get(), '6');
    ASSERT_TRUE(search.isVisible());
    type("0");
    EXPECT_EQ(search.input()->text(), "60");
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(m_panel->currentPageId(), 100);
}

TEST_F(QuotePagesTest, HeldPageDownAsksForTheLastStockOnly)
{
    const std::vector<std::string> codes = plainStocks(21);
    ASSERT_EQ(codes.size(), 21u);
    StockSelection::getInstance().setStock(1000, "SH", codes[0]);
    auto page = show(100);
    ASSERT_TRUE(waitUntil([&] { return !points(page).empty(); }));
    GlobalPanel::StockList browse;
    for (const auto &code : codes)
        browse.emplace_back("SH", code);
    m_panel->setBrowseStocks(browse);
    const std::size_t requestsBefore = m_peer->quoteRequests().size();

    QWidget target;
    platform::KeyState &keys = platform::KeyState::instance();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &down);
    ASSERT_TRUE(keys.isDown(0x22));
    const QPoint inChart = page->mainPane()->geometry().center();
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(page->keyPress(Qt::Key_PageDown, QString(), 0, 0, inChart, i > 0));
        QTest::qWait(10);
    }
    EXPECT_EQ(stockOf(1000), "SH" + codes[20]);
    EXPECT_TRUE(page->pendingActivation());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &up);
    page->keyRelease(Qt::Key_PageDown, 0, 0, inChart, false);
    EXPECT_FALSE(page->pendingActivation());
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = m_peer->quoteRequests();
        for (std::size_t i = requestsBefore; i < requests.size(); ++i)
            if (std::find(requests[i].codes.begin(), requests[i].codes.end(), codes[20])
                != requests[i].codes.end())
                return true;
        return false;
    }));
    const auto requests = m_peer->quoteRequests();
    for (std::size_t i = requestsBefore; i < requests.size(); ++i)
        for (int k = 1; k < 20; ++k)
            EXPECT_EQ(std::find(requests[i].codes.begin(), requests[i].codes.end(), codes[k]),
                      requests[i].codes.end())
                << "asked for " << codes[k] << " passed over";
    // At the end of the list nothing moves on.
    page->keyPress(Qt::Key_PageDown, QString(), 0, 0, inChart, false);
    EXPECT_EQ(stockOf(1000), "SH" + codes[20]);
}

TEST_F(QuotePagesTest, HeldPageDownInThePagesOwnListAsksForTheLastStockOnly)
{
    auto page = show(100);
    // The page's list is the real browse list, over the page's sector.
    auto list = std::dynamic_pointer_cast<canvas::browse::BrowseList>(page->stockList());
    ASSERT_TRUE(list);
    if (page->indexListToggle()->isChecked())
        page->slotIndexListShow(0);
    EXPECT_EQ(list->sectorCode(), "S_HS_A");
    ASSERT_GE(list->rowCount(), 21);
    const canvas::grid::RowKey first = list->getRowKey(0);
    ASSERT_TRUE(page->execCommand(0, utils::marketName(first.first).toStdString(), first.second));
    ASSERT_EQ(list->getSelectedKeys(), std::vector<canvas::grid::RowKey> {first});
    // No browse stocks: the list's own selection moves.
    ASSERT_TRUE(m_panel->browseStocks().empty());
    ASSERT_TRUE(waitUntil([&] { return !page->pendingActivation() && !points(page).empty(); }));
    settle();
    std::vector<canvas::grid::RowKey> stepped;
    QObject::connect(list.get(), &canvas::grid::GridCtrl::sigSelectChange,
                     [&stepped](int, canvas::grid::RowKey key) { stepped.push_back(key); });
    const std::size_t before = m_peer->quoteRequests().size();

    holdPageDown(page, 20);
    ASSERT_EQ(stepped.size(), 20u);
    EXPECT_EQ(std::set<canvas::grid::RowKey>(stepped.begin(), stepped.end()).size(), 20u);
    EXPECT_EQ(stockOf(1000), utils::marketName(stepped.back().first).toStdString() + stepped.back().second);
    EXPECT_EQ(list->getSelectedKeys(), std::vector<canvas::grid::RowKey> {stepped.back()});
    std::vector<std::string> passed;
    for (std::size_t k = 0; k + 1 < stepped.size(); ++k)
        passed.push_back(stepped[k].second);
    expectAskedForTheLastOnly(before, passed, stepped.back().second);
}

TEST_F(QuotePagesTest, BrowseWindowShowsTheMarketsRowsAndExcludesTheMoneyFlowWindow)
{
    auto page = show(100);
    page->slotBrowseShow(0);
    ASSERT_TRUE(page->isBrowseChecked());
    auto browse = std::dynamic_pointer_cast<canvas::panel::BrowsePanel>(BasePanel::browseWindowPanel());
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse, canvas::panel::BrowsePanel::shared());
    EXPECT_TRUE(page->isPlaced(BasePanel::browsePlaceholder()));
    EXPECT_FALSE(page->isPlaced(page->chartView()));
    EXPECT_FALSE(page->isPlaced(page->stockList()));
    EXPECT_TRUE(browse->isVisible());
    // All shares of the market, in the tab of all A shares.
    const canvas::browse::StockPairs all = shares(m_peer->market());
    ASSERT_TRUE(waitUntil([&] { return int(browse->list()->rowCount()) == int(all.size()); }));
    canvas::browse::StockPairs rows = browse->list()->rowStocks();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, all);

    // The money-flow window takes the place and unchecks the browse toggle,
    // and the other way round.
    page->slotMagicShow(0);
    EXPECT_TRUE(page->isMagicChecked());
    EXPECT_FALSE(page->isBrowseChecked());
    EXPECT_TRUE(page->isPlaced(BasePanel::magicPlaceholder()));
    EXPECT_FALSE(page->isPlaced(BasePanel::browsePlaceholder()));
    EXPECT_FALSE(browse->isVisible());
    page->slotBrowseShow(0);
    EXPECT_TRUE(page->isBrowseChecked());
    EXPECT_FALSE(page->isMagicChecked());
    EXPECT_TRUE(page->isPlaced(BasePanel::browsePlaceholder()));
    EXPECT_FALSE(page->isPlaced(BasePanel::magicPlaceholder()));
    EXPECT_TRUE(browse->isVisible());
    EXPECT_EQ(BasePanel::browseWindowPanel(), browse); // one for the process
    EXPECT_EQ(page->setBrowseChecked(false), 0);
    EXPECT_TRUE(page->isPlaced(page->chartView()));
    EXPECT_FALSE(page->isPlaced(BasePanel::browsePlaceholder()));
}

TEST_F(QuotePagesTest, HeldPageDownOverTheBrowseWindowsRowsAsksForTheLastStockOnly)
{
    auto page = show(100);
    page->slotBrowseShow(0);
    auto browse = std::dynamic_pointer_cast<canvas::panel::BrowsePanel>(BasePanel::browseWindowPanel());
    ASSERT_TRUE(browse);
    ASSERT_TRUE(waitUntil([&] { return browse->list()->rowCount() >= 21; }));
    // A double click on the first row opens it on the stock page and hands
    // the window's rows to the main panel as the browse stocks.
    browse->slotSelectStock(0, browse->list()->getRowKey(0));
    const canvas::browse::StockPairs rows = browse->list()->rowStocks();
    ASSERT_EQ(m_panel->browseStocks(), rows);
    ASSERT_EQ(m_panel->currentPageId(), 100);
    page = m_panel->currentPage();
    page->setBrowseChecked(false);
    ASSERT_EQ(stockOf(1000), rows[0].first + rows[0].second);
    ASSERT_TRUE(waitUntil([&] { return !page->pendingActivation() && !points(page).empty(); }));
    settle();
    const std::size_t before = m_peer->quoteRequests().size();

    holdPageDown(page, 20);
    EXPECT_EQ(stockOf(1000), rows[20].first + rows[20].second);
    EXPECT_EQ(m_panel->browseStocks(), rows); // stepping keeps them
    std::vector<std::string> passed;
    for (int k = 1; k < 20; ++k)
        passed.push_back(rows[k].second);
    expectAskedForTheLastOnly(before, passed, rows[20].second);
}

TEST_F(QuotePagesTest, SectorEditButtonRunsTheUserSectorEditorCentredOnTheWindow)
{
    auto page = show(100);
    QPointer<canvas::popview::EditingPlate> plate;
    QRect frame;
    QWidget *parent = nullptr;
    QSize preferred;
    bool hasList = false;
    BasePanel::setDialogRunner([&](canvas::popview::PopView *dialog) {
        ++m_boxes;
        plate = qobject_cast<canvas::popview::EditingPlate *>(dialog);
        frame = dialog->frameGeometry();
        parent = dialog->parentWidget();
        if (plate) {
            preferred = plate->preferredSize();
            hasList = plate->list(canvas::popview::EditingPlate::kListA) != nullptr;
        }
        return 0;
    });
    const int dialogs = m_boxes;
    page->slotEditSector(0);
    EXPECT_EQ(m_boxes, dialogs + 1);
    EXPECT_FALSE(preferred.isEmpty());
    EXPECT_EQ(parent, m_host.get());
    EXPECT_EQ(frame.size(), preferred);
    const QRect host(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    EXPECT_TRUE(host.contains(frame));
    EXPECT_LE((frame.center() - host.center()).manhattanLength(), 2);
    EXPECT_TRUE(hasList);
    // Nothing of it outlives the run.
    EXPECT_TRUE(plate.isNull());
}

TEST_F(QuotePagesTest, DayBarPagesHoldTheMarketsBarsWithTheCostChartBeside)
{
    StockSelection::getInstance().setStock(1000, "SH", "600000");
    StockSelection::getInstance().setStock(1, "SH", "000001");
    for (int pageId : {101, 202}) {
        SCOPED_TRACE(pageId);
        auto page = show(pageId);
        const std::string code = pageId == 101 ? "600000" : "000001";
        EXPECT_EQ(stockOf(pageId == 101 ? 1000 : 1), "SH" + code);
        EXPECT_EQ(page->rightWidth(), 234);
        // Ex-rights mode "menu_id_11" 12 (the default): the time axis's mode 1.
        EXPECT_EQ(canvas::manager::UserConfManager::getInstance().page(pageId).menuValue(11), 12);
        EXPECT_EQ(canvas::manager::TimeAxisManager::getInstance().adjustMode(pageId), 1);
        const auto &bars = points(page);
        ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
        // The peer names the stock before the index of the same code.
        if (pageId == 101)
            for (const auto &bar : bars)
                ASSERT_TRUE(
                    nearlyEqual(asDouble(m_peer->dayBarValue(10001, 4, code, bar.time)), bar.values[3]))
                    << bar.time;
        // The side part holds the cost chart, right of the main pane.
        ASSERT_TRUE(page->rightToggle());
        if (page->rightToggle()->isChecked())
            page->slotRightShow(0);
        ASSERT_TRUE(page->isPlaced(page->sidePart()));
        EXPECT_GT(page->sidePart()->geometry().width(), 200);
        EXPECT_LT(page->mainPane()->geometry().right(), page->sidePart()->geometry().left());
        EXPECT_FALSE(page->sidePart()->children().empty());

        // Between the chart and the side part the pointer is offered the
        // splitter.
        const QPoint gap((page->mainPane()->geometry().right() + page->sidePart()->geometry().left()) / 2,
                         page->sidePart()->geometry().center().y());
        page->mouseMove(Qt::NoButton, gap);
        const auto splitters = [] {
            int n = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                n += qobject_cast<canvas::index::SpliterBar *>(widget) && widget->isVisible() ? 1 : 0;
            return n;
        };
        EXPECT_EQ(splitters(), 1);
        page->mouseMove(Qt::NoButton, page->mainPane()->geometry().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(splitters(), 0);

        // The splitter: 100 pixels to the left widens by about 100.
        const int pixels = page->sidePart()->geometry().width();
        page->slotRightPosChange(-100);
        EXPECT_NEAR(page->sidePart()->geometry().width(), pixels + 100, 2);
        page->slotRightPosChange(100);
        EXPECT_NEAR(page->sidePart()->geometry().width(), pixels, 2);
    }
}

// The ex-rights entry a page file holds for a day-bar page becomes the time
// axis's mode when the page is laid out; a value no entry has (a number the
// file saturated, one beside the entries) leaves the axis its default.
TEST_F(QuotePagesTest, DayBarPagesTakeOnlyAnExRightsEntryFromThePageFile)
{
    const struct
    {
        const char *stored;
        int mode;
    } cases[] = {
        {"11", 0}, {"12", 1}, {"13", 2}, {"10", 1}, {"14", 1}, {"-99999999999", 1}, {"99999999999", 1},
    };
    auto page = show(101);
    auto &record = canvas::manager::UserConfManager::getInstance().page(101);
    auto &axis = canvas::manager::TimeAxisManager::getInstance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        axis.setAdjustMode(101, c.mode == 0 ? 2 : 0);
        record.setValue("menu_id_11", c.stored);
        page->layout();
        EXPECT_EQ(axis.adjustMode(101), c.mode);
    }
    record.setValue("menu_id_11", "12");
    page->layout();
}

TEST_F(QuotePagesTest, MinuteBarPageBuildsItsMinuteAxisFromTheDayRecords)
{
    // A stock no other chart asked for yet: the commander answers a day
    // series it holds in part with the missing fields empty.
    const std::string code = plainStocks(6)[5];
    StockSelection::getInstance().setStock(1000, "SH", code);
    auto page = std::dynamic_pointer_cast<canvas::panel::MkIndexPanel>(show(102));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->rebuilds() > 0 && !page->dayList().empty(); }));
    const std::vector<int> days = page->dayList();
    const std::vector<int> stamps = canvas::panel::MkIndexPanel::minuteStamps(days);
    ASSERT_EQ(stamps.size(), days.size() * 240);
    // 09:30, 11:29, 13:00 and 14:59 of each day, at UTC+8, the oldest day
    // first (the day list holds the newest first).
    ASSERT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
    for (std::size_t d = 0; d < days.size(); ++d) {
        const int start = utils::dayStartSeconds(days[days.size() - 1 - d]);
        EXPECT_EQ(stamps[d * 240], start + 9 * 3600 + 30 * 60);
        EXPECT_EQ(stamps[d * 240 + 119], start + 11 * 3600 + 29 * 60);
        EXPECT_EQ(stamps[d * 240 + 120], start + 13 * 3600);
        EXPECT_EQ(stamps[d * 240 + 239], start + 14 * 3600 + 59 * 60);
    }
    // The factor records are the market's: factor and close of each day.
    auto &axis = canvas::manager::TimeAxisManager::getInstance();
    const std::vector<int> factorTimes = axis.factorTimes(102);
    ASSERT_FALSE(factorTimes.empty());
    EXPECT_EQ(factorTimes.back(), m_today);
    for (int t : {factorTimes.front(), factorTimes.back()}) {
        const std::vector<double> values = axis.factorValuesAt(102, t);
        ASSERT_GE(values.size(), 2u);
        EXPECT_TRUE(nearlyEqual(asDouble(m_peer->dayBarValue(10002, 9, code, t)), values[0]));
        EXPECT_TRUE(nearlyEqual(asDouble(m_peer->dayBarValue(10002, 2, code, t)), values[1]))
            << std::setprecision(12) << asDouble(m_peer->dayBarValue(10002, 2, code, t)) << " " << values[1];
    }

    // A stock with the same row count rebuilds all the same.
    const int rebuilds = page->rebuilds();
    const int rows = page->lastCount();
    page->setStock(0, {"SH", plainStocks(7)[6]});
    ASSERT_TRUE(waitUntil([&] { return page->rebuilds() > rebuilds; }));
    EXPECT_EQ(page->lastCount(), rows);
}

// The minute-bar page against the market on both clocks: every candle folds
// the market's own minutes (their open, high, low, close and volume, as the
// market had them when it sent them) over its segment, every minute the page
// holds lies in a candle, at one minute and at five, before and after a push
// round; on the wall clock a minute whose last push came at its :59 is the
// market's whole minute; a candle drawn with a high above its open and a low
// below its close has a body and wicks.
class MinuteBarPageTest : public QuotePagesTest
{
protected:
    static constexpr int kPage = 102;
    static constexpr int kMinuteBar = 3;

    double market(int field, qint32 time) const
    {
        return asDouble(m_peer->fieldValue(kMinuteBar, field, m_code, time, "SH"));
    }

    canvas::index::Index &candles(const std::shared_ptr<BasePanel> &page) const
    {
        return *page->mainChart()->getMainIndex();
    }

    // The page holds a subscription to the stock's minute bars.
    bool subscribed() const
    {
        for (const auto &open : m_peer->openSubscriptions())
            if (open.meta == kMinuteBar && open.codes == std::vector<std::string> {m_code})
                return true;
        return false;
    }

    // Every day the page shows has its candles, and today's newest minute
    // is the one pushed at `newest` (an answer stamps it at the minute's
    // start).
    bool filled(const std::shared_ptr<BasePanel> &page, qint32 newest, bool answered = false) const
    {
        canvas::index::Index &index = candles(page);
        if (index.getDataSets().size() != page->dayList().size())
            return false;
        for (const auto &entry : index.getDataSets())
            if (entry.second->results.empty())
                return false;
        const auto &today = index.findDataSet(0)->merged;
        if (today.empty())
            return false;
        return answered ? today.back().time / 60 == newest / 60 : today.back().time == newest;
    }

    std::string describe(const std::shared_ptr<BasePanel> &page) const
    {
        canvas::index::Index &index = candles(page);
        std::string text = std::to_string(page->dayList().size()) + " days:";
        for (const auto &entry : index.getDataSets())
            text += " " + std::to_string(entry.first) + "/" + std::to_string(entry.second->merged.size())
                + "/" + std::to_string(entry.second->results.size());
        const auto &today = index.findDataSet(0)->merged;
        if (!today.empty())
            text += ", today's newest minute at " + std::to_string(today.back().time - m_today);
        return text;
    }

    void expectTheMarketsMinutes(const std::shared_ptr<BasePanel> &page, int minutes) const
    {
        const auto &axis = canvas::manager::TimeAxisManager::getInstance();
        ASSERT_EQ(axis.periodKind(kPage), 60 + minutes);
        const auto &segments = axis.segments(kPage);
        ASSERT_EQ(segments.size(), page->dayList().size() * std::size_t(240 / minutes));
        for (const auto &entry : candles(page).getDataSets()) {
            SCOPED_TRACE("day " + std::to_string(entry.first));
            const canvas::index::IndexDataSet &set = *entry.second;
            std::size_t folded = 0;
            for (const canvas::index::IndexPoint &bar : set.results) {
                SCOPED_TRACE(bar.key);
                ASSERT_GE(bar.key, 0);
                ASSERT_LT(std::size_t(bar.key), segments.size());
                const auto &segment = segments[std::size_t(bar.key)];
                double open = 0, high = -1e300, low = 1e300, close = 0, volume = 0;
                int n = 0;
                for (const canvas::index::IndexPoint &minute : set.merged) {
                    if (minute.time < segment.first || minute.time >= segment.end)
                        continue;
                    if (n++ == 0)
                        open = market(5, minute.time);
                    high = std::max(high, market(6, minute.time));
                    low = std::min(low, market(7, minute.time));
                    close = market(1, minute.time);
                    volume += market(8, minute.time);
                }
                ASSERT_GT(n, 0) << describe(page);
                EXPECT_LE(n, minutes);
                SCOPED_TRACE("the bar's last minute at " + std::to_string(bar.time - m_today));
                folded += std::size_t(n);
                const double expected[] = {open, high, low, close, volume};
                for (std::size_t c = 0; c < 5; ++c)
                    ASSERT_TRUE(nearlyEqual(expected[c], bar.values.at(c)))
                        << "column " << c << ": the market's " << expected[c] << ", the candle's "
                        << bar.values.at(c);
            }
            EXPECT_EQ(folded, set.merged.size()) << "minutes outside every candle";
        }
    }

    // Waits for the push of a round to reach today's candles.
    void pushAndWait(const std::shared_ptr<BasePanel> &page)
    {
        const qint32 tick = m_peer->tickTime(m_peer->pushRound());
        ASSERT_TRUE(waitUntil([&] { return filled(page, tick); }))
            << describe(page) << ", the push's at " << tick - m_today;
    }

    // The period as the period bar chooses it; once there are candles, they
    // are of the new period: today's newest minute lies in today's newest.
    void choosePeriod(const std::shared_ptr<BasePanel> &page, int id)
    {
        page->periodBar()->setCurrentId(id);
        page->onBarSelect(page->periodBar()->indexOfId(id), id);
        const auto &axis = canvas::manager::TimeAxisManager::getInstance();
        ASSERT_EQ(axis.periodKind(kPage), id);
        const canvas::index::IndexDataSet &today = *candles(page).findDataSet(0);
        if (today.results.empty())
            return;
        ASSERT_TRUE(waitUntil([&] {
            const auto &segments = axis.segments(kPage);
            const int key = today.results.back().key;
            if (key < 0 || std::size_t(key) >= segments.size())
                return false;
            const auto &segment = segments[std::size_t(key)];
            const qint32 newest = today.merged.back().time;
            return segment.first <= newest && newest < segment.end
                && segment.first >= newest - 60 * (id - 60);
        }));
    }

    // The candles in view whose body spans some pixels are drawn with it:
    // its left edge a line of the candle's colour. With wicks, a wick that
    // reaches some pixels beyond the body is a line of that colour in the
    // candle's middle, with nothing of it beside the wick; some candles
    // have one above and some one below.
    void expectBodies(const std::shared_ptr<BasePanel> &page, bool wicks)
    {
        auto chart = page->mainChart();
        // The picture once the chart has been painted since its data last
        // changed (the host's redraw tick), not at whatever moment it is.
        ASSERT_TRUE(waitUntil([&] { return !chart->testFlag(canvas::Canvas::FlagDirty); }));
        const QImage shot = m_host->grab().toImage();
        canvas::index::IDrawer &drawer = *chart->getDrawer();
        const QRect plot = chart->getPlotRect();
        const auto range = chart->getViewRange();
        const double w = drawer.barBodyWidth();
        int bodies = 0;
        int upper = 0;
        int lower = 0;
        for (const auto &entry : candles(page).getDataSets()) {
            for (const canvas::index::IndexPoint &bar : entry.second->results) {
                if (bar.key < range->first || bar.key > range->last)
                    continue;
                const double yO = drawer.valueToPixel(bar.values[0], plot);
                const int yH = int(drawer.valueToPixel(bar.values[1], plot));
                const int yL = int(drawer.valueToPixel(bar.values[2], plot));
                const double yC = drawer.valueToPixel(bar.values[3], plot);
                const int top = int(std::min(yO, yC));
                const int bottom = int(std::max(yO, yC));
                const int cx = int(drawer.indexToPixel(bar.key, plot));
                const int left = int(drawer.indexToPixel(bar.key, plot) - w / 2);
                if (bottom - top < 4 || cx - left < 1)
                    continue;
                SCOPED_TRACE("candle " + std::to_string(bar.key));
                const QColor colour = canvas::manager::ColorManager::instance().color(yO >= yC ? 4 : 5);
                auto count = [&](int x, int from, int to) {
                    int n = 0;
                    for (int y = from; y <= to; ++y)
                        n += shot.pixelColor(x, y) == colour ? 1 : 0;
                    return n;
                };
                EXPECT_GE(count(left, top + 1, bottom - 1), bottom - top - 2);
                ++bodies;
                if (!wicks)
                    continue;
                if (top - yH >= 4) {
                    EXPECT_GE(count(cx, yH + 1, top - 1), top - yH - 2);
                    EXPECT_EQ(count(left, yH + 1, top - 1), 0);
                    ++upper;
                }
                if (yL - bottom >= 4) {
                    EXPECT_GE(count(cx, bottom + 1, yL - 1), yL - bottom - 2);
                    EXPECT_EQ(count(left, bottom + 1, yL - 1), 0);
                    ++lower;
                }
            }
        }
        EXPECT_GT(bodies, 0) << "no candle in view with a body";
        if (wicks) {
            EXPECT_GT(upper, 0) << "no candle in view with a wick above its body";
            EXPECT_GT(lower, 0) << "no candle in view with a wick below its body";
        }
    }

    // A stock of its own for each test: what the client holds of a stock
    // outlives a test in the process, with the other tests' clocks.
    std::string m_code;
};

TEST_F(MinuteBarPageTest, CandlesAreTheMarketsMinutesOnTheSteppedClock)
{
    m_code = plainStocks(40)[38];
    // A quarter of an hour into the session.
    for (int i = 0; i < 90; ++i)
        m_peer->pushRound();
    const qint32 now = m_peer->tickTime(89);
    StockSelection::getInstance().setStock(1000, "SH", m_code);
    auto page = show(kPage);
    choosePeriod(page, 61);
    ASSERT_TRUE(waitUntil([&] { return filled(page, now, true); })) << describe(page);
    expectTheMarketsMinutes(page, 1);
    ASSERT_TRUE(waitUntil([&] { return subscribed(); }));
    for (int i = 0; i < 8; ++i)
        pushAndWait(page);
    expectTheMarketsMinutes(page, 1);

    choosePeriod(page, 65);
    expectTheMarketsMinutes(page, 5);
    for (int i = 0; i < 8; ++i)
        pushAndWait(page);
    expectTheMarketsMinutes(page, 5);
}

TEST_F(MinuteBarPageTest, CandlesAreTheMarketsMinutesOnTheWallClock)
{
    m_code = plainStocks(40)[39];
    auto wall = std::make_shared<std::atomic<qint64>>(m_today + 10 * 3600 + 5 * 60 + 20);
    m_peer->setClock(kxpeer::MarketClock::Mode::Wall, kxpeer::MarketClock::kDefaultStepSeconds,
                     [wall] { return wall->load(); });
    StockSelection::getInstance().setStock(1000, "SH", m_code);
    auto page = show(kPage);
    choosePeriod(page, 61);
    ASSERT_TRUE(waitUntil([&] { return filled(page, qint32(wall->load()), true); })) << describe(page);
    expectTheMarketsMinutes(page, 1);
    ASSERT_TRUE(waitUntil([&] { return subscribed(); }));

    // The minute's last push at :59, then the next minute's first.
    const qint32 minute = m_today + 10 * 3600 + 5 * 60;
    for (int second : {40, 59, 60 + 30}) {
        wall->store(minute + second);
        pushAndWait(page);
    }
    expectTheMarketsMinutes(page, 1);
    const auto &today = candles(page).findDataSet(0)->results;
    const auto &segments = canvas::manager::TimeAxisManager::getInstance().segments(kPage);
    const auto at = std::find_if(today.begin(), today.end(), [&](const canvas::index::IndexPoint &bar) {
        return segments[std::size_t(bar.key)].first == minute;
    });
    ASSERT_NE(at, today.end());
    const int fields[] = {5, 6, 7, 1, 8};
    for (std::size_t c = 0; c < 5; ++c)
        EXPECT_TRUE(nearlyEqual(market(fields[c], minute), at->values[c]))
            << "column " << c << ": the market's minute " << market(fields[c], minute) << ", the candle's "
            << at->values[c];
    expectBodies(page, false);

    choosePeriod(page, 65);
    expectTheMarketsMinutes(page, 5);
    for (int second : {60 + 59, 2 * 60 + 10}) {
        wall->store(minute + second);
        pushAndWait(page);
    }
    expectTheMarketsMinutes(page, 5);
    expectBodies(page, true);
}

TEST_F(QuotePagesTest, SecondsPageStartsAtScale60AndUpDownStepIt)
{
    auto page = show(200);
    const auto bar = page->periodBar();
    EXPECT_EQ(bar->currentId(), 60);
    EXPECT_EQ(canvas::manager::UserConfManager::getInstance().page(200).value("scale"), "60");
    EXPECT_FALSE(page->isPlaced(page->sectorNameBox()));
    const std::vector<int> ids = bar->getIds();
    ASSERT_GT(ids.size(), 2u);
    const QPoint inChart = page->mainPane()->geometry().center();
    const int at = bar->indexOfId(60);
    // Down on the last item keeps it; Up steps back.
    const int down = std::min<int>(at + 1, int(ids.size()) - 1);
    EXPECT_TRUE(page->keyPress(Qt::Key_Down, QString(), 0, 0, inChart, false));
    EXPECT_EQ(bar->currentId(), ids[down]);
    EXPECT_TRUE(page->keyPress(Qt::Key_Up, QString(), 0, 0, inChart, false));
    EXPECT_TRUE(page->keyPress(Qt::Key_Up, QString(), 0, 0, inChart, false));
    EXPECT_EQ(bar->currentId(), ids[std::max(down - 2, 0)]);
    EXPECT_EQ(canvas::manager::UserConfManager::getInstance().page(200).value("scale"),
              std::to_string(bar->currentId()));
    // Outside the chart the page leaves the keys alone.
    EXPECT_FALSE(page->keyPress(Qt::Key_Up, QString(), 0, 0, QPoint(-5, -5), false));
}

TEST_F(QuotePagesTest, SetStockRoutesByTheCodeFilter)
{
    auto page = show(100);
    struct Case
    {
        int command;
        const char *market;
        const char *code;
        int shownPage; // after the command
        const char *stock100; // channel 1000 afterwards
    };
    StockSelection::getInstance().setStock(1000, "SH", "600000");
    const Case cases[] = {
        {0, "SH", "600001", 100, "SH600001"}, // the page's own
        {0, "SH", "000001", 202, "SH600001"}, // an index: the main panel's (-100), to the index day bars
        {0, "SZ", "399001", 202, "SH600001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        page = show(100);
        page->setStock(c.command, {c.market, c.code});
        EXPECT_EQ(m_panel->currentPageId(), c.shownPage);
        EXPECT_EQ(stockOf(1000), c.stock100);
        if (c.shownPage == 202)
            EXPECT_EQ(stockOf(1), std::string(c.market) + c.code);
    }
    // Command 10 with a sector: the list shows it and its first row goes to
    // the page, or to the main panel as -110 / -1110. The command takes the
    // row the list holds then: each sector's rows are asked for and awaited
    // first, so the verdict does not hang on how soon the server answers.
    const auto rowsKnown = [&](const std::string &sector) {
        page->stockList()->setSector(sector);
        page->stockList()->refreshRequests();
        return waitUntil([&] {
            return page->stockList()->rowCount() > 0 && !page->stockList()->getRowKey(0).second.empty();
        });
    };
    page = show(100);
    if (page->indexListToggle()->isChecked())
        page->slotIndexListShow(0);
    ASSERT_TRUE(page->stockList()->isVisible());
    ASSERT_TRUE(rowsKnown("S_HS_S"));
    EXPECT_TRUE(page->execCommand(10, "", "S_HS_S"));
    EXPECT_EQ(page->rankingSector(), "S_HS_S");
    EXPECT_EQ(m_panel->currentPageId(), 202); // -1110: an index row
    std::string board;
    for (const kxpeer::SyntheticSector &sector : m_peer->market().sectors("BK"))
        if (board.empty() && sector.code != kxpeer::SyntheticMarket::kRootSector && !sector.stocks.empty())
            board = sector.code;
    ASSERT_FALSE(board.empty());
    page = show(100);
    ASSERT_TRUE(rowsKnown(board));
    EXPECT_TRUE(page->execCommand(10, "", board));
    EXPECT_EQ(page->rankingSector(), board);
    EXPECT_EQ(m_panel->currentPageId(), 100);
    const canvas::grid::RowKey first = page->stockList()->getRowKey(0);
    EXPECT_EQ(stockOf(1000), utils::marketName(first.first).toStdString() + first.second);
}

TEST_F(QuotePagesTest, TogglesAreStoredSurviveARelayoutAndExcludeEachOther)
{
    auto page = show(101);
    auto &record = canvas::manager::UserConfManager::getInstance().page(101);
    page->slotIndexListShow(0);
    const bool listHidden = page->indexListToggle()->isChecked();
    EXPECT_EQ(record.menuValue(4), listHidden ? 1 : 0);
    EXPECT_EQ(page->isPlaced(page->stockList()), !listHidden);
    // The period bar follows the list: 17sx + 27sy or 17sx + 283sy.
    const canvas::LayoutItem *period = page->placement(page->periodBar());
    ASSERT_TRUE(period);
    EXPECT_EQ(period->left.xCoef(), 17);
    EXPECT_EQ(period->left.yCoef(), listHidden ? 27 : 283);
    page->slotRightShow(0);
    EXPECT_EQ(record.menuValue(22), page->rightToggle()->isChecked() ? 1 : 0);
    page->slotIndexShow(0);
    EXPECT_EQ(record.menuValue(5), page->indicatorToggle()->isChecked() ? 1 : 0);

    // A relayout keeps them.
    const bool right = page->rightToggle()->isChecked();
    page->buildChildren();
    page->setGeometry(page->geometry());
    EXPECT_EQ(page->indexListToggle()->isChecked(), listHidden);
    EXPECT_EQ(page->rightToggle()->isChecked(), right);
    EXPECT_EQ(page->isPlaced(page->sidePart()), !right);

    // The money-flow and browse windows exclude each other and replace the
    // content; the chrome stays.
    page->slotBrowseShow(0);
    EXPECT_TRUE(page->isBrowseChecked());
    EXPECT_TRUE(page->isPlaced(BasePanel::browsePlaceholder()));
    EXPECT_FALSE(page->isPlaced(page->chartView()));
    page->slotMagicShow(0);
    EXPECT_TRUE(page->isMagicChecked());
    EXPECT_FALSE(page->isBrowseChecked());
    EXPECT_TRUE(page->isPlaced(BasePanel::magicPlaceholder()));
    EXPECT_FALSE(page->isPlaced(BasePanel::browsePlaceholder()));
    EXPECT_EQ(page->setMagicChecked(false), 0);
    EXPECT_TRUE(page->isPlaced(page->chartView()));
    EXPECT_FALSE(page->isPlaced(BasePanel::magicPlaceholder()));

    // A guest gets the box instead of the money-flow window.
    canvas::panel::PageServiceCalls::setServices(
        {nullptr, [] { return QStringLiteral("anonymous~0011aabbccdd"); }, nullptr, nullptr});
    const int dialogs = m_boxes;
    page->slotMagicShow(0);
    EXPECT_FALSE(page->isMagicChecked());
    EXPECT_EQ(page->lastGuestText(), QString::fromUtf8("查看魔方请用注册帐号登录"));
    EXPECT_EQ(m_boxes, dialogs + 1);
}

TEST_F(QuotePagesTest, DateStepsOnAPage)
{
    auto page = show(101);
    DataManager &data = DataManager::getInstance();
    const std::vector<int32_t> dates = m_mgr->getTradeDates("SH");
    ASSERT_GT(dates.size(), 3u);
    page->slotMainProcess(-10);
    EXPECT_EQ(data.currentDate(101), dates.back());
    page->slotMainProcess(7);
    EXPECT_EQ(data.currentDate(101), dates[dates.size() - 2]);
    page->slotMainProcess(7);
    EXPECT_EQ(data.currentDate(101), dates[dates.size() - 3]);
    page->slotMainProcess(8);
    EXPECT_EQ(data.currentDate(101), dates[dates.size() - 2]);
    // A day after the last trade day: the last trade day, not an empty page.
    page->slotDateClicked(QDate(2099, 1, 1));
    EXPECT_EQ(data.currentDate(101), dates.back());
    page->slotMainProcess(9);
    ASSERT_TRUE(page->datePicker());
    EXPECT_TRUE(page->datePicker()->isVisible());
    page->datePicker()->close();
}

// The main panel's look at a new trade day, a while after the change: a page
// on the current day shows it again, one on a day the user chose stays on
// it, unasked and uncleared.
TEST_F(QuotePagesTest, TheLookAtANewDayLeavesADayTheUserChoseWhereItIs)
{
    auto page = show(101);
    DataManager &data = DataManager::getInstance();
    const std::vector<int32_t> dates = m_mgr->getTradeDates("SH");
    ASSERT_GT(dates.size(), 3u);
    ASSERT_EQ(data.currentDate(101), dates.back());
    m_panel->setTradeDateDelay(20);
    QSignalSpy cleared(page.get(), &BasePanel::sigClear);
    QSignalSpy looked(m_panel.get(), &GlobalPanel::sigMainProcess);
    const auto changeOfDay = [&] {
        looked.clear();
        cleared.clear();
        ui::pubdef::MsgCenterBaseData changed(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_TRADE_DAY_CHANGED, nullptr,
                                              0, 0, QString());
        m_center->sendMsg(&changed);
        ASSERT_TRUE(looked.wait(kxtest::kEventTimeoutMs));
        ASSERT_EQ(looked.at(0).at(0).toInt(), -10);
    };
    // The previous day, as the chart's menu and the Left key choose it.
    page->slotMainProcess(7);
    const int chosen = dates[dates.size() - 2];
    ASSERT_EQ(data.currentDate(101), chosen);
    ASSERT_NO_FATAL_FAILURE(changeOfDay());
    EXPECT_EQ(data.currentDate(101), chosen);
    EXPECT_EQ(cleared.count(), 0);

    page->slotDateClicked(QDate(2099, 1, 1));
    ASSERT_EQ(data.currentDate(101), dates.back());
    ASSERT_NO_FATAL_FAILURE(changeOfDay());
    EXPECT_EQ(data.currentDate(101), dates.back());
    EXPECT_EQ(cleared.count(), 1);
}

} // namespace

TEST_F(QuotePagesTest, SecondsPageWindowStaysInTheSessionAtEveryScale)
{
    auto page = show(200);
    auto chart = page->mainChart();
    ASSERT_TRUE(chart && chart->getDrawer());
    const auto range = chart->getViewRange();
    const QPoint inChart = page->mainPane()->geometry().center();
    const std::vector<int> ids = page->periodBar()->getIds();
    for (std::size_t step = 0; step < ids.size(); ++step) {
        SCOPED_TRACE(page->periodBar()->currentId());
        EXPECT_GE(range->first, range->getLower());
        EXPECT_LE(range->last, range->getUpper());
        EXPECT_LT(range->first, range->last);
        // The time bar's grid labels: each one a different time.
        std::set<QString> texts;
        const QRect plot = chart->getPlotRect();
        for (int i = 0; i < 5; ++i) {
            const double x = plot.left() + plot.width() * i / 4.0;
            texts.insert(chart->getDrawer()->getTimeText(int(chart->getDrawer()->pixelToIndexAt(x) + 0.5)));
        }
        EXPECT_EQ(texts.size(), 5u);
        // Up steps to the next finer scale.
        page->keyPress(Qt::Key_Up, QString(), 0, 0, inChart, false);
    }
}

TEST_F(QuotePagesTest, MinuteBarPageTitleShowsTheNewestBar)
{
    StockSelection::getInstance().setStock(1000, "SH", "600000");
    auto page = show(102);
    auto chart = page->mainChart();
    ASSERT_TRUE(chart);
    // Every day the market holds gets its bars, the newest day included.
    const auto barsOf = [&](int day) {
        const canvas::index::IndexDataSet *set = chart->getMainIndex()->findDataSet(day);
        return set ? set->results.size() : 0u;
    };
    ASSERT_TRUE(waitUntil([&] { return barsOf(0) > 0 && barsOf(1) > 0; }));
    // The title reads the bar at the right edge of the window.
    int position = -1;
    const auto &found = chart->getMainIndex()->pointsAt(chart->getPlotRect().bottomRight(), position);
    ASSERT_GE(position, 0);
    ASSERT_LT(position, int(found.size()));
    EXPECT_GT(found[position].values.at(3), 0.0);
}

TEST_F(QuotePagesTest, ChartWindowRepaintsWhenItsWindowMoves)
{
    for (int pageId : {101, 102, 200, 203}) {
        SCOPED_TRACE(pageId);
        auto page = show(pageId);
        auto pane = page->mainPane();
        ASSERT_TRUE(pane);
        const auto range = pane->getViewRange();
        // The chart window, time bar included, is what a moved window
        // marks for the redraw tick.
        EXPECT_EQ(range->getOwner().lock(), std::static_pointer_cast<canvas::Canvas>(pane));
        pane->setFlag(canvas::Canvas::FlagDirty, false);
        range->notifyOwner();
        EXPECT_TRUE(pane->testFlag(canvas::Canvas::FlagDirty));
    }
}
