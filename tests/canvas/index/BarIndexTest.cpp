// The day-bar and minute-bar indices over fixture series, with the axis
// segments of the real time axis manager: period folding, ex-rights
// adjustment, calculator chains resumed at the old last bar, and the
// back-tests.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "IndexFixtures.h"
#include "canvas/index/AfIndex.h"
#include "canvas/index/AfTradeIndex.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/MkIndex.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/TradingTime.h"
#include "ui/manager/quote/QuoteValues.h"

using namespace canvas::index;
using canvas::manager::FactorRecord;
using canvas::manager::TimeAxisManager;

namespace {

constexpr int kDayPage = 101;
constexpr int kMinutePage = 102;
constexpr double kMissing = IndexPoint::kMissing;

int day(int month, int d)
{
    return utils::civilToSeconds(2012, month, d, 0, 0, 0);
}

int clock(int d, int hour, int minute, int second = 0)
{
    return utils::civilToSeconds(2012, 2, d, hour, minute, second);
}

// Open, high, low, close, volume, amount and the ex-rights factor.
const char *const kDayBars = R"(<index id="t_day" type="%1" granularity="86400" lp="3" td="%2"
    pfield="1,1,1,1,-1,0,0" cycle_process="0,2,3,1,4,4,1" params="3,2,2">
    <drawer graph="6" fields="0,0|0,1|0,2|0,3|0,4|0,5|0,6" exprs="||||||" calc="%3" calcpos="3,3"/></index>)";

// Open, high, low, close, volume, amount of one minute.
const char *const kMinuteBars = R"(<index id="t_min" type="%1" granularity="60" lp="3"
    pfield="1,1,1,1,-1,0" cycle_process="0,2,3,1,4,4" params="3,2,2">
    <drawer graph="6" fields="0,0|0,1|0,2|0,3|0,4|0,5" exprs="|||||" calc="%2" calcpos="3,3"/></index>)";

IndexPoint bar(int t, std::vector<double> values, int granularity)
{
    IndexPoint point;
    point.time = t;
    // As the minute-bar kinds keep minutes: by their clock minute.
    point.key = granularity == 60 ? (t - utils::dayStartSeconds(t)) / 60 * 60
                                  : utils::timeToTradeOffset(t, granularity);
    point.values = std::move(values);
    return point;
}

// A chart pane of a page with one index fed straight into its sources.
struct Chart
{
    Chart(int page, const QString &xml)
        : pane(page)
    {
        index = createIndex(kxtest::descFromXml(xml), {});
        drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        index->setViewRange(pane.getViewRange());
        index->setDrawer(drawer);
        index->addRequestToSet(std::make_shared<kxtest::FakeRequest>());
    }
    // Replaces the day's source points and computes, as an answer does.
    const std::vector<IndexPoint> &feed(const std::vector<IndexPoint> &points, int dayNumber = 0)
    {
        IndexDataSet &set = index->getDataSet(dayNumber);
        set.sourcePoints.resize(1);
        set.sourcePoints[0] = points;
        index->calculate(set.results, set);
        return set.results;
    }

    kxtest::TestPane pane;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
    IndexPtr index;
};

std::vector<int> timesOf(const std::vector<IndexPoint> &points)
{
    std::vector<int> times;
    for (const auto &p : points)
        times.push_back(p.time);
    return times;
}

void expectValues(const IndexPoint &point, const std::vector<double> &expected)
{
    ASSERT_GE(point.values.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(point.values[c], expected[c], 1e-9) << "column " << c;
}

class BarIndexTest : public testing::Test
{
protected:
    void TearDown() override
    {
        auto &axis = TimeAxisManager::getInstance();
        for (int page : {kDayPage, kMinutePage}) {
            axis.setDays(page, {});
            axis.setFactors(page, {});
            axis.setAdjustMode(page, 1);
            axis.setPeriodKind(page, page == kDayPage ? 10 : 61);
        }
        auto &conf = canvas::manager::UserConfManager::getInstance();
        for (const char *key : {"bgn", "end", "open"})
            conf.setGlobalValue(key, "");
    }
};

// Weekly bars over a series ending on a Wednesday: the last week holds
// Monday to Wednesday and is rebuilt when Thursday arrives.
TEST_F(BarIndexTest, WeeklyBarsFoldAndTheLastWeekIsRebuilt)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodWeek);
    Chart chart(kDayPage, QString(kDayBars).arg(100).arg(6).arg(""));
    std::vector<IndexPoint> days;
    const int dates[] = {6, 7, 8, 9, 10, 13, 14, 15};
    for (int i = 0; i < 8; ++i) {
        const double p = 10 + i;
        days.push_back(bar(day(2, dates[i]), {p, p + 2, p - 1, p + 1, 100, 1000, 1}, 86400));
    }
    axis.setDays(kDayPage, timesOf(days));
    const auto &weeks = chart.feed(days);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].key, 0);
    EXPECT_EQ(weeks[1].key, 1);
    EXPECT_EQ(weeks[1].time, day(2, 15));
    expectValues(weeks[0], {10, 16, 9, 15, 500, 5000, 1});
    expectValues(weeks[1], {15, 19, 14, 18, 300, 3000, 1});

    days.push_back(bar(day(2, 16), {20, 30, 5, 21, 50, 500, 1}, 86400));
    axis.setDays(kDayPage, timesOf(days));
    chart.feed(days);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[1].time, day(2, 16));
    expectValues(weeks[1], {15, 30, 5, 21, 350, 3500, 1});

    // The axis always has room for a hundred bars.
    EXPECT_EQ(chart.pane.getViewRange()->dataEnd, 100);
    EXPECT_EQ(chart.pane.getViewRange()->last, 100);

    // A bar before the first segment is skipped.
    axis.setDays(kDayPage, {day(2, 13), day(2, 14)});
    chart.index->clearResults();
    const auto &late = chart.feed({days[4], days[5], days[6]});
    ASSERT_EQ(late.size(), 1u);
    expectValues(late[0], {15, 18, 14, 17, 200, 2000, 1});
}

