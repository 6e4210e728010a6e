// The date changer: the day each menu choice and each calendar pick stands
// for, the floor of 2009-09-28, nothing before the reference data, the
// button's text and the calendar's day. Built twice, under Asia/Shanghai and
// under UTC: the answers must not depend on the machine's zone.
#include "canvas/components/ChangeDateCanvas.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "FakeQuoteDataMgr.h"
#include "canvas/command/IGetPage.h"
#include "canvas/manager/DataManager.h"

namespace {

using canvas::components::ChangeDateCanvas;
using canvas::manager::DataManager;
using kxtest::dayTag;

constexpr int kPage = 3107;

struct Page : canvas::command::IGetPage
{
    int pageId() const override { return kPage; }
};

TEST(ChangeDateChoices, MenuChoicesAndPicksOverTheTradingDays)
{
    // Thu 2011-01-06, Fri 01-07, Mon 01-10, Tue 01-11; two days before the floor.
    const std::vector<int> dates {dayTag(2009, 9, 24), dayTag(2009, 9, 25), dayTag(2011, 1, 6),
                                  dayTag(2011, 1, 7),  dayTag(2011, 1, 10), dayTag(2011, 1, 11)};
    const int today = dayTag(2011, 1, 11);
    const int floor = dayTag(2009, 9, 28);
    EXPECT_EQ(ChangeDateCanvas::floorDate(), floor);
    struct Case
    {
        const char *name;
        int id;
        int current;
        int expected;
    };
    const std::vector<Case> cases {
        {"previous of a trading day", ChangeDateCanvas::kPrevious, dayTag(2011, 1, 10), dayTag(2011, 1, 7)},
        {"next of a trading day", ChangeDateCanvas::kNext, dayTag(2011, 1, 7), dayTag(2011, 1, 10)},
        {"previous of a Saturday", ChangeDateCanvas::kPrevious, dayTag(2011, 1, 8), dayTag(2011, 1, 7)},
        {"next of a Saturday", ChangeDateCanvas::kNext, dayTag(2011, 1, 8), dayTag(2011, 1, 11)},
        {"next of the last day", ChangeDateCanvas::kNext, today, today},
        {"previous of the first day", ChangeDateCanvas::kPrevious, dayTag(2009, 9, 24), today},
        {"previous before the floor", ChangeDateCanvas::kPrevious, dayTag(2009, 9, 25), floor},
        {"current", ChangeDateCanvas::kCurrent, dayTag(2011, 1, 6), today},
        {"previous past the end", ChangeDateCanvas::kPrevious, dayTag(2012, 1, 1), today},
        {"the calendar emits nothing", ChangeDateCanvas::kCalendar, today, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeDateCanvas::chooseDate(c.id, today, dates, c.current), c.expected);
    }
    // Before the reference data: nothing, whatever the choice.
    for (const int id : {ChangeDateCanvas::kPrevious, ChangeDateCanvas::kCurrent, ChangeDateCanvas::kNext})
        EXPECT_EQ(ChangeDateCanvas::chooseDate(id, DataManager::kUnknownDate, {}, today), -1) << id;

    // A picked Sunday gives the Monday after; past the list its last day; 2008 the floor.
    EXPECT_EQ(ChangeDateCanvas::pickDate(dayTag(2011, 1, 9), dates), dayTag(2011, 1, 10));
    EXPECT_EQ(ChangeDateCanvas::pickDate(dayTag(2011, 3, 1), dates), today);
    EXPECT_EQ(ChangeDateCanvas::pickDate(dayTag(2008, 5, 5), dates), floor);
    EXPECT_EQ(ChangeDateCanvas::pickDate(dayTag(2010, 5, 5), {}), dayTag(2010, 5, 5));

    // The calendar shows the quote day, not the machine's.
    EXPECT_EQ(ChangeDateCanvas::calendarDate(dayTag(2011, 1, 5)), QDate(2011, 1, 5));
    EXPECT_EQ(ChangeDateCanvas::calendarDate(dayTag(2011, 1, 5) + 86399), QDate(2011, 1, 5));
}

TEST(ChangeDateCanvasTest, ShowsThePagesDateAndEmitsTheChoice)
{
    kxtest::FakeQuoteDataMgr quotes;
    quotes.setDays(kxtest::weekdays(QDate(2011, 1, 3), QDate(2011, 1, 11)));
    DataManager::getInstance().setQuoteDataMgr(&quotes);
    auto canvas = std::make_shared<ChangeDateCanvas>();
    EXPECT_EQ(canvas->text(), QStringLiteral("2011-01-01"));
    DataManager::getInstance().setCurrentDate(kPage, dayTag(2011, 1, 5));
    canvas->setPage(std::make_shared<Page>());
    EXPECT_EQ(canvas->text(), QStringLiteral("2011/1/5"));

    QSignalSpy changes(canvas.get(), &ChangeDateCanvas::sigChangeDate);
    canvas->slotMenuSelect(ChangeDateCanvas::kNext, false);
    canvas->slotMenuSelect(ChangeDateCanvas::kCurrent, false);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).toInt(), dayTag(2011, 1, 6));
    EXPECT_EQ(changes.at(1).at(0).toInt(), dayTag(2011, 1, 11));

    canvas->slotMenuSelect(ChangeDateCanvas::kCalendar, false);
    ASSERT_TRUE(canvas->calendar());
    EXPECT_EQ(canvas->calendar()->selectedDate(), QDate(2011, 1, 5));
    EXPECT_EQ(changes.count(), 2);
    canvas->slotDateClicked(QDate(2011, 1, 8));
    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.at(2).at(0).toInt(), dayTag(2011, 1, 10));
    EXPECT_FALSE(canvas->calendar()->isVisible());
    DataManager::getInstance().setQuoteDataMgr(nullptr);
}

} // namespace
