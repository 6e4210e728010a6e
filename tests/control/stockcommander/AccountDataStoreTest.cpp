/*
 * Tests the in-memory store of one account's user record, funds, orders, transactions, positions,
 * banks and transfers. Small factories build records with just the fields a test needs; tests put
 * them in and compare what the getters return, often by pointer, because the store shares records
 * with its callers instead of copying them. The collections differ on purpose in how they treat
 * duplicates, and the getters differ in whether they replace or extend the output vector, so most
 * tests pin those rules. The last test runs fund and user operations on four threads.
 */
#include "control/stockcommander/AccountDataStore.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace client2::control::stockcommander;
using Store = AccountDataStore;

// The defaults describe an order that both the active list and the full list return; the lookup
// test changes status and tag5100 to leave one or the other.
Store::OrderPtr makeOrder(const std::string &entrustNo, unsigned char status = '0',
                          unsigned char tag5100 = '0')
{
    auto order = boost::make_shared<Order>();
    order->entrustNo = entrustNo;
    order->status = status;
    order->tag5100 = tag5100;
    return order;
}

Store::FundPtr makeFund(unsigned char moneyType, double balance)
{
    auto fund = boost::make_shared<Fund>();
    fund->moneyType = moneyType;
    fund->availableBalance = balance;
    return fund;
}

Store::PositionPtr makePosition(const std::string &code, double enableAmount)
{
    auto position = boost::make_shared<Position>();
    position->code = code;
    position->enableAmount = enableAmount;
    return position;
}

// The key goes into tag3200, the field by which current transactions are told apart and sorted.
Store::TransactionPtr makeTransaction(const std::string &key, const std::string &code)
{
    auto transaction = boost::make_shared<Transaction>();
    transaction->tag3200 = key;
    transaction->code = code;
    return transaction;
}

Store::StockAccountPtr makeStockAccount(const std::string &number, unsigned char exchangeType)
{
    auto account = boost::make_shared<StockAccount>();
    account->stockAccount = number;
    account->exchangeType = exchangeType;
    return account;
}

Store::FundTransRecordPtr makeTransfer(const std::string &bankNo, const std::string &entrustNo = "")
{
    auto record = boost::make_shared<FundTransRecord>();
    record->bankNo = bankNo;
    record->entrustNo = entrustNo;
    return record;
}

// Comparing numbers instead of pointers makes a failed expectation readable and checks the order
// of the result as well.
std::vector<std::string> entrustNumbers(const std::vector<Store::OrderPtr> &orders)
{
    std::vector<std::string> keys;
    for (const auto &order : orders)
        keys.push_back(order->entrustNo);
    return keys;
}

using Keys = std::vector<std::string>;

