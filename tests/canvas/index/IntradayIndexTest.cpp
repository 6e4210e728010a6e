// The intraday index kinds over answers fed through the notify interfaces:
// volume bars, the time-weighted MACD, calculator chains, the cost lines,
// the reference index and the beam lines with their leader.
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "IndexFixtures.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/ComplexIndex.h"
#include "canvas/index/IndexCbjxIndex.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/RefIndex.h"
#include "canvas/index/RtComplexIndex.h"
#include "canvas/index/RtVol.h"
#include "canvas/index/StockCbjxIndex.h"
#include "canvas/skin/ColorManager.h"
#include "CanvasFixtures.h"
#include "ui/manager/TradingTime.h"
#include "ui/manager/quote/QuoteValues.h"

using namespace canvas::index;
using kxtest::FakeRequest;

namespace {

// Static initialisation registers the runtime ahead of the first test; the tests below create
// panes, colours and images on top of it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// 2024-01-02 00:00 UTC; 09:30 at UTC+8 is 01:30 UTC.
constexpr int kDay = 1704153600;
// 5400 seconds are the 90 minutes from 00:00 to 01:30 UTC. The tests below expect trade offset 900
// at this time, and offsets grow by one per second from there.
constexpr int kOpen = kDay + 5400;

// Each inner vector is one column and holds one value per entry of times, so columns are given
// field by field, not row by row.
ui::manager::StocklySeries makeSeries(const std::vector<int> &times,
                                      const std::vector<std::vector<QVariant>> &columns)
{
    ui::manager::StocklySeries series;
    series.times = times;
    series.columns = columns;
    return series;
}

// Times of count minutes in a row, beginning from minutes after the open: minutes(4, 4) gives the
// open plus 240, 300, 360 and 420 seconds.
std::vector<int> minutes(int count, int from = 0)
{
    std::vector<int> times;
    for (int i = 0; i < count; ++i)
        times.push_back(kOpen + 60 * (from + i));
    return times;
}

std::vector<QVariant> column(const std::vector<double> &values)
{
    // The range constructor converts each double to a QVariant on the way.
    return std::vector<QVariant>(values.begin(), values.end());
}

// An index made by the factory over fake requests, a pane and an intraday
// view range.
struct Fixture
{
    // Builds the index in the order the tests rely on: range and drawer first, then the fake
    // requests, then start(). Answers are fed in afterwards through reference() and series().
    explicit Fixture(const QString &xml, int requests = 1)
    {
        auto desc = kxtest::descFromXml(xml);
        // Emptied before the factory sees it, so that the sources are the fake requests added
        // below and not those of the XML.
        desc.drawerDesc.data.clear();
        index = createIndex(desc, {});
        range = pane.getViewRange();
        range->setIntradayMode();
        range->first = 0;
        range->last = 240;
        index->setViewRange(range);
        drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        index->setDrawer(drawer);
        // The order of adding fixes the source numbers: fakes[0] answers for the series, fakes[1]
        // for the previous close.
        for (int i = 0; i < requests; ++i) {
            auto request = std::make_shared<FakeRequest>();
            fakes.push_back(request);
            index->addRequestToSet(request);
        }
        index->start();
    }
    // There is no bounds check, so reference() may be called only on a fixture made with two
    // requests.
    int id(int i) const { return fakes[i]->requestId(); }
    std::vector<IndexPoint> &results() { return index->getDataSet(0).results; }
    void reference(double value)
    {
        // Answers for the second request with a single row holding a single value.
        index->onSingleNotify(id(1), 20240102, 0, {ui::manager::DailyRow("600000", {QVariant(value)})}, {});
    }
    void series(const std::vector<int> &times, const std::vector<std::vector<QVariant>> &columns, bool full)
    {
        const auto s = makeSeries(times, columns);
        // A full answer passes the points as both arguments; a push leaves the first one empty and
        // carries just the new points in the second. The index then has to merge them into the
        // bars it already holds.
        index->onStocklyNotify(id(0), full ? s : ui::manager::StocklySeries(), s, full);
    }

    // Declared first and so destroyed last: the drawer keeps a plain pointer to the pane.
    kxtest::TestPane pane;
    ViewRangePtr range;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
    IndexPtr index;
    std::vector<std::shared_ptr<FakeRequest>> fakes;
};

// Source 0 gives cumulative volume and price, source 1 the previous close.
const QString kVolume = R"X(<index id="v" type="1" name="VOL" granularity="60" minmax="3" lastpos="1">
    <drawer graph="3" clrs="6" data="1,2,1,0,-1|20001,1,1,-1" fields="0,0|0,1" exprs="|" drawFields="0"/>
    </index>)X";

