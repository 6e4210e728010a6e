/*
 * Exercises a store that keeps marks and query copies under a number. Each test fills a fresh
 * store and reads it back through find calls, which either return whether an entry exists and hand
 * its value out through a parameter, or return a shared pointer to the query. The tests pin down
 * which calls replace an earlier entry, which keep it, and which also leave a flag.
 */
#include "control/stockcommander/StockRequestMarks.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace client2::control::stockcommander;

TEST(StockRequestMarksTest, FundTransferMarkLivesFromMarkToDelete)
{
    StockRequestMarks marks;
    YZZZMark mark;
    // An update does not create a mark: with none under 7 it returns -1, and isAutoCheck(7) is
    // still false afterwards. With a mark present it returns 0.
    EXPECT_EQ(marks.updateFundTransMark(7, "early"), -1);
    EXPECT_FALSE(marks.isAutoCheck(7));

    marks.markFundTrans(7, "6222");
    EXPECT_TRUE(marks.isAutoCheck(7));
    ASSERT_TRUE(marks.findFundTransMark(7, mark));
    EXPECT_EQ(mark.bankNo, "6222");
    EXPECT_EQ(mark.detail, "");
    EXPECT_EQ(marks.updateFundTransMark(7, "done"), 0);
    ASSERT_TRUE(marks.findFundTransMark(7, mark));
    EXPECT_EQ(mark.detail, "done");

    // A second transfer under the number starts afresh.
    marks.markFundTrans(7, "6333");
    // Marking 7 again has to drop the detail "done" along with the old bank number, or the new
    // transfer would show the text of the first.
    ASSERT_TRUE(marks.findFundTransMark(7, mark));
    EXPECT_EQ(mark.bankNo, "6333");
    EXPECT_EQ(mark.detail, "");

    marks.deleteFundTransMark(7);
    EXPECT_EQ(marks.updateFundTransMark(7, "late"), -1);
    EXPECT_FALSE(marks.isAutoCheck(7));
    EXPECT_FALSE(marks.findFundTransMark(7, mark));
}

TEST(StockRequestMarksTest, QueryCopiesKeepTheFirstTransferQueryAndTheLastBalanceQuery)
{
    StockRequestMarks marks;
    auto first = boost::make_shared<OrderEventQueryFundTrans>("a", 1, 2, "b", "c", "first");
    auto second = boost::make_shared<OrderEventQueryFundTrans>("a", 1, 2, "b", "c", "second");
    EXPECT_TRUE(marks.markQueryFundTransOnce(5, first));
    EXPECT_FALSE(marks.markQueryFundTransOnce(5, second));
    // Shared pointers compare by address, so this tells the two queries apart as objects, not by
    // content. The refused second call left the first in place.
    EXPECT_EQ(marks.findFundTransQuery(5), first);
    // Unlike the Once form, this call overwrites what is stored.
    marks.markQueryFundTrans(5, second);
    EXPECT_EQ(marks.findFundTransQuery(5), second);
    EXPECT_FALSE(marks.findFundTransQuery(6));

    auto balance1 = boost::make_shared<OrderEventQueryBankAvailable>("a", "b", '0', "bank", "e1");
    auto balance2 = boost::make_shared<OrderEventQueryBankAvailable>("a", "b", '0', "bank", "e2");
    marks.markQueryBankAvailable(5, balance1);
    marks.markQueryBankAvailable(5, balance2);
    EXPECT_EQ(marks.findBankAvailable(5), balance2);
    EXPECT_FALSE(marks.findBankAvailable(6));
}

TEST(StockRequestMarksTest, QueryMarksReplaceTheirTextAndShareOneFlagPerNumber)
{
    StockRequestMarks marks;
    std::string text;
    unsigned char flag = 0;
    StockRequestMarks::DateInterval interval;

    marks.markQueryOrder(1, "E-1", 'a');
    marks.markQueryOrder(1, "E-2", 'b');
    ASSERT_TRUE(marks.findOrderMark(1, text));
    EXPECT_EQ(text, "E-2");
    ASSERT_TRUE(marks.findQueryFlag(1, flag));
    EXPECT_EQ(flag, 'b');

    // findQueryFlag takes a number but no query kind, so each query here gets a number of its own
    // to keep the flags apart.
    marks.markQueryPosition(2, "pos", 'p');
    marks.markQueryStockAccount(3, "acc", 's');
    marks.markQueryTransaction(4, "600000", 't');
    marks.markQueryHistoryOrder(5, 20240101, 20240131, 'h');
    marks.markQueryHistoryTransaction(6, 20230101, 20230131, 'k');
    ASSERT_TRUE(marks.findPositionMark(2, text));
    EXPECT_EQ(text, "pos");
    ASSERT_TRUE(marks.findStockAccountMark(3, text));
    EXPECT_EQ(text, "acc");
    ASSERT_TRUE(marks.findTransactionMark(4, text));
    EXPECT_EQ(text, "600000");
    ASSERT_TRUE(marks.findHistoryOrderMark(5, interval));
    EXPECT_EQ(interval, StockRequestMarks::DateInterval(20240101, 20240131));
    ASSERT_TRUE(marks.findHistoryTransactionMark(6, interval));
    EXPECT_EQ(interval, StockRequestMarks::DateInterval(20230101, 20230131));
    ASSERT_TRUE(marks.findQueryFlag(6, flag));
    EXPECT_EQ(flag, 'k');

    // The marks a sent query leaves carry no flag.
    marks.markTransactionCode(8, "000001");
    marks.markHistoryOrderInterval(9, 1, 2);
    EXPECT_TRUE(marks.findTransactionMark(8, text));
    EXPECT_TRUE(marks.findHistoryOrderMark(9, interval));
    EXPECT_FALSE(marks.findQueryFlag(8, flag));
    EXPECT_FALSE(marks.findQueryFlag(9, flag));
    // Number 4 holds a transaction mark, yet no order mark is found under it: the two kinds are
    // looked up separately.
    EXPECT_FALSE(marks.findOrderMark(4, text));
}

} // namespace
