// The money-flow window over the real commander and the local market: its
// sector answer fills the class bar, its lists and pies rank the peer's
// sector values between the beam and the slider and follow pushes, slider
// and beam; the summary bar swaps the lower chart; the screen text; the
// double click through the main panel; the date navigation.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <QDate>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/PowerStockList.h"
#include "canvas/button/Button.h"
#include "canvas/components/BeamView.h"
#include "canvas/components/CakeView.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/grid/PokerItem.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/MagicPanel.h"
#include "canvas/panel/MoneyFlowRanking.h"
#include "canvas/popview/SliderBar.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"

namespace {

using canvas::grid::RowKey;
using canvas::index::IndexPoint;
using canvas::manager::DataManager;
using canvas::manager::SectorManager;
using canvas::panel::MagicPanel;
using canvas::panel::MoneyFlowRanking;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long))
        return static_cast<double>(boost::any_cast<long>(value));
    if (value.type() == typeid(long long))
        return static_cast<double>(boost::any_cast<long long>(value));
    if (value.type() == typeid(float))
        return boost::any_cast<float>(value);
    return boost::any_cast<double>(value);
}

class MagicPanelTest : public kxtest::BrowseSessionTest
{
protected:
    void SetUp() override
    {
        BrowseSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        DataManager::getInstance().setCurrentDate(MagicPanel::kPageId, m_today);
        // The beam moves on its own, not tied to the slider.
        canvas::manager::UserConfManager::getInstance().page(MagicPanel::kPageId).setMenuValue(201, 0);
    }

    void TearDown() override
    {
        m_panel.reset();
        BrowseSessionTest::TearDown();
    }

    void showPanel()
    {
        // About ten minutes of trading.
        for (int i = 0; i < 60; ++i)
            m_peer->pushRound();
        m_panel = std::make_shared<MagicPanel>();
        host(m_panel, QSize(1280, 800));
        m_panel->layout();
        m_panel->setGeometry(QRect(0, 0, 1280, 800));
        // The window shows it once it is built.
        m_panel->setVisible(true);
        m_panel->activate();
        ASSERT_TRUE(waitUntil([&] { return m_panel->sectorBar()->items().size() == 3; }));
        ASSERT_TRUE(waitUntil([&] { return filled(8); }))
            << m_panel->beam(0)->indexes().size() << " members of " << shownClass()->children.size() << " "
            << (m_panel->beam(0)->indexes().empty()
                    ? -1
                    : int(m_panel->beam(0)->indexes()[0]->getDataSet(0).results.size()))
            << " visible " << m_panel->isVisible() << m_panel->beam(0)->isVisible() << " agg "
            << (m_panel->aggregate() ? int(m_panel->aggregate()->getDataSet(0).results.size()) : -1);
    }

    std::shared_ptr<const canvas::manager::SectorNode> shownClass() const
    {
        return SectorManager::getInstance().sector(
            SectorManager::sectorCode(m_panel->sectorBar()->currentId()));
    }

    bool filled(std::size_t bars) const
    {
        const auto &members = m_panel->beam(0)->indexes();
        if (members.empty() || members.size() != shownClass()->children.size())
            return false;
        for (const auto &member : members)
            if (member->getDataSet(0).results.size() < bars)
                return false;
        return m_panel->aggregate() && !m_panel->aggregate()->getDataSet(0).results.empty();
    }

    // The peer's value of member i's sector at the bar's time.
    double peerValue(std::size_t i, int key) const
    {
        const auto &member = m_panel->beam(0)->indexes().at(i);
        const auto &results = member->getDataSet(0).results;
        const auto at
            = std::find_if(results.begin(), results.end(), [&](const IndexPoint &p) { return p.key == key; });
        EXPECT_NE(results.end(), at) << "no bar at " << key;
        if (at == results.end())
            return 0;
        return asDouble(m_peer->fieldValue(2, 1, shownClass()->children[i]->code, at->time, "BK"));
    }

    // The lists and pies are the ranking of the peer's values at the beam's
    // and the slider's bars.
    // The name of a sector as the peer sends it, decoded on this side.
    QString peerSectorName(const std::string &code) const
    {
        for (const auto &sector : m_peer->market().sectors("BK")) {
            if (sector.code == code)
                return utils::fromGbkString(sector.name);
        }
        return QString();
    }