TEST(AccountDataStoreTest, UserRecordAndStockAccounts)
{
    Store store;
    // A new store already holds an empty user record, so callers get a non-null pointer before any
    // login.
    ASSERT_TRUE(store.getUserInfo());
    EXPECT_EQ(store.getUserInfo()->account, "");

    auto user = boost::make_shared<UserInfo>(1, 2, '3', "acc", "pw", "e");
    store.setUserInfo(user);
    // Null is ignored and the earlier record stays, which keeps getUserInfo non-null.
    store.setUserInfo(nullptr);
    EXPECT_EQ(store.getUserInfo(), user);

    // These setters write into the record the store shares with the test, so the changes show
    // through user without fetching it again.
    store.setAccount("acc-2");
    store.setTag0800(88);
    store.setTag0900("n9");
    store.setUserText("text");
    EXPECT_EQ(user->account, "acc-2");
    EXPECT_EQ(user->tag0800, 88);
    EXPECT_EQ(store.getTag0900(), "n9");
    EXPECT_EQ(user->userText, "text");
    EXPECT_EQ(store.moneyType(), '0');

    // The number alone is the key and the first entry wins: the second B200, with exchange type
    // '1', is dropped. That is why B200 is listed below under '2' and not under '1'.
    auto first = makeStockAccount("B200", '2');
    store.addStockAccount(first);
    store.addStockAccount(makeStockAccount("B200", '1'));
    store.addStockAccount(makeStockAccount("A100", '1'));
    store.addStockAccount(makeStockAccount("C300", '1'));

    struct Case
    {
        unsigned char exchangeType;
        Keys expected;
    };
    // Type '0' selects all accounts, and 'D' matches none here. Results come sorted by number,
    // although B200 was added before A100.
    for (const Case &c : {Case {'0', {"A100", "B200", "C300"}}, Case {'1', {"A100", "C300"}},
                          Case {'2', {"B200"}}, Case {'D', {}}}) {
        SCOPED_TRACE(c.exchangeType);
        // The stale entry must vanish, since this getter replaces the vector's contents.
        std::vector<Store::StockAccountPtr> out {makeStockAccount("stale", '1')};
        store.getStockAccounts(out, c.exchangeType);
        Keys keys;
        for (const auto &account : out)
            keys.push_back(account->stockAccount);
        EXPECT_EQ(keys, c.expected);
    }
    std::vector<Store::StockAccountPtr> out;
    store.getStockAccounts(out, '2');
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], first);
}

TEST(AccountDataStoreTest, FundsOfTheBookkeepingMoneyType)
{
    Store store;
    Store::FundPtr fallback = store.getFund();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->moneyType, '0');
    EXPECT_EQ(fallback->availableBalance, 0);
    store.reduceFund(50);
    std::vector<Store::FundPtr> funds {makeFund('9', 1)};
    store.getFunds(funds);
    EXPECT_TRUE(funds.empty());

    // The fund of the other money type goes in first, so getFund has to pick by type and not by
    // position. Of the two matching funds it returns the one added earlier.
    auto dollars = makeFund('1', 500);
    auto yuan = makeFund('0', 10000);
    auto moreYuan = makeFund('0', 300);
    store.addFund(dollars);
    store.addFund(yuan);
    store.addFund(moreYuan);
    EXPECT_EQ(store.getFund(), yuan);

    // A buy of 200 at 10.5.
    store.reduceFund(10.5 * 200);
    // The full 2100 is taken from each fund of the bookkeeping money type, not split between them:
    // 10000 - 2100 = 7900 and 300 - 2100 = -1800. A balance may go below zero.
    EXPECT_EQ(yuan->availableBalance, 7900);
    EXPECT_EQ(moreYuan->availableBalance, -1800);
    EXPECT_EQ(dollars->availableBalance, 500);

    store.getFunds(funds);
    EXPECT_EQ(funds, (std::vector<Store::FundPtr> {dollars, yuan, moreYuan}));
    store.clearFunds();
    store.getFunds(funds);
    EXPECT_TRUE(funds.empty());
}

