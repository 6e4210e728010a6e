// The quote and login messages: payload layouts, the tolerant and strict
// readers, the factories and dispatch.
#include <functional>

#include <gtest/gtest.h>

#include "protocol/KickOutResponse.h"
#include "protocol/NetLoginResponseV2.h"
#include "protocol/NetLoginV2.h"
#include "protocol/NetLogoutV2.h"
#include "protocol/ProtocalHelper.h"
#include "protocol/QuoterCheckResponse.h"
#include "protocol/QuoterDailyBySectorListChecker.h"
#include "protocol/QuoterDailyBySectorListRequest.h"
#include "protocol/QuoterDailyByStockListChecker.h"
#include "protocol/QuoterDailyByStockListRequest.h"
#include "protocol/QuoterKeyFrameRequest.h"
#include "protocol/QuoterStocklyChecker.h"
#include "protocol/QuoterStocklyRequest.h"
#include "protocol/QuoterUnrequest.h"
#include "protocol/ServerAddressInfo.h"
#include "protocol/ServerAddressRequest.h"
#include "support/HexBytes.h"

namespace {

using namespace net::protocal;
using Bytes = std::vector<unsigned char>;

// Gives each field a different value, so that two swapped fields change the payload. The negative
// end is written in two's complement: -240 becomes FFFFFF10.
QuoterStocklyParam stocklyParam()
{
    QuoterStocklyParam p;
    p.market = "SH";
    p.code = "600000";
    p.meta = 1;
    p.field = 2;
    p.start = 20250102;
    p.end = -240;
    p.subscribe = 1;
    return p;
}

// Fills the fields shared by the daily messages. The list is taken by value, so callers can pass
// one in braces and it is moved into place.
QuoterDailyParam dailyParam(const std::string &market, std::vector<std::string> codes, int meta, int field,
                            int start, unsigned char subscribe)
{
    QuoterDailyParam p;
    p.market = market;
    p.codes = std::move(codes);
    p.meta = meta;
    p.field = field;
    p.start = start;
    p.subscribe = subscribe;
    return p;
}

// Copies a local message to the heap, so it outlives the function that built it. The template
// keeps the real class, which a copy through the base would lose.
template<class Message> ProtocalBaseDataPtr share(const Message &message)
{
    return ProtocalBaseDataPtr(new Message(message));
}

// Pairs a message with the payload it must produce.
struct PayloadCase
{
    const char *name;
    // A function, so the messages are built when a test asks for them and each test gets its own.
    std::function<ProtocalBaseDataPtr()> make;
    // Compared as text with the output of toHex, so it has to be in upper case and without spaces.
    const char *payload;
};

// Payloads computed with Python's struct module (big-endian, u32 counts).
const PayloadCase kPayloads[] = {
    {"QuoterStocklyRequest",
     [] {
         // Texts are a count and their bytes, numbers four bytes, subscribe a single one. Thus
         // 00000002 5348 is "SH", 0134FDF6 is 20250102 and the last four bytes are request 77 =
         // 0x4D.
         QuoterStocklyRequest m;
         m.param = stocklyParam();
         m.requestId = 77;
         return share(m);
     },
     "0000000253480000000636303030303000000001000000020134FDF6FFFFFF10010000004D"},
    {"QuoterDailyByStockListRequest",
     [] {
         // A list is its number of elements, then each text with a count of its own. The daily
         // layout has no end field: the subscribe byte follows directly on the start.
         QuoterDailyByStockListRequest m;
         m.param = dailyParam("SZ", {"000001", "000002"}, 20001, 1, 20250103, 0);
         m.requestId = 78;
         return share(m);
     },
     "00000002535A00000002000000063030303030310000000630303030303200004E21000000010134FDF7000000004E"},
    {"QuoterDailyBySectorListRequest with an empty list",
     [] {
         // Without elements only the zero count remains, and the next number follows at once.
         QuoterDailyBySectorListRequest m;
         m.param = dailyParam("BK", {}, 10007, 2, 0, 1);
         m.requestId = 79;
         return share(m);
     },
     "00000002424B00000000000027170000000200000000010000004F"},
    {"new QuoterKeyFrameRequest", [] { return share(QuoterKeyFrameRequest()); },
     "000000000000000000000000FFFFFFFF"},
    {"QuoterUnrequest",
     [] {
         QuoterUnrequest m;
         m.requestId = 7;
         return share(m);
     },
     "00000007"},
    {"QuoterStocklyChecker",
     [] {
         // A checker adds a checksum text between the subscribe byte and the request number, here
         // 00000008 and eight characters.
         QuoterStocklyChecker m;
         m.param = stocklyParam();
         m.checksum = "9F86D081";
         m.requestId = 80;
         return share(m);
     },
     "0000000253480000000636303030303000000001000000020134FDF6FFFFFF100100000008394638364430383100000050"},
    {"QuoterDailyByStockListChecker",
     [] {
         // The checksum is left unset and still takes its four count bytes; skipping it would move
         // the request number forward.
         QuoterDailyByStockListChecker m;
         m.param = dailyParam("SH", {"600000"}, 20002, 1, 0, 0);
         m.requestId = 81;
         return share(m);
     },
     "000000025348000000010000000636303030303000004E220000000100000000000000000000000051"},
    {"QuoterDailyBySectorListChecker",
     [] {
         QuoterDailyBySectorListChecker m;
         m.param = dailyParam("BK", {"B0001", "B0002", "B0003"}, 10007, 3, 20250101, 1);
         m.checksum = "ab";
         m.requestId = 82;
         return share(m);
     },
     "00000002424B0000000300000005423030303100000005423030303200000005423030303300002717000000030134FD"
     "F50100000002616200000052"},
    {"QuoterCheckResponse",
     [] {
         // -5 is written as FFFFFFFB and the flag as one byte, five bytes in all.
         QuoterCheckResponse m;
         m.value = -5;
         m.flag = 1;
         return share(m);
     },
     "FFFFFFFB01"},
    // The account upper-cased, the password the SHA-1 of "secret" as 40
    // upper-case hex digits, version 2.0.0.5.
    {"NetLoginV2",
     [] { return share(NetLoginV2("KOVEX01", "E5937D08C6B48E1212D1437483308CBA6F117DF9", 0x02000005)); },
     "000000074B4F5645583031000000284535453946413142413331454344314145383446373543414141343734463341363633"
     "463035463402000005"},
    {"NetLogoutV2", [] { return share(NetLogoutV2("ABC")); }, "00000003414243"},
    {"NetLoginResponseV2", [] { return share(NetLoginResponseV2("\xBB\xB6\xD3\xAD", "", 3, 1, -1)); },
     "00000004BBB6D3AD000000000000000300000001FFFFFFFF"},
    {"KickOutResponse", [] { return share(KickOutResponse(2, "dup")); }, "0000000200000003647570"},
    {"ServerAddressRequest", [] { return share(ServerAddressRequest("quote", "", "", 1)); },
     "0000000571756F7465000000000000000000000001"},
    {"ServerAddressInfo", [] { return share(ServerAddressInfo("a", "b", "192.168.1.10", 8001)); },
     "000000016100000001620000000C3139322E3136382E312E313000001F41"},
};

// Takes each table entry through writing, writing at an offset, and reading back.
TEST(ProtocalMessagesTest, EveryMessageWritesAndReadsItsPayload)
{
    for (const PayloadCase &c : kPayloads) {
        SCOPED_TRACE(c.name);
        const ProtocalBaseDataPtr message = c.make();
        const Bytes expected = kxtest::fromHex(c.payload);
        const int size = static_cast<int>(expected.size());

        Bytes out;
        EXPECT_EQ(message->write(out, 0), size);
        EXPECT_EQ(kxtest::toHex(out), c.payload);

        // Written inside a longer vector, the payload ends the vector.
        Bytes longer(size + 40, 0xEE);
        // Unlike writing a whole frame into a vector, writing a message cuts off what lies behind
        // it: the 40 spare bytes less the 3 in front are gone afterwards.
        EXPECT_EQ(message->write(longer, 3), 3 + size);
        EXPECT_EQ(longer.size(), static_cast<std::size_t>(3 + size));
        EXPECT_EQ(Bytes(longer.begin() + 3, longer.end()), expected);

        // A message made by the factory of its number reads the payload back.
        const ProtocalBaseDataPtr back = ProtocalHelper::forProtocalNum(message->protocolNum())->create();
        EXPECT_EQ(back->read(longer, 3), 3 + size);
        // Writing once more and comparing the bytes checks the fields without knowing the class.
        Bytes again;
        back->write(again, 0);
        EXPECT_EQ(kxtest::toHex(again), c.payload);
    }
}

TEST(ProtocalMessagesTest, ReadFieldsLandInTheRightMembers)
{
    NetLoginV2 login;
    // The entries are picked by their place in the table, so a new one inserted further up would
    // shift 9, 7 and 0 here.
    ASSERT_GT(login.read(kxtest::fromHex(kPayloads[9].payload), 0), 0);
    EXPECT_EQ(login.account, "KOVEX01");
    EXPECT_EQ(login.password, "E5937D08C6B48E1212D1437483308CBA6F117DF9");
    EXPECT_EQ(login.version, 0x02000005);

    QuoterDailyBySectorListChecker checker;
    ASSERT_GT(checker.read(kxtest::fromHex(kPayloads[7].payload), 0), 0);
    // Reading back into bytes cannot show two fields swapped in both reader and writer; looking at
    // the members does.
    EXPECT_EQ(checker.param.market, "BK");
    EXPECT_EQ(checker.param.codes, (std::vector<std::string> {"B0001", "B0002", "B0003"}));
    EXPECT_EQ(checker.param.meta, 10007);
    EXPECT_EQ(checker.param.field, 3);
    EXPECT_EQ(checker.param.start, 20250101);
    EXPECT_EQ(checker.param.subscribe, 1);
    EXPECT_EQ(checker.checksum, "ab");
    EXPECT_EQ(checker.requestId, 82);

    QuoterStocklyRequest request;
    ASSERT_GT(request.read(kxtest::fromHex(kPayloads[0].payload), 0), 0);
    EXPECT_EQ(request.param.code, "600000");
    EXPECT_EQ(request.param.end, -240);
    EXPECT_EQ(request.requestId, 77);
}

// Quote messages read what is there and keep the rest.
TEST(ProtocalMessagesTest, QuoteMessagesSkipFieldsMissingAtTheEnd)
{
    QuoterUnrequest unrequest;
    // An empty payload is no error for these messages: the position stays and the defaults remain.
    EXPECT_EQ(unrequest.read(Bytes(), 0), 0);
    EXPECT_EQ(unrequest.requestId, 0);

    // Two bytes: no room for the number, the byte field takes the first.
    QuoterCheckResponse response;
    // A field without room is passed over and does not end the reading, so a smaller one behind it
    // can take bytes meant for the first. The position moves from 0 to 1 and the second byte stays
    // unread.
    EXPECT_EQ(response.read(kxtest::fromHex("AABB"), 0), 1);
    EXPECT_EQ(response.value, 0);
    EXPECT_EQ(response.flag, 0xAA);

    // A stockly request that ends right after the code.
    QuoterStocklyRequest request;
    // 4 + 2 and 4 + 6 bytes are read, so the position ends at 16.
    EXPECT_EQ(request.read(kxtest::fromHex("000000025348 00000006363030303030"), 0), 16);
    EXPECT_EQ(request.param.market, "SH");
    EXPECT_EQ(request.param.code, "600000");
    EXPECT_EQ(request.param.meta, 0);
    EXPECT_EQ(request.param.end, 0);
    EXPECT_EQ(request.param.subscribe, 0);
    EXPECT_EQ(request.requestId, 0);

    // A list count of 3 followed by one text: three elements, two empty.
    QuoterDailyByStockListRequest daily;
    // The count of 3 is accepted because 5 bytes still follow it. A count greater than the bytes
    // left is refused, as the table of refused cases shows.
    EXPECT_EQ(daily.read(kxtest::fromHex("000000025348 00000003 0000000141"), 0), 15);
    EXPECT_EQ(daily.param.codes, (std::vector<std::string> {"A", "", ""}));

    // A key-frame request with nothing to read keeps its -1.
    QuoterKeyFrameRequest keyFrame;
    // The four zero bytes are used up by the first field, so nothing is left for the request
    // number.
    EXPECT_EQ(keyFrame.read(kxtest::fromHex("00000000"), 0), 4);
    EXPECT_EQ(keyFrame.requestId, -1);
}

// A payload that must be refused, and the message that has to refuse it. The hex may contain
// spaces here, since it is only read and never compared.
struct RefusedCase
{
    const char *name;
    std::function<ProtocalBaseDataPtr()> make;
    const char *payload;
};

// Counts that the payload cannot satisfy refuse the message rather than read
// past the payload or size a list from a hostile number; a refused message
// is left as it was.
TEST(ProtocalMessagesTest, CountsBeyondThePayloadRefuseTheMessage)
{
    // A missing count is tolerated, but one that is there must be met: 0x64 asks for 100 bytes and
    // finds two. In the fifth case the list count of 2 fits the ten bytes left, and only the
    // second element, asking for five bytes with one there, gives it away.
    const RefusedCase cases[] = {
        {"text count past the end", [] { return share(QuoterStocklyRequest()); }, "00000064 5348"},
        {"second text cut short", [] { return share(QuoterStocklyRequest()); }, "000000025348 00000006 3630"},
        {"list count of 2^31", [] { return share(QuoterDailyByStockListRequest()); },
         "000000025348 80000000 00000001 41"},
        {"list count above the bytes left", [] { return share(QuoterDailyBySectorListChecker()); },
         "000000025348 00000009 0000000141"},
        {"list element past the end", [] { return share(QuoterDailyByStockListChecker()); },
         "000000025348 00000002 00000001 41 00000005 42"},
        {"checker checksum past the end", [] { return share(QuoterStocklyChecker()); },
         "0000000253480000000636303030303000000001000000020134FDF6FFFFFF1001 00000008 3946"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ProtocalBaseDataPtr message = c.make();
        // Taken before the read, as the comparison needs the message's own starting state.
        Bytes before;
        message->write(before, 0);
        EXPECT_EQ(message->read(kxtest::fromHex(c.payload), 0), net::kBadPosition);
        Bytes after;
        message->write(after, 0);
        // Some fields were readable before the bad count, such as the market "SH". Equal bytes
        // show that none of them was kept.
        EXPECT_EQ(after, before);
    }
}

// The login-side messages need every field; any cut is refused.
TEST(ProtocalMessagesTest, LoginMessagesRefuseEveryTruncation)
{
    for (const PayloadCase &c : kPayloads) {
        const ProtocalBaseDataPtr original = c.make();
        const std::uint16_t num = original->protocolNum();
        // Leaves out the tolerant readers, which accept a cut payload: the numbers 0x3000 to
        // 0x3FFF, such as the cancel message's 0x3010, and the check response.
        if ((num & 0xF000) == 0x3000 || num == QuoterCheckResponse::kProtocolNum)
            continue;
        SCOPED_TRACE(c.name);
        const Bytes payload = kxtest::fromHex(c.payload);
        // Runs from an empty payload to one byte short of the full one, so every field border and
        // every place inside a field is tried.
        for (std::size_t cut = 0; cut < payload.size(); ++cut) {
            SCOPED_TRACE(cut);
            const ProtocalBaseDataPtr message = ProtocalHelper::forProtocalNum(num)->create();
            EXPECT_EQ(message->read(Bytes(payload.begin(), payload.begin() + cut), 0), net::kBadPosition);
        }
    }

    // A refused read leaves the earlier values in place.
    KickOutResponse kickout(5, "earlier");
    // The code 1 could be read, but the text asks for 9 bytes and finds one. The old code 5 must
    // survive, so nothing may be stored until everything has been read.
    EXPECT_EQ(kickout.read(kxtest::fromHex("00000001 00000009 41"), 0), net::kBadPosition);
    EXPECT_EQ(kickout.code, 5);
    EXPECT_EQ(kickout.text, "earlier");

    // A zero count gives an empty text.
    EXPECT_EQ(kickout.read(kxtest::fromHex("00000001 00000000"), 0), 8);
    EXPECT_EQ(kickout.code, 1);
    EXPECT_EQ(kickout.text, "");
}

// A handler for two of the messages, recording what it was given.
class RecordingHandler : public IBaseHandle, public IKickoutResponse, public IQuoterStocklyRequest
{
public:
    void handle(const int &code, const std::string &text, int tag, HandleContext context) override
    {
        // The tag goes into the record, so the test can see the third argument of dispatch arrive;
        // the stockly interface has no such parameter.
        calls.push_back("kickout " + std::to_string(code) + " " + text + " " + std::to_string(tag));
        lastContext = context;
    }
    void handle(const QuoterStocklyParam &param, int requestId, HandleContext context) override
    {
        calls.push_back("stockly " + param.code + " " + std::to_string(requestId));
        lastContext = context;
    }

    // Kept in order of arrival, so both the number of calls and their sequence can be checked.
    std::vector<std::string> calls;
    // Overwritten by each call, so it shows the context of the latest one.
    HandleContext lastContext;
};

TEST(ProtocalMessagesTest, DispatchReachesOnlyTheMessagesInterface)
{
    // Held by its own class and not as a base handle, because the records are read from it at the
    // end.
    const boost::shared_ptr<RecordingHandler> handler(new RecordingHandler);
    const HandleContext context(new int(11));

    KickOutResponse(3, "elsewhere").dispatch(handler, context, 0x5EED);
    QuoterStocklyRequest request;
    request.param = stocklyParam();
    request.requestId = 12;
    request.dispatch(handler, context, 0x5EED);
    // Not implemented by the handler: nothing happens.
    NetLogoutV2("ABC").dispatch(handler, context, 1);
    // The handler lacks the interfaces for these two, which must be passed over without a call or
    // a failure.
    QuoterUnrequest().dispatch(handler, context, 1);

    // The tag 0x5EED appears as 24301. Comparing the whole list also proves that the last two
    // messages left no entry.
    EXPECT_EQ(handler->calls, (std::vector<std::string> {"kickout 3 elsewhere 24301", "stockly 600000 12"}));
    EXPECT_EQ(handler->lastContext, context);

    // A null handler is simply not served.
    KickOutResponse().dispatch(IBaseHandlePtr(), context, 0);
}

} // namespace
