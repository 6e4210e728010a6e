// Several day-bar requests side by side: fan-out to the sub-requests,
// routing of answers by id, storing and merging rows, stock and date changes.
#include "canvas/data/MutiDailyRequest.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FakeQuoteDataMgr.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"

namespace {

using canvas::data::GetCode;
using canvas::data::MutiDailyRequest;
using canvas::manager::DataManager;
using kxtest::FakeQuoteDataMgr;
using ui::manager::DailyRows;

// Counts how often the request tells its owner about something. The tests compare this count with
// a lower bound, so extra calls do no harm.
struct MutiOwner : canvas::command::INotify
{
    void notify() override { ++notified; }
    int notified = 0;
};

// Records every callback in order. The rows and the sets arrive by reference, so Seen holds
// copies: a test can still look at what an early answer delivered after later ones have changed
// the stored lists.
struct MutiNotify : canvas::command::ISingleNotify
{
    void onSingleNotify(int id, int date, int index, const DailyRows &rows,
                        const std::vector<DailyRows> &sets) override
    {
        seen.push_back({id, date, index, rows, sets});
    }
    struct Seen
    {
        int id;
        int date;
        int index;
        DailyRows rows;
        std::vector<DailyRows> sets;
    };
    std::vector<Seen> seen;
};

// Holds the objects that a request is given by shared pointer, which keeps them alive for the
// whole test, however the request itself refers to them.
class MutiDailyRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The last of these days is the date the first test expects from requests with no date
        // key; the date test picks an earlier one.
        m_days = kxtest::weekdays(QDate(2012, 1, 2), QDate(2012, 2, 15));
        quotes().setDays(m_days);
        // The fake is shared by all tests of the fixture, so its records must be emptied here.
        // Otherwise the exact comparisons of request counts and cancelled ids would see leftovers
        // from the test before.
        quotes().readyRows.clear();
        quotes().cancels.clear();
        quotes().dailyRequests.clear();
        // DataManager is a singleton and is handed a plain pointer, so the fake has to outlive the
        // fixture. That is why quotes() keeps it in a function-level static.
        DataManager::getInstance().setQuoteDataMgr(&quotes());
        m_owner = std::make_shared<MutiOwner>();
        m_notify = std::make_shared<MutiNotify>();
        m_stock = std::make_shared<GetCode>("SH", "600000");
    }

    static FakeQuoteDataMgr &quotes()
    {
        static FakeQuoteDataMgr fake;
        return fake;
    }

    // Price and previous close of the stock, as the quote components ask.
    std::unique_ptr<MutiDailyRequest> makePriceAndClose()
    {
        auto request = std::make_unique<MutiDailyRequest>(m_owner);
        // Both sub-requests get the same stock object, so a single set() on m_stock changes the
        // code for both of them.
        request->requestAt(0).setParam(2, "SH", m_stock);
        request->requestAt(0).addSubRequest(1, 1, 0, true);
        request->requestAt(1).setParam(2, "SH", m_stock);
        request->requestAt(1).addSubRequest(20001, 1, 0, false);
        request->setNotify(m_notify);
        return request;
    }

    std::vector<int> m_days;
    std::shared_ptr<MutiOwner> m_owner;
    std::shared_ptr<MutiNotify> m_notify;
    std::shared_ptr<GetCode> m_stock;
};

