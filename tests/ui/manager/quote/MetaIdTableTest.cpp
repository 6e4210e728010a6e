/*
 * Loads mapping documents into a MetaIdTable and asks it two things: which real-time meta and
 * field stand for a history field, and what a value becomes on the way. Field names turn into ids
 * through the definitions that the fixture parses into m_helper, so these must be in place before
 * loadFromText. The tests cover the shipped file, which entry wins when several fit, and what a
 * failed load leaves behind.
 */
#include "ui/manager/quote/MetaIdTable.h"

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <QFile>

#include "data/KxDataHelper.h"
#include "data/fast/XmlTemplateParser.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"
#include "ui/manager/quote/QuoteValues.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::MetaIdTable;

// A file that cannot be opened reads as empty text. loadFromText refuses that, so a missing
// mapping file fails the caller's assertion instead of passing unnoticed.
std::string fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class MetaIdTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto parser = boost::make_shared<::data::fast::XmlTemplateParser>();
        ASSERT_TRUE(parser->parse(fileText(KX_RUNTIME_DIR "/config/DataDef.xml").c_str()));
        m_helper.setParse(parser);
    }

    // The pair starts at -1 so that a lookup reporting success without filling it shows up as (-1,
    // -1), apart from the (0, 0) given here for no mapping.
    std::pair<int, int> mapped(int meta, int field, bool isIndex) const
    {
        std::pair<int, int> out(-1, -1);
        if (!m_table.realTimeId(meta, field, isIndex, &out))
            return std::make_pair(0, 0);
        return out;
    }

    // Declared before m_table, which is given its address: the helper is built first and destroyed
    // last. The table exists before SetUp sets the parser, so it cannot read the definitions in
    // its constructor.
    client2::data::KxDataHelper m_helper;
    MetaIdTable m_table {&m_helper};
};

