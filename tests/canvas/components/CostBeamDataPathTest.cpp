// The cost chart and the beam charts on their test pages against the real
// commander and the local quote peer: the cost chart beside a stock's
// day-bar pane draws the market's days at the pane's price rows and follows
// the pointer; the beam chart of the market's sectors measures every sector
// from the beam and the leader's view follows the members' slider.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <QApplication>
#include <QCursor>
#include <QImage>

#include "BeamChartPage.h"
#include "CanvasFixtures.h"
#include "CostChartPage.h"
#include "MarketSessionFixture.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/skin/ColorManager.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "KxTestPaths.h"

namespace {

using canvas::components::ChipBucket;
using canvas::index::IndexPoint;
using canvas::manager::DataManager;
using canvas::manager::TimeAxisManager;
using kxtest::waitUntil;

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

constexpr int kDailyBar = 10001;
const std::string kCode = "600004";

class CostBeamDataPathTest : public kxtest::MarketSessionTest
{
protected:
    CostBeamDataPathTest() { installHistoryTable(); }

    void SetUp() override
    {
        MarketSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        login();
        // The process keeps the days of every page; the scripted tests left
        // theirs.
        for (int page : {kxtest::CostChartPage::kPage, kxtest::BeamChartPage::kPage})
            DataManager::getInstance().setCurrentDate(page, m_today);
    }

    // The installed user configuration loads the history table.
    void userReady() override
    {
        int sender = 0;
        ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                                &sender);
        m_center->sendMsg(&installed);
        ASSERT_FALSE(m_mgr->bridge()->metaIds()->empty());
    }

    void TearDown() override
    {
        TimeAxisManager::getInstance().setDays(kxtest::CostChartPage::kPage, {});
        MarketSessionTest::TearDown();
    }
};

// Pixels of a colour in a row between two columns.
int count(const QImage &image, int y, int from, int to, const QColor &colour)
{
    int n = 0;
    for (int x = from; x <= to; ++x)
        n += image.pixelColor(x, y) == colour;
    return n;
}

// Pixels near a colour in a rectangle (texts are smoothed).
int countIn(const QImage &image, const QRect &rect, const QColor &colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += kxtest::nearColor(image.pixelColor(x, y), colour, 48);
    return n;
}