TEST(RtVolTest, FactoryMakesEveryKind)
{
    const struct
    {
        int type;
        // type_info cannot be copied, hence the reference; typeid results live until the program
        // ends.
        const std::type_info &kind;
    } cases[] = {{1, typeid(RtVol)},          {2, typeid(ComplexIndex)},    {3, typeid(IndexCbjxIndex)},
                 {4, typeid(StockCbjxIndex)}, {50, typeid(RtComplexIndex)}, {1000, typeid(BeamLineIndex)}};
    for (const auto &c : cases) {
        // The same XML serves each kind and only the type number changes, so the number alone
        // decides the class made.
        auto desc = kxtest::descFromXml(kVolume);
        desc.type = c.type;
        const IndexPtr index = createIndex(desc, {});
        // Compares the exact dynamic type. A dynamic cast would also accept a StockCbjxIndex where
        // an IndexCbjxIndex is expected, since the former derives from the latter.
        EXPECT_EQ(c.kind, typeid(*index)) << c.type;
    }
}

TEST(RtVolTest, BarsFromCumulativeVolume)
{
    // volumes are cumulative, one per minute, while bars and directions have one entry per
    // resulting bucket and may be shorter.
    struct Case
    {
        const char *name;
        int step;
        std::vector<double> volumes;
        std::vector<double> prices;
        std::vector<double> bars;
        std::vector<double> directions;
    };
    // In the falling case 1500 - 1000 gives 500 with -1 for 10.4 under 10.5, then 1600 - 1500
    // gives 100 with 0 for an equal price. With two points in a bucket the later one stands for
    // it: 1800 - 1000 = 800, and 2000 - 1800 = 200.
    const Case cases[] = {
        {"one point against the previous close", 1, {1000}, {10.5}, {1000}, {1}},
        {"two buckets at equal prices", 1, {1000, 1500}, {10.5, 10.5}, {1000, 500}, {1, 0}},
        {"falling", 1, {1000, 1500, 1600}, {10.5, 10.4, 10.4}, {1000, 500, 100}, {1, -1, 0}},
        // Keys 900 | 960, 1020 | 1080 at two minutes a bucket: the second
        // bucket's later volume is counted once.
        {"two points in one bucket",
         120,
         {1000, 1500, 1800, 2000},
         {10.5, 10.6, 10.7, 10.6},
         {1000, 800, 200},
         {1, 1, -1}},
        {"a step of 0 counts as 1", 0, {1000, 1500}, {9.0, 9.5}, {1000, 500}, {-1, 1}},
    };
    for (const Case &c : cases) {
        Fixture f(kVolume, 2);
        // Set before the data arrives, as the buckets are formed from it. Steps count in key
        // seconds: 900 / 120 is 7, 960 and 1020 both give 8 and 1080 gives 9, hence three bars
        // from four points.
        f.range->zoomStep = c.step;
        // The first bar has no bar before it, so its direction comes from this price: 10.5 gives 1
        // and 9.0 gives -1.
        f.reference(10.0);
        f.series(minutes(static_cast<int>(c.volumes.size())), {column(c.volumes), column(c.prices)}, true);
        // Ends the test on a wrong count, because the loop below indexes the results by the
        // expected size.
        ASSERT_EQ(c.bars.size(), f.results().size()) << c.name;
        for (std::size_t i = 0; i < c.bars.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.bars[i], f.results()[i].values[0]) << c.name << " " << i;
            EXPECT_EQ(c.directions[i], f.results()[i].values[1]) << c.name << " " << i;
        }
        // Besides volume and direction a bar carries the cumulative volume in values[2] and the
        // price in values[3], both from its latest point.
        EXPECT_EQ(c.volumes.back(), f.results().back().values[2]) << c.name;
        EXPECT_EQ(c.prices.back(), f.results().back().values[3]) << c.name;
    }
}

TEST(RtVolTest, PushesGrowTheLastBarAndAppend)
{
    Fixture f(kVolume, 2);
    f.reference(10.0);
    // Gives bars of 1000, 500 and 200; the pushes below start from these.
    f.series(minutes(3), {column({1000, 1500, 1700}), column({10, 10.1, 10.2})}, true);
    ASSERT_EQ(3u, f.results().size());
    // The last minute traded more, then a new minute starts.
    f.series({kOpen + 120}, {column({1900}), column({10.3})}, false);
    ASSERT_EQ(3u, f.results().size());
    // Recomputed from the bar before, 1900 - 1500, rather than added to the 200 already there.
    EXPECT_EQ(400, f.results()[2].values[0]);
    f.series({kOpen + 150, kOpen + 180}, {column({2000, 2600}), column({10.3, 10.0})}, false);
    ASSERT_EQ(4u, f.results().size());
    // The point at 150 seconds still belongs to the third minute, so that bar becomes 2000 - 1500.
    // The one at 180 opens the fourth, which counts from there: 2600 - 2000 = 600.
    EXPECT_EQ(500, f.results()[2].values[0]);
    EXPECT_EQ(600, f.results()[3].values[0]);
    // 10.0 is below the 10.3 that the third bar ended on.
    EXPECT_EQ(-1, f.results()[3].values[1]);
    // update recomputes the same bars.
    const auto before = f.results();
    // The bars were copied beforehand; through a reference the comparison would set the list
    // against itself.
    f.index->update();
    ASSERT_EQ(before.size(), f.results().size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].values, f.results()[i].values);
}