// Forward adjustment with factors 1, 1, 2 halves the older prices and
// doubles their volume; backward doubles the newest; no adjustment without
// a factor column or for a new listing; without today's factor and a
// reference close, yesterday's factor is the base.
TEST_F(BarIndexTest, RightsAdjustmentByModeAndFactor)
{
    struct Case
    {
        const char *name;
        int td;
        int mode;
        std::vector<double> factors;
        std::vector<double> scale; // price scale per day; volume divided
    };
    const Case cases[] = {
        {"forward", 6, 1, {1, 1, 2}, {0.5, 0.5, 1}},
        {"backward", 6, 2, {1, 1, 2}, {1, 1, 2}},
        {"none", 6, 0, {1, 1, 2}, {1, 1, 1}},
        {"without td", 0, 1, {1, 1, 2}, {1, 1, 1}},
        {"td past the row", 9, 1, {1, 1, 2}, {1, 1, 1}},
        {"new listing", 6, 1, {0, 0, 0}, {1, 1, 1}},
        {"today's factor in", 6, 1, {1, 2, 2}, {0.5, 1, 1}},
        // Today's factor not in yet and no reference close to derive it:
        // yesterday's stands, and no bar moves when today's comes.
        {"no reference close", 6, 1, {1, 2, 0}, {0.5, 1, 1}},
    };
    auto &axis = TimeAxisManager::getInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
        axis.setAdjustMode(kDayPage, c.mode);
        Chart chart(kDayPage, QString(kDayBars).arg(100).arg(c.td).arg(""));
        std::vector<IndexPoint> days;
        for (int i = 0; i < 3; ++i)
            days.push_back(bar(day(2, 13 + i), {10, 12, 8, 11, 100, 1000, c.factors[i]}, 86400));
        axis.setDays(kDayPage, timesOf(days));
        const auto &bars = chart.feed(days);
        ASSERT_EQ(bars.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const double s = c.scale[i];
            expectValues(bars[i], {10 * s, 12 * s, 8 * s, 11 * s, 100 / s, 1000});
        }
        const double base = c.factors[2] != 0 ? c.factors[2] : c.factors[1] != 0 ? c.factors[1] : 1;
        EXPECT_DOUBLE_EQ(
            static_cast<AfIndex &>(*chart.index).rightsBaseFactor(chart.index->getDataSet(0).merged),
            c.td == 6 ? base : 1);
    }
}

TEST(BarIndexSeries, IncrementalAnswersWithMissingLeadingColumnsAreDropped)
{
    struct Case
    {
        int td;
        int missingColumn; // -1: none
        bool usable;
    };
    const Case cases[]
        = {{5, 0, false}, {5, 4, true}, {5, 3, false}, {0, 4, false}, {0, -1, true}, {5, -1, true}};
    for (const Case &c : cases) {
        ui::manager::StocklySeries series;
        series.times = {1, 2};
        for (int column = 0; column < 6; ++column) {
            std::vector<QVariant> values {QVariant(1.5), QVariant(2.5)};
            if (column == c.missingColumn)
                values[1] = QVariant(kMissing);
            series.columns.push_back(values);
        }
        EXPECT_EQ(AfIndex::seriesUpdateUsable(series, c.td), c.usable) << c.td << " " << c.missingColumn;
    }
}

