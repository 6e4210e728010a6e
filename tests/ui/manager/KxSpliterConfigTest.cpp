/*
 * Checks how KxSpliterConfig reads a user's ui_config.xml into containers keyed by id and writes
 * them back. Each test puts a file into the user's directory or leaves it out, calls load() and
 * looks at the containers, the return value or the log. Where save() follows, the file is compared
 * byte for byte, so indentation and order count as well. What an object has read stays in it when
 * a later load() fails.
 */
#include "ui/manager/KxSpliterConfig.h"

#include <gtest/gtest.h>

#include "UserFileTest.h"
#include "support/CapturingAppender.h"

namespace {

using ui::manager::KxSpliterConfig;

class KxSpliterConfigTest : public kxtest::UserFileTest
{
};

TEST_F(KxSpliterConfigTest, ReadsContainersAndWritesThemBackInTheNormalForm)
{
    // The input gathers the odd cases: id 7 given twice, ids out of order, a width given twice, a
    // height that is no number, an element of another name, and comments between the containers.
    putUserFile("ui_config.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!-- written by an older client -->\n"
                "<uipara>\n"
                "  <split_containter id=\"7\" frontOpen=\"0\"><left>10</left></split_containter>\n"
                "  <split_containter id=\"2\" frontOpen=\"2\">"
                "<width>300</width><height>abc</height><width>320</width></split_containter>\n"
                "  <box id=\"5\"><top>-4</top></box>\n"
                "  <!-- a comment names no container -->\n"
                "  <split_containter id=\"7\" frontOpen=\"1\"><right>20</right></split_containter>\n"
                "</uipara>\n");
    KxSpliterConfig config(user());
    EXPECT_EQ(config.flags(), 6);
    ASSERT_TRUE(config.load());

    ASSERT_EQ(config.containers().keys(), (QList<int32_t> {2, 5, 7}));
    EXPECT_TRUE(config.containers()[2].frontOpen);
    // The text "abc" is kept as 0 and not dropped, and of the widths 300 and 320 the later one
    // wins.
    EXPECT_EQ(config.containers()[2].values, (QMap<QString, int32_t> {{"height", 0}, {"width", 320}}));
    EXPECT_FALSE(config.containers()[5].frontOpen);
    EXPECT_EQ(config.containers()[5].values, (QMap<QString, int32_t> {{"top", -4}}));
    // The later container of an id replaces the earlier one whole.
    EXPECT_TRUE(config.containers()[7].frontOpen);
    EXPECT_EQ(config.containers()[7].values, (QMap<QString, int32_t> {{"right", 20}}));

    ASSERT_TRUE(config.save());
    // The normal form has no XML declaration and no comments, and sorts containers by id and
    // values by name. The box with id 5 is written under the common element name, and
    // frontOpen="2" comes back as "1" because only open or closed was kept.
    const QByteArray expected = "<uipara>\n"
                                "    <split_containter id=\"2\" frontOpen=\"1\">\n"
                                "        <height>0</height>\n"
                                "        <width>320</width>\n"
                                "    </split_containter>\n"
                                "    <split_containter id=\"5\" frontOpen=\"0\">\n"
                                "        <top>-4</top>\n"
                                "    </split_containter>\n"
                                "    <split_containter id=\"7\" frontOpen=\"1\">\n"
                                "        <right>20</right>\n"
                                "    </split_containter>\n"
                                "</uipara>\n";
    EXPECT_EQ(userFile("ui_config.xml"), expected);

    // Reading the normal form and saving it again must change nothing, so repeated sessions leave
    // the file as it is.
    KxSpliterConfig again(user());
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(userFile("ui_config.xml"), expected);
}

TEST_F(KxSpliterConfigTest, FrontPaneIsOpenOnlyForAPositiveNumber)
{
    // An absent attribute and one that is no number count as closed, just like 0 and -3. The
    // element is called c here, as its name does not matter for reading.
    const struct
    {
        const char *attribute;
        bool open;
    } cases[] = {{"frontOpen=\"0\"", false},   {"frontOpen=\"-3\"", false}, {"", false},
                 {"frontOpen=\"abc\"", false}, {"frontOpen=\"1\"", true},   {"frontOpen=\"2\"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attribute);
        putUserFile("ui_config.xml", QByteArray("<uipara><c id=\"1\" ") + c.attribute + "/></uipara>");
        KxSpliterConfig config(user());
        ASSERT_TRUE(config.load());
        EXPECT_EQ(config.containers()[1].frontOpen, c.open);
    }
}

TEST_F(KxSpliterConfigTest, MissingDamagedOrForeignFilesKeepWhatWasRead)
{
    putUserFile("ui_config.xml",
                "<uipara><split_containter id=\"4\" frontOpen=\"1\"><a>1</a></split_containter>"
                "</uipara>");
    KxSpliterConfig config(user());
    ASSERT_TRUE(config.load());

    kxtest::LogCapture log;
    // The file breaks off inside a start tag. Its id 9 must not turn up in the final check, which
    // expects id 4 alone.
    putUserFile("ui_config.xml", "<uipara><split_containter id=\"9\"");
    EXPECT_FALSE(config.load());
    EXPECT_TRUE(log.contains("ui_config.xml is damaged"));
    // An empty file fails as a missing one does, with the same log text, and is not reported as
    // damaged.
    putUserFile("ui_config.xml", "");
    EXPECT_FALSE(config.load());
    EXPECT_TRUE(log.contains("ui_config.xml is missing or empty"));
    // Another root counts as read and changes nothing.
    putUserFile("ui_config.xml", "<other><split_containter id=\"9\"/></other>");
    EXPECT_TRUE(config.load());
    EXPECT_EQ(config.containers().keys(), (QList<int32_t> {4}));
}

TEST_F(KxSpliterConfigTest, NothingReadWritesAnEmptyRoot)
{
    KxSpliterConfig config(user());
    // With no file, load() fails, yet the object stays usable and save() still writes a valid
    // document.
    EXPECT_FALSE(config.load());
    ASSERT_TRUE(config.save());
    EXPECT_EQ(userFile("ui_config.xml"), QByteArray("<uipara/>\n"));
}

TEST_F(KxSpliterConfigTest, WithoutAUserNothingIsReadOrWritten)
{
    // A context on which no user was ever set has no user directory to read from or write to, so
    // both calls report failure.
    ui::manager::UserContext nobody(dataDir());
    KxSpliterConfig config(&nobody);
    EXPECT_FALSE(config.load());
    EXPECT_FALSE(config.save());
}

} // namespace
