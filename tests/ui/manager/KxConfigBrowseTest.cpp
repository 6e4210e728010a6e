/*
 * Checks how column definitions, column groups and sector lists are read from three user files,
 * merged in memory and written back. A test puts XML texts in place, builds a KxConfigBrowse on
 * user(), calls load() and compares the resulting maps, or calls save() and compares the files
 * byte for byte. Definitions are the base: a group lists column ids, and loading turns them into
 * copies of the definitions with the group's own lock and sort applied. The files must be in place
 * before load().
 */
#include "ui/manager/KxConfigBrowse.h"

#include <gtest/gtest.h>

#include "UserFileTest.h"
#include "support/CapturingAppender.h"

namespace {

using ui::manager::ColumnGroup;
using ui::manager::ColumnMeta;
using ui::manager::KxConfigBrowse;

// Definitions 3, 7, 9 (9 sorted ascending, 11 locked) and one group of the
// installation's own.
const QByteArray kColumnDesc = "<columndesc>\n"
                               "  <columnmeta>\n"
                               "    <col id=\"3\" name=\"代码\" width=\"60\" precision=\"0\">20002,1</col>\n"
                               "    <col id=\"7\" name=\"现价\" norcolor=\"255,0,0,128\" diffaddsub=\"1\" "
                               "format=\"%.2f\" expr=\"a\" option=\"1\">20001,2,4|20001,3||9|x,5</col>\n"
                               "    <col id=\"9\" name=\"涨幅\" sort=\"1\"/>\n"
                               "    <col id=\"11\" name=\"名称\" lock=\"1\"/>\n"
                               "  </columnmeta>\n"
                               "  <stock>\n"
                               "    <default><grp id=\"1\" name=\"默认\">3|9|11</grp></default>\n"
                               "  </stock>\n"
                               "</columndesc>\n";

// In the id list, ":L" after an id locks that column within the group, while 99, 0 and x are there
// to be dropped. The second group uses the tag list instead of grp, so the tests can see that the
// tag survives a save. Its sort direction "up" in the index group is neither asc nor desc.
const QByteArray kColumnGroupDesc
    = "<columndesc>\n"
      "  <stock>\n"
      "    <custom>\n"
      "      <grp id=\"2\" name=\"我的\" sortcol=\"7\" sortdir=\"desc\">3|7:L|99|0|x</grp>\n"
      "      <list id=\"4\" name=\"空\"/>\n"
      "    </custom>\n"
      "  </stock>\n"
      "  <index><main><grp id=\"5\" name=\"指数\" sortcol=\"11\" sortdir=\"up\">9|11"
      "</grp></main></index>\n"
      "</columndesc>\n";

// The second item carries only an id and a name, so the values written for it at save are the
// defaults. The element named other must not be taken for an item.
const QByteArray kSectorDesc = "<sectordesc>\n"
                               "  <hot>\n"
                               "    <item id=\"1\" name=\"热门\" type=\"2\" group=\"index\" sector=\"user\">"
                               "SH600000|SZ000001</item>\n"
                               "    <other id=\"9\"/>\n"
                               "    <item id=\"2\" name=\"空\"/>\n"
                               "  </hot>\n"
                               "</sectordesc>\n";

// Gives the tests a shared set of input files and a short form of a group's columns for
// comparison.
class KxConfigBrowseTest : public kxtest::UserFileTest
{
protected:
    void putAll()
    {
        putUserFile("column_desc.xml", kColumnDesc);
        putUserFile("column_group_desc.xml", kColumnGroupDesc);
        putUserFile("sector_desc.xml", kSectorDesc);
    }