// An answer that both rebuilds the last bar and appends bars gives what one
// whole computation gives, for each calculator kind.
TEST_F(BarIndexTest, UpdatePlusAppendEqualsOneWholeComputation)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kDayPage, 0);
    std::vector<IndexPoint> days;
    for (int i = 0; i < 12; ++i) {
        const double p = 10 + std::sin(i) * 3;
        days.push_back(bar(day(3, 1 + i), {p, p + 1, p - 1, p + 0.5, 100.0 + i, 1000, 1}, 86400));
    }
    struct Case
    {
        int type;
        const char *calc;
    };
    // Moving averages (one calculator per line) and MACD (one calculator,
    // several lines), before and after the period folding.
    const Case cases[] = {{101, "1,1"}, {101, "5"}, {103, "1,1"}, {103, "5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.calc);
        std::vector<IndexPoint> early(days.begin(), days.begin() + 8);
        early.back().values[3] += 4; // the day's close before its final value
        Chart stepwise(kDayPage, QString(kDayBars).arg(c.type).arg(6).arg(c.calc));
        axis.setDays(kDayPage, timesOf(early));
        ASSERT_FALSE(stepwise.feed(early).empty());
        axis.setDays(kDayPage, timesOf(days));
        const auto &resumed = stepwise.feed(days);

        Chart whole(kDayPage, QString(kDayBars).arg(c.type).arg(6).arg(c.calc));
        const auto &expected = whole.feed(days);
        ASSERT_EQ(resumed.size(), expected.size());
        ASSERT_EQ(resumed.size(), days.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(resumed[i].values.size(), expected[i].values.size());
            EXPECT_EQ(resumed[i].key, expected[i].key);
            for (std::size_t v = 0; v < expected[i].values.size(); ++v)
                EXPECT_NEAR(resumed[i].values[v], expected[i].values[v], 1e-9) << i << " " << v;
        }
    }
}

// Five-minute bars: 09:30 to 09:34 make the first bar, the lunch print joins
// the morning's last, the close print the day's last. Each minute trades 10
// for 100; a bar's volume and amount are what its own minutes traded.
TEST_F(BarIndexTest, MinutesFoldIntoFiveMinuteBars)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 65);
    std::vector<IndexPoint> minutes;
    for (int m = 0; m < 6; ++m) {
        const double p = 10 + m;
        minutes.push_back(bar(clock(15, 9, 30 + m), {p, p + 0.5, p - 0.5, p + 0.2, 10, 100}, 60));
    }
    // A spike: high 2.5 times the open.
    minutes[2].values[1] = 30;
    minutes.push_back(bar(clock(15, 11, 29), {20, 20.5, 19.5, 20.2, 10, 100}, 60));
    minutes.push_back(bar(clock(15, 11, 30), {21, 21.5, 20.5, 21.2, 10, 100}, 60));
    minutes.push_back(bar(clock(15, 13, 0), {22, 22.5, 21.5, 22.2, 10, 100}, 60));
    minutes.push_back(bar(clock(15, 14, 59), {23, 23.5, 22.5, 23.2, 10, 100}, 60));
    minutes.push_back(bar(clock(15, 15, 0), {24, 24.5, 23.5, 24.2, 10, 100}, 60));
    axis.setDays(kMinutePage, timesOf(minutes));
    ASSERT_EQ(axis.segments(kMinutePage).size(), 5u);

    Chart chart(kMinutePage, QString(kMinuteBars).arg(104).arg(""));
    const auto &bars = chart.feed(minutes);
    ASSERT_EQ(bars.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bars[i].key, i);
    // Spike at 09:32 (open 12) replaced by max(open, close) = 12.2.
    expectValues(bars[0], {10, 14.5, 9.5, 14.2, 50, 500});
    EXPECT_EQ(bars[0].time, clock(15, 9, 34));
    expectValues(bars[1], {15, 15.5, 14.5, 15.2, 10, 100});
    expectValues(bars[2], {20, 21.5, 19.5, 21.2, 20, 200});
    EXPECT_EQ(bars[2].time, clock(15, 11, 30));
    expectValues(bars[4], {23, 24.5, 22.5, 24.2, 20, 200});
    const char *labels[] = {"09:35 00", "09:40 00", "11:30 00", "13:05 00", "15:00 00"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(axis.timeText(kMinutePage, i), QString::fromLatin1(labels[i]));
}

