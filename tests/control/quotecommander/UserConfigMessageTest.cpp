/*
 * Checks the user configuration exchange: the request text, the recognition of an answer and its
 * account, and the extraction of the data definitions from an answer. Answers are built in memory
 * with a list of encoded file names and a parallel list of encoded contents, both separated by
 * "!". The search must return the decoded content, or leave the caller's text alone.
 */
#include "control/quotecommander/UserConfigMessage.h"

#include <string>

#include <gtest/gtest.h>

#include "support/CapturingAppender.h"

namespace {

using namespace client2::control::quote;
using monitor::MonitorMsg;

// Base64 with "@" as the pad, computed once with Python's base64 module.
const char *const kDataDefName = "RGF0YURlZi5YTUw@"; // "DataDef.XML"
const char *const kOtherName = "b3RoZXIueG1s"; // "other.xml"
const char *const kDefinitions = "PE1hcmtldERhdGEvPg@@"; // "<MarketData/>"
const char *const kFirst = "Zmlyc3Q@"; // "first"

MonitorMsg answer(const std::string &names, const std::string &contents)
{
    MonitorMsg msg;
    msg.setCommand(31);
    msg.setValue(MonitorMsg::KeyFileList, names);
    msg.setValue(MonitorMsg::KeyContent, contents);
    msg.setValue(MonitorMsg::KeyAccount, "Trader");
    return msg;
}

TEST(UserConfigMessageTest, RequestNamesTheAccountWithAnEmptyFileList)
{
    EXPECT_EQ(userConfigRequest("ABC").toText(), "2=30|12=|13=ABC|$");
    EXPECT_TRUE(isUserConfigAnswer(answer("", "")));
    EXPECT_FALSE(isUserConfigAnswer(userConfigRequest("ABC")));
    // The account was stored as "Trader", so this match holds only if case is ignored.
    EXPECT_TRUE(isForAccount(answer("", ""), "tRADER"));
    EXPECT_FALSE(isForAccount(answer("", ""), "other"));
}

// The data definitions are found by their decoded name, cut at the first
// ":" and compared in lower case, at the same index of the contents.
TEST(UserConfigMessageTest, DataDefinitionsAreFoundByName)
{
    const std::string defs = std::string(kDataDefName);
    struct Case
    {
        const char *name;
        std::string names;
        std::string contents;
        bool found;
        std::string text;
    };
    // In the first case the wanted name is piece 1 of the names, so piece 1 of the contents is
    // decoded. In the fourth it is again piece 1, but the contents have only piece 0, so nothing
    // is found.
    const Case cases[] = {
        {"second of two, with a visibility word", std::string(kOtherName) + "!" + defs + ":public!",
         std::string(kFirst) + "!" + kDefinitions + "!", true, "<MarketData/>"},
        {"alone, no separators", defs, kDefinitions, true, "<MarketData/>"},
        {"not among the files", std::string(kOtherName) + "!", std::string(kFirst) + "!", false, "old"},
        {"named without its content", std::string(kOtherName) + "!" + defs, kFirst, false, "old"},
        {"empty lists", "", "", false, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::LogCapture log({"KxStdFile"});
        // A preset value shows that a failed search does not touch the output.
        std::string text = "old";
        EXPECT_EQ(findDataDefinitions(answer(c.names, c.contents), text), c.found);
        EXPECT_EQ(text, c.text);
        // The log line must appear for the name without content and stay absent in the other
        // cases, including a plain miss.
        EXPECT_EQ(log.contains("without its content"), std::string(c.name) == "named without its content");
    }
}

} // namespace
