// The cost chart over scripted day bars beside a price pane: which day a
// date selects and when it is computed again, the bars at the pane's price
// rows in the colour of the concentration, the close line, the frame alone
// without the price pane, and the return to the empty state.
#include "canvas/components/CostCanvas.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/skin/ColorManager.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::components::ChipBucket;
using canvas::components::CostCanvas;
using canvas::index::IndexPoint;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kPage = 101;
constexpr int kDay = 86400;
constexpr int kFirstDay = 1400000000;

// A price pane of 400 x 300 over prices 5 .. 25 and the cost chart beside
// it at the same height.
struct Beside
{
    Beside()
        : pane(kPage, QSize(400, 300))
    {
        priceDrawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        priceDrawer->setRange(5, 25, nullptr);
        cost = canvas::components::createCostCanvas();
        cost->setPage(std::make_shared<kxtest::FixedPage>(kPage));
        cost->setBaseMargins(utils::rectFromEdges(0, 30, 0, 4));
        cost->applyScale();
        host.place(cost, QRect(0, 0, 200, 300));
        cost->setVisible(true);
        for (int i = 0; i < 2; ++i) {
            auto index = std::make_shared<canvas::index::Index>();
            cost->addIndex(index);
        }
    }
    // Day i at high .. low, closing at close, turnover t.
    void days(const std::vector<std::vector<double>> &bars)
    {
        auto &results = cost->indexes()[0]->getDataSet(0).results;
        results.clear();
        for (size_t i = 0; i < bars.size(); ++i) {
            IndexPoint point;
            point.time = kFirstDay + static_cast<int>(i) * kDay;
            point.key = point.time;
            const auto &b = bars[i];
            point.values = {b[2], b[0], b[1], b[2], b[3], 0, 0, 0};
            results.push_back(point);
        }
    }
    int date(int day) const { return kFirstDay + day * kDay; }
    int row(double price) const
    {
        return static_cast<int>(priceDrawer->valueToPixel(price, pane.getPlotRect()));
    }
    // Pixels of a colour in the row within the chart's inner plot.
    int count(const QImage &image, int y, const QColor &colour) const
    {
        const QRect plot = cost->getPlotRect();
        int n = 0;
        for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
            n += image.pixelColor(x, y) == colour;
        return n;
    }
    QImage paint()
    {
        cost->paintContent();
        return host.backBuffer();
    }

    kxtest::HostedPanel host {QSize(200, 300)};
    kxtest::TestPane pane;
    std::shared_ptr<kxtest::LinearDrawer> priceDrawer;
    std::shared_ptr<CostCanvas> cost;
};

TEST(CostCanvasTest, ADateSelectsItsDayAndIsNotComputedTwice)
{
    Beside beside;
    std::vector<std::vector<double>> bars;
    for (int i = 0; i < 80; ++i)
        bars.push_back({12.0 + i % 5, 10.0 - i % 3, 11.0, 0.2});
    beside.days(bars);

    struct Case
    {
        int date;
        int day;
        bool computed;
    };
    const std::vector<Case> cases {
        {beside.date(70), 70, true},        {beside.date(70), 70, false}, // the same date again
        {beside.date(70) - 3600, 70, true}, // between two days: the later
        {beside.date(65), 65, true},        {beside.date(-5), 0, true}, // before the first bar
        {beside.date(200), 79, true}, // after the last: never counted as computed
        {beside.date(200), 79, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.computed, beside.cost->computeForDate(c.date)) << c.date;
        EXPECT_EQ(c.day, beside.cost->selectedDay()) << c.date;
        ASSERT_EQ(200u, beside.cost->currentBuckets().size());
        ASSERT_EQ(200u, beside.cost->earlierBuckets().size());
    }
    // Before the first bar the earlier distribution is the same single day.
    beside.cost->computeForDate(beside.date(-5));
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(beside.cost->currentBuckets()[i].chips, beside.cost->earlierBuckets()[i].chips);

    // Not while hidden, nor for no date.
    EXPECT_FALSE(beside.cost->computeForDate(0));
    beside.cost->setVisible(false);
    EXPECT_FALSE(beside.cost->computeForDate(beside.date(30)));
}