TEST(AccountDataStoreTest, UpdateOrderReportsWhatChanged)
{
    struct Case
    {
        const char *name;
        bool known;
        unsigned char status;
        double price;
        bool statusChanged;
        bool changed;
    };
    // The two results are separate: the first reports a status change on an order already known,
    // the second any change at all. A new order therefore gives false and true, as there is no
    // earlier status to compare with.
    const Case cases[] = {
        {"new order", false, '0', 10, false, true},
        {"same again", true, '0', 10, false, false},
        {"other status", true, '2', 10, true, true},
        // A known order whose other fields were replaced has changed.
        {"same status, new price", true, '0', 11, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        auto stored = makeOrder("E-1", '0');
        stored->price = 10;
        if (c.known)
            store.updateOrder(stored);
        auto update = makeOrder("E-1", c.status);
        update->price = c.price;
        const auto result = store.updateOrder(update);
        EXPECT_EQ(result.first, c.statusChanged);
        EXPECT_EQ(result.second, c.changed);
        // The stored record is the new one, under the old local id.
        EXPECT_EQ(store.getOrder("E-1"), update);
        if (c.known) {
            EXPECT_EQ(update->getId(), stored->getId());
        }
    }
}

TEST(AccountDataStoreTest, OrderLookups)
{
    Store store;
    std::vector<Store::OrderPtr> out;
    const std::string statuses = "0123456789";
    for (char status : statuses)
        store.updateOrder(makeOrder(std::string("E-") + status, static_cast<unsigned char>(status)));
    // Same status as E-0, but tag5100 is '2', which changes which lists it appears in.
    auto cancel = makeOrder("E-X", '0', '2');
    store.updateOrder(cancel);

    store.getActiveOrders(out);
    // Statuses 5, 6, 8 and 9 are left out as no longer active. E-X stays in, because this list
    // does not filter on tag5100.
    EXPECT_EQ(entrustNumbers(out), (Keys {"E-0", "E-1", "E-2", "E-3", "E-4", "E-7", "E-X"}));

    store.getOrders(out, "");
    // Eleven orders are stored, but an empty number leaves out E-X because of its tag5100. It
    // would sort after E-9, so E-9 being last confirms it is missing. Asking for E-X by number
    // still returns it.
    EXPECT_EQ(out.size(), 10u);
    EXPECT_EQ(entrustNumbers(out).back(), "E-9");
    store.getOrders(out, "E-X");
    EXPECT_EQ(out, std::vector<Store::OrderPtr> {cancel});
    store.getOrders(out, "E-none");
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(store.getOrderById(cancel->getId()), cancel);
    // Both single lookups answer a miss with an empty order, so callers must test its key and not
    // the pointer.
    Store::OrderPtr missing = store.getOrderById(-5);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->entrustNo.empty());
    Store::OrderPtr unknown = store.getOrder("E-none");
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->hasKey());
    // The count is read again to show that failed lookups did not insert an empty order.
    store.getOrders(out, "");
    EXPECT_EQ(out.size(), 10u);
}

TEST(AccountDataStoreTest, HistoryOrdersReplaceInPlace)
{
    Store store;
    store.updateHistoryOrder(makeOrder("H-1"));
    store.updateHistoryOrder(makeOrder("H-2"));
    // Updating H-1 swaps the record but keeps its place ahead of H-2, with no second entry.
    auto replacement = makeOrder("H-1", '8');
    store.updateHistoryOrder(replacement);
    std::vector<Store::OrderPtr> out {makeOrder("stale")};
    store.getHistoryOrders(out);
    EXPECT_EQ(entrustNumbers(out), (Keys {"H-1", "H-2"}));
    EXPECT_EQ(out[0], replacement);
    store.clearHistoryOrders();
    store.getHistoryOrders(out);
    EXPECT_TRUE(out.empty());
}