const QString kMacd = R"X(<index id="m" type="2" name="MACD" granularity="1" minmax="0" params="12,26,9">
    <drawer graph="4" clrs="4,5,23,24" data="1,1,0,-1" fields="0,0" exprs="" drawFields="0,1,2"/></index>)X";

// Share of the old average kept per second for a period in minutes: 12 minutes give 719 / 721.
// Callers raise it to the seconds between two bars.
double weight(double minutes)
{
    return (60 * minutes - 1) / (60 * minutes + 1);
}

TEST(ComplexIndexTest, KeysBeforeTheOpenLeaveOnlyTheNewest)
{
    Fixture f(kMacd);
    const std::vector<int> times = {kOpen - 60, kOpen - 30, kOpen, kOpen + 60};
    // Pins the offsets the keys are compared with: 840 for a minute before the open, 960 for a
    // minute after it.
    ASSERT_EQ(840, utils::timeToTradeOffset(times[0], 1));
    ASSERT_EQ(960, utils::timeToTradeOffset(times[3], 1));
    f.series(times, {column({9.0, 9.5, 10.0, 11.0})}, true);
    // Four points leave two bars. Those keyed 840 and 870 have no bar of their own.
    ASSERT_EQ(2u, f.results().size());
    const auto &first = f.results()[0];
    EXPECT_EQ(900, first.key);
    // The order is MACD, DIF, DEA, short average, long average. Both averages start at 10, so the
    // earlier prices 9.0 and 9.5 leave no trace in them.
    EXPECT_EQ(std::vector<double>({0, 0, 0, 10, 10}), first.values);
    EXPECT_EQ(960, f.results()[1].key);
}

TEST(ComplexIndexTest, TimeWeightedAveragesAndTheSignOfDif)
{
    Fixture f(kMacd);
    // A gap of 120 seconds between the two bars.
    f.series({kOpen, kOpen + 120}, {column({10.0, 11.0})}, true);
    ASSERT_EQ(2u, f.results().size());
    const auto &v = f.results()[1].values;
    // The weights are raised to 120, the gap in seconds, not applied once per bar. About 0.717 of
    // the old short average remains and 0.857 of the long one, so the averages come to about
    // 10.283 and 10.143.
    const double a0 = std::pow(weight(12), 120);
    const double a1 = std::pow(weight(26), 120);
    const double a2 = std::pow(weight(9), 120);
    const double shortAverage = a0 * 10 + (1 - a0) * 11;
    const double longAverage = a1 * 10 + (1 - a1) * 11;
    EXPECT_DOUBLE_EQ(shortAverage, v[3]);
    EXPECT_DOUBLE_EQ(longAverage, v[4]);
    // A rising price: the short average leads, DIF is positive as the
    // day-bar MACD's.
    EXPECT_DOUBLE_EQ(shortAverage - longAverage, v[1]);
    EXPECT_GT(v[1], 0);
    // DEA was 0 at the first bar, so the old part drops out and just the new share of DIF is left.
    EXPECT_DOUBLE_EQ((1 - a2) * v[1], v[2]);
    EXPECT_DOUBLE_EQ(2 * (v[1] - v[2]), v[0]);

    // The last bar replaced: computed again from the unchanged bar before.
    f.series({kOpen + 120}, {column({9.0})}, false);
    ASSERT_EQ(2u, f.results().size());
    // The first bar's average of 10 is the starting point again. Building on the replaced bar's
    // 10.283 would count the same gap twice.
    EXPECT_DOUBLE_EQ(a0 * 10 + (1 - a0) * 9, f.results()[1].values[3]);
    EXPECT_LT(f.results()[1].values[1], 0);
}

TEST(RtComplexIndexTest, UnknownCalculatorDrawsNothing)
{
    // The XML names calculator 9999, and the index has to cope without one: an answer with five
    // valid points still yields no results.
    Fixture f(R"X(<index id="c" type="50" name="C" granularity="60" params="3,5">
        <drawer graph="0" clrs="1" data="1,1,0,-1" fields="0,0" exprs="" drawFields="0" calc="9999"/></index>)X");
    f.series(minutes(5), {column({1, 2, 3, 4, 5})}, true);
    EXPECT_TRUE(f.results().empty());
    // Recomputing must leave the list empty too, not just the arrival of data.
    f.index->update();
    EXPECT_TRUE(f.results().empty());
}