    void expectRanked()
    {
        const auto beam = m_panel->beam(0);
        const int a = beam->barTime(beam->beamPos());
        const int b = beam->barTime(beam->sliderPos());
        const auto node = shownClass();
        std::vector<double> earlier;
        std::vector<double> later;
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            earlier.push_back(peerValue(i, a));
            later.push_back(peerValue(i, b));
        }
        const MoneyFlowRanking ranking
            = canvas::panel::rankMoneyFlow(canvas::panel::moneyFlowFigures(earlier, later));
        const std::vector<canvas::panel::MoneyFlowRow> *rows[] = {&ranking.inflow, &ranking.outflow};
        for (int list : {0, 1}) {
            const auto &grid = *m_panel->cashList(list);
            ASSERT_EQ(static_cast<int>(rows[list]->size()), grid.rowCount()) << "list " << list;
            for (std::size_t r = 0; r < rows[list]->size(); ++r) {
                const auto &row = (*rows[list])[r];
                // The card carries the name the market gave, decoded.
                const auto card = std::dynamic_pointer_cast<canvas::gridItem::PokerItem>(
                    grid.cellAt(static_cast<int>(r), 0));
                ASSERT_TRUE(card);
                EXPECT_EQ(peerSectorName(node->children[row.position]->code), card->name());
                EXPECT_EQ(RowKey(0, node->children[row.position]->code), grid.getRowKey(static_cast<int>(r)));
                EXPECT_NEAR(row.figure, m_panel->pie(list)->findSlice(row.position).value, 1e-6);
            }
        }
        EXPECT_NEAR(ranking.inflowSum, m_panel->pie(0)->value(), 1e-6);
        EXPECT_NEAR(ranking.outflowSum, m_panel->pie(1)->value(), 1e-6);
        m_largest = node->children.at(ranking.largestGain)->code;
    }

    std::shared_ptr<MagicPanel> m_panel;
    std::string m_largest;
};