    // Keeps the order of the group's columns, so a comparison also catches columns that were
    // reordered.
    static QList<int32_t> ids(const ColumnGroup &group)
    {
        QList<int32_t> out;
        for (const ColumnMeta &column : group.columns)
            out << column.id;
        return out;
    }
};

TEST_F(KxConfigBrowseTest, ReadsColumnDefinitions)
{
    putAll();
    KxConfigBrowse config(user());
    EXPECT_EQ(config.flags(), 6);
    ASSERT_TRUE(config.load());
    ASSERT_EQ(config.columnMetas().keys(), (QList<int32_t> {3, 7, 9, 11}));

    // The colour is absent here and reads as Qt::color0, which thus marks "no colour given". The
    // field text "20002,1" has two numbers, and the missing third leaves the index at -1.
    const ColumnMeta code = config.columnMetas()[3];
    EXPECT_EQ(code.name, QString("代码"));
    EXPECT_EQ(code.width, 60);
    EXPECT_EQ(code.precision, 0);
    EXPECT_EQ(code.normalColor, QColor(Qt::color0));
    ASSERT_EQ(code.fields.size(), 1);
    EXPECT_EQ(code.fields[0].index, -1);

    // Width and precision are absent from this definition, so 75 and 2 are the defaults. The flag
    // diffaddsub is set without an expression, which yields the expression "0". The fourth number
    // of norcolor is the alpha value.
    const ColumnMeta price = config.columnMetas()[7];
    EXPECT_EQ(price.width, 75);
    EXPECT_EQ(price.precision, 2);
    EXPECT_TRUE(price.option);
    EXPECT_TRUE(price.diffAddSub);
    EXPECT_EQ(price.diffAddSubExpr, QString("0"));
    EXPECT_EQ(price.normalColor, QColor(255, 0, 0, 128));
    EXPECT_EQ(price.format, QString("%.2f"));
    EXPECT_EQ(price.expr, QString("a"));
    // Pieces of fewer than two numbers are skipped; a part that is no number
    // counts as 0.
    ASSERT_EQ(price.fields.size(), 3);
    // The text is "20001,2,4|20001,3||9|x,5". The empty piece and "9" drop out, which leaves three
    // fields: the first complete, the second without an index, and the third with x read as 0.
    EXPECT_EQ((std::vector<int> {price.fields[0].metaId, price.fields[0].fieldId, price.fields[0].index}),
              (std::vector<int> {20001, 2, 4}));
    EXPECT_EQ((std::vector<int> {price.fields[1].metaId, price.fields[1].fieldId, price.fields[1].index}),
              (std::vector<int> {20001, 3, -1}));
    EXPECT_EQ((std::vector<int> {price.fields[2].metaId, price.fields[2].fieldId}),
              (std::vector<int> {0, 5}));
    // The request list has as many entries as there are usable fields, and its first entry repeats
    // the ids of the first field with the subscription switched on.
    ASSERT_EQ(price.request.size(), 3);
    EXPECT_EQ(price.request[0].metaId, 20001);
    EXPECT_EQ(price.request[0].fieldId, 2);
    EXPECT_TRUE(price.request[0].subscribe);
}

// Without diffaddsub the result is "0", even if an expression is given. With the flag present, a
// given expression is kept whatever the flag says; with none given, 0 leaves the expression empty,
// while 1 or 2 gives "0".
TEST_F(KxConfigBrowseTest, DifferenceExpressionAndColourRules)
{
    const struct
    {
        const char *attributes;
        const char *expr;
    } cases[] = {
        {"diffAddSubExpr=\"e\"", "0"},
        {"diffaddsub=\"2\"", "0"},
        {"diffaddsub=\"1\" diffAddSubExpr=\"a-b\"", "a-b"},
        {"diffaddsub=\"0\"", ""},
        {"diffaddsub=\"0\" diffAddSubExpr=\"e\"", "e"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        putUserFile("column_desc.xml",
                    QByteArray("<columndesc><columnmeta><c id=\"1\" ") + c.attributes
                        + "/></columnmeta></columndesc>");
        // A new object for each case keeps the result of the case before from leaking in. The
        // element is called c here and col in the large sample, and both are read as definitions.
        KxConfigBrowse config(user());
        config.load();
        EXPECT_EQ(config.columnMetas()[1].diffAddSubExpr, QString(c.expr));
    }
    // A colour needs exactly four numbers within range. Three parts, five parts, a letter, 300 and
    // an empty text each make the whole colour fall back to Qt::color0, not just the bad part.
    for (const char *colour : {"1,2,3", "1,2,3,4,5", "1,2,x,4", "1,2,300,4", ""}) {
        SCOPED_TRACE(colour);
        putUserFile("column_desc.xml",
                    QByteArray("<columndesc><columnmeta><c id=\"1\" norcolor=\"") + colour
                        + "\"/></columnmeta></columndesc>");
        KxConfigBrowse config(user());
        config.load();
        EXPECT_EQ(config.columnMetas()[1].normalColor, QColor(Qt::color0));
    }
}

TEST_F(KxConfigBrowseTest, GroupsCopyTheirDefinitionsWithLockAndSort)
{
    putAll();
    KxConfigBrowse config(user());
    ASSERT_TRUE(config.load());
    // The keys come back sorted, so index precedes stock although the stock groups are read from
    // the files first. The stock entry joins groups from both files: default from column_desc.xml
    // and custom from column_group_desc.xml.
    ASSERT_EQ(config.columnGroups().keys(), (QStringList {"index", "stock"}));
    ASSERT_EQ(config.columnGroups()["stock"].keys(), (QStringList {"custom", "default"}));

    const ColumnGroup installed = config.columnGroups()["stock"]["default"].at(0);
    EXPECT_FALSE(installed.fromGroupFile);
    EXPECT_EQ(ids(installed), (QList<int32_t> {3, 9, 11}));

    const QList<ColumnGroup> custom = config.columnGroups()["stock"]["custom"];
    ASSERT_EQ(custom.size(), 2);
    EXPECT_TRUE(custom[0].fromGroupFile);
    EXPECT_EQ(custom[0].tag, QString("grp"));
    EXPECT_EQ(custom[0].name, QString("我的"));
    // 99 is not defined; 0 and a text name no column.
    EXPECT_EQ(ids(custom[0]), (QList<int32_t> {3, 7}));
    EXPECT_TRUE(custom[0].columns[1].lock);
    // A sort of 2 means descending and 1 ascending. Column 7 has no sort in its definition, so the
    // 2 stems from sortcol="7" sortdir="desc" on the group.
    EXPECT_EQ(custom[0].columns[1].sort, 2);
    // The lock was set on the group's copy. If groups shared the definition, one group's ":L"
    // would lock the column in the others too.
    EXPECT_FALSE(config.columnMetas()[7].lock);
    EXPECT_TRUE(custom[1].columns.isEmpty());

    // The definitions' sort stands where the group names another column.
    const ColumnGroup index = config.columnGroups()["index"]["main"].at(0);
    EXPECT_EQ(index.columns[0].sort, 1);

    // A sort direction other than asc or desc clears the definition's own.
    putUserFile("column_group_desc.xml",
                "<columndesc><index><main><grp id=\"5\" sortcol=\"9\" sortdir=\"up\">9"
                "</grp></main></index></columndesc>");
    // Loading again on the same object replaces the groups. Were they appended, at(0) would still
    // be the old group, whose column 9 has sort 1.
    ASSERT_TRUE(config.load());
    EXPECT_EQ(config.columnGroups()["index"]["main"].at(0).columns[0].sort, 0);
}

TEST_F(KxConfigBrowseTest, SavesOnlyTheUsersGroupsAndStaysStable)
{
    putAll();
    KxConfigBrowse config(user());
    ASSERT_TRUE(config.load());
    ASSERT_TRUE(config.save());
    // 11 is locked and 9 sorted ascending by their definitions.
    const QByteArray groups
        = "<columndesc>\n"
          "    <index>\n"
          "        <main>\n"
          "            <grp id=\"5\" name=\"指数\" sortcol=\"9\" sortdir=\"asc\">9|11:L</grp>\n"
          "        </main>\n"
          "    </index>\n"
          "    <stock>\n"
          "        <custom>\n"
          "            <grp id=\"2\" name=\"我的\" sortcol=\"7\" sortdir=\"desc\">3|7:L</grp>\n"
          "            <list id=\"4\" name=\"空\"></list>\n"
          "        </custom>\n"
          "    </stock>\n"
          "</columndesc>\n";
    // The sort attributes are rebuilt from the columns, not copied from the input. Group 5 came in
    // with sortcol 11 and direction "up", which cleared the sort of 11, so column 9 with its
    // inherited ascending sort is written. The lock of 11 comes out as ":L" for the same reason.
    // Ids 99, 0 and x never became columns and are gone.
    EXPECT_EQ(userFile("column_group_desc.xml"), groups);
    const QByteArray sectors
        = "<sectordesc>\n"
          "    <hot>\n"
          "        <item id=\"1\" name=\"热门\" type=\"2\" group=\"index\" sector=\"user\">"
          "SH600000|SZ000001</item>\n"
          "        <item id=\"2\" name=\"空\" type=\"0\" group=\"stock\" sector=\"system\"></item>\n"
          "    </hot>\n"
          "</sectordesc>\n";
    // The bare second item is written out with its defaults: type 0, group stock and sector
    // system. The unknown element is not carried over.
    EXPECT_EQ(userFile("sector_desc.xml"), sectors);

    // The installation's group is read once, from column_desc.xml, however
    // often the user's file is written.
    for (int round = 0; round < 2; ++round) {
        // Each round loads what the previous save wrote and must produce the same bytes, so saving
        // repeatedly neither drifts nor duplicates groups.
        KxConfigBrowse again(user());
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.columnGroups()["stock"]["default"].size(), 1);
        EXPECT_EQ(again.columnGroups()["stock"]["custom"].size(), 2);
        ASSERT_TRUE(again.save());
        EXPECT_EQ(userFile("column_group_desc.xml"), groups);
        EXPECT_EQ(userFile("sector_desc.xml"), sectors);
    }

    KxConfigBrowse read(user());
    read.load();
    const auto items = read.sectorItems()["hot"];
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].stocks, (QStringList {"SH600000", "SZ000001"}));
    // Splitting an empty text at "|" gives one empty string, not an empty list. Code that walks
    // the stocks has to expect that entry.
    EXPECT_EQ(items[1].stocks, QStringList {QString()});
}