TEST_F(CostBeamDataPathTest, TheCostChartBesideThePricePaneShowsTheMarketsDays)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    canvas::manager::UserConfManager::getInstance();
    selection.setStock(selection.currentChannel(), "SH", kCode);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kxtest::CostChartPage::kPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kxtest::CostChartPage::kPage, TimeAxisManager::AdjustNone);

    kxtest::CostChartPage page;
    page.activate();
    const auto price = page.pricePane();
    const auto &cost = page.cost;
    ASSERT_EQ(2u, cost->indexes().size());
    const auto &bars = price->getMainIndex()->getDataSet(0).results;
    const auto &days = cost->indexes()[0]->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    // The float-share records only serve days without float shares of
    // their own; the market's days all have them.
    ASSERT_TRUE(waitUntil([&] { return days.size() == bars.size() && !days.empty(); }));
    ASSERT_GT(days.size(), 40u);
    EXPECT_EQ(cost->refDrawer(), price->getDrawer());

    // The chart's days are the market's, with the stock's float shares.
    double floatShares = 0;
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (stock.code == kCode)
            floatShares = stock.floatShares;
    ASSERT_GT(floatShares, 0);
    for (const IndexPoint &day : days) {
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->dayBarValue(kDailyBar, 2, kCode, day.time)), day.at(1)));
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->dayBarValue(kDailyBar, 3, kCode, day.time)), day.at(2)));
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->dayBarValue(kDailyBar, 4, kCode, day.time)), day.at(3)));
        EXPECT_TRUE(kxtest::nearlyEqual(floatShares, day.at(7))) << day.time;
    }

    // The pointer over a day of the price pane selects it; moved across
    // the cost chart, it walks the pane's shown days from first to last.
    const int shown = static_cast<int>(bars.size()) / 2;
    price->setRange(0, shown - 1, 1, static_cast<int>(bars.size()));
    const auto pointAt = [&](int bar) {
        return QPoint(static_cast<int>(price->getDrawer()->indexToPixelAt(bar)),
                      price->getPlotRect().center().y());
    };
    const auto pointer = [&](const QPoint &at) {
        QCursor::setPos(page.host->mapToGlobal(at));
        QApplication::processEvents();
    };
    for (int bar : {5, shown / 2, shown - 3}) {
        pointer(pointAt(bar));
        page.host->canvas()->repaint();
        cost->paintContent();
        EXPECT_EQ(bar, cost->selectedDay());
        EXPECT_EQ(days[static_cast<size_t>(bar)].time, cost->selectedDate());
    }
    const QRect costPlot = cost->getPlotRect();
    const struct
    {
        int x;
        int day;
    } across[] = {{costPlot.left(), 0}, {costPlot.right(), shown - 1}};
    for (const auto &at : across) {
        cost->mouseMove(Qt::NoButton, QPoint(at.x, costPlot.center().y()));
        cost->paintContent();
        EXPECT_EQ(at.day, cost->selectedDay()) << at.x;
    }
    cost->mouseMove(Qt::NoButton, costPlot.center());
    cost->paintContent();
    EXPECT_NEAR(shown / 2, cost->selectedDay(), 1);

    // Today's distribution is computed at every paint, an older day's once.
    EXPECT_EQ(m_today, DataManager::getInstance().tradeDate("SH"));
    EXPECT_TRUE(cost->computeForDate(m_today));
    EXPECT_TRUE(cost->computeForDate(m_today));
    EXPECT_TRUE(cost->computeForDate(days[10].time));
    EXPECT_FALSE(cost->computeForDate(days[10].time));

    // Today's picture: bars at the price pane's rows, the close line, the
    // labels.
    price->setRange(0, static_cast<int>(bars.size()) - 1, 1, static_cast<int>(bars.size()));
    pointer(pointAt(static_cast<int>(bars.size()) - 1));
    page.host->canvas()->repaint();
    cost->paintContent();
    const QImage image = cost->paintDevice()->toImage();
    ASSERT_EQ(static_cast<int>(days.size()) - 1, cost->selectedDay());
    const QRect pricePlot = price->getPlotRect();
    const auto &drawer = *price->getDrawer();
    const std::vector<ChipBucket> &buckets = cost->currentBuckets();
    ASSERT_EQ(200u, buckets.size());
    const QColor barColour = cost->isConcentrated() ? QColor(Qt::red) : QColor(Qt::magenta);
    const int left = costPlot.left() + 2;
    const int right = costPlot.right() - 2;
    int sampled = 0;
    for (size_t i = 0; i < buckets.size(); i += 9) {
        const ChipBucket &b = buckets[i];
        const int row = static_cast<int>(drawer.valueToPixel(b.price, pricePlot));
        const int width = static_cast<int>((costPlot.width() - 4) * b.chips / cost->maxChips());
        if (width < 6 || row <= costPlot.top() + 20 || row >= costPlot.bottom() - 20)
            continue;
        // The bar reaches in from the right edge to its share of the width.
        const int barPixels = count(image, row, right - width + 2, right, barColour)
            + count(image, row, right - width + 2, right, QColor(Qt::blue));
        EXPECT_GE(barPixels, width / 2) << "bucket " << i;
        ++sampled;
    }
    EXPECT_GE(sampled, 3);
    const int closeRow = static_cast<int>(drawer.valueToPixel(days.back().at(3), pricePlot));
    EXPECT_GE(count(image, closeRow, left, right, Qt::cyan), (right - left) / 2);
    // The two labels in their colours, their shares adding up to 100.
    const auto &colours = canvas::manager::ColorManager::instance();
    EXPECT_GT(countIn(image, QRect(left, costPlot.top(), costPlot.width() / 2, 16), colours.color(5)), 5);
    EXPECT_GT(countIn(image, QRect(left, costPlot.bottom() - 16, costPlot.width() / 2, 16), colours.color(4)),
              5);
    const auto shares = cost->shareTexts();
    ASSERT_TRUE(shares.first.endsWith('%'));
    EXPECT_NEAR(100, shares.first.chopped(1).toDouble() + shares.second.chopped(1).toDouble(), 0.011);

    page.deactivate();
}