TEST_F(MutiDailyRequestTest, EveryAnswerIsStoredUnderItsIndexAndPassedOn)
{
    DataManager &manager = DataManager::getInstance();
    const auto request = makePriceAndClose();
    EXPECT_EQ(request->count(), 2);
    EXPECT_TRUE(request->isValid());
    request->request();
    // One request goes out per sub-request, in index order, which is what ties meta 1 to index 0
    // and meta 20001 to index 1 below.
    ASSERT_EQ(quotes().dailyRequests.size(), 2u);
    EXPECT_EQ(quotes().dailyRequests[0].subRequests[0].metaId, 1);
    EXPECT_EQ(quotes().dailyRequests[1].subRequests[0].metaId, 20001);
    const int id0 = request->requestAt(0).requestId();
    const int id1 = request->requestAt(1).requestId();
    EXPECT_TRUE(request->isRequestId(id0));
    EXPECT_TRUE(request->isRequestId(id1));
    EXPECT_FALSE(request->isRequestId(-1));

    // The previous close first: stored under index 1, passed on with both lists.
    manager.onDailyData(id1, 0, DailyRows {{"600000", {QVariant(9.8)}}});
    ASSERT_EQ(m_notify->seen.size(), 1u);
    EXPECT_EQ(m_notify->seen[0].index, 1);
    EXPECT_EQ(m_notify->seen[0].date, m_days.back());
    ASSERT_EQ(m_notify->seen[0].sets.size(), 2u);
    // The sets have a list for each sub-request, even one without an answer yet: index 0 is empty
    // here while index 1 already has its row.
    EXPECT_TRUE(m_notify->seen[0].sets[0].empty());
    EXPECT_EQ(m_notify->seen[0].sets[1].size(), 1u);
    manager.onDailyData(id0, 0, DailyRows {{"600000", {QVariant(10.1)}}});
    ASSERT_EQ(m_notify->seen.size(), 2u);
    EXPECT_EQ(m_notify->seen[1].index, 0);
    EXPECT_EQ(request->storedRows()[0][0].second[0].toDouble(), 10.1);
    EXPECT_GE(m_owner->notified, 2);

    // An id of no sub-request and an empty answer are passed on too.
    request->onDailyData(id1 + 100, 0, DailyRows {{"600000", {QVariant(1.0)}}});
    // These two answers go straight to the request, not through the manager, so the request itself
    // has to cope with a foreign id and with no rows.
    request->onDailyData(id0, 1, DailyRows());
    ASSERT_EQ(m_notify->seen.size(), 4u);
    // An unmatched id is reported as index -1 and must not reach a list. Index 1 therefore still
    // holds 9.8, not the 1.0 sent with the foreign id.
    EXPECT_EQ(m_notify->seen[2].index, -1);
    EXPECT_EQ(request->storedRows()[1][0].second[0].toDouble(), 9.8);

    request->unrequest();
    EXPECT_EQ(quotes().cancels, (std::vector<int> {id0, id1}));
    EXPECT_FALSE(request->requestAt(0).isIssued());
    // Cancelling drops the rows, keeps the lists and the sub-requests.
    request->cancel();
    // Both lists remain after cancelling, so indexing storedRows() by sub-request stays valid.
    ASSERT_EQ(request->storedRows().size(), 2u);
    EXPECT_TRUE(request->storedRows()[0].empty());
    EXPECT_TRUE(request->requestAt(1).isValid());
}