TEST_F(MagicPanelTest, ListsAndPiesRankThePeersSectorValuesAndFollowPushesSliderAndBeam)
{
    ASSERT_NO_FATAL_FAILURE(showPanel());
    // The class bar: the market's three classes, the first shown.
    const auto &items = m_panel->sectorBar()->items();
    // The market names them in GBK; the bar shows them decoded.
    const char *const classes[] = {"B00101", "B00100", "B00103"};
    const char *const classNames[] = {"行业", "概念", "地域"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SectorManager::sectorId(classes[i]), items[i].getId());
        EXPECT_EQ(QString::fromUtf8(classNames[i]), items[i].getText());
    }
    EXPECT_EQ("B00101", shownClass()->code);
    ASSERT_GE(shownClass()->children.size(), 3u);
    EXPECT_TRUE(m_panel->slider()->isVisible());

    // The beam at bar 2: the largest gain is selected, its stocks listed
    // and its name on the button.
    m_panel->beam(0)->dragBeamTo(2);
    // The first figures selected their largest gain, which stays selected
    // while it moves: with nothing selected the next figures pick anew.
    m_panel->slotSelectChange(0, RowKey(-1, std::string()));
    ASSERT_EQ(RowKey(-1, std::string()), m_panel->selectedKey());
    m_panel->slotProcess(0);
    ASSERT_NO_FATAL_FAILURE(expectRanked());
    EXPECT_EQ(RowKey(0, m_largest), m_panel->selectedKey());
    const auto sector = SectorManager::getInstance().sector(m_largest);
    EXPECT_EQ(QString::fromStdString(sector->name), m_panel->sectorButton()->text());
    auto listed = m_panel->stockList()->rowStocks();
    auto stocks = canvas::browse::StockPairs(sector->stocks.begin(), sector->stocks.end());
    std::sort(listed.begin(), listed.end());
    std::sort(stocks.begin(), stocks.end());
    EXPECT_EQ(stocks, listed);

    // A push round moves the slider at the end and re-ranks.
    const int slider = m_panel->beam(0)->sliderPos();
    // A minute of pushes.
    for (int i = 0; i < 6; ++i)
        m_peer->pushRound();
    ASSERT_TRUE(waitUntil([&] { return m_panel->beam(0)->sliderPos() > slider; }));
    waitUntil([] { return false; }, 200);
    ASSERT_NO_FATAL_FAILURE(expectRanked());

    // The slider dragged back, then the beam moved.
    const auto drawer = m_panel->beam(0)->getDrawer();
    const int barWidth = std::max(1, static_cast<int>(drawer->indexToPixelAt(1) - drawer->indexToPixelAt(0)));
    const int atEnd = m_panel->beam(0)->sliderPos();
    emit m_panel->slider()->sigPosChange(-3 * barWidth);
    EXPECT_LT(m_panel->beam(0)->sliderPos(), atEnd);
    EXPECT_NEAR(m_panel->beam(0)->getSliderX(), m_panel->slider()->geometry().center().x(), 1);
    ASSERT_NO_FATAL_FAILURE(expectRanked());
    m_panel->beam(0)->dragBeamTo(5);
    ASSERT_EQ(5, m_panel->beam(0)->beamPos());
    ASSERT_NO_FATAL_FAILURE(expectRanked());

    // A pie slice selects its sector in the lists without echoing to the
    // pies; a list row does echo, with the sector's position; positions
    // outside the class change nothing.
    const auto node = shownClass();
    QSignalSpy pieSelect(m_panel.get(), &MagicPanel::sigPieSelect);
    const std::string firstOut = m_panel->cashList(1)->rowCount() > 0
        ? m_panel->cashList(1)->getRowKey(0).second
        : m_panel->cashList(0)->getRowKey(0).second;
    m_panel->slotPieSelect(2);
    EXPECT_EQ(RowKey(0, node->children[2]->code), m_panel->selectedKey());
    EXPECT_EQ(QString::fromStdString(node->children[2]->name), m_panel->sectorButton()->text());
    EXPECT_EQ(0, pieSelect.count());
    for (int outside : {-1, static_cast<int>(node->children.size())}) {
        m_panel->slotPieSelect(outside);
        m_panel->slotBeamSelect(outside);
        EXPECT_EQ(RowKey(0, node->children[2]->code), m_panel->selectedKey()) << outside;
    }
    EXPECT_EQ(0, pieSelect.count());
    emit m_panel->cashList(1)->sigSelectChange(0, RowKey(0, firstOut));
    EXPECT_EQ(RowKey(0, firstOut), m_panel->selectedKey());
    ASSERT_EQ(1, pieSelect.count());
    const int position = pieSelect.front().front().toInt();
    ASSERT_GE(position, 0);
    EXPECT_EQ(firstOut, node->children.at(static_cast<std::size_t>(position))->code);
    EXPECT_EQ(position, m_panel->pie(0)->selectedSlice());

    // The screen text: the pies' sums and the chart's range.
    QString text;
    m_panel->collectText(QRect(m_host->mapToGlobal(QPoint(0, 0)), QSize(100, 100)), text);
    const auto formatted = [](double value) {
        QString out;
        utils::formatWithUnit(value, out, 2);
        return out;
    };
    const double in = m_panel->pie(0)->value();
    const double out = m_panel->pie(1)->value();
    EXPECT_EQ(QStringLiteral("资金净流入:") + formatted(in + out) + QStringLiteral(" 多头:") + formatted(in)
                  + QStringLiteral(" 空头:") + formatted(out) + QStringLiteral(" ")
                  + m_panel->beam(0)->rangeTitle(),
              text);
    QString outside;
    m_panel->collectText(QRect(m_host->mapToGlobal(QPoint(5000, 5000)), QSize(10, 10)), outside);
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(MagicPanelTest, SummaryBarSwapsTheLowerChartAndDoubleClickOpensTheStock)
{
    ASSERT_NO_FATAL_FAILURE(showPanel());
    const auto shown = [&](int chart) {
        for (const auto &item : m_panel->items())
            if (item.canvas == m_panel->beam(chart))
                return m_panel->beam(chart)->isVisible();
        return false;
    };
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    emit m_panel->summaryBar()->sigSelect(1, 1);
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(1));
    auto &selection = canvas::manager::StockSelection::getInstance();
    EXPECT_EQ("000300", selection.stock(MagicPanel::kSummaryChannel)->code());
    const auto quote = m_panel->beam(2)->getMainIndex();
    ASSERT_TRUE(quote);
    EXPECT_TRUE(waitUntil([&] { return !quote->getDataSet(0).results.empty(); }));
    emit m_panel->summaryBar()->sigSelect(0, 0);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    // The lower chart kept its line.
    EXPECT_EQ(m_panel->aggregate(), m_panel->beam(1)->getMainIndex());

    // A double click in the stock list opens page 100 on the stock.
    ASSERT_TRUE(waitUntil([&] { return m_panel->stockList()->rowCount() > 1; }));
    const RowKey stock = m_panel->stockList()->getRowKey(1);
    emit m_panel->stockList()->sigLDClicked(0, stock);
    EXPECT_EQ(100, m_main->currentPageId());
    canvas::panel::GlobalPanel::StockList rows;
    for (const auto &pair : m_panel->stockList()->rowStocks())
        rows.push_back(pair);
    EXPECT_EQ(rows, m_main->browseStocks());
}

