// The quote pages' date steps, splitter and period bar place: plain
// functions over the trade-date list, checked in two machine zones.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/panel/QuotePageRules.h"
#include "kxlib/TimeHelpers.h"

namespace {

using namespace canvas::panel;

// Checks the date, splitter and period bar rules through tables of cases, whose rows name
// themselves in a failure's trace. The two date tests run their table once per zone, under a
// ZoneGuard that lives for one turn of the loop. The trade days and the tables are built by day()
// before a zone is set, so a rule that leaned on the machine's zone would miss them.
int day(int y, int m, int d)
{
    return utils::civilToSeconds(y, m, d, 0, 0, 0);
}

// Changes the zone of the whole process for one scope. The old value is copied into a string
// because setenv may invalidate the pointer getenv returned, and tzset makes the C library take up
// each change.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_old = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

// Trade days: Mon 2011-01-03 .. Fri 2011-01-07, Mon 2011-01-10.
const std::vector<int> kDays
    = {day(2011, 1, 3), day(2011, 1, 4), day(2011, 1, 5), day(2011, 1, 6), day(2011, 1, 7), day(2011, 1, 10)};

TEST(QuotePageRules, DateStepsAreTheSameInEveryMachineZone)
{
    // The trade date is also the last trade day here, so 10 January is both the fallback and the
    // day after the weekend.
    const int today = kDays.back();
    struct Case
    {
        const char *what;
        // 7 steps back and 8 forward. A current day outside the list still steps to its
        // neighbours: from Saturday the 8th, back gives the 7th and forward the 10th.
        int type;
        int current;
        int expected;
    };
    const Case cases[] = {
        {"previous of a middle day", 7, day(2011, 1, 5), day(2011, 1, 4)},
        {"next of a middle day", 8, day(2011, 1, 5), day(2011, 1, 6)},
        {"previous of the first day: the trade date", 7, day(2011, 1, 3), today},
        {"previous before all days: the trade date", 7, day(2010, 12, 1), today},
        {"next of the last day: the trade date", 8, day(2011, 1, 10), today},
        {"previous of a weekend day", 7, day(2011, 1, 8), day(2011, 1, 7)},
        {"next of a weekend day", 8, day(2011, 1, 8), today},
        {"next of a future day: the trade date", 8, day(2011, 2, 1), today},
        {"any other type: the trade date", -10, day(2011, 1, 4), today},
    };
    for (const char *zone : {"Asia/Shanghai", "America/New_York"}) {
        ZoneGuard guard(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            EXPECT_EQ(steppedTradeDate(c.type, kDays, c.current, today), c.expected);
        }
    }
    // The trade date itself never goes below the floor.
    EXPECT_EQ(steppedTradeDate(0, {}, 0, day(2001, 1, 1)), day(2009, 9, 28));
    EXPECT_EQ(earliestPageDate(), day(2009, 9, 28));
}

TEST(QuotePageRules, PickedDaysBecomeTradeDays)
{
    struct Case
    {
        const char *what;
        QDate picked;
        int expected;
    };
    const Case cases[] = {
        {"a trade day", QDate(2011, 1, 5), day(2011, 1, 5)},
        {"a weekend day: the next trade day", QDate(2011, 1, 8), day(2011, 1, 10)},
        {"after the last trade day: the last trade day", QDate(2011, 3, 1), day(2011, 1, 10)},
        {"far after it, past 2038", QDate(2099, 1, 1), day(2011, 1, 10)},
        {"before all trade days: the first", QDate(2008, 1, 1), day(2011, 1, 3)},
    };
    for (const char *zone : {"Asia/Shanghai", "America/New_York"}) {
        ZoneGuard guard(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            // Seconds are held in an int, which at 32 bits ends in January 2038, so day() cannot
            // state the expected value for 2099. That row checks only the final trade day.
            if (c.picked.year() < 2038)
                EXPECT_EQ(dateOfPick(c.picked), day(c.picked.year(), c.picked.month(), c.picked.day()));
            EXPECT_EQ(pickedTradeDate(dateOfPick(c.picked), kDays), c.expected);
        }
    }
    // No trade dates known: the pick stays, above the floor.
    EXPECT_EQ(pickedTradeDate(day(2011, 3, 1), {}), day(2011, 3, 1));
    EXPECT_EQ(pickedTradeDate(day(2008, 1, 1), {}), day(2009, 9, 28));
    // The floor applies after the search: the list alone would give 2008-01-02, and raising the
    // pick first would give 2011-01-03.
    EXPECT_EQ(pickedTradeDate(day(2008, 1, 1), {day(2008, 1, 2), day(2011, 1, 3)}), day(2009, 9, 28));
}

TEST(QuotePageRules, SplitterMovesTheSidePartByTheDragInPixels)
{
    struct Case
    {
        // Pixels per unit. The widths of the side part are in units, the drag and the page width
        // in pixels.
        double sy;
        int width;
        int delta;
        int pageWidth;
        bool accepted;
        int expected;
    };
    const Case cases[] = {
        {1.0, 234, -100, 1024, true, 334}, // 100 pixels to the left: 100 wider
        {1.25, 234, -100, 1280, true, 313}, // 292 + 100 = 392 pixels = 313.6 units
        {1.25, 234, 20, 1280, true, 217}, // 292 - 20 = 272 pixels
        {1.0, 100, 50, 1024, false, 100}, // 50 pixels: too narrow
        {1.0, 234, -400, 1024, false, 234}, // 634 pixels: half the page or more
        {1.25, 234, -200, 1280, true, 393}, // 492 pixels, under 640
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("sy " + std::to_string(c.sy) + " delta " + std::to_string(c.delta));
        // No row expects -1, so a refused drag must write the old width back too.
        int width = -1;
        EXPECT_EQ(splitterWidth(c.width, c.delta, c.sy, c.pageWidth, width), c.accepted);
        EXPECT_EQ(width, c.expected);
        // Widths are cut to whole units: 313 * 1.25 = 391.25 pixels against the 392 asked for,
        // less than one unit off.
        if (c.accepted)
            // The side part in pixels follows the drag within a unit.
            EXPECT_NEAR(width * c.sy, std::trunc(c.width * c.sy) - c.delta, c.sy);
    }
}

TEST(QuotePageRules, PeriodBarFollowsTheStockList)
{
    const PeriodBarLeft hidden = periodBarLeft(0, 256);
    EXPECT_EQ(hidden.xCoef, 17);
    EXPECT_EQ(hidden.yCoef, 27);
    // The list's height goes into the y coefficient: 27 + 256 = 283. The second argument, 256 in
    // the hidden case, adds nothing there.
    const PeriodBarLeft shown = periodBarLeft(256, 0);
    EXPECT_EQ(shown.xCoef, 17);
    EXPECT_EQ(shown.yCoef, 283);
}

} // namespace