TEST(AccountDataStoreTest, TransactionsAndPositions)
{
    Store store;
    auto first = makeTransaction("T-2", "600000");
    store.addTransaction(first);
    // A repeated key is ignored, so T-2 keeps code 600000. The later query for 000001 would return
    // two transactions if this one had replaced or joined the first.
    store.addTransaction(makeTransaction("T-2", "000001"));
    store.addTransaction(makeTransaction("T-1", "000001"));
    std::vector<Store::TransactionPtr> transactions {first};
    store.getTransactions(transactions, "");
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0]->tag3200, "T-1");
    EXPECT_EQ(transactions[1], first);
    store.getTransactions(transactions, "000001");
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0]->tag3200, "T-1");

    // History transactions follow another rule: equal keys are both kept, in the order they were
    // added.
    store.addHistoryTransaction(makeTransaction("T-2", "x"));
    store.addHistoryTransaction(makeTransaction("T-2", "y"));
    store.getHistoryTransactions(transactions);
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[1]->code, "y");
    store.clearHistoryTransactions();
    store.getHistoryTransactions(transactions);
    EXPECT_TRUE(transactions.empty());

    store.setPosition(makePosition("600000", 100));
    // For positions the later record with the same code replaces the earlier one, unlike current
    // transactions.
    auto second = makePosition("600000", 700);
    store.setPosition(second);
    store.setPosition(makePosition("000001", 50));
    std::vector<Store::PositionPtr> positions;
    // getPositions appends to the vector, so two equal calls list the same record twice. The call
    // with an empty code then adds both positions in code order, which makes four entries with
    // 000001 at index 2.
    store.getPositions(positions, "600000");
    store.getPositions(positions, "600000");
    EXPECT_EQ(positions, (std::vector<Store::PositionPtr> {second, second}));
    store.getPositions(positions, "");
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[2]->code, "000001");

    // The reduction changes the shared record, 700 - 200 = 500. For a code that is not held it
    // returns false and creates no position.
    EXPECT_TRUE(store.reducePosition("600000", 200));
    EXPECT_EQ(second->enableAmount, 500);
    EXPECT_FALSE(store.reducePosition("300001", 200));
    positions.clear();
    store.getPositions(positions, "300001");
    EXPECT_TRUE(positions.empty());
}

TEST(AccountDataStoreTest, BanksTransfersAndBalances)
{
    Store store;
    auto bank = boost::make_shared<Bank>();
    bank->bankNo = "6222";
    store.addBank(bank);
    store.addFundTransRecord(makeTransfer("6222", "E-1"));
    store.addBankBalance(makeTransfer("6222"));
    store.addBankBalance(makeTransfer("6333"));

    std::vector<Store::BankPtr> banks;
    store.getBanks(banks);
    EXPECT_EQ(banks, std::vector<Store::BankPtr> {bank});
    std::vector<Store::FundTransRecordPtr> records {makeTransfer("stale")};
    store.getFundTransRecords(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->entrustNo, "E-1");

    std::vector<Store::FundTransRecordPtr> balances;
    // Balances are filtered by bank number and appended, so the same record appears twice. The
    // empty number then adds both stored balances: 2 + 2 = 4.
    store.getBankBalances(balances, "6333");
    store.getBankBalances(balances, "6333");
    ASSERT_EQ(balances.size(), 2u);
    EXPECT_EQ(balances[0], balances[1]);
    store.getBankBalances(balances, "");
    EXPECT_EQ(balances.size(), 4u);

    store.clearBanks();
    store.clearFundTransRecords();
    store.clearBankBalances();
    store.getBanks(banks);
    store.getFundTransRecords(records);
    // Needed because getBankBalances appends: without it the four old entries would remain and
    // hide whether the store was cleared. The bank and transfer getters replace their output.
    balances.clear();
    store.getBankBalances(balances, "");
    EXPECT_TRUE(banks.empty());
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(balances.empty());
}