TEST_F(BarIndexTest, MinuteFoldingFaults)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 65);
    auto minute = [](int m, double volume) {
        const double p = 10 + m;
        return bar(clock(15, 9, 30 + m), {p, p + 0.5, p - 0.5, p + 0.2, volume, 100}, 60);
    };

    {
        SCOPED_TRACE("a newest minute without trades still updates the chart");
        std::vector<IndexPoint> minutes {minute(0, 10), minute(1, 10), minute(5, 10)};
        axis.setDays(kMinutePage, timesOf(minutes));
        Chart chart(kMinutePage, QString(kMinuteBars).arg(104).arg(""));
        ASSERT_EQ(chart.feed(minutes).size(), 2u);
        minutes.push_back(minute(6, 0));
        axis.setDays(kMinutePage, timesOf(minutes));
        const auto &bars = chart.feed(minutes);
        ASSERT_EQ(bars.size(), 2u);
        expectValues(bars[1], {15, 16.5, 14.5, 16.2, 10, 200});

        SCOPED_TRACE("a newest minute without a price leaves the bars");
        minutes.push_back(minute(7, 10));
        minutes.back().values[3] = 0;
        chart.feed(minutes);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[1].time, minutes[3].time);
    }
    {
        SCOPED_TRACE("a period without its last minute is rebuilt, not doubled");
        // The axis knows 09:34, the index's minutes stop at 09:33.
        std::vector<IndexPoint> known {minute(0, 10), minute(3, 10), minute(4, 10), minute(5, 10),
                                       minute(6, 10)};
        axis.setDays(kMinutePage, timesOf(known));
        Chart chart(kMinutePage, QString(kMinuteBars).arg(104).arg(""));
        std::vector<IndexPoint> minutes {minute(0, 10), minute(3, 10)};
        chart.feed(minutes);
        minutes.push_back(minute(5, 10));
        chart.feed(minutes);
        minutes.push_back(minute(6, 10));
        const auto &bars = chart.feed(minutes);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].key, 0);
        EXPECT_EQ(bars[1].key, 1);
        expectValues(bars[0], {10, 13.5, 9.5, 13.2, 20, 200});
        expectValues(bars[1], {15, 16.5, 14.5, 16.2, 20, 200});
    }
    {
        SCOPED_TRACE("factor 2: prices halved, volume doubled in every minute");
        // Forward adjustment of a day before the factor doubled.
        axis.setFactors(kMinutePage, {{day(2, 14), {1, 10}}, {day(2, 15), {2, 10}}});
        const int t0 = utils::civilToSeconds(2012, 2, 14, 9, 30, 0);
        std::vector<IndexPoint> minutes;
        for (int m = 0; m < 3; ++m)
            minutes.push_back(bar(t0 + 60 * m, {10, 11, 9, 10, 100, 1000}, 60));
        axis.setDays(kMinutePage, timesOf(minutes));
        EXPECT_DOUBLE_EQ(axis.adjustFactor(kMinutePage, t0), 0.5);
        Chart chart(kMinutePage, QString(kMinuteBars).arg(104).arg(""));
        const auto &bars = chart.feed(minutes);
        ASSERT_EQ(bars.size(), 1u);
        expectValues(bars[0], {5, 5.5, 4.5, 5, 600, 3000});
    }
}

// Three days fed oldest first run through one chain: the averages cross the
// day boundaries, and later updates of today resume from its last bar.
TEST_F(BarIndexTest, MinuteChainRunsAcrossDaysOldestFirst)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 61);
    std::vector<std::vector<IndexPoint>> days(3);
    std::vector<int> times;
    std::vector<double> closes;
    for (int d = 0; d < 3; ++d) {
        for (int m = 0; m < 4; ++m) {
            const double p = 10 + d * 4 + m;
            days[d].push_back(bar(clock(13 + d, 9, 30 + m), {p, p, p, p, 10, 100}, 60));
            times.push_back(days[d].back().time);
            closes.push_back(p);
        }
    }
    axis.setDays(kMinutePage, times);
    Chart chart(kMinutePage, QString(kMinuteBars).arg(105).arg("1,1"));
    chart.index->setDays({day(2, 15), day(2, 14), day(2, 13)}, {});
    ASSERT_EQ(chart.index->getDataSets().size(), 3u);
    chart.feed(days[0], 2);
    chart.feed(days[1], 1);
    // Today's second minute still in progress, then final with two more.
    std::vector<IndexPoint> today(days[2].begin(), days[2].begin() + 2);
    for (double &v : today.back().values)
        v += 5;
    chart.feed(today, 0);
    chart.feed(days[2], 0);
    auto ma = [&](std::size_t i, int n) {
        double sum = 0;
        for (int k = 0; k < n; ++k)
            sum += closes[i - k];
        return sum / n;
    };
    for (int d = 0; d < 3; ++d) {
        const auto &results = chart.index->getDataSet(2 - d).results;
        ASSERT_EQ(results.size(), 4u) << d;
        for (int m = 0; m < 4; ++m) {
            const std::size_t i = d * 4 + m;
            if (i >= 3)
                EXPECT_NEAR(results[m].values[0], ma(i, 3), 1e-9) << i;
            if (i >= 2)
                EXPECT_NEAR(results[m].values[1], ma(i, 2), 1e-9) << i;
        }
    }
}