TEST_F(KxConfigBrowseTest, DamagedFilesContributeNothingAndTheOthersAreStillRead)
{
    // The text breaks off inside an element, so id 1 must not appear in the result. The group file
    // holds a columnmeta block instead, which shows that definitions are accepted from there too.
    putUserFile("column_desc.xml", "<columndesc><columnmeta><c id=\"1\"");
    putUserFile("column_group_desc.xml", "<columndesc><columnmeta><c id=\"2\"/></columnmeta></columndesc>");
    kxtest::LogCapture log;
    KxConfigBrowse config(user());
    // One file is damaged and one is absent, yet load() reports success. A caller learns of such
    // files from the log, not from the return value.
    EXPECT_TRUE(config.load());
    EXPECT_TRUE(log.contains("column_desc.xml is damaged"));
    EXPECT_TRUE(log.contains("sector_desc.xml is missing or empty"));
    EXPECT_EQ(config.columnMetas().keys(), (QList<int32_t> {2}));
    ASSERT_TRUE(config.save());
    // Definition 2 came from this very file but is not written back, since save() stores groups
    // and not definitions. With no groups left, only the empty root remains.
    EXPECT_EQ(userFile("column_group_desc.xml"), QByteArray("<columndesc/>\n"));
    EXPECT_EQ(userFile("sector_desc.xml"), QByteArray("<sectordesc/>\n"));
}

} // namespace
