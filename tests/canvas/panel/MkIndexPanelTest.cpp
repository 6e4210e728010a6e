// The minute-bar page's axis: the stamps it builds from its day list, and
// the minute bars folded along them. A minute's prints come at any second
// of it (the wall clock's last push of a minute lands on :59) and the day
// ends with a print at 15:00:00: every one of them belongs to a bar.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexFixtures.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/MkIndex.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/panel/MkIndexPanel.h"
#include "kxlib/TimeHelpers.h"

namespace {

using canvas::index::IndexPoint;
using canvas::manager::TimeAxisManager;

constexpr int kMinutePage = 102;

// Open, high, low, close, volume and amount of one minute, as the
// shipped candles read them.
const char *const kMinuteBars = R"(<index id="t_min" type="104" granularity="60" lp="3"
    pfield="1,1,1,1,0,0" cycle_process="0,2,3,1,4,4">
    <drawer graph="6" fields="0,0|0,1|0,2|0,3|0,4|0,5" exprs="|||||"/></index>)";

int dayOf(int month, int d)
{
    return utils::civilToSeconds(2012, month, d, 0, 0, 0);
}

// A print of minute k of a day (0 for 09:30, 239 for 14:59) at a second
// of it; its values tell the day, the minute and the second apart.
IndexPoint print(int day, int clockSeconds, int dayNumber, int k)
{
    IndexPoint point;
    point.time = day + clockSeconds;
    point.key = clockSeconds / 60 * 60;
    const double p = 10 + dayNumber + 0.01 * k + 0.0001 * (clockSeconds % 60);
    point.values = {p - 0.02, p + 0.05, p - 0.05, p, 100.0 + k, 1000.0 + k};
    return point;
}

// The bars of a period kind over two days of the page's own stamps, each
// minute printed at `second` and the day closed by a print at 15:00:00.
void expectEveryPrintFolded(int kind, int second)
{
    const std::vector<int> days {dayOf(2, 15), dayOf(2, 14)}; // newest first
    const std::vector<int> stamps = canvas::panel::MkIndexPanel::minuteStamps(days);
    ASSERT_EQ(stamps.size(), 480u);
    const int minutes = kind - 60;
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, kind);
    axis.setDays(kMinutePage, stamps);
    const auto &segments = axis.segments(kMinutePage);
    ASSERT_EQ(segments.size(), std::size_t(480 / minutes));

    kxtest::TestPane pane(kMinutePage);
    const auto index = canvas::index::createIndex(kxtest::descFromXml(kMinuteBars), {});
    index->setViewRange(pane.getViewRange());
    index->setDrawer(std::make_shared<kxtest::LinearDrawer>(&pane));
    index->addRequestToSet(std::make_shared<kxtest::FakeRequest>());
    index->setDays(days, {});
    ASSERT_EQ(index->getDataSets().size(), 2u);

    std::vector<std::vector<IndexPoint>> prints(2);
    for (int d = 0; d < 2; ++d) {
        const int dayNumber = 1 - d; // the older day first
        const int day = days[std::size_t(dayNumber)];
        for (int k = 0; k < 240; ++k) {
            const int clock = stamps[std::size_t(d * 240 + k)] - day + second;
            prints[std::size_t(d)].push_back(print(day, clock, d, k));
        }
        prints[std::size_t(d)].push_back(print(day, 15 * 3600, d, 240));
        canvas::index::IndexDataSet &set = index->getDataSet(dayNumber);
        set.sourcePoints.resize(1);
        set.sourcePoints[0] = prints[std::size_t(d)];
        index->calculate(set.results, set);
    }

    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d == 0 ? "older day" : "newest day");
        const auto &bars = index->getDataSet(1 - d).results;
        const auto &day = prints[std::size_t(d)];
        ASSERT_EQ(bars.size(), std::size_t(240 / minutes));
        for (std::size_t b = 0; b < bars.size(); ++b) {
            SCOPED_TRACE(b);
            // The bar's prints: its minutes, and the close's with the day's
            // last.
            const std::size_t from = b * std::size_t(minutes);
            const std::size_t to = b + 1 == bars.size() ? day.size() : from + std::size_t(minutes);
            std::vector<double> expected = day[from].values;
            for (std::size_t m = from + 1; m < to; ++m) {
                expected[1] = std::max(expected[1], day[m].values[1]);
                expected[2] = std::min(expected[2], day[m].values[2]);
                expected[3] = day[m].values[3];
                expected[4] += day[m].values[4];
                expected[5] += day[m].values[5];
            }
            const IndexPoint &bar = bars[b];
            EXPECT_EQ(bar.key, int(std::size_t(d) * bars.size() + b));
            // A bar of one print carries its segment's time, any other the
            // time of its last print.
            EXPECT_EQ(bar.time, to - from == 1 ? segments[std::size_t(bar.key)].last : day[to - 1].time);
            ASSERT_EQ(bar.values.size(), expected.size());
            for (std::size_t v = 0; v < expected.size(); ++v)
                ASSERT_NEAR(bar.values[v], expected[v], 1e-9) << "column " << v;
        }
    }
}

class MinuteStampsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        auto &axis = TimeAxisManager::getInstance();
        axis.setDays(kMinutePage, {});
        axis.setPeriodKind(kMinutePage, 61);
    }
};

// Kinds 61 and 65 with each minute printed at :00, :20 or :59: every bar
// folds the prints of its minutes (the first's open, the highest high, the
// lowest low, the last's close and time, the sums), the 15:00:00 print
// joining the day's last bar, on the older day and on the newest.
TEST_F(MinuteStampsTest, EveryPrintOfATradingMinuteFoldsIntoItsBar)
{
    for (int kind : {61, 65})
        for (int second : {0, 20, 59}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " at :" + std::to_string(second));
            expectEveryPrintFolded(kind, second);
        }
}

} // namespace