// A bar taken back, then answers that bring it again or a bar of another
// key instead, or that stay behind a minute without a price: the averages
// and the MACD of every bar are those of one computation over the final
// minutes, none of them lost.
TEST_F(BarIndexTest, MinuteChainAfterATakeBackEqualsOneWholeComputation)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 61);
    auto minute = [](int m, double p) {
        return bar(clock(15, 9, 30 + m), {p - 0.1, p + 0.5, p - 0.5, p, 10, 100}, 60);
    };
    std::vector<IndexPoint> minutes;
    for (int m = 0; m < 12; ++m)
        minutes.push_back(minute(m, 10 + std::sin(m) * 2));
    axis.setDays(kMinutePage, timesOf(minutes));
    auto first = [&](int n) { return std::vector<IndexPoint>(minutes.begin(), minutes.begin() + n); };
    auto with = [](std::vector<IndexPoint> points, std::initializer_list<IndexPoint> more) {
        points.insert(points.end(), more);
        return points;
    };
    IndexPoint withoutPrice = minutes[9];
    withoutPrice.values[3] = 0;
    const IndexPoint changed = minute(9, 15);
    struct Case
    {
        const char *name;
        std::vector<std::vector<IndexPoint>> answers; // the last is the final
    };
    const Case cases[] = {
        {"the bar comes again", {first(10), first(9), with(first(9), {changed, minutes[10]})}},
        {"a bar of another key comes", {first(10), first(9), with(first(9), {minutes[10], minutes[11]})}},
        {"a minute without a price stays",
         {first(10), with(first(9), {withoutPrice, minutes[10]}),
          with(first(9), {withoutPrice, minutes[10], minutes[11]})}},
    };
    for (const char *calc : {"1,1", "5"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", calculators " + calc);
            Chart stepwise(kMinutePage, QString(kMinuteBars).arg(105).arg(calc));
            for (const auto &answer : c.answers)
                stepwise.feed(answer);
            Chart whole(kMinutePage, QString(kMinuteBars).arg(105).arg(calc));
            whole.feed(c.answers.back());
            const auto &resumed = stepwise.index->getDataSet(0).results;
            const auto &expected = whole.index->getDataSet(0).results;
            ASSERT_GE(expected.size(), 9u);
            ASSERT_EQ(resumed.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(resumed[i].key, expected[i].key);
                ASSERT_EQ(resumed[i].values.size(), expected[i].values.size());
                for (std::size_t v = 0; v < expected[i].values.size(); ++v) {
                    if (i >= 3)
                        EXPECT_TRUE(std::isfinite(expected[i].values[v]) && expected[i].values[v] < 1e160);
                    EXPECT_NEAR(resumed[i].values[v], expected[i].values[v], 1e-9) << i << " " << v;
                }
            }
        }
    }
}

// A pane whose main index computes on from its bars (VOL with its averages,
// MACD): the window follows the newest folded bar, also while the
// calculators' results are still to come, as after a period change.
TEST_F(BarIndexTest, MinuteChainPaneFollowsTheNewestBar)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 61);
    std::vector<int> stamps;
    for (int d : {14, 15})
        for (int k = 0; k < 240; ++k)
            stamps.push_back(k < 120 ? clock(d, 9, 30) + k * 60 : clock(d, 13, 0) + (k - 120) * 60);
    axis.setDays(kMinutePage, stamps);
    auto minutes = [](int d, int count) {
        std::vector<IndexPoint> day;
        for (int m = 0; m < count; ++m) {
            const double p = 10 + m % 7;
            day.push_back(bar(clock(d, 9, 30) + m * 60, {p, p, p, p, 10.0 * (m + 1), 100.0 * (m + 1)}, 60));
        }
        return day;
    };
    Chart chart(kMinutePage, QString(kMinuteBars).arg(105).arg("1,1"));
    chart.index->setDays({day(2, 15), day(2, 14)}, {});
    const auto range = chart.pane.getViewRange();
    chart.feed(minutes(14, 60), 1);
    chart.feed(minutes(15, 3), 0);
    // Today's third minute is bar 240 + 2 of the axis.
    EXPECT_EQ(242, range->last);
    EXPECT_EQ(242, range->dataEnd);
    chart.feed(minutes(15, 5), 0);
    EXPECT_EQ(244, range->last);
    EXPECT_EQ(chart.index->getDataSet(0).results.back().key, range->last);

    // A period change recomputes every day from the bars it keeps.
    range->setBarRange(0, 100);
    range->resetToStart();
    chart.index->recalc();
    EXPECT_EQ(244, range->last);
    EXPECT_EQ(144, range->first);
}

