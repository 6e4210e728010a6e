/*
 * Checks how utils::Configuration parses, looks up, converts and saves its text, and how
 * KxConfigGlobal reads config/client.ini below a data directory. Most tests write a file into the
 * temporary directory, load it into a new object and compare what the getters return. The parsing
 * rules are a table of texts with the lookups expected of each, so a new rule needs only a new
 * row. Saving is checked twice, by the exact bytes and by loading them into a second object.
 */
#include "ui/manager/Configuration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "kxlib/GbkCodec.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigGlobal.h"

namespace {

using utils::Configuration;

// An empty value is expected both of a missing key and of a key set to nothing: getValue does not
// tell them apart.
struct Lookup
{
    const char *section;
    const char *key;
    const char *value;
};

struct ParseCase
{
    const char *what;
    const char *text;
    std::vector<Lookup> lookups;
};

class ConfigurationTest : public kxtest::TempDirTest
{
protected:
    std::string pathOf(const char *name) const { return filePath(name).toStdString(); }
};

TEST_F(ConfigurationTest, ParsingRules)
{
    const std::vector<ParseCase> cases = {
        {"keys before any section belong to the empty section",
         "a=1\n[s]\nb=2",
         {{"", "a", "1"}, {"s", "b", "2"}}},
        {"the first = splits; blanks and case of keys go",
         "[S]\n Key = some=value  \n",
         {{"s", "key", "some=value"}, {" S ", " KEY ", "some=value"}}},
        {"=x, x and [open are skipped; x= is an empty value",
         "[s]\n=x\nx\n[open\ny=\n",
         {{"s", "x", ""}, {"s", "y", ""}, {"open", "y", ""}}},
        {"a header after a blank is no header", "[s]\n [t]\nk=1\n", {{"s", "k", "1"}, {"t", "k", ""}}},
        {"only # starts a comment", "[s]\n#k=1\n;k=2\n", {{"s", "k", ""}, {"s", ";k", "2"}}},
        {"a second header of a section drops the keys under the first",
         "[S]\na=1\n[t]\nb=2\n[s]\nc=3\n",
         {{"s", "a", ""}, {"s", "c", "3"}, {"t", "b", "2"}}},
        {"a later key replaces an earlier one; CR ends lines", "[s]\r\nk=1\rk=2\r\n", {{"s", "k", "2"}}},
        {"one-character lines are skipped", "[s]\nk\n=\nk=v", {{"s", "k", "v"}}},
    };
    // Each case gets its own Configuration, so no key of an earlier text can answer a later
    // lookup.
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kxtest::writeFile(filePath("c.ini"), c.text));
        Configuration config(pathOf("c.ini"));
        ASSERT_TRUE(config.load());
        for (const Lookup &l : c.lookups)
            EXPECT_EQ(config.getValue(l.section, l.key), l.value) << l.section << "/" << l.key;
    }
}

TEST_F(ConfigurationTest, IntegerValues)
{
    ASSERT_TRUE(
        kxtest::writeFile(filePath("c.ini"), "[n]\nblank =  12  \nbad=12abc\nneg=-7\nbig=99999999999\n"));
    Configuration config(pathOf("c.ini"));
    ASSERT_TRUE(config.load());
    // The whole value must be a number that fits: 12abc does not yield 12, and 99999999999 is
    // above the int32_t maximum of 2147483647, so both give the default of -1, as an absent key
    // does.
    const struct
    {
        const char *key;
        int32_t expected;
    } cases[] = {{"blank", 12}, {"bad", -1}, {"neg", -7}, {"big", -1}, {"absent", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(config.getIntValue("N", c.key, -1), c.expected) << c.key;
}

TEST_F(ConfigurationTest, SaveWritesSortedSectionsThatReadBackTheSame)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("c.ini"), "# comment\nz=0\n[b]\ny=2\nx=1\n[a]\nk=v\n"));
    Configuration config(pathOf("c.ini"));
    ASSERT_TRUE(config.load());
    config.setValue(" New ", " Key ", "  value  ");
    ASSERT_TRUE(config.save());
    // The comment is lost on saving, and z, which stood before any header, goes under an empty
    // one. The names and value set above come out trimmed, the names in lower case.
    EXPECT_EQ(kxtest::readFile(filePath("c.ini")),
              QByteArray("[]\nz=0\n[a]\nk=v\n[b]\nx=1\ny=2\n[new]\nkey=value\n"));

    // A second object shows that the empty header reads back as the empty section.
    Configuration again(pathOf("c.ini"));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.getSections(), (std::vector<std::string> {"", "a", "b", "new"}));
    EXPECT_EQ(again.getKeys("B"), (std::vector<std::string> {"x", "y"}));
    EXPECT_TRUE(again.getKeys("missing").empty());
}

TEST_F(ConfigurationTest, AMissingFileFailsAndKeepsTheMap)
{
    Configuration config(pathOf("none.ini"));
    config.setValue("s", "k", "v");
    EXPECT_FALSE(config.load());
    EXPECT_EQ(config.getValue("s", "k"), "v");
    // The parent directories do not exist and save() does not make them, so it fails.
    Configuration unwritable(pathOf("no/such/dir/c.ini"));
    EXPECT_FALSE(unwritable.save());
}

TEST_F(ConfigurationTest, GlobalSettingsReadTheDataDirectorysFile)
{
    const QString dataDir = dirPath() + "/";
    ui::manager::KxConfigGlobal global(dataDir);
    EXPECT_TRUE(global.getValue("quoter", "server").isEmpty());
    // A missing file still loads.
    EXPECT_TRUE(global.load());
    EXPECT_TRUE(global.getValue("quoter", "server").isEmpty());

    QByteArray text("[Client]\nload_config_from_server=1\n[quoter]\nserver=10.0.0.1:9610\n[names]\nn=");
    // The bytes are GBK while the expected text below is Unicode, so the lookup matches only if
    // reading decodes them.
    text += utils::toGbk(QString::fromUtf8("行情"));
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), text));
    // The same object is loaded again, now that the file exists, and must take up its values.
    EXPECT_TRUE(global.load());
    EXPECT_EQ(global.getValue("client", "LOAD_CONFIG_FROM_SERVER"), QString("1"));
    EXPECT_EQ(global.getValue("quoter", "server"), QString("10.0.0.1:9610"));
    EXPECT_EQ(global.getValue("names", "n"), QString::fromUtf8("行情"));
    EXPECT_TRUE(global.save());
}

} // namespace
