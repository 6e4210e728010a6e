/*
 * Checks the identity of events and orders: both draw their numbers from one counter that starts
 * at 100, copies and clones keep the number they were made with, and threads drawing at once get
 * neither duplicates nor gaps. Four constants at namespace scope take the first draws before main,
 * so the first test can name exact values. The other tests compare numbers only with each other,
 * so they hold in whatever order the tests run. The clone test also walks the event classes and
 * pins the type bit of each one.
 */
#include "control/stockcommander/IOrderEvent.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "control/stockcommander/Order.h"
#include "control/stockcommander/OrderEventFundTrans.h"
#include "control/stockcommander/OrderEventLogin.h"
#include "control/stockcommander/OrderEventLogout.h"
#include "control/stockcommander/OrderEventModifyPassword.h"
#include "control/stockcommander/OrderEventOrderConfirm.h"
#include "control/stockcommander/OrderEventOrderRemoval.h"
#include "control/stockcommander/OrderEventQueryBank.h"
#include "control/stockcommander/OrderEventQueryBankAvailable.h"
#include "control/stockcommander/OrderEventQueryFund.h"
#include "control/stockcommander/OrderEventQueryFundTrans.h"
#include "control/stockcommander/OrderEventQueryHistoryOrder.h"
#include "control/stockcommander/OrderEventQueryHistoryTransaction.h"
#include "control/stockcommander/OrderEventQueryOrder.h"
#include "control/stockcommander/OrderEventQueryPosition.h"
#include "control/stockcommander/OrderEventQueryStockAccount.h"
#include "control/stockcommander/OrderEventQueryTransaction.h"

