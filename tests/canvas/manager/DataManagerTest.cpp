#include "canvas/manager/DataManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QSharedPointer>
#include <QSignalSpy>

#include "FakeQuoteDataMgr.h"
#include "canvas/data/DailyRequest.h"
#include "control/quotecommander/QuoteInitData.h"

namespace {

using canvas::manager::DataManager;
using kxtest::dayTag;
using kxtest::FakeQuoteDataMgr;
using kxtest::weekdays;

constexpr int kChart = 101;
constexpr int kMultiDay = 203;

// Trade days of 2011-03 to 2012-02, today the last one.
class DataManagerDates : public testing::Test
{
protected:
    void SetUp() override
    {
        m_days = weekdays(QDate(2011, 3, 1), QDate(2012, 2, 15));
        m_quotes.setDays(m_days);
        m_manager.reset(new DataManager(&m_quotes));
    }

    FakeQuoteDataMgr m_quotes;
    std::vector<int> m_days;
    std::unique_ptr<DataManager> m_manager;
};

TEST_F(DataManagerDates, DateModesCountTradeDaysBackToTheFirstOne)
{
    const int n = int(m_days.size());
    struct Case
    {
        int mode;
        int offset;
        int expected;
    };
    const Case cases[] = {
        {0, 0, m_days[n - 1]},
        {7, 0, m_days[n - 1]},
        {-1, 0, m_days[n - 2]},
        {0, 1, m_days[n - 2]},
        {-2, 1, m_days[n - 4]},
        {2, 5, dayTag(2005, 1, 4)},
        {3, 5, m_days[n - 1]},
        // The first trade day is a day like any other.
        {-(n - 1), 0, m_days[0]},
        {0, n - 1, m_days[0]},
        {-n, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset);
        EXPECT_EQ(m_manager->resolveDate(kChart, c.mode, c.offset), c.expected);
    }

    // From the second trade day one day back is the first.
    m_manager->setCurrentDate(kChart, m_days[1]);
    EXPECT_EQ(m_manager->resolveDate(kChart, -1, 0), m_days[0]);
    EXPECT_EQ(m_manager->resolveDate(kChart, -2, 0), 0);
    // A current date that is no trade day resolves to nothing.
    m_manager->setCurrentDate(kChart, dayTag(2011, 3, 5));
    EXPECT_EQ(m_manager->resolveDate(kChart, -1, 0), 0);
    EXPECT_EQ(m_manager->resolveDate(kChart, 0, 0), dayTag(2011, 3, 5));
}

TEST_F(DataManagerDates, TheCurrentDateChangesOnceAndTheDayListFollows)
{
    EXPECT_TRUE(m_manager->setCurrentDate(kChart, m_days.back()));
    EXPECT_FALSE(m_manager->setCurrentDate(kChart, m_days.back()));
    m_manager->setDayList(kChart, {m_days.back(), m_days[m_days.size() - 2], m_days[m_days.size() - 3]});
    EXPECT_TRUE(m_manager->setCurrentDate(kChart, m_days[10]));
    // The same length, now ending at the new date.
    EXPECT_EQ(m_manager->dayList(kChart), (std::vector<int> {m_days[10], m_days[9], m_days[8]}));
    EXPECT_EQ(m_manager->currentDate(kChart), m_days[10]);
}

// Days of a page: at most seven on an ordinary key; on a multi-day key
// every trade day from the first of the month seven months back (not
// before 2011-09-19), newest first, counted back from the current date.
TEST(DataManagerDayLists, OrdinaryAndMultiDayKeys)
{
    struct Case
    {
        const char *name;
        QDate firstTradeDay;
        QDate lastTradeDay;
        int key;
        int requested;
        int currentBack; // trade days before the last one
        QDate from; // the earliest day a multi-day list may hold
    };
    const Case cases[] = {
        {"seven days", QDate(2012, 1, 2), QDate(2012, 2, 15), kChart, 20, 0, QDate()},
        {"three days", QDate(2012, 1, 2), QDate(2012, 2, 15), kChart, 3, 0, QDate()},
        {"at least one", QDate(2012, 1, 2), QDate(2012, 2, 15), kChart, 0, 0, QDate()},
        {"seven days back from an earlier day", QDate(2012, 1, 2), QDate(2012, 2, 15), kChart, 7, 12,
         QDate()},
        {"not before 2011-09-19", QDate(2011, 3, 1), QDate(2012, 2, 15), kMultiDay, 1, 0, QDate(2011, 9, 19)},
        {"across January", QDate(2012, 3, 1), QDate(2013, 1, 15), kMultiDay, 1, 0, QDate(2012, 6, 1)},
        {"across January, earlier day", QDate(2012, 3, 1), QDate(2013, 1, 15), 102, 1, 30, QDate(2012, 6, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeQuoteDataMgr quotes;
        const std::vector<int> days = weekdays(c.firstTradeDay, c.lastTradeDay);
        quotes.setDays(days);
        DataManager manager(&quotes);
        const int current = days[days.size() - 1 - std::size_t(c.currentBack)];
        manager.setCurrentDate(c.key, current);
        const std::vector<int> list = manager.rebuildDayList(c.key, c.requested);

        std::size_t count = std::size_t(std::min(std::max(c.requested, 1), 7));
        if (c.from.isValid()) {
            const int from = dayTag(c.from.year(), c.from.month(), c.from.day());
            count = std::size_t(std::count_if(days.begin(), days.end(), [from](int d) { return d >= from; }));
            EXPECT_GT(count, 100u);
        }
        ASSERT_EQ(list.size(), count);
        // Newest first, from the current date, consecutive trade days.
        const auto at = std::find(days.begin(), days.end(), current) - days.begin();
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i], days[std::size_t(at) - i]) << i;
        EXPECT_EQ(manager.dayList(c.key), list);
    }
}

// Before the reference data the trade date is unknown: nothing is built on
// it, and the lists come once the reference data arrive.
TEST(DataManagerReferenceData, ListsWaitForTheTradeDates)
{
    FakeQuoteDataMgr quotes;
    DataManager manager(&quotes);
    EXPECT_EQ(manager.currentDate(kChart), FakeQuoteDataMgr::kUnknown);
    EXPECT_TRUE(manager.tradeDays(kChart).empty());
    EXPECT_TRUE(manager.rebuildDayList(kMultiDay, 1).empty());
    EXPECT_TRUE(manager.dayList(kChart).empty());
    EXPECT_EQ(manager.resolveDate(kChart, -1, 0), 0);

    const std::vector<int> days = weekdays(QDate(2012, 3, 1), QDate(2013, 1, 15));
    // The commander's list as it comes: unsorted, doubled, a 0 in it.
    std::vector<int32_t> raw(days.rbegin(), days.rend());
    raw.push_back(days[5]);
    raw.push_back(0);
    quotes.tradeDates = raw;
    quotes.tradeDate = days.back();
    manager.slotReferenceData(QSharedPointer<client2::control::quote::QuoteInitData>());

    EXPECT_EQ(manager.tradeDays(kChart), days);
    EXPECT_EQ(manager.currentDate(kChart), days.back());
    const std::vector<int> multi = manager.dayList(kMultiDay);
    ASSERT_GT(multi.size(), 100u);
    EXPECT_EQ(multi.front(), days.back());
    EXPECT_EQ(manager.dayList(kChart), std::vector<int> {days.back()});
    EXPECT_EQ(manager.resolveDate(kChart, -1, 0), days[days.size() - 2]);

    // A new trade day joins at the end, once.
    const int next = dayTag(2013, 1, 16);
    quotes.tradeDate = next;
    std::vector<int> withNext = days;
    withNext.push_back(next);
    EXPECT_EQ(manager.tradeDays(kChart), withNext);
    EXPECT_EQ(manager.tradeDays(kChart), withNext);
    EXPECT_TRUE(manager.setTradeDays(kChart, withNext));
    EXPECT_FALSE(manager.setTradeDays(kChart, days));
}

// New reference data with another trade date: a later one (a change of day
// announced while working, or found at a login after it), or an earlier one
// (a login to a server of the group still on the day before, whose trade
// days end there). Keys on the day before follow the data's day, with its
// day lists; a key on a day the user picked stays; a key made on the
// earlier day follows the next change; each move is told once. The same
// date moves nothing.
TEST(DataManagerReferenceData, KeysOnTheCurrentDayFollowTheTradeDateOfTheData)
{
    const std::vector<int> days = weekdays(QDate(2012, 3, 1), QDate(2013, 1, 15));
    FakeQuoteDataMgr quotes;
    quotes.setDays(days);
    DataManager manager(&quotes);
    const int picked = days[days.size() - 4];
    EXPECT_EQ(manager.currentDate(kChart), days.back());
    EXPECT_EQ(manager.currentDate(kMultiDay), days.back());
    manager.setCurrentDate(1001, picked);
    ASSERT_FALSE(manager.rebuildDayList(kMultiDay, 1).empty());
    ASSERT_EQ(manager.dayList(kMultiDay).front(), days.back());
    QSignalSpy moved(&manager, &DataManager::sigTradeDayMoved);

    struct Step
    {
        const char *name;
        int tradeDate;
        bool moves;
    };
    const int next = dayTag(2013, 1, 16);
    const int monday = dayTag(2013, 1, 21);
    // A key first used while the data are a server's a day behind (the
    // third step on).
    const int madeBehind = 1002;
    const Step steps[] = {
        {"the same day again (a reconnect)", days.back(), false},
        {"the next day", next, true},
        {"a login to a server a day behind", days.back(), true},
        {"a login to a server on the day", next, true},
        {"over a weekend", monday, true},
    };
    int current = days.back();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The server's trade days end at its day.
        std::vector<int> all = days;
        for (int day : {next, monday}) {
            if (day <= step.tradeDate)
                all.push_back(day);
        }
        quotes.setDays(all);
        quotes.tradeDate = step.tradeDate;
        moved.clear();
        manager.slotReferenceData(QSharedPointer<client2::control::quote::QuoteInitData>());
        if (step.moves) {
            ASSERT_EQ(moved.count(), 1);
            EXPECT_EQ(moved.at(0).at(0).toInt(), current);
            EXPECT_EQ(moved.at(0).at(1).toInt(), step.tradeDate);
            current = step.tradeDate;
        } else {
            EXPECT_EQ(moved.count(), 0);
        }
        EXPECT_EQ(manager.currentDate(kChart), step.tradeDate);
        EXPECT_EQ(manager.currentDate(kMultiDay), step.tradeDate);
        if (&step - steps >= 2)
            EXPECT_EQ(manager.currentDate(madeBehind), step.tradeDate);
        ASSERT_FALSE(manager.dayList(kMultiDay).empty());
        EXPECT_EQ(manager.dayList(kMultiDay).front(), step.tradeDate);
        EXPECT_EQ(manager.currentDate(1001), picked);
    }
}

TEST(DataManagerLookUps, NamesPricesAndIntradayMetas)
{
    FakeQuoteDataMgr quotes;
    DataManager manager(&quotes);
    EXPECT_EQ(manager.referenceValue("SH", "600000"), 0.0);
    EXPECT_TRUE(manager.stockName("SH", "600000").isEmpty());
    quotes.referencePrice = 12.5;
    EXPECT_EQ(manager.referenceValue("SH", "600000"), 12.5);
    quotes.referencePrice = client2::control::quote::StockReferenceInfo::notDelivered();
    EXPECT_EQ(manager.referenceValue("SH", "600000"), 0.0);

    EXPECT_EQ(DataManager::stocklyMetaPair("SH", "000001"), std::make_pair(2, 1));
    EXPECT_EQ(DataManager::stocklyMetaPair("SZ", "399001"), std::make_pair(2, 1));
    EXPECT_EQ(DataManager::stocklyMetaPair("SZ", "000001"), std::make_pair(1, 1));
    EXPECT_EQ(DataManager::stocklyMetaPair("SH", "600000"), std::make_pair(1, 1));
}

} // namespace