TEST(RtComplexIndexTest, UpdateAndAppendEqualOneWholeComputation)
{
    const QString xml = R"X(<index id="c" type="50" name="C" granularity="60" params="3,5">
        <drawer graph="0" clrs="1,2" data="1,1,0,-1" fields="0,0" exprs="" drawFields="0,1" calc="1,1"/>
        </index>)X";
    // Two indexes of one definition: whole gets its eight minutes in one answer, parts gets them
    // in two. Equal results show that appending does not depend on how the data was cut.
    Fixture whole(xml);
    Fixture parts(xml);
    whole.series(minutes(8), {column({10, 11, 12, 13, 14, 20, 16, 17})}, true);
    // The fifth minute as first seen, then one answer that changes it and
    // appends three.
    parts.series(minutes(5), {column({10, 11, 12, 13, 9})}, true);
    ASSERT_EQ(5u, parts.results().size());
    // minutes(4, 4) begins at the fifth minute, so the 14 replaces the 9 seen before and the other
    // three values are appended, making eight.
    parts.series(minutes(4, 4), {column({14, 20, 16, 17})}, false);
    ASSERT_EQ(8u, whole.results().size());
    ASSERT_EQ(8u, parts.results().size());
    for (std::size_t i = 0; i < 8; ++i) {
        ASSERT_EQ(2u, whole.results()[i].values.size());
        EXPECT_EQ(whole.results()[i].key, parts.results()[i].key) << i;
        for (int l = 0; l < 2; ++l)
            EXPECT_DOUBLE_EQ(whole.results()[i].values[l], parts.results()[i].values[l]) << i << " " << l;
    }
    // Moving averages of 3 and 5 of the last bars.
    EXPECT_DOUBLE_EQ((20 + 16 + 17) / 3.0, whole.results()[7].values[0]);
    // The window covers the fifth minute, so it would show a stale value: with the old 9 the sum
    // would be 75 and the average 15 instead of 16.
    EXPECT_DOUBLE_EQ((13 + 14 + 20 + 16 + 17) / 5.0, whole.results()[7].values[1]);
}

// One point per row, a minute apart from the open on. Time and key advance together, the key from
// 900.
std::vector<IndexPoint> points(const std::vector<std::vector<double>> &rows)
{
    std::vector<IndexPoint> list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        IndexPoint point;
        point.time = kOpen + 60 * static_cast<int>(i);
        point.key = 900 + 60 * static_cast<int>(i);
        point.values = rows[i];
        list.push_back(point);
    }
    return list;
}

// Calls calcExtra directly with made-up input points, without requests or notifications, so the
// formulas and the handling of longer and shorter input are tested alone.
TEST(CostLineTest, IndexAndStockLinesOverInputPoints)
{
    struct Case
    {
        const char *name;
        bool stock;
        // Each row holds the price, the cumulative volume and, for a stock, the cumulative amount.
        std::vector<std::vector<double>> input;
        std::vector<double> line;
    };
    // The index line weights each price by the volume its minute added: (10 * 100 + 11 * 200) /
    // 300 = 32 / 3, and a minute adding none leaves it there. The stock line divides the totals,
    // as in 3090 / 300 = 10.3. While the volume is 0 both give the price itself.
    const Case cases[] = {
        {"index: the third minute adds no volume",
         false,
         {{10, 100}, {11, 300}, {12, 300}},
         {10, 32 / 3.0, 32 / 3.0}},
        {"index: the level until volume arrives", false, {{10, 0}, {11, 0}, {12, 100}}, {10, 11, 12}},
        {"stock: amount over volume", true, {{10, 100, 1050}, {10.2, 300, 3090}}, {10.5, 10.3}},
        {"stock: the price without volume", true, {{10, 0, 0}, {10.2, 100, 1010}}, {10, 10.1}},
    };
    for (const Case &c : cases) {
        // A stock line is also an IndexCbjxIndex, so one pointer type serves both kinds and the
        // object behind it decides the formula.
        const std::shared_ptr<IndexCbjxIndex> line
            = c.stock ? std::make_shared<StockCbjxIndex>() : std::make_shared<IndexCbjxIndex>();
        // Kept, like output, across the three calls below, so that the later ones meet the state
        // the earlier ones left.
        IndexDataSet set(nullptr);
        std::vector<IndexPoint> input = points(c.input);
        std::vector<IndexPoint> output;
        line->calcExtra(set, input, output);
        ASSERT_EQ(c.line.size(), output.size()) << c.name;
        for (std::size_t i = 0; i < c.line.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.line[i], output[i].values[0]) << c.name << " " << i;
            // Output points line up with the input one to one and take over its keys and times.
            EXPECT_EQ(input[i].key, output[i].key);
            EXPECT_EQ(input[i].time, output[i].time);
        }
        // One more input point gives one more output point; a shorter input
        // starts again.
        input.push_back(input.back());
        // The copied point gets a key of its own, a minute on; otherwise it would be the last
        // point again.
        input.back().key += 60;
        line->calcExtra(set, input, output);
        EXPECT_EQ(input.size(), output.size()) << c.name;
        // Results left from the longer input must go: one point remains, with the value it had the
        // first time.
        input.resize(1);
        line->calcExtra(set, input, output);
        ASSERT_EQ(1u, output.size()) << c.name;
        EXPECT_DOUBLE_EQ(c.line[0], output[0].values[0]) << c.name;
    }
}