namespace {

using namespace client2::control::stockcommander;

// Built before any test runs: the first numbers the process hands out.
const OrderEventQueryFund gFirstEvent;
const OrderEventLogout gSecondEvent;
const OrderEventQueryOrder gThirdEvent("E-1");
// Constants in one source file are initialised in the order they are declared, so this is the
// fourth draw and gets 103. Moving or inserting a declaration here shifts the values the first
// test expects.
const Order gFirstOrder;

TEST(OrderEventsTest, EventsAndOrdersShareOneCounterFromOneHundred)
{
    EXPECT_EQ(gFirstEvent.seqNo, 100);
    EXPECT_EQ(gSecondEvent.seqNo, 101);
    EXPECT_EQ(gThirdEvent.seqNo, 102);
    EXPECT_EQ(gFirstOrder.getId(), 103);

    // Earlier tests may have drawn any amount by now, so only distances are checked. If the event
    // gets n, the order gets n + 1 and the second event n + 2, which separate counters for events
    // and orders could not give.
    const OrderEventQueryBank event;
    const Order order;
    const OrderEventQueryBank next;
    EXPECT_EQ(order.getId(), event.seqNo + 1);
    EXPECT_EQ(next.seqNo, event.seqNo + 2);
}

TEST(OrderEventsTest, CopiesKeepTheirNumberAndNewEventsDrawOne)
{
    const OrderEventOrderConfirm original("600000", "t28", 10.5, 200, 'q', '1');
    const OrderEventOrderConfirm copy(original);
    EXPECT_EQ(copy.seqNo, original.seqNo);
    EXPECT_EQ(copy.type, eventbit::ORDER_CONFIRM);
    EXPECT_EQ(copy.code, "600000");

    // This event draws a number of its own, and the assignment then overwrites it along with the
    // other fields.
    OrderEventOrderConfirm assigned("000001", "", 1, 1, 0, '0');
    assigned = original;
    EXPECT_EQ(assigned.seqNo, original.seqNo);
    EXPECT_EQ(assigned.bsFlag, '1');

    // Equal field values do not make the same event: running the constructor again draws a fresh
    // number.
    const OrderEventOrderConfirm rebuilt("600000", "t28", 10.5, 200, 'q', '1');
    EXPECT_NE(rebuilt.seqNo, original.seqNo);
}

TEST(OrderEventsTest, AClonedEventKeepsItsClassTypeNumberAndFields)
{
    // flagA is left alone on purpose, so the clone must later show its default '1' next to the
    // fields changed here.
    OrderEventQueryHistoryOrder history(20240101, 20240131);
    history.code = "600000";
    history.flagC = 'c';
    history.positionStr = "p9";

    struct Case
    {
        // A reference keeps the derived object whole, so typeid and clone() see its real class.
        // Holding the event by value would slice it down to the base. The events must therefore
        // outlive the table, which is why they are named locals.
        const IOrderEvent &event;
        std::int32_t bit;
    };
    const OrderEventLogin login(1, 2, '3', "acc", "pw", "e");
    const OrderEventModifyPassword password('x', "old", "new");
    const OrderEventQueryPosition position("600000");
    const OrderEventQueryFund fund;
    const OrderEventOrderConfirm confirm("600000", "t28", 10.5, 200, 'q', '1');
    const OrderEventOrderRemoval removal("E-2", "000001");
    const OrderEventQueryTransaction transaction("300001");
    const OrderEventQueryHistoryTransaction historyTransaction(20230101, 20230131);
    const OrderEventQueryOrder order("E-3");
    const OrderEventLogout logout;
    const OrderEventQueryStockAccount stockAccount("159915");
    const OrderEventQueryBank bank;
    const OrderEventFundTrans transfer("t82", "t80", 'm', "6222", 'n', 99.5);
    const OrderEventQueryFundTrans transferQuery("t80", 1, 2, "6222", "E-4", "p7");
    const OrderEventQueryBankAvailable balance("t82", "t80", 'm', "6222", "E-5");
    // The bits are written out as numbers instead of taken from the eventbit constants, so a
    // changed constant shows up here. The values 0x1, 0x1000 and 0x20000 belong to no event in the
    // table.
    const Case cases[] = {
        {login, 0x2},    {password, 0x4},    {position, 0x8},          {fund, 0x10},
        {confirm, 0x20}, {removal, 0x40},    {transaction, 0x80},      {historyTransaction, 0x100},
        {order, 0x200},  {history, 0x400},   {logout, 0x800},          {stockAccount, 0x2000},
        {bank, 0x4000},  {transfer, 0x8000}, {transferQuery, 0x10000}, {balance, 0x40000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(typeid(c.event).name());
        EXPECT_EQ(c.event.type, c.bit);
        OrderEventPtr clone = c.event.clone();
        // Stops here on a null clone, because the next lines dereference it.
        ASSERT_TRUE(clone);
        EXPECT_EQ(typeid(*clone), typeid(c.event));
        EXPECT_EQ(clone->type, c.bit);
        EXPECT_EQ(clone->seqNo, c.event.seqNo);
    }

    // The fields travel along, set by the constructor or afterwards.
    auto historyClone = boost::dynamic_pointer_cast<const OrderEventQueryHistoryOrder>(history.clone());
    ASSERT_TRUE(historyClone);
    EXPECT_EQ(historyClone->code, "600000");
    EXPECT_EQ(historyClone->flagA, '1');
    EXPECT_EQ(historyClone->flagC, 'c');
    EXPECT_EQ(historyClone->positionStr, "p9");
    EXPECT_EQ(historyClone->beginDate, 20240101);
    EXPECT_EQ(historyClone->endDate, 20240131);
    auto transferClone = boost::dynamic_pointer_cast<const OrderEventFundTrans>(transfer.clone());
    ASSERT_TRUE(transferClone);
    EXPECT_EQ(transferClone->tag8200, "t82");
    EXPECT_EQ(transferClone->tag8000, "t80");
    EXPECT_EQ(transferClone->transferAmount, 99.5);
}

TEST(OrderEventsTest, TwoThreadsNeverDrawTheSameNumber)
{
    constexpr int kPerThread = 20000;
    std::vector<std::int32_t> numbers[2];
    // Even steps draw for an order and odd steps for an event, so each thread takes 10000 of each
    // and both kinds of draw compete for the counter.
    auto draw = [](std::vector<std::int32_t> &out) {
        for (int i = 0; i < kPerThread; ++i) {
            if (i % 2)
                out.push_back(OrderEventQueryFund().seqNo);
            else
                out.push_back(Order().getId());
        }
    };
    // std::thread copies its arguments, so std::ref is needed to fill the caller's vector. Each
    // thread writes to its own vector, which leaves the counter as the only thing they share.
    std::thread first(draw, std::ref(numbers[0]));
    std::thread second(draw, std::ref(numbers[1]));
    first.join();
    second.join();

    std::vector<std::int32_t> all(numbers[0]);
    all.insert(all.end(), numbers[1].begin(), numbers[1].end());
    // Sorting brings equal numbers next to each other, where adjacent_find can see them, and puts
    // the smallest and largest at the ends for the gap check.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Nothing was skipped either: the numbers run without a gap.
    EXPECT_EQ(all.back() - all.front() + 1, 2 * kPerThread);
}

} // namespace