TEST_F(MagicPanelTest, DatesStepOverTradeDaysAndFallBackToTheCurrentTradeDate)
{
    ASSERT_NO_FATAL_FAILURE(showPanel());
    DataManager &data = DataManager::getInstance();
    const std::vector<int> days = data.tradeDays(MagicPanel::kPageId);
    ASSERT_GE(days.size(), 3u);
    const int today = data.tradeDate("SH");
    QSignalSpy cleared(m_panel.get(), &MagicPanel::sigClear);
    const struct
    {
        int from;
        int n;
        int to;
    } cases[] = {
        {days.front(), 7, today}, {days.back(), 8, today}, {days[1], 7, days[0]},
        {days[1], 8, days[2]},    {days[1], 0, today},
    };
    for (const auto &c : cases) {
        data.setCurrentDate(MagicPanel::kPageId, c.from);
        m_panel->slotMainProcess(c.n);
        EXPECT_EQ(c.to, data.currentDate(MagicPanel::kPageId)) << c.n << " from " << c.from;
    }
    // A picked day off the market is its next trade day, or the last one.
    // Quote days start at midnight of the market's zone.
    const auto dateOf = [](int seconds) {
        const int date = utils::secondsToDate(seconds);
        return QDate(date / 10000, date / 100 % 100, date % 100);
    };
    std::size_t gap = 0;
    while (gap + 1 < days.size() && dateOf(days[gap]).daysTo(dateOf(days[gap + 1])) < 2)
        ++gap;
    ASSERT_LT(gap + 1, days.size());
    const struct
    {
        QDate picked;
        int to;
    } picks[] = {{dateOf(days[gap]).addDays(1), days[gap + 1]},
                 {dateOf(days.back()).addDays(3), days.back()},
                 {dateOf(days[1]), days[1]}};
    for (const auto &p : picks) {
        data.setCurrentDate(MagicPanel::kPageId, today);
        m_panel->slotDateClicked(p.picked);
        EXPECT_EQ(p.to, data.currentDate(MagicPanel::kPageId)) << p.picked.toString().toStdString();
    }
    data.setCurrentDate(MagicPanel::kPageId, today);

    // An unchanged date reloads only on the main panel's -10.
    cleared.clear();
    m_panel->slotMainProcess(0);
    EXPECT_EQ(0, cleared.count());
    m_panel->slotMainProcess(-10);
    EXPECT_EQ(1, cleared.count());
    EXPECT_EQ(today, data.currentDate(MagicPanel::kPageId));
    // A day the user chose stays through the main panel's look at a new day.
    m_panel->slotMainProcess(7);
    ASSERT_EQ(days[days.size() - 2], data.currentDate(MagicPanel::kPageId));
    cleared.clear();
    m_panel->slotMainProcess(-10);
    EXPECT_EQ(0, cleared.count());
    EXPECT_EQ(days[days.size() - 2], data.currentDate(MagicPanel::kPageId));
}

} // namespace