TEST(CostLineTest, PointsFollowTheirMinute)
{
    // The stock line: price, cumulative volume, cumulative amount.
    Fixture stock(R"X(<index id="s" type="4" name="S" granularity="60">
        <drawer graph="0" clrs="21" data="1,1,2,3,0,-1" fields="0,0|0,1|0,2" exprs="||" drawFields="0"/>
        </index>)X");
    stock.series(minutes(2), {column({10, 10.2}), column({100, 200}), column({1000, 2020})}, true);
    ASSERT_EQ(2u, stock.results().size());
    // 2020 / 200, the totals at the second minute.
    EXPECT_DOUBLE_EQ(10.1, stock.results()[1].values[0]);
    // 90 seconds after the open is still the second minute, so the point is replaced and not
    // appended: 4100 / 400 = 10.25.
    stock.series({kOpen + 90}, {column({10.4}), column({400}), column({4100})}, false);
    ASSERT_EQ(2u, stock.results().size());
    EXPECT_DOUBLE_EQ(10.25, stock.results()[1].values[0]);

    // The index line: the volume traded after a minute's first tick counts
    // for the rest of the day.
    Fixture index(R"X(<index id="i" type="3" name="I" granularity="60">
        <drawer graph="0" clrs="21" data="2,1,2,0,-1" fields="0,0|0,1" exprs="|" drawFields="0"/></index>)X");
    index.series(minutes(2), {column({10, 11}), column({100, 300})}, true);
    // Falls in the second minute and raises its volume from 200 to 400. All 400 now count at the
    // latest price 12, in place of the 200 at 11.
    index.series({kOpen + 90}, {column({12}), column({500})}, false);
    // A new minute with the same cumulative volume adds nothing, so its point repeats the one
    // before.
    index.series({kOpen + 120}, {column({12}), column({500})}, false);
    ASSERT_EQ(3u, index.results().size());
    // 5800 / 500 = 11.6. Had the later volume of the second minute been lost, the third point
    // would not carry it either.
    EXPECT_DOUBLE_EQ((10 * 100 + 12 * 400) / 500.0, index.results()[1].values[0]);
    EXPECT_DOUBLE_EQ((10 * 100 + 12 * 400) / 500.0, index.results()[2].values[0]);
}

TEST(RefIndexTest, PaintsTheSourceOverlayUntilTheSourceIsGone)
{
    // Two lines read the same field: the expression doubles the first, and the second is empty and
    // shows the value as it is.
    Fixture f(R"X(<index id="p" type="0" name="P" granularity="60">
        <drawer graph="0" clrs="1,2" data="1,1,0,-1" fields="0,0|0,0" exprs="%1%*2|" drawFields="0"/></index>)X");
    f.series(minutes(3), {column({40, 50, 60})}, true);
    ASSERT_EQ(3u, f.results().size());

    // The reference index draws on a pane of its own while sharing the view range of its source.
    kxtest::TestPane pane;
    auto ref = std::make_shared<RefIndex>(f.index, std::vector<int> {4, 5});
    ref->setViewRange(f.range);
    ref->setDrawer(std::make_shared<kxtest::LinearDrawer>(&pane));
    EXPECT_TRUE(ref->refersTo(f.index));
    EXPECT_FALSE(ref->refersTo(std::make_shared<Index>()));
    EXPECT_EQ(std::vector<int>({0, 1}), ref->getShowLines());
    // The addresses are compared: the reference reads the source's data sets in place and keeps no
    // copy, so pushes to the source show at once.
    EXPECT_EQ(&f.index->getDataSets(), &ref->getDataSets());
    // The range of the source's overlay lines.
    f.range->first = 0;
    f.range->last = 20;
    EXPECT_TRUE(ref->calcRange());
    // 40 is the smallest value of the plain line, 120 the largest of the doubled one (2 * 60), so
    // both lines entered the range.
    EXPECT_EQ(40, ref->valueRange().min);
    EXPECT_EQ(120, ref->valueRange().max);

    // Paints on a black image and counts the pixels that changed, which tells whether anything was
    // drawn without fixing where.
    auto paintedPixels = [&] {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            QRect plot = pane.getPlotRect();
            ref->paint(&painter, &plot);
        }
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != QColor(Qt::black).rgb();
        return count;
    };
    EXPECT_GT(paintedPixels(), 0);
    // A weak pointer watches the source without keeping it alive. Once the fixture lets go it must
    // be gone, which shows that the reference index does not own it.
    const IndexWeakPtr source = f.index;
    f.index.reset();
    ASSERT_TRUE(source.expired());
    // The reference outlives its source and has to cope with that: it paints nothing and returns
    // empty lists.
    EXPECT_EQ(0, paintedPixels());
    EXPECT_TRUE(ref->getShowLines().empty());
    EXPECT_TRUE(ref->getDataSets().empty());
}