TEST(AccountDataStoreTest, ClearAllKeepsTheUserBanksAndBalances)
{
    Store store;
    auto user = boost::make_shared<UserInfo>(1, 2, '3', "acc", "pw", "e");
    store.setUserInfo(user);
    // Each collection gets exactly one entry, so a size of 0 or 1 afterwards tells whether
    // clearAll reached it.
    store.addFund(makeFund('0', 1));
    store.updateOrder(makeOrder("E-1"));
    store.addTransaction(makeTransaction("T-1", "600000"));
    store.setPosition(makePosition("600000", 1));
    store.updateHistoryOrder(makeOrder("H-1"));
    store.addHistoryTransaction(makeTransaction("T-1", "600000"));
    store.addFundTransRecord(makeTransfer("6222"));
    store.addBank(boost::make_shared<Bank>());
    store.addBankBalance(makeTransfer("6222"));

    store.clearAll();

    std::vector<Store::FundPtr> funds;
    std::vector<Store::OrderPtr> orders;
    std::vector<Store::OrderPtr> historyOrders;
    std::vector<Store::TransactionPtr> transactions;
    std::vector<Store::TransactionPtr> historyTransactions;
    std::vector<Store::PositionPtr> positions;
    std::vector<Store::FundTransRecordPtr> transfers;
    std::vector<Store::BankPtr> banks;
    std::vector<Store::FundTransRecordPtr> balances;
    store.getFunds(funds);
    store.getOrders(orders, "");
    store.getHistoryOrders(historyOrders);
    store.getTransactions(transactions, "");
    store.getHistoryTransactions(historyTransactions);
    store.getPositions(positions, "");
    store.getFundTransRecords(transfers);
    store.getBanks(banks);
    store.getBankBalances(balances, "");
    EXPECT_TRUE(funds.empty());
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(historyOrders.empty());
    EXPECT_TRUE(transactions.empty());
    EXPECT_TRUE(historyTransactions.empty());
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(transfers.empty());
    EXPECT_EQ(banks.size(), 1u);
    EXPECT_EQ(balances.size(), 1u);
    // The same record must survive, not an equal new one, so pointers to it stay valid across a
    // clear.
    EXPECT_EQ(store.getUserInfo(), user);
}

// Fund operations take the user lock inside the fund lock; user operations
// run beside them. A wrong lock order would hang here, a missing lock lose
// updates.
TEST(AccountDataStoreTest, FundAndUserUpdatesRunSideBySide)
{
    constexpr int kRounds = 5000;
    Store store;
    auto fund = makeFund('0', 0);
    store.addFund(fund);
    std::atomic<bool> sawMissingFund {false};

    std::thread buyer([&] {
        for (int i = 0; i < kRounds; ++i) {
            store.reduceFund(1);
            // The fund under test was added first and is the only one of type '0', so each lookup
            // must return it while the seller makes the list grow.
            if (store.getFund() != fund)
                sawMissingFund = true;
        }
    });
    std::thread seller([&] {
        for (int i = 0; i < kRounds; ++i) {
            store.reduceFund(2);
            // Funds of type '1' lengthen the list the other thread is walking, but do not match
            // the bookkeeping type, so they have no effect on the expected balance.
            store.addFund(makeFund('1', i));
        }
    });
    std::thread login([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Replacing the whole user record, and not just a field, makes a reader without the
            // lock likely to meet a pointer that is being swapped.
            store.setUserInfo(boost::make_shared<UserInfo>(i, i, '1', "acc", "pw", "e"));
            store.setTag0900("n" + std::to_string(i));
            (void)store.moneyType();
        }
    });
    std::thread accounts([&] {
        std::vector<Store::StockAccountPtr> out;
        for (int i = 0; i < kRounds; ++i) {
            // Only 50 different numbers occur, so after the first 50 rounds the adds are
            // duplicates and the list copied each round stays short.
            store.addStockAccount(makeStockAccount("A" + std::to_string(i % 50), '1'));
            store.getStockAccounts(out, '0');
            (void)store.getTag0900();
        }
    });
    // All threads must end before the checks below read the final state; destroying a std::thread
    // that is still joinable would also terminate the program.
    buyer.join();
    seller.join();
    login.join();
    accounts.join();

    EXPECT_FALSE(sawMissingFund);
    // Each round takes 1 in one thread and 2 in the other, so 5000 rounds give -15000. Whole
    // numbers of this size are exact in a double, so a single lost update shows.
    EXPECT_EQ(fund->availableBalance, -3.0 * kRounds);
    std::vector<Store::FundPtr> funds;
    store.getFunds(funds);
    // One fund from the setup plus 5000 from the seller, so a lost insertion shows as well.
    EXPECT_EQ(funds.size(), kRounds + 1u);
    // The login thread sets the tag after each new user record, so its last write, "n4999", is
    // what remains.
    EXPECT_EQ(store.getTag0900().substr(0, 1), "n");
}

} // namespace