TEST_F(CostBeamDataPathTest, TheBeamChartMeasuresTheSectorsFromTheBeamAndTheLeaderFollows)
{
    std::vector<std::string> sectors;
    for (const auto &sector : m_peer->market().sectors("BK"))
        if (!sector.stocks.empty() && sectors.size() < 4)
            sectors.push_back(sector.code);
    ASSERT_EQ(4u, sectors.size());
    canvas::manager::UserConfManager::getInstance().page(kxtest::BeamChartPage::kPage).setMenuValue(201, 0);

    // About ten minutes of trading.
    for (int i = 0; i < 60; ++i)
        m_peer->pushRound();
    kxtest::BeamChartPage page(sectors);
    ASSERT_EQ(4u, page.lines.size());
    ASSERT_TRUE(page.leader);
    page.activate();
    const auto filled = [&] {
        for (const auto &line : page.lines)
            if (line->getDataSet(0).results.size() < 8)
                return false;
        return !page.leader->getDataSet(0).results.empty();
    };
    ASSERT_TRUE(waitUntil(filled)) << page.lines[0]->getDataSet(0).results.size() << " "
                                   << page.lines[1]->getDataSet(0).results.size() << " "
                                   << page.leader->getDataSet(0).results.size() << " subs "
                                   << m_peer->openSubscriptions().size();
    ASSERT_GE(page.members->maxSeq(), 7);
    EXPECT_EQ(page.members->maxSeq(), page.members->sliderPos());
    EXPECT_TRUE(page.members->slider()->atEnd);

    // Each member is its sector's line on the market.
    for (size_t i = 0; i < sectors.size(); ++i)
        for (const IndexPoint &point : page.lines[i]->getDataSet(0).results)
            EXPECT_TRUE(kxtest::nearlyEqual(asDouble(m_peer->fieldValue(2, 1, sectors[i], point.time, "BK")),
                                            point.values.at(0)))
                << sectors[i] << " at " << point.time;

    // The handle at bar 3: every member passes through 0 there.
    const int beam = 3;
    page.members->dragBeamTo(beam);
    ASSERT_EQ(beam, page.members->beamPos());
    page.host->canvas()->repaint();
    for (const auto &line : page.lines) {
        EXPECT_EQ(beam, line->seq());
        const auto &set = line->getDataSet(0);
        const int key = set.indexToTime(beam);
        const auto at = std::lower_bound(set.results.begin(), set.results.end(), key,
                                         [](const IndexPoint &p, int k) { return p.key < k; });
        ASSERT_NE(set.results.end(), at);
        ASSERT_TRUE(line->basePoint());
        EXPECT_EQ(at->values[0], line->basePoint()->values[0]);
        EXPECT_EQ(0, line->transformValue(&at->values[0]));
        EXPECT_DOUBLE_EQ(line->valueRange().max, -line->valueRange().min);
    }
    // The leader's view reads every member at a bar.
    const auto values = page.sums->valuesAt(page.sums->barTime(beam));
    ASSERT_EQ(4u, values.values.size());
    for (size_t i = 0; i < page.lines.size(); ++i)
        EXPECT_EQ(page.lines[i]->basePoint()->values[0], values.values[i]);

    // The leader's sums: rises and falls of the members since the day's
    // first bar.
    const auto &sums = page.leader->getDataSet(0).results;
    const IndexPoint first = page.leader->collectValues(page.leader->getDataSet(0).indexToTime(0));
    for (const IndexPoint &sum : sums) {
        const IndexPoint now = page.leader->collectValues(sum.key);
        double up = 0;
        double down = 0;
        for (size_t i = 0; i < now.values.size(); ++i) {
            const double d = now.values[i] - first.values[i];
            (d > 0 ? up : down) += d;
        }
        EXPECT_NEAR(up, sum.values[1], 1e-9);
        EXPECT_NEAR(down, sum.values[2], 1e-9);
        EXPECT_NEAR(up + down, sum.values[0], 1e-9);
    }

    // The slider widget dragged back: the leader's view shares the slider,
    // cuts its lines there and repaints.
    page.sums->setFlag(canvas::Canvas::FlagDirty, false);
    const int before = page.members->sliderPos();
    const int barWidth = std::max(1,
                                  static_cast<int>(page.members->getDrawer()->indexToPixelAt(1)
                                                   - page.members->getDrawer()->indexToPixelAt(0)));
    page.dragSlider(-2 * barWidth);
    EXPECT_LT(page.members->sliderPos(), before);
    EXPECT_FALSE(page.members->slider()->atEnd);
    EXPECT_EQ(page.members->sliderPos(), page.sums->sliderPos());
    EXPECT_EQ(page.members->sliderPos(), page.leader->getMaxIndex());
    for (const auto &line : page.lines)
        EXPECT_EQ(page.members->sliderPos(), line->getMaxIndex());
    EXPECT_TRUE(page.sums->testFlag(canvas::Canvas::FlagDirty));
    EXPECT_NEAR(page.members->getSliderX(), page.slider->geometry().center().x(), 1);
    // A new minute leaves the moved slider where it is.
    m_peer->pushRound();
    const int moved = page.members->sliderPos();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(moved, page.members->sliderPos());
    EXPECT_FALSE(page.members->rangeTitle().isEmpty());

    page.deactivate();
}

} // namespace