// A leader with members whose day-0 lines are set by hand: one value per
// minute bar.
struct Beam
{
    // Makes one leader with three lines and the given number of members with one line each, all on
    // one pane and range. The range has to exist before make(), which hands it to each index.
    explicit Beam(int members)
    {
        range = pane.getViewRange();
        range->setIntradayMode();
        range->first = 0;
        range->last = 240;
        leader = make(3);
        for (int i = 0; i < members; ++i) {
            auto member = make(1);
            // addChild returns the member's position, the number later passed to slotProcess and
            // setSelectedSeq.
            EXPECT_EQ(i, leader->addChild(member));
            // The parameter hides the field of the same name, hence this->.
            this->members.push_back(member);
        }
    }
    // Sets an index up by hand without the factory and does not start it. A line count of 3
    // selects the leader's colours and fields, anything else a member's.
    std::shared_ptr<BeamLineIndex> make(int lines)
    {
        auto index = std::make_shared<BeamLineIndex>();
        drawers.push_back(std::make_shared<kxtest::LinearDrawer>(&pane));
        canvas::manager::IndexDesc desc;
        desc.granularity = 60;
        desc.drawerDesc.graph = 10;
        desc.drawerDesc.clrs = lines == 3 ? std::vector<int> {23, 4, 5} : std::vector<int> {23};
        desc.drawerDesc.drawFields = lines == 3 ? std::vector<int> {0, 1, 2} : std::vector<int> {0};
        desc.drawerDesc.fields.assign(lines, {{0, 0}});
        index->init(desc, {});
        index->setViewRange(range);
        index->setDrawer(drawers.back());
        return index;
    }
    // Bars 0.. of member i.
    void line(int i, const std::vector<double> &values)
    {
        // Writes the results directly, past the notify interface, so no report reaches the leader.
        // The tests call slotProcess themselves and so choose the order of the reports.
        auto &results = members[i]->getDataSet(0).results;
        results.clear();
        for (std::size_t j = 0; j < values.size(); ++j) {
            IndexPoint point;
            // The key comes from the member's own data set, so bar j has the same key in each
            // member and the leader can match them.
            point.key = members[i]->getDataSet(0).indexToTime(static_cast<int>(j));
            point.time = kOpen + 60 * static_cast<int>(j);
            point.values = {values[j]};
            results.push_back(point);
        }
    }
    std::vector<IndexPoint> &sums() { return leader->getDataSet(0).results; }

    kxtest::TestPane pane;
    ViewRangePtr range;
    std::shared_ptr<BeamLineIndex> leader;
    std::vector<std::shared_ptr<BeamLineIndex>> members;
    // The leader's first.
    std::vector<std::shared_ptr<kxtest::LinearDrawer>> drawers;
};

TEST(BeamLineIndexTest, LeaderComputesOnceEveryMemberReported)
{
    Beam beam(3);
    beam.line(0, {10, 11, 13, 13});
    beam.line(1, {20, 19, 18, 18});
    beam.line(2, {30, 30, 31, 32});
    // Counts how often the leader itself reports, which must be once per completed round and not
    // once per member.
    QSignalSpy reports(beam.leader.get(), &BeamLineIndex::sigProcess);
    beam.leader->slotProcess(0);
    beam.leader->slotProcess(1);
    // A second report from the same member must not stand in for the missing one of member 2.
    beam.leader->slotProcess(1);
    EXPECT_TRUE(beam.sums().empty());
    EXPECT_EQ(0, reports.count());
    beam.leader->slotProcess(2);
    EXPECT_EQ(1, reports.count());
    // Every bar up to and including the newest.
    ASSERT_EQ(4u, beam.sums().size());
    // Each row is the net change, the sum of the rises and the sum of the falls, measured from
    // each member's first bar. At bar 2 the members moved by +3, -2 and +1, so the rises are 4,
    // the falls -2 and the net 2.
    const std::vector<std::vector<double>> expected = {{0, 0, 0}, {0, 1, -1}, {2, 4, -2}, {3, 5, -2}};
    for (std::size_t j = 0; j < expected.size(); ++j) {
        EXPECT_EQ(expected[j], beam.sums()[j].values) << j;
        EXPECT_EQ(beam.leader->getDataSet(0).indexToTime(static_cast<int>(j)), beam.sums()[j].key);
    }

    // After completion a report recomputes the reporter's newest bar only.
    beam.line(0, {10, 11, 13, 16});
    beam.line(1, {20, 50, 50, 18});
    beam.leader->slotProcess(0);
    // Member 0 is now 6 above its first bar: 6 + 2 = 8 up, 2 down, 6 net.
    EXPECT_EQ(std::vector<double>({6, 8, -2}), beam.sums()[3].values);
    // Member 1 now has 50 at bar 1, but that bar keeps its old sums because it is not the
    // reporter's newest.
    EXPECT_EQ(std::vector<double>({0, 1, -1}), beam.sums()[1].values);

    // A member that lags: its newest bar is recomputed, the newer bars stay.
    beam.line(1, {20, 22});
    beam.leader->slotProcess(1);
    ASSERT_EQ(4u, beam.sums().size());
    // The newest bar of member 1 is now bar 1, with changes of +1, +2 and 0. Bar 3 keeps its sums
    // although this member no longer reaches it.
    EXPECT_EQ(std::vector<double>({3, 3, 0}), beam.sums()[1].values);
    EXPECT_EQ(std::vector<double>({6, 8, -2}), beam.sums()[3].values);

    // The first member's stop clears the leader.
    QObject::connect(beam.members[0].get(), &BeamLineIndex::sigClear, beam.leader.get(),
                     &BeamLineIndex::slotClear);
    beam.members[0]->stop();
    EXPECT_TRUE(beam.sums().empty());
    // The record of who has reported is emptied along with the sums.
    EXPECT_TRUE(beam.leader->processed().empty());
}