// A day-bar pane computing on from its bars (MACD, averages, the back-test)
// keeps the newest bar in view whether its answer comes before the candles'
// (the window still at its start) or after them (the window already at the
// end): it syncs the window once its results exist, never from none.
TEST_F(BarIndexTest, DayChainPaneFollowsTheNewestBar)
{
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kDayPage, 0);
    constexpr int kDays = 300;
    std::vector<IndexPoint> days;
    for (int i = 0; i < kDays; ++i) {
        const double p = 10 + std::sin(i / 7.0) * 3;
        days.push_back(bar(day(1, 1) + i * 86400, {p, p + 1, p - 1, p + 0.5, 100.0 + i, 1000, 1}, 86400));
    }
    axis.setDays(kDayPage, timesOf(days));
    auto signal = std::make_shared<Index>();
    for (int i = 0; i < kDays; ++i) {
        IndexPoint s = days[static_cast<std::size_t>(i)];
        s.key = i;
        s.values = {0, 0, i % 20 < 10 ? 1.0 : -1.0};
        signal->getDataSet(0).results.push_back(s);
    }
    struct Case
    {
        int type;
        const char *calc;
        bool windowAtEnd;
    };
    // 101: chains on the folded bars, 102: the back-test, 103: folding after
    // the chain.
    const Case cases[] = {{101, "5", false}, {101, "5", true}, {101, "1,1", false},
                          {102, "", false},  {102, "", true},  {103, "5", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.calc
                     + (c.windowAtEnd ? " at the end" : " at the start"));
        Chart chart(kDayPage, QString(kDayBars).arg(c.type).arg(6).arg(c.calc));
        if (c.type == 102)
            chart.index->setTradeParam(signal);
        const auto range = chart.pane.getViewRange();
        if (c.windowAtEnd) {
            range->setBarRange(kDays - 1 - 100, kDays - 1);
            range->dataEnd = kDays - 1;
        }
        const auto &results = chart.feed(days);
        ASSERT_EQ(results.size(), days.size());
        EXPECT_EQ(kDays - 1, results.back().key);
        EXPECT_EQ(kDays - 1, range->last);
        EXPECT_EQ(kDays - 1 - 100, range->first);
        EXPECT_EQ(kDays - 1, range->dataEnd);
    }
}

// The day-bar back-test in units of ln 1.1: signals +1, +1, -1, -1 over
// closes 10, 11, 11, 10.
TEST_F(BarIndexTest, DayBarBackTest)
{
    const double unit = std::log(1.1);
    const double fee = Index::kDefaultCost;
    struct Case
    {
        const char *name;
        const char *open;
        const char *cost;
        std::vector<double> closes;
        int begin; // first bar inside [bgn, end]
        std::vector<double> price;
        std::vector<double> strategy;
    };
    const double fall = std::log(10.0 / 11) / unit;
    const double turn2 = std::log(1 - 2 * fee / 10000) / unit;
    const double turn1 = std::log(1 - fee / 10000) / unit;
    const double allFee = std::log(1 - 2 * std::nextafter(5000.0, 0.0) / 10000) / unit;
    const Case cases[] = {
        {"both sides", "0", nullptr, {10, 11, 11, 10}, 0, {0, 1, 1, 1 + fall}, {0, 1, 1, 1 + turn2 - fall}},
        {"long only", "1", nullptr, {10, 11, 11, 10}, 0, {0, 1, 1, 1 + fall}, {0, 1, 1, 1}},
        {"short only", "2", nullptr, {10, 11, 11, 10}, 0, {0, 1, 1, 1 + fall}, {0, 0, 0, turn1 - fall}},
        {"fee of everything",
         "0",
         "10000",
         {10, 11, 11, 10},
         0,
         {0, 1, 1, 1 + fall},
         {0, 1, 1, 1 + allFee - fall}},
        {"negative fee", "0", "-5", {10, 11, 11, 10}, 0, {0, 1, 1, 1 + fall}, {0, 1, 1, 1 - fall}},
        {"close of 0 carried", "0", nullptr, {10, 11, 0, 10}, 0, {0, 1, 1, 1}, {0, 1, 1, 1}},
        {"bars before bgn", "0", nullptr, {10, 11, 11, 10}, 2, {0, 0, 0, fall}, {0, 0, 0, turn2 - fall}},
    };
    auto &axis = TimeAxisManager::getInstance();
    auto &conf = canvas::manager::UserConfManager::getInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
        axis.setAdjustMode(kDayPage, 0);
        std::vector<IndexPoint> days;
        for (int i = 0; i < 4; ++i)
            days.push_back(bar(day(2, 13 + i), {10, 12, 8, c.closes[i], 100, 1000, 1}, 86400));
        axis.setDays(kDayPage, timesOf(days));
        conf.setGlobalValue("open", c.open);
        conf.setGlobalValue("bgn", std::to_string(days[c.begin].time));
        conf.setGlobalValue("end", std::to_string(days.back().time));

        auto signal = std::make_shared<Index>();
        if (c.cost)
            signal->setProperties({{"cost", c.cost}});
        const double signs[] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            IndexPoint s = days[i];
            s.key = i;
            s.values = {0, 0, signs[i]};
            signal->getDataSet(0).results.push_back(s);
        }
        Chart chart(kDayPage, QString(kDayBars).arg(102).arg(6).arg(""));
        chart.index->setTradeParam(signal);
        EXPECT_EQ(chart.index->getTradeParam().lock(), signal);
        const auto &out = chart.feed(days);
        ASSERT_EQ(out.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i].values[0], c.price[i], 1e-9) << i;
            EXPECT_NEAR(out[i].values[1], c.strategy[i], 1e-9) << i;
            EXPECT_TRUE(std::isfinite(out[i].values[1]));
        }
        // Without its signal index the back-test stops growing.
        signal.reset();
        days.push_back(bar(day(2, 17), {10, 12, 8, 12, 100, 1000, 1}, 86400));
        axis.setDays(kDayPage, timesOf(days));
        EXPECT_EQ(chart.feed(days).size(), 4u);
    }
}

} // namespace

