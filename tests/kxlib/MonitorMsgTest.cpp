/*
 * Pins down the text form of MonitorMsg: key=value entries, each closed by "|", with "$" at the
 * end of the message. The tests build a message and write it, parse text and bytes, read single
 * values, and cut messages one after another off the front of a shared buffer. Most results are
 * checked through toText, so a fault in writing would also show up in the parsing tests.
 */
#include "kxlib/MonitorMsg.h"

#include <gtest/gtest.h>

namespace {

using monitor::MonitorMsg;

std::string entries(const MonitorMsg &message)
{
    // Written back, the map shows exactly what was parsed.
    return message.toText();
}

TEST(MonitorMsgTest, WritesEntriesInAscendingKeyOrder)
{
    EXPECT_EQ(MonitorMsg().toText(), "$");

    MonitorMsg request;
    request.setCommand(30);
    // An empty value still gets its entry, "12=|", so a key set to nothing differs from a key
    // never set.
    request.setValue(MonitorMsg::KeyFileList, "");
    request.setValue(MonitorMsg::KeyAccount, "ABC");
    EXPECT_EQ(request.toText(), "2=30|12=|13=ABC|$");

    MonitorMsg unordered;
    unordered.setValue(13, "c");
    unordered.setCommand(-7);
    unordered.setContent("x");
    EXPECT_EQ(unordered.toText(), "2=-7|9=x|13=c|$");
    EXPECT_EQ(unordered.keys(), (std::vector<int> {2, 9, 13}));

    // The vector starts longer than the 17 bytes of text and full of "z", so toBytes must replace
    // the contents and the size, not just overwrite the front.
    std::vector<unsigned char> bytes(50, 'z');
    request.toBytes(bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2=30|12=|13=ABC|$");
    MonitorMsg().toBytes(bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "$");
}

struct ParseCase
{
    const char *text;
    const char *parsed; // the parsed map written back
};

TEST(MonitorMsgTest, ParsesTheTextForm)
{
    const ParseCase cases[] = {
        {"$", "$"},
        {"", "$"},
        {"2=30|12=|13=ABC|$", "2=30|12=|13=ABC|$"},
        {"2=5|2=7|$", "2=7|$"}, // a later entry replaces
        {"2=5|x|9=a|$", "2=5|9=a|$"}, // a segment without "=" is dropped
        {"9=a=b|$", "$"}, // "=" always starts a new key
        {"0=a|$", "$"}, // key 0 is never read back
        {" 2=a|$", "$"}, // keys allow no blanks
        {"2x=a|$", "$"},
        {"99999999999=a|$", "$"}, // overflow is no key
        {"+4=a|-3=b|$", "-3=b|4=a|$"},
        {"2=5|9=abc", "2=5|9=abc|$"}, // a pair still open at the end is taken
        {"2=1|$9=after|", "2=1|9=after|$"}, // parsing does not stop at "$"
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        MonitorMsg message;
        // Key 77 occurs in no case, so it would show in the result if parseFields added to the old
        // entries and did not clear them first.
        message.setValue(77, "stale");
        message.parseFields(c.text);
        EXPECT_EQ(entries(message), c.parsed);

        const std::string text(c.text);
        MonitorMsg fromBytes;
        fromBytes.fromBytes(std::vector<unsigned char>(text.begin(), text.end()));
        EXPECT_EQ(entries(fromBytes), c.parsed);
    }
}

TEST(MonitorMsgTest, TypedAccessToCommandAndContent)
{
    MonitorMsg message;
    EXPECT_EQ(message.command(), 0);
    EXPECT_EQ(message.content(), "");

    message.parseFields("2=31|9=Zm9v!|$");
    EXPECT_EQ(message.command(), 31);
    EXPECT_EQ(message.content(), "Zm9v!");

    // Text that is not wholly a number reads as 0, the same as a missing command, so 0 alone does
    // not tell the two apart.
    message.setValue(MonitorMsg::KeyCommand, "12a");
    EXPECT_EQ(message.command(), 0);

    std::string value = "untouched";
    EXPECT_FALSE(message.getValue(5, value));
    EXPECT_EQ(value, "untouched");
    // replaceValue changes a key that is present and does not add one: key 5 stays missing, while
    // key 9 takes the new value.
    message.replaceValue(5, "new");
    EXPECT_FALSE(message.getValue(5, value));
    message.replaceValue(9, "replaced");
    ASSERT_TRUE(message.getValue(9, value));
    EXPECT_EQ(value, "replaced");
}

TEST(MonitorMsgTest, TakesMessagesOffTheFrontOfABuffer)
{
    std::string buffer;
    MonitorMsg::appendToBuffer(std::string("2=1|$"), buffer, false);
    MonitorMsg::appendToBuffer(std::vector<unsigned char> {'2', '=', '2', '|', '$'}, buffer, false);
    EXPECT_EQ(buffer, "2=1|$2=2|$");

    // One object takes both messages, each replacing the last. The closing "$" leaves the buffer
    // with its message, so the next one starts at the front.
    MonitorMsg message;
    ASSERT_TRUE(message.takeFromBuffer(buffer));
    EXPECT_EQ(message.command(), 1);
    EXPECT_EQ(buffer, "2=2|$");
    ASSERT_TRUE(message.takeFromBuffer(buffer));
    EXPECT_EQ(message.command(), 2);
    EXPECT_EQ(buffer, "");

    // Without "$" the whole buffer is one message.
    MonitorMsg::appendToBuffer(std::string("2=1|"), buffer, true);
    ASSERT_TRUE(message.takeFromBuffer(buffer));
    EXPECT_EQ(message.command(), 1);
    EXPECT_TRUE(buffer.empty());

    // An empty buffer gives false and also clears the message, which still held command 1 from the
    // call before.
    EXPECT_FALSE(message.takeFromBuffer(buffer));
    EXPECT_TRUE(message.keys().empty());

    // The last argument chooses between adding to the buffer (false) and emptying it first (true),
    // so "old" is gone after the second call.
    MonitorMsg::appendToBuffer(std::string("old"), buffer, false);
    MonitorMsg::appendToBuffer(std::vector<unsigned char> {'n'}, buffer, true);
    EXPECT_EQ(buffer, "n");
}

} // namespace