TEST(BeamLineIndexTest, UpDownNetAndCollectedValues)
{
    Beam beam(2);
    beam.line(0, {10, 13});
    beam.line(1, {20, 18});
    beam.leader->slotProcess(0);
    beam.leader->slotProcess(1);
    ASSERT_EQ(2u, beam.sums().size());
    // Member 0 moved by 13 - 10 = 3 and member 1 by 18 - 20 = -2, leaving 1 net.
    EXPECT_EQ(std::vector<double>({1, 3, -2}), beam.sums()[1].values);

    // Before a member's first point its first value; a member without data
    // gives 0; the time is the first member's point's.
    Beam late(3);
    late.line(0, {});
    // These points start at key 900, so key 0 lies before all of them and the first value, 7, is
    // used.
    late.members[1]->getDataSet(0).results = points({{7}, {8}});
    late.line(2, {5, 6});
    const IndexPoint at = late.leader->collectValues(0);
    EXPECT_EQ(std::vector<double>({0, 7, 5}), at.values);
    // The time is filled in even though member 0 has no point to offer.
    EXPECT_EQ(kOpen, at.time);
    EXPECT_EQ(0, at.key);
    // The temporary Beam lives until the end of this statement, long enough for the result to be
    // copied out of it.
    const IndexPoint none = Beam(2).leader->collectValues(900);
    EXPECT_EQ(std::vector<double>({0, 0}), none.values);
    // With no point in any member there is no time to take, which -1 marks.
    EXPECT_EQ(-1, none.time);
}

TEST(BeamLineIndexTest, MemberSignalsPositionRangeAndLimit)
{
    Beam beam(3);
    auto &member = *beam.members[1];
    EXPECT_EQ(1, member.groupPosition());
    QSignalSpy process(&member, &BeamLineIndex::sigProcess);
    QSignalSpy newest(&member, &BeamLineIndex::sigMaxSeqChange);
    auto request = std::make_shared<FakeRequest>();
    member.addRequestToSet(request);
    // The request is added before the start, and its id then ties the answer below to this member.
    member.start();
    member.onStocklyNotify(request->requestId(),
                           makeSeries(minutes(12), {column({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 9})}), {},
                           true);
    ASSERT_EQ(1, process.count());
    // The signal carries the member's position in the group, which is what the leader's
    // slotProcess takes.
    EXPECT_EQ(1, process.at(0).at(0).toInt());
    // Twelve points give bars 0 to 11, and the index of the newest one is sent.
    EXPECT_EQ(11, newest.at(0).at(0).toInt());

    // Measured from its value at bar 10: 0 there, range symmetric.
    member.setSeq(10);
    EXPECT_TRUE(member.calcRange());
    ASSERT_TRUE(member.basePoint());
    EXPECT_EQ(12, member.basePoint()->values[0]);
    const double at10 = 12;
    // Transformed values are distances from the base, 12 - 12 here.
    EXPECT_EQ(0, member.transformValue(&at10));
    // The lowest value is 1, at a distance of 11 from the base, and the range extends as far on
    // both sides although no value lies above 12.
    EXPECT_EQ(11, member.valueRange().max);
    EXPECT_EQ(-11, member.valueRange().min);

    // The leader keeps its bounds.
    beam.leader->getDataSet(0).results = points({{0, 0, 0}, {-2, 1, -3}});
    EXPECT_TRUE(beam.leader->calcRange());
    // The leader's values are changes already, so they are used as they are, from -3 to 1, with no
    // base and no mirroring.
    EXPECT_EQ(1, beam.leader->valueRange().max);
    EXPECT_EQ(-3, beam.leader->valueRange().min);

    // Without a slider limit the member reports the sentinel; with one it reports the limit's
    // position.
    EXPECT_EQ(Index::kNoMaxIndex, member.getMaxIndex());
    auto limit = std::make_shared<SliderLimit>();
    limit->position = 120;
    member.setSliderPos(limit);
    EXPECT_EQ(120, member.getMaxIndex());

    // The member is selected because the number equals its own position; member 2 was told nothing
    // and stays unselected.
    member.setSelectedSeq(1);
    EXPECT_TRUE(member.isSelected());
    EXPECT_FALSE(beam.members[2]->isSelected());
    // The leader never counts as selected.
    beam.leader->setSelectedSeq(-1);
    EXPECT_FALSE(beam.leader->isSelected());
}