// The file shipped in the runtime maps the day bars of stocks and indexes
// to their quote metas by field name.
TEST_F(MetaIdTableTest, ShippedFileMapsTheDayBarFields)
{
    ASSERT_TRUE(m_table.loadFromText(fileText(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml")));
    struct Case
    {
        int field;
        bool isIndex;
        std::pair<int, int> realTime;
    };
    // The cases all ask for meta 10001: stocks go to meta 1 and indexes to meta 2, with field 4
    // becoming field 1 for both.
    const Case cases[] = {
        {1, false, {1, 5}}, {1, true, {2, 5}}, {2, false, {1, 6}}, {3, true, {2, 7}},
        {4, false, {1, 1}}, {4, true, {2, 1}}, {5, false, {1, 2}}, {6, true, {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << (c.isIndex ? " index" : " stock"));
        EXPECT_EQ(mapped(10001, c.field, c.isIndex), c.realTime);
    }
    EXPECT_EQ(mapped(10002, 1, false), std::make_pair(0, 0));
    EXPECT_EQ(m_table.convert(10001, 4, false, 12.5), QVariant(12.5));
}

TEST_F(MetaIdTableTest, LookupRulesOfCustomSpecialAndStockTypes)
{
    ASSERT_TRUE(m_table.loadFromText(R"(<Configs>
        <Custom><Item phMetaId="10001" rtMetaId="3"/></Custom>
        <Special>
            <Item phMetaId="10001"><Field rtMetaId="1" phField="Close" rtField="Price" factor="0.01"/></Item>
            <Item phMetaId="10002">
                <Field rtMetaId="1" phField="PreviousClose" rtField="Amount" stockType="stock" factor="0.01"/>
                <Field rtMetaId="2" phField="PreviousClose" rtField="Amount" stockType="index"/>
                <Field rtMetaId="1" phField="Factor" rtField="Volume" stockType="index" factor="2"/>
                <Field rtMetaId="1" phField="Factor" rtField="Price" factor="1.0005"/>
                <Field rtMetaId="2" phField="Factor" rtField="Volume" stockType="index"/>
                <Field rtMetaId="2" phField="close" rtField="OPEN" stockType="stock"/>
                <Field rtMetaId="2" phField="close" rtField="High" stockType="stock"/>
                <Field rtMetaId="2" phField="Turnover" rtField="NoSuchField" stockType="stock"/>
            </Item>
        </Special>
    </Configs>)"));

    // The whole meta keeps its field ids and is never scaled.
    EXPECT_EQ(mapped(10001, 4, false), std::make_pair(3, 4));
    // The Special entry for the same field, with its factor of 0.01, is passed over: 1234 stays
    // 1234 and does not become 12.34.
    EXPECT_EQ(m_table.convert(10001, 4, false, 1234), QVariant(1234));
    // By stock type.
    EXPECT_EQ(mapped(10002, 1, false), std::make_pair(1, 3));
    EXPECT_EQ(mapped(10002, 1, true), std::make_pair(2, 3));
    // 1234 * 0.01 is not exact in a double, hence the tolerant comparison. The index entry has no
    // factor and hands the value back unchanged.
    EXPECT_TRUE(kxtest::nearlyEqual(12.34, m_table.convert(10002, 1, false, 1234).toDouble()));
    EXPECT_EQ(m_table.convert(10002, 1, true, 1234), QVariant(1234));
    // A field for any stock wins over the typed ones, for both types.
    EXPECT_EQ(mapped(10002, 9, true), std::make_pair(1, 1));
    EXPECT_EQ(mapped(10002, 9, false), std::make_pair(1, 1));
    // The winning entry has the factor 1.0005, yet 1234 comes back as it was, neither 1234.617 nor
    // the 2468 that the index entry's factor of 2 would give.
    EXPECT_EQ(m_table.convert(10002, 9, true, 1234), QVariant(1234));
    // Names without regard to case; the first of two entries stays.
    EXPECT_EQ(mapped(10002, 2, false), std::make_pair(2, 5));
    // Both entries for this field are for stocks, so an index finds no mapping.
    EXPECT_EQ(mapped(10002, 2, true), std::make_pair(0, 0));
    // A name the definition lacks gives field 0.
    EXPECT_EQ(mapped(10002, 7, false), std::make_pair(2, 0));
    // Values that are not numbers cannot be scaled.
    EXPECT_FALSE(m_table.convert(10002, 1, false, ui::manager::toQuoteValue(std::string("12"))).isValid());
    EXPECT_FALSE(m_table.convert(10002, 1, false, QVariant()).isValid());
    // Unmapped fields pass unchanged.
    EXPECT_EQ(m_table.convert(10002, 3, false, 1234), QVariant(1234));
}

// A name turns into the id the definitions give the field, not its position:
// the ids of 20001 leave a gap (1, 2, 3, 6, 7), on either side of a mapping.
TEST_F(MetaIdTableTest, FieldNamesTurnIntoTheirIdsWhereIdsLeaveGaps)
{
    // The last item maps the other way, onto 20001: FloatShares is the fifth field there but has
    // the id 7, so field 6 of 10001 has to give (20001, 7).
    ASSERT_TRUE(m_table.loadFromText(R"(<Configs><Special>
        <Item phMetaId="20001">
            <Field rtMetaId="1" phField="FloatShares" rtField="Amount"/>
            <Field rtMetaId="1" phField="totalshares" rtField="Low" factor="0.5"/>
            <Field rtMetaId="1" phField="LimitDown" rtField="Open"/>
        </Item>
        <Item phMetaId="10001"><Field rtMetaId="20001" phField="Amount" rtField="FloatShares"/></Item>
    </Special></Configs>)"));
    struct Case
    {
        int meta;
        int field;
        std::pair<int, int> realTime;
    };
    const Case cases[] = {
        {20001, 7, {1, 3}},
        {20001, 6, {1, 7}},
        {20001, 3, {1, 5}},
        // Positions 4 and 5 name no field of 20001.
        {20001, 4, {0, 0}},
        {20001, 5, {0, 0}},
        {10001, 6, {20001, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "meta " << c.meta << " field " << c.field);
        EXPECT_EQ(mapped(c.meta, c.field, false), c.realTime);
    }
    // Field 6 carries the factor 0.5, and 1234 * 0.5 = 617.
    EXPECT_TRUE(kxtest::nearlyEqual(617.0, m_table.convert(20001, 6, false, 1234).toDouble()));
    EXPECT_EQ(m_table.convert(20001, 5, false, 1234), QVariant(1234));
}

TEST_F(MetaIdTableTest, DocumentWithoutConfigsEmptiesTheTable)
{
    ASSERT_TRUE(m_table.loadFromText(
        "<Configs><Custom><Item phMetaId=\"10001\" rtMetaId=\"3\"/></Custom></Configs>"));
    ASSERT_FALSE(m_table.empty());
    // Well-formed XML without Configs counts as a valid mapping with no entries, so it replaces
    // the table, unlike the damaged texts of the next test.
    EXPECT_TRUE(m_table.loadFromText("<Other/>"));
    EXPECT_TRUE(m_table.empty());
}

// A damaged file from the server never replaces a table that works: the
// load stops, the reason is logged, and the old mapping answers as before.
TEST_F(MetaIdTableTest, DamagedTextKeepsThePreviousTable)
{
    ASSERT_TRUE(m_table.loadFromText(fileText(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml")));
    // QString::arg fills the lowest-numbered marker first, so the three calls set the history
    // meta, the real-time meta and the factor in that order; each case built from this spoils one
    // of them.
    const char *const special
        = "<Configs><Special><Item phMetaId=\"%1\"><Field rtMetaId=\"%2\" phField=\"Close\""
          " rtField=\"Price\" factor=\"%3\"/></Item></Special></Configs>";
    struct Case
    {
        const char *name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "<Configs><Custom>"},
        {"history meta not a number", QString(special).arg("10x01").arg(1).arg(2).toStdString()},
        {"real-time meta not a number", QString(special).arg(10001).arg("one").arg(2).toStdString()},
        {"factor not a number", QString(special).arg(10001).arg(1).arg("abc").toStdString()},
        {"factor not finite", QString(special).arg(10001).arg(1).arg("inf").toStdString()},
        {"history meta without definition", QString(special).arg(19999).arg(1).arg(2).toStdString()},
        {"real-time meta without definition", QString(special).arg(10001).arg(999).arg(2).toStdString()},
        {"custom item without rtMetaId", "<Configs><Custom><Item phMetaId=\"10001\"/></Custom></Configs>"},
        {"error after good entries",
         "<Configs><Custom><Item phMetaId=\"10002\" rtMetaId=\"3\"/><Item phMetaId=\"x\" rtMetaId=\"3\"/>"
         "</Custom></Configs>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a capture of its own, so a message logged by the case before cannot pass
        // for this one's.
        kxtest::LogCapture log;
        EXPECT_FALSE(m_table.loadFromText(c.text));
        EXPECT_TRUE(log.contains("History2RealTimeRef_V2.xml not loaded"));
        EXPECT_EQ(mapped(10001, 4, true), std::make_pair(2, 1));
        // In the last case a valid entry for 10002 comes before the bad one; had it been kept,
        // this would be (3, 1). Entries must therefore not reach the live table until the whole
        // text has been accepted.
        EXPECT_EQ(mapped(10002, 1, false), std::make_pair(0, 0));
    }
}

TEST(MetaIdTableWithoutDefinitionsTest, FieldNamesCannotBeReadWithoutDefinitions)
{
    // No parser is set on this helper, so the names Close and Price have no ids to turn into and
    // the load fails.
    client2::data::KxDataHelper helper;
    MetaIdTable table(&helper);
    EXPECT_FALSE(table.loadFromText("<Configs><Special><Item phMetaId=\"10001\"><Field rtMetaId=\"1\" "
                                    "phField=\"Close\" rtField=\"Price\"/>"
                                    "</Item></Special></Configs>"));
    // A whole-meta mapping needs no names.
    EXPECT_TRUE(
        table.loadFromText("<Configs><Custom><Item phMetaId=\"10001\" rtMetaId=\"3\"/></Custom></Configs>"));
}

} // namespace