// Each case stores the same two rows in a fresh request and then sends a second answer. Kind 0
// replaces the list; kind 1 merges into it, code by code and value by value.
TEST_F(MutiDailyRequestTest, LaterAnswersMergeIntoTheStoredRows)
{
    const QVariant none;
    const DailyRows stored {{"600000", {QVariant(1.0), QVariant(2.0)}},
                            {"600004", {QVariant(3.0), QVariant(4.0)}}};
    struct Case
    {
        const char *name;
        int kind;
        DailyRows answer;
        DailyRows expected;
    };
    const std::vector<Case> cases {
        {"a full answer replaces",
         0,
         {{"600001", {QVariant(7.0), QVariant(8.0)}}},
         {{"600001", {QVariant(7.0), QVariant(8.0)}}}},
        {"a new code is not added", 1, {{"600001", {QVariant(7.0), QVariant(8.0)}}}, stored},
        {"an invalid value keeps the stored one",
         1,
         {{"600004", {none, QVariant(5.0)}}},
         {{"600000", {QVariant(1.0), QVariant(2.0)}}, {"600004", {QVariant(3.0), QVariant(5.0)}}}},
        {"values past the stored row are not merged",
         1,
         {{"600000", {QVariant(6.0), QVariant(6.5), QVariant(9.0)}}},
         {{"600000", {QVariant(6.0), QVariant(6.5)}}, {"600004", {QVariant(3.0), QVariant(4.0)}}}},
        {"codes past the stored end are dropped",
         1,
         {{"600004", {QVariant(0.5), none}}, {"600009", {QVariant(1.5), QVariant(2.5)}}},
         {{"600000", {QVariant(1.0), QVariant(2.0)}}, {"600004", {QVariant(0.5), QVariant(4.0)}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = makePriceAndClose();
        request->request();
        const int id = request->requestAt(0).requestId();
        // This first answer is of kind 1 too, yet it must be taken whole because the list is still
        // empty. Codes are dropped as unknown only once there are stored rows.
        request->onDailyData(id, 1, stored);
        request->onDailyData(id, c.kind, c.answer);
        const DailyRows &got = request->storedRows()[0];
        // Fatal on purpose: the loops index the expected rows by the positions of the stored ones.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first);
            ASSERT_EQ(got[i].second.size(), c.expected[i].second.size());
            // An invalid QVariant converts to 0.0 and no expected value is zero, so an invalid
            // value overwriting a stored one would show up here.
            for (std::size_t j = 0; j < got[i].second.size(); ++j)
                EXPECT_EQ(got[i].second[j].toDouble(), c.expected[i].second[j].toDouble());
        }
        EXPECT_TRUE(request->storedRows()[1].empty());
    }
}

TEST_F(MutiDailyRequestTest, StockAndDateChangesReachEverySubRequest)
{
    const auto request = makePriceAndClose();
    request->request();
    request->onDailyData(request->requestAt(0).requestId(), 0, DailyRows {{"600000", {QVariant(1.0)}}});
    // With the same stock, updateStock() reports no change and leaves the stored rows alone.
    EXPECT_FALSE(request->updateStock());
    EXPECT_FALSE(request->storedRows()[0].empty());

    m_stock->set("SZ", "000001");
    EXPECT_TRUE(request->updateStock());
    for (int i = 0; i < 2; ++i) {
        // After a change of stock each sub-request carries the new code and counts as not issued,
        // so it must be requested again. The rows are dropped, as they belong to the old code.
        EXPECT_EQ(request->requestAt(i).param()->codes, std::vector<std::string> {"000001"});
        EXPECT_FALSE(request->requestAt(i).isIssued());
    }
    EXPECT_TRUE(request->storedRows()[0].empty());

    const int key = 1102;
    const std::size_t n = m_days.size();
    // The third day from the end differs from the last day, so the date checks below cannot be met
    // by the date used without a key.
    DataManager::getInstance().setCurrentDate(key, m_days[n - 3]);
    request->setDateOffset(0);
    EXPECT_TRUE(request->setDateKey(key));
    // Setting the same key again reports no change, and so does updateDates() while the date
    // behind the key stays the same.
    EXPECT_FALSE(request->setDateKey(key));
    EXPECT_EQ(request->requestAt(0).param()->subRequests[0].date, m_days[n - 3]);
    EXPECT_EQ(request->requestAt(1).param()->subRequests[0].date, m_days[n - 3]);
    EXPECT_FALSE(request->updateDates());

    // The clone has to carry the current state, not the one from construction: the date key set
    // above and the code 000001 that replaced 600000.
    const auto copy = std::dynamic_pointer_cast<MutiDailyRequest>(request->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(copy->dateKey(), key);
    EXPECT_EQ(copy->requestAt(1).param()->subRequests[0].metaId, 20001);
    EXPECT_EQ(copy->requestAt(0).param()->codes, std::vector<std::string> {"000001"});
    copy->request();
    copy->onDailyData(copy->requestAt(0).requestId(), 0, DailyRows {{"000001", {QVariant(2.0)}}});
    EXPECT_EQ(m_notify->seen.back().index, 0);
}

} // namespace
