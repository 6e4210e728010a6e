/*
 * Checks that trading records fill their fields from the right tags of a broker package. Each list
 * pairs tags with members, and field() turns a pair into closures that write the tag and test the
 * member. checkReader sends such packages through the encoder and decoder into readPackage() and
 * compares the outcome with the expected values and with a default record. The remaining tests
 * cover default values, order ids, and the rules for keys and finished transfers.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/stockcommander/Bank.h"
#include "control/stockcommander/Fund.h"
#include "control/stockcommander/FundTransRecord.h"
#include "control/stockcommander/Order.h"
#include "control/stockcommander/Position.h"
#include "control/stockcommander/StockAccount.h"
#include "control/stockcommander/Transaction.h"
#include "protocol/broker/KxPackage.h"

namespace {

using namespace client2::control::stockcommander;
using ::net::broker::KxPackage;

// A value of its own for each tag, so that a field read from a neighbour's
// tag shows.
std::int32_t intFor(int tag)
{
    return tag * 3 + 7;
}
double doubleFor(int tag)
{
    // Sixteenths and quarters are exact in binary, so the result can be compared with ==. Tag
    // 0x1400 gives 5120 / 16 + 0.25 = 320.25.
    return tag / 16.0 + 0.25;
}
unsigned char byteFor(int tag)
{
    // Uses the high byte, since the low byte is zero in the tags listed below: 0x1600 gives 22 and
    // 'W', 0x3500 gives 53 % 26 = 1 and 'B'. A capital letter also differs from the defaults '0',
    // '1' and 0, so a field left unread shows up.
    return static_cast<unsigned char>('A' + (tag >> 8) % 26);
}
std::string textFor(int tag)
{
    return "v" + std::to_string(tag);
}

// One field of a record: how its tag is put into a package (with its own
// value, or with a value of another type) and whether the record holds it.
template<typename R> struct Field
{
    int tag;
    // std::function hides the member's type, so fields of different types fit in one list.
    std::function<void(KxPackage &)> put;
    std::function<void(KxPackage &)> putOtherType;
    std::function<bool(const R &)> holds;
    std::function<bool(const R &, const R &)> same;
};

// The member's type picks the overload, and with it the setter that writes the tag. A record
// member of a further type needs an overload of its own.
template<typename R> Field<R> field(int tag, std::int32_t R::*member)
{
    // The closures follow the order of Field's members. put and putOtherType have the same type,
    // so swapping them would still compile. The captures are by value because the closures outlive
    // this call.
    return {tag, [tag](KxPackage &p) { p.setInt(tag, intFor(tag)); },
            [tag](KxPackage &p) { p.setDouble(tag, doubleFor(tag)); },
            [tag, member](const R &r) { return r.*member == intFor(tag); },
            [member](const R &a, const R &b) { return a.*member == b.*member; }};
}

template<typename R> Field<R> field(int tag, double R::*member)
{
    return {tag, [tag](KxPackage &p) { p.setDouble(tag, doubleFor(tag)); },
            [tag](KxPackage &p) { p.setInt(tag, intFor(tag)); },
            [tag, member](const R &r) { return r.*member == doubleFor(tag); },
            [member](const R &a, const R &b) { return a.*member == b.*member; }};
}

template<typename R> Field<R> field(int tag, unsigned char R::*member)
{
    return {tag, [tag](KxPackage &p) { p.setUChar(tag, byteFor(tag)); },
            [tag](KxPackage &p) { p.setString(tag, textFor(tag)); },
            [tag, member](const R &r) { return r.*member == byteFor(tag); },
            [member](const R &a, const R &b) { return a.*member == b.*member; }};
}

template<typename R> Field<R> field(int tag, std::string R::*member)
{
    return {tag, [tag](KxPackage &p) { p.setString(tag, textFor(tag)); },
            [tag](KxPackage &p) { p.setUChar(tag, byteFor(tag)); },
            [tag, member](const R &r) { return r.*member == textFor(tag); },
            [member](const R &a, const R &b) { return a.*member == b.*member; }};
}

// The package as a reader gets it: written by the broker package's encoder
// and read back by its decoder.
KxPackage throughCodec(const KxPackage &sent)
{
    std::vector<unsigned char> bytes;
    // EXPECT rather than ASSERT, because ASSERT only works in a function returning void. After a
    // failure the caller still gets a package and goes on.
    EXPECT_TRUE(sent.encode(bytes, 0));
    KxPackage received;
    EXPECT_TRUE(received.decode(bytes, 0));
    return received;
}

// Makes three passes over the list. The first shows that the tags arrive when all are present, the
// second that a tag touches no other listed field, and the third that a value of the wrong type is
// ignored.
template<typename R> void checkReader(const std::vector<Field<R>> &fields)
{
    const R untouched;
    {
        SCOPED_TRACE("every tag");
        KxPackage sent;
        for (const Field<R> &f : fields)
            f.put(sent);
        R record;
        record.readPackage(throughCodec(sent));
        for (const Field<R> &f : fields)
            EXPECT_TRUE(f.holds(record)) << std::hex << "tag 0x" << f.tag;
    }
    // Catches a reader that stores one tag in two fields, or that clears a field whose tag is
    // missing. The 17 tags of Order make 17 packages and 17 * 16 = 272 comparisons with the
    // defaults.
    for (const Field<R> &f : fields) {
        SCOPED_TRACE(testing::Message() << std::hex << "tag 0x" << f.tag << " alone");
        KxPackage sent;
        f.put(sent);
        R record;
        record.readPackage(throughCodec(sent));
        EXPECT_TRUE(f.holds(record));
        for (const Field<R> &other : fields) {
            if (other.tag != f.tag) {
                EXPECT_TRUE(other.same(record, untouched)) << std::hex << "tag 0x" << other.tag << " changed";
            }
        }
    }
    {
        SCOPED_TRACE("every tag with a value of another type");
        KxPackage sent;
        // Order::price, for example, is sent the int 15367 under 0x1400 and has to keep its
        // default, with no conversion to double.
        for (const Field<R> &f : fields)
            f.putOtherType(sent);
        R record;
        record.readPackage(throughCodec(sent));
        for (const Field<R> &f : fields)
            EXPECT_TRUE(f.same(record, untouched)) << std::hex << "tag 0x" << f.tag;
    }
}

TEST(TradingRecordsTest, OrderReadsItsTags)
{
    // The record type is spelled out because a braced list gives the compiler nothing to deduce R
    // from.
    checkReader<Order>(
        {field(0x2500, &Order::positionStr), field(0x2700, &Order::entrustNo), field(0x2800, &Order::tag2800),
         field(0x1200, &Order::code), field(0x1600, &Order::bsFlag), field(0x1400, &Order::price),
         field(0x1300, &Order::amount), field(0x3000, &Order::tag3000), field(0x3100, &Order::tag3100),
         field(0x3500, &Order::status), field(0x5100, &Order::tag5100), field(0x1500, &Order::tag1500),
         field(0x3700, &Order::tag3700), field(0x3200, &Order::tag3200), field(0x6800, &Order::tag6800),
         field(0x3300, &Order::tag3300), field(0x1100, &Order::stockAccount)});
}

TEST(TradingRecordsTest, FundReadsItsTags)
{
    // A tag's member depends on the record: 0x1B00 fills availableBalance here and tag1B00 in
    // StockAccount.
    checkReader<Fund>({field(0x1B00, &Fund::availableBalance), field(0x1A00, &Fund::tag1A00),
                       field(0x1E00, &Fund::tag1E00), field(0x4E00, &Fund::tag4E00),
                       field(0x4900, &Fund::moneyType)});
}

TEST(TradingRecordsTest, PositionReadsItsTags)
{
    checkReader<Position>({field(0x1100, &Position::stockAccount), field(0x2800, &Position::tag2800),
                           field(0x1200, &Position::code), field(0x2900, &Position::tag2900),
                           field(0x4A00, &Position::tag4A00), field(0x4B00, &Position::enableAmount),
                           field(0x4C00, &Position::tag4C00), field(0x2D00, &Position::tag2D00),
                           field(0x2E00, &Position::tag2E00), field(0x4D00, &Position::tag4D00),
                           field(0x5900, &Position::tag5900), field(0x1F00, &Position::tag1F00),
                           field(0x5700, &Position::tag5700), field(0x2500, &Position::positionStr),
                           field(0x1000, &Position::exchangeType)});
}

TEST(TradingRecordsTest, TransactionReadsItsTags)
{
    // Tags 0x1100, 0x1200, 0x2500 and 0x2800 fill members of the same names in Order and Position
    // too, so a change to one of them concerns three lists.
    checkReader<Transaction>({field(0x2500, &Transaction::positionStr),  field(0x3D00, &Transaction::tag3D00),
                              field(0x2800, &Transaction::tag2800),      field(0x1200, &Transaction::code),
                              field(0x1600, &Transaction::bsFlag),       field(0x3E00, &Transaction::tag3E00),
                              field(0x3000, &Transaction::tag3000),      field(0x3100, &Transaction::tag3100),
                              field(0x3F00, &Transaction::tag3F00),      field(0x4100, &Transaction::tag4100),
                              field(0x2700, &Transaction::entrustNo),    field(0x3200, &Transaction::tag3200),
                              field(0x1100, &Transaction::stockAccount), field(0x4300, &Transaction::tag4300),
                              field(0x2A00, &Transaction::tag2A00),      field(0x2B00, &Transaction::tag2B00),
                              field(0x2C00, &Transaction::tag2C00),      field(0x5B00, &Transaction::tag5B00),
                              field(0x5C00, &Transaction::tag5C00),      field(0x1500, &Transaction::tag1500),
                              field(0x2F00, &Transaction::tag2F00)});
}

TEST(TradingRecordsTest, StockAccountBankAndTransferReadTheirTags)
{
    {
        SCOPED_TRACE("stock account");
        checkReader<StockAccount>(
            {field(0x6A00, &StockAccount::tag6A00), field(0x6B00, &StockAccount::tag6B00),
             field(0x1B00, &StockAccount::tag1B00), field(0x1100, &StockAccount::stockAccount),
             field(0x1000, &StockAccount::exchangeType)});
    }
    {
        SCOPED_TRACE("bank");
        checkReader<Bank>({field(0x4900, &Bank::moneyType), field(0x1700, &Bank::bankNo),
                           field(0x7900, &Bank::tag7900), field(0x7A00, &Bank::tag7A00),
                           field(0x7B00, &Bank::tag7B00), field(0x7C00, &Bank::tag7C00),
                           field(0x7D00, &Bank::tag7D00)});
    }
    {
        SCOPED_TRACE("fund transfer");
        checkReader<FundTransRecord>(
            {field(0x0900, &FundTransRecord::tag0900), field(0x1700, &FundTransRecord::bankNo),
             field(0x7900, &FundTransRecord::tag7900), field(0x2700, &FundTransRecord::entrustNo),
             field(0x4900, &FundTransRecord::moneyType), field(0x7E00, &FundTransRecord::transferAmount),
             field(0x6800, &FundTransRecord::tag6800), field(0x8100, &FundTransRecord::tag8100),
             field(0x8300, &FundTransRecord::tag8300), field(0x8400, &FundTransRecord::status)});
    }
}

TEST(TradingRecordsTest, RecordDefaults)
{
    const Order order;
    // '0' is the character and not zero, whereas bsFlag starts as a zero byte. A package without
    // these tags leaves them so.
    EXPECT_EQ(order.status, '0');
    EXPECT_EQ(order.tag5100, '0');
    EXPECT_EQ(order.tag1500, '0');
    EXPECT_EQ(order.bsFlag, 0);
    // createTime is already set on construction, so the test asks for a lower bound and not an
    // exact value.
    EXPECT_GT(order.createTime, 1600000000);
    EXPECT_EQ(Fund().moneyType, '0');
    EXPECT_EQ(Position().exchangeType, '1');
    EXPECT_EQ(Position().tag4D00, '0');
    EXPECT_EQ(Transaction().tag1500, '0');
    EXPECT_EQ(Transaction().bsFlag, 0);
}

TEST(TradingRecordsTest, AnOrderCopyDrawsItsOwnId)
{
    Order source;
    source.entrustNo = "E-1";
    source.code = "600000";
    source.price = 10.5;
    source.status = '2';
    // A fixed time lets the check below tell a copied createTime from one set anew for the copy.
    source.createTime = 1700000000;

    const Order copy(source);
    EXPECT_NE(copy.getId(), source.getId());
    EXPECT_EQ(copy.entrustNo, "E-1");
    EXPECT_EQ(copy.code, "600000");
    EXPECT_EQ(copy.price, 10.5);
    EXPECT_EQ(copy.status, '2');
    EXPECT_EQ(copy.createTime, 1700000000);

    Order target;
    // Read before the assignment, which has to copy the fields yet leave the id alone, or two
    // orders would end up with one id.
    const std::int32_t ownId = target.getId();
    target = source;
    EXPECT_EQ(target.getId(), ownId);
    EXPECT_EQ(target.entrustNo, "E-1");
    target.setId(5);
    EXPECT_EQ(target.getId(), 5);
}

TEST(TradingRecordsTest, KeysAndFinishedTransfers)
{
    struct KeyCase
    {
        const char *code;
        const char *entrustNo;
        bool hasKey;
    };
    // Either part is enough for a key; only an order with both empty has none.
    for (const KeyCase &c : {KeyCase {"", "", false}, KeyCase {"", "E-1", true}, KeyCase {"600000", "", true},
                             KeyCase {"600000", "E-1", true}}) {
        Order order;
        order.code = c.code;
        order.entrustNo = c.entrustNo;
        EXPECT_EQ(order.hasKey(), c.hasKey) << "code '" << c.code << "', entrust '" << c.entrustNo << "'";
    }

    // Statuses '2', '3', '5' and '8' count as finished. For '4' find() returns npos, so
    // isFinished() has to be false.
    const std::string finished = "2358";
    for (char status = '0'; status <= '9'; ++status) {
        FundTransRecord record;
        record.status = static_cast<unsigned char>(status);
        EXPECT_EQ(record.isFinished(), finished.find(status) != std::string::npos) << "status " << status;
    }
}

} // namespace