namespace {

// A back-test signal at a bar: its key and side (+1 long, -1 short, missing);
// infinity stands for a row without the signal column.
IndexPoint signalPoint(const IndexPoint &bar, int key, double sign)
{
    IndexPoint s = bar;
    s.key = key;
    s.values = std::isinf(sign) ? std::vector<double> {0, 0} : std::vector<double> {0, 0, sign};
    return s;
}

// Two days (the 13th and 14th) of one-minute bars at the closes given, on
// the minute page's axis, with a back-test signal per bar, fed to a chart of
// the minute bars the older day first, as the pages do.
struct TwoDayBackTest
{
    // closes and signs: the older day's minutes, then today's.
    TwoDayBackTest(const std::vector<double> (&closes)[2], const std::vector<double> (&signs)[2])
    {
        auto &axis = TimeAxisManager::getInstance();
        axis.setPeriodKind(kMinutePage, 61);
        canvas::manager::UserConfManager::getInstance().setGlobalValue("end", std::to_string(day(2, 14)));
        std::vector<std::vector<IndexPoint>> minutes(2);
        std::vector<int> times;
        for (int d = 0; d < 2; ++d) {
            for (std::size_t m = 0; m < closes[d].size(); ++m) {
                const double c = closes[d][m];
                minutes[d].push_back(bar(clock(13 + d, 9, 30 + int(m)), {c, c, c, c, 10, 100}, 60));
                times.push_back(minutes[d].back().time);
            }
        }
        axis.setDays(kMinutePage, times);
        // The signal index holds the older day in data set 1, today's in 0.
        auto signal = std::make_shared<Index>();
        int key = 0;
        for (int d = 0; d < 2; ++d) {
            IndexDataSet &set = signal->getDataSet(1 - d);
            for (std::size_t m = 0; m < minutes[d].size(); ++m) {
                set.results.push_back(signalPoint(minutes[d][m], key++, signs[d][m]));
                set.intermediate.push_back(set.results.back());
            }
        }
        chart = std::make_unique<Chart>(kMinutePage, QString(kMinuteBars).arg(106).arg(""));
        chart->index->setTradeParam(signal);
        chart->index->setDays({day(2, 14), day(2, 13)}, {});
        chart->feed(minutes[0], 1);
        chart->feed(minutes[1], 0);
    }
    const std::vector<IndexPoint> &today() const { return chart->index->getDataSet(0).results; }
    const std::vector<IndexPoint> &older() const { return chart->index->getDataSet(1).results; }