TEST(CostCanvasTest, DateChangesMarkTheChartForTheNextPaint)
{
    Beside beside;
    beside.cost->setFlag(canvas::Canvas::FlagDirty, false);
    for (int ignored : {0, -4}) {
        beside.cost->slotDateChange(ignored);
        EXPECT_FALSE(beside.cost->testFlag(canvas::Canvas::FlagDirty)) << ignored;
    }
    beside.cost->slotDateChange(beside.date(3));
    EXPECT_EQ(beside.date(3), beside.cost->selectedDate());
    EXPECT_TRUE(beside.cost->testFlag(canvas::Canvas::FlagDirty));
    beside.cost->setFlag(canvas::Canvas::FlagDirty, false);
    beside.cost->slotDateChange(beside.date(3));
    EXPECT_FALSE(beside.cost->testFlag(canvas::Canvas::FlagDirty));
}

TEST(CostCanvasTest, BarsStandAtThePriceRowsInTheColourOfTheConcentration)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<double>> bars;
        bool concentrated;
        QColor colour;
    };
    std::vector<std::vector<double>> narrow;
    std::vector<std::vector<double>> wide;
    for (int i = 0; i < 30; ++i) {
        narrow.push_back({15.4, 14.8, 15.1, 0.3});
        wide.push_back({8.0 + (i % 4) * 4, 6.0 + (i % 4) * 4, 7.0 + (i % 4) * 4, 0.3});
    }
    for (const Case &c : {Case {"narrow", narrow, true, Qt::red}, Case {"wide", wide, false, Qt::magenta}}) {
        Beside beside;
        beside.days(c.bars);
        beside.cost->slotRefDrawer(beside.priceDrawer);
        beside.cost->slotDateChange(beside.date(29));
        const QImage image = beside.paint();
        ASSERT_EQ(29, beside.cost->selectedDay()) << c.name;
        EXPECT_EQ(c.concentrated, beside.cost->isConcentrated()) << c.name;
        const int width = beside.cost->getPlotRect().width() - 4;
        // Bars of the one colour, only at rows within the distribution's
        // prices on the price pane.
        const std::vector<ChipBucket> &buckets = beside.cost->currentBuckets();
        const QColor other = c.concentrated ? QColor(Qt::magenta) : QColor(Qt::red);
        int bars = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int n = beside.count(image, y, c.colour);
            bars += n;
            EXPECT_EQ(0, beside.count(image, y, other)) << c.name << " row " << y;
            if (n > 0) {
                EXPECT_GE(y, beside.row(buckets.back().price)) << c.name;
                EXPECT_LE(y, beside.row(buckets.front().price)) << c.name;
            }
        }
        EXPECT_GT(bars, width) << c.name;
        // The close line across the plot.
        const double close = c.bars.back()[2];
        EXPECT_GE(beside.count(image, beside.row(close), Qt::cyan), width / 2) << c.name;
        // Both shares sum to all the chips.
        const auto shares = beside.cost->shareTexts();
        ASSERT_FALSE(shares.first.isEmpty()) << c.name;
        EXPECT_NEAR(100, shares.first.chopped(1).toDouble() + shares.second.chopped(1).toDouble(), 0.011)
            << c.name;
    }
}

TEST(CostCanvasTest, WithoutThePricePaneOnlyTheFrameIsDrawnAndClearingEmptiesIt)
{
    Beside beside;
    std::vector<std::vector<double>> bars(20, {12.0, 10.0, 11.0, 0.4});
    beside.days(bars);
    beside.cost->slotDateChange(beside.date(19));
    const QImage image = beside.paint();
    EXPECT_EQ(-1, beside.cost->selectedDay());
    const QRect plot = beside.cost->getPlotRect();
    const QColor background = image.pixelColor(plot.center());
    for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
        for (int x = plot.left() + 2; x < plot.right() - 2; x += 3)
            ASSERT_EQ(background, image.pixelColor(x, y)) << x << "," << y;
    EXPECT_EQ(canvas::manager::ColorManager::instance().color(0),
              image.pixelColor(plot.left(), plot.center().y()));

    beside.cost->slotRefDrawer(beside.priceDrawer);
    beside.paint();
    EXPECT_EQ(19, beside.cost->selectedDay());
    EXPECT_GT(beside.cost->maxChips(), 0);
    beside.cost->clearData();
    EXPECT_EQ(-1, beside.cost->selectedDay());
    EXPECT_EQ(0, beside.cost->selectedDate());
    EXPECT_EQ(0, beside.cost->lastDate());
    EXPECT_EQ(0, beside.cost->maxChips());
    EXPECT_FALSE(beside.cost->isConcentrated());
    EXPECT_TRUE(beside.cost->currentBuckets().empty());
    EXPECT_TRUE(beside.cost->earlierBuckets().empty());
}

} // namespace