QColor colour(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

TEST(BeamLineIndexTest, PaneWithSelectedMemberAndSplitNetLine)
{
    Beam beam(3);
    // 28 bars over the 280 pixels of the plot: x = 60 + 10 * bar.
    beam.range->last = 27;
    std::vector<double> m0, m1, m2;
    // Member 0 gains 1 a bar, member 1 stays at 20 up to bar 10 and then loses 4 a bar, member 2
    // loses 0.5 a bar. The net is thus above 0 early and below 0 late, so both colours of the net
    // line appear.
    for (int j = 0; j < 20; ++j) {
        m0.push_back(10 + j);
        m1.push_back(j <= 10 ? 20 : 20 - 4 * (j - 10));
        m2.push_back(30 - 0.5 * j);
    }
    beam.line(0, m0);
    beam.line(1, m1);
    beam.line(2, m2);
    for (int i = 0; i < 3; ++i)
        beam.leader->slotProcess(i);
    ASSERT_EQ(20u, beam.sums().size());
    // At bar 5 the members moved by +5, 0 and -2.5; at bar 18 by +18, -32 and -9, which is -23.
    // Halves are exact in a double, so the sums can be compared with ASSERT_EQ.
    const double rising = 5 - 2.5;
    const double falling = 18 - 9 - 32;
    ASSERT_EQ(rising, beam.sums()[5].values[0]);
    ASSERT_EQ(falling, beam.sums()[18].values[0]);
    // Each member is told the same selected position, which matches member 1 alone. calcRange then
    // sets the base point the lines are measured from.
    for (auto &member : beam.members) {
        member->setSelectedSeq(1);
        member->calcRange();
    }
    // One range for all drawers, so a value lands on the same row in each, and the leader's drawer
    // can be used below to locate the members' lines too.
    for (auto &drawer : beam.drawers)
        drawer->setRange(-40, 40, nullptr);

    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QRect plot = beam.pane.getPlotRect();
        beam.leader->paint(&painter, &plot);
        for (auto &member : beam.members)
            member->paint(&painter, &plot);
    }
    const QRect plot = beam.pane.getPlotRect();
    const auto &drawer = *beam.drawers.front();
    auto x = [&](int bar) { return static_cast<int>(drawer.indexToPixel(bar, plot)); };
    auto y = [&](double v) { return static_cast<int>(drawer.valueToPixel(v, plot)); };
    // Rows of the colour in a column near a row.
    auto rows = [&](int px, int py, const QColor &c) {
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            n += image.pixelColor(px, py + dy) == c;
        return n;
    };

    // The selected member (flat at its base until bar 10): 2 rows of the
    // rising colour; the others thin in their own colour.
    EXPECT_EQ(2, rows(x(5) + 5, y(0), colour(4)));
    EXPECT_EQ(0, rows(x(5) + 5, y(0), colour(23)));
    // Member 0 gains 1 a bar, so halfway between bars 12 and 13 it is 12.5 above its base.
    EXPECT_GE(rows(x(12) + 5, y(12.5), colour(23)), 1);
    EXPECT_EQ(0, rows(x(12) + 5, y(12.5), colour(4)));
    // The leader's net line: rising colour above 0, falling below.
    EXPECT_GE(rows(x(5), y(rising), colour(4)), 2);
    EXPECT_EQ(0, rows(x(5), y(rising), colour(5)));
    // The net at bar 18 is -23, so the same line has to change to the falling colour there.
    EXPECT_GE(rows(x(18), y(falling), colour(5)), 2);
    EXPECT_EQ(0, rows(x(18), y(falling), colour(4)));

    // Behind a slider limit of bar 8 the members end there.
    auto limit = std::make_shared<SliderLimit>();
    limit->position = 8;
    // Cleared, so that the lines painted before cannot be taken for new ones.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // paint takes a pointer to a rectangle that is not const, so it gets a copy of plot.
        QRect area = plot;
        for (auto &member : beam.members) {
            member->setSliderPos(limit);
            member->paint(&painter, &area);
        }
    }
    EXPECT_EQ(2, rows(x(5) + 5, y(0), colour(4)));
    // The flat stretch of member 1 ran on to bar 10 before, so its absence between bars 9 and 10
    // is the work of the limit.
    EXPECT_EQ(0, rows(x(9) + 5, y(0), colour(4)));
}

} // namespace