    std::unique_ptr<Chart> chart;
};

// The minute back-test carries across days: the older day's last bar, close
// and signals start today's, as if the days were one series.
TEST_F(BarIndexTest, MinuteBackTestCarriesAcrossDays)
{
    const double unit = std::log(1.1);
    const std::vector<double> closes[2] = {{10, 11}, {11, 10}};
    const std::vector<double> signs[2] = {{1, 1}, {-1, -1}};
    const TwoDayBackTest run(closes, signs);
    const auto &today = run.today();
    const auto &older = run.older();
    ASSERT_EQ(older.size(), 2u);
    ASSERT_EQ(today.size(), 2u);
    const double fall = std::log(10.0 / 11) / unit;
    const double turn = std::log(1 - 2 * Index::kDefaultCost / 10000) / unit;
    EXPECT_NEAR(older[1].values[0], 1, 1e-9);
    EXPECT_NEAR(older[1].values[1], 1, 1e-9);
    EXPECT_NEAR(today[0].values[1], 1, 1e-9);
    EXPECT_NEAR(today[1].values[0], 1 + fall, 1e-9);
    EXPECT_NEAR(today[1].values[1], 1 + turn - fall, 1e-9);

    // Stopping empties every day, so the next start computes them again.
    run.chart->index->stop();
    EXPECT_TRUE(run.chart->index->getDataSet(1).results.empty());
    EXPECT_TRUE(run.chart->index->getDataSet(0).intermediate.empty());
}

// A signal that is missing, or whose row lacks the signal column, holds no
// side: the bar after it carries the back-test point unchanged. A side after
// such a gap that differs from the last one before it is a turn, charged
// once, at the bar after the new side's first signal; the same side again is
// none. The minute bars hold the same series over two days of three minutes,
// so that gaps also straddle the day boundary.
TEST_F(BarIndexTest, BackTestCarriesThePointOverMissingSignals)
{
    const double unit = std::log(1.1);
    const double closes[] = {10, 11, 12, 11, 10, 11};
    double m[6] = {0};
    for (int i = 1; i < 6; ++i)
        m[i] = std::log(closes[i] / closes[i - 1]) / unit;
    const double turn = std::log(1 - 2 * Index::kDefaultCost / 10000) / unit;
    const double gap = kMissing;
    const double noColumn = INFINITY;
    struct Case
    {
        const char *name;
        std::vector<double> signs;
        std::vector<double> price;
        std::vector<double> strategy;
    };
    const Case cases[] = {
        {"long, long after one missing, short after a row without the column: a turn",
         {1, gap, 1, noColumn, -1, -1},
         {0, m[1], m[1], m[1] + m[3], m[1] + m[3], m[1] + m[3] + m[5]},
         {0, m[1], m[1], m[1] + m[3], m[1] + m[3], m[1] + m[3] - m[5] + turn}},
        {"long, then short after two missing: a turn",
         {1, 1, gap, gap, -1, -1},
         {0, m[1], m[1] + m[2], m[1] + m[2], m[1] + m[2], m[1] + m[2] + m[5]},
         {0, m[1], m[1] + m[2], m[1] + m[2], m[1] + m[2], m[1] + m[2] - m[5] + turn}},
        {"short on both sides of the gap: no turn",
         {-1, -1, gap, noColumn, -1, 1},
         {0, m[1], m[1] + m[2], m[1] + m[2], m[1] + m[2], m[1] + m[2] + m[5]},
         {0, -m[1], -m[1] - m[2], -m[1] - m[2], -m[1] - m[2], -m[1] - m[2] - m[5]}},
        {"a turn just before the gap is charged once",
         {1, -1, gap, -1, -1, 1},
         {0, m[1], m[1] + m[2], m[1] + m[2], m[1] + m[2] + m[4], m[1] + m[2] + m[4] + m[5]},
         {0, m[1], m[1] - m[2] + turn, m[1] - m[2] + turn, m[1] - m[2] + turn - m[4],
          m[1] - m[2] + turn - m[4] - m[5]}},
    };
    auto &axis = TimeAxisManager::getInstance();
    auto &conf = canvas::manager::UserConfManager::getInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("day bars");
            axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
            axis.setAdjustMode(kDayPage, 0);
            std::vector<IndexPoint> days;
            for (int i = 0; i < 6; ++i)
                days.push_back(bar(day(3, 5 + i), {10, 12, 8, closes[i], 100, 1000, 1}, 86400));
            axis.setDays(kDayPage, timesOf(days));
            conf.setGlobalValue("end", std::to_string(days.back().time));
            auto signal = std::make_shared<Index>();
            for (int i = 0; i < 6; ++i)
                signal->getDataSet(0).results.push_back(signalPoint(days[i], i, c.signs[i]));
            Chart chart(kDayPage, QString(kDayBars).arg(102).arg(6).arg(""));
            chart.index->setTradeParam(signal);
            const auto &out = chart.feed(days);
            ASSERT_EQ(out.size(), 6u);
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                expectValues(out[i], {c.price[i], c.strategy[i]});
            }
        }
        {
            SCOPED_TRACE("minute bars over two days");
            const std::vector<double> dayCloses[2]
                = {{closes[0], closes[1], closes[2]}, {closes[3], closes[4], closes[5]}};
            const std::vector<double> daySigns[2]
                = {{c.signs[0], c.signs[1], c.signs[2]}, {c.signs[3], c.signs[4], c.signs[5]}};
            const TwoDayBackTest run(dayCloses, daySigns);
            const auto &older = run.older();
            const auto &today = run.today();
            ASSERT_EQ(older.size(), 3u);
            ASSERT_EQ(today.size(), 3u);
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                expectValues(i < 3 ? older[i] : today[i - 3], {c.price[i], c.strategy[i]});
            }
        }
    }
}

} // namespace
