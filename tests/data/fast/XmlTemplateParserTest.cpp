/*
 * Exercises the XML template parser from loading through lookups to its binary form. A DataType
 * gives a type id its category, precision and unit; a Struct is a meta whose fields name such type
 * ids, and lookups join the two when called. parse returns false on bad text, while loadFile
 * throws KxException. parse replaces the definitions and readBinary merges them by id, but a
 * failure in either leaves the old ones in place. The fixture class loads templates.xml before
 * each of its tests, and the last test checks the shipped DataDef.xml.
 */
#include "data/fast/XmlTemplateParser.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "kxlib/KxException.h"
#include "support/TempDir.h"
#include "KxTestPaths.h"

namespace data {
namespace fast {
// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// DataType. It makes a failed comparison show the four numbers.
void PrintTo(const DataType &t, std::ostream *os)
{
    *os << "{" << t.id << ", " << t.category << ", " << t.precision << ", " << t.unit << "}";
}
} // namespace fast
} // namespace data

using data::fast::DataType;
using data::fast::StructDef;
using data::fast::XmlTemplateParser;

namespace {

// Binary mode hands the bytes over without line-end translation. A file that cannot be opened
// gives an empty text, not an error.
std::string fixtureText()
{
    std::ifstream in(KX_TEST_DATA_DIR "/templates.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message of the KxException the call throws, or "<none>".
std::string thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const kxexception::KxException &e) {
        return e.message;
    }
    return "<none>";
}

// Gives each test its own parser. A failed assertion in SetUp keeps the test body from running on
// an empty one.
class XmlTemplateParserTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_parser.parse(fixtureText().c_str())); }

    XmlTemplateParser m_parser;
};

TEST_F(XmlTemplateParserTest, ReadsDataTypesByCategory)
{
    // The values are id, category, precision and unit, in rising order of id. Category 1 is int, 2
    // double, 3 string and 17 vInt, as the texts parsed further down show; a string without
    // precision and unit gets 10 and -1.
    const std::vector<DataType> expected = {
        {1, 1, 0, 1},
        {2, 2, 2, 1},
        {3, 3, 10, -1},
        {4, 17, 10, 100},
        {5, 18, 10, 1},
        {6, 19, 10, -1},
        // Every sibling after the first DataType counts, whatever its name.
        {7, 2, 4, 5},
    };
    EXPECT_TRUE(m_parser.isLoaded());
    EXPECT_EQ(m_parser.getDataTypes(), expected);
    EXPECT_EQ(m_parser.getMetaIds(), (std::vector<int> {1, 30, 31, 32, 33, 10007, 20001}));
}

TEST_F(XmlTemplateParserTest, LookupsAnswerFromTheDefinitions)
{
    // Index and id are different keys. An index counts from 0 in the field order of the Struct, an
    // id is what the Field element carries: in meta 20001 the field at index 2 has the id 6, so
    // both lookups reach the int type.
    EXPECT_EQ(m_parser.getFieldTypes(20001),
              (std::vector<DataType> {{2, 2, 2, 1}, {2, 2, 2, 1}, {1, 1, 0, 1}}));
    EXPECT_EQ(m_parser.getFieldTypesByMetaName("Sector"),
              (std::vector<DataType> {{3, 3, 10, -1}, {6, 19, 10, -1}}));
    EXPECT_EQ(m_parser.getFieldCategories(20001), (std::vector<int> {2, 2, 1}));
    EXPECT_EQ(m_parser.getFieldCategoriesByMetaName("Sector"), (std::vector<int> {3, 19}));
    EXPECT_EQ(m_parser.getFieldType(20001, 2), (DataType {1, 1, 0, 1}));
    EXPECT_EQ(m_parser.getFieldTypeById(20001, 6), (DataType {1, 1, 0, 1}));
    EXPECT_EQ(m_parser.getFieldTypeById(10007, 2), (DataType {6, 19, 10, -1}));
    EXPECT_EQ(m_parser.getFieldTypeByName(1, "Flag", false), (DataType {3, 3, 10, -1}));
    EXPECT_EQ(m_parser.getFieldTypeByName(1, "FLAG", true), (DataType {3, 3, 10, -1}));

    // "Price" and "price" both exist: exact match finds each, ignoring case
    // finds the first.
    EXPECT_EQ(m_parser.getFieldIndex(1, "price", false), 1);
    EXPECT_EQ(m_parser.getFieldIndex(1, "PRICE", true), 0);
    // A field name that is not found gives -1 without an exception, whereas an unknown meta makes
    // getFieldIndex throw.
    EXPECT_EQ(m_parser.getFieldIndex(1, "PRICE", false), -1);
    EXPECT_EQ(m_parser.getFieldIndex(1, "Nothing", true), -1);

    EXPECT_EQ(m_parser.getFieldNames(10007), (std::vector<std::string> {"Name", "Codes"}));
    EXPECT_TRUE(m_parser.getFieldNames(4242).empty());
    EXPECT_EQ(m_parser.getGranularity(30), 5);
    // Two metas share the name: the lower id wins.
    EXPECT_EQ(m_parser.getGranularityByMetaName("Tick"), 3);
    EXPECT_EQ(m_parser.getMetaName(20001), "PreClose");

    const std::vector<StructDef> structs = m_parser.getStructs();
    ASSERT_EQ(structs.size(), 7u);
    EXPECT_EQ(structs[0].getId(), 1);
    EXPECT_EQ(structs[0].getFieldIds(), (std::vector<int> {1, 9, 4, 5}));
    // Type 99 has no DataType. parse accepts such a field and the gap surfaces when a lookup has
    // to resolve it, so getFieldTypes(1) throws while the raw type ids can still be read.
    EXPECT_EQ(structs[0].getFieldTypes(), (std::vector<int> {2, 2, 3, 99}));
    EXPECT_EQ(structs[2].fieldCount(), 0);
}

TEST_F(XmlTemplateParserTest, FailedLookupsThrowTheirTexts)
{
    const XmlTemplateParser &p = m_parser;
    // getFieldTypes and getFieldCategories return no partial list: for meta 1 they give up at
    // index 3, the field of type 99. An index outside the Struct has a text of its own, whereas
    // getFieldTypeById uses one text both for a field whose type is unknown (id 5) and for a field
    // id that does not exist (77). Meta names are matched with their case, so "tick" does not find
    // "Tick".
    const struct
    {
        std::function<void()> call;
        const char *text;
    } cases[] = {
        {[&] { p.getFieldTypes(99); }, "无法找到metaId: 99 ！"},
        {[&] { p.getFieldTypes(1); }, "无法找到field类型: metaId=1 fieldIndex=3 ！"},
        {[&] { p.getFieldCategories(1); }, "无法找到field类型: metaId=1 fieldIndex=3 ！"},
        {[&] { p.getFieldTypesByMetaName("Nope"); }, "无法找到metaName: Nope ！"},
        {[&] { p.getFieldTypesByMetaName("Tick"); }, "无法找到field类型: metaName=Tick fieldIndex=3 ！"},
        {[&] { p.getFieldCategoriesByMetaName("tick"); }, "无法找到metaName: tick ！"},
        {[&] { p.getFieldType(99, 0); }, "无法找到metaId: 99 ！"},
        {[&] { p.getFieldType(20001, 3); }, "指定的field越界: metaId=20001 fieldIndex=3 ！"},
        {[&] { p.getFieldType(20001, -1); }, "指定的field越界: metaId=20001 fieldIndex=-1 ！"},
        {[&] { p.getFieldType(1, 3); }, "无法找到field类型: metaId=1 fieldIndex=3 ！"},
        {[&] { p.getFieldTypeById(-5, 1); }, "无法找到metaId: -5 ！"},
        {[&] { p.getFieldTypeById(1, 5); }, "无法找到field类型: metaId=1 fieldId=5 ！"},
        {[&] { p.getFieldTypeById(1, 77); }, "无法找到field类型: metaId=1 fieldId=77 ！"},
        {[&] { p.getFieldTypeByName(99, "x", true); }, "无法找到metaId: 99 ！"},
        {[&] { p.getFieldTypeByName(1, "Ghost", false); }, "无法找到field类型: metaId=1 fieldName=Ghost ！"},
        {[&] { p.getFieldTypeByName(1, "flag", false); }, "无法找到field类型: metaId=1 fieldName=flag ！"},
        {[&] { p.getFieldIndex(99, "x", false); }, "无法找到metaId: 99 ！"},
        {[&] { p.getGranularity(99); }, "无法找到metaId: 99 ！"},
        {[&] { p.getGranularityByMetaName("Nope"); }, "无法找到metaName: Nope ！"},
        {[&] { p.getMetaName(99); }, "无法找到metaName: metaId=99 ！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(thrownText(c.call), c.text);
    }
}

TEST_F(XmlTemplateParserTest, NumericAndUniformSets)
{
    // A meta with no fields satisfies both questions, as nothing contradicts either. A lone vInt
    // field satisfies neither, so uniform asks for more than equal categories. An undefined id is
    // in neither set, so false can mean unsuitable fields or no such meta.
    const struct
    {
        int metaId;
        bool numeric;
        bool uniform;
    } cases[] = {
        {33, true, true}, // one double field
        {20001, true, false}, // double and int
        {30, false, false}, // one vInt field
        {31, true, true}, // no fields
        {32, false, true}, // strings only
        {10007, false, false}, {1, false, false}, // the unknown field type is skipped, the string counts
        {4242, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.metaId);
        EXPECT_EQ(m_parser.isNumericMeta(c.metaId), c.numeric);
        EXPECT_EQ(m_parser.isUniformMeta(c.metaId), c.uniform);
    }
}

TEST_F(XmlTemplateParserTest, LaterParseReplacesMapsButKeepsSetMembers)
{
    // A string needs no unit, and a vInt without a precision gets 10.
    const char *text = "<MarketData><DataTypes><DataType id='1' category='string'/>"
                       "<DataType id='1' category='vInt' unit='3'/></DataTypes>"
                       "<Structs><Struct id='33' name='Other' granularity='1'>"
                       "<Fields><Field type='1' id='1'>v</Field></Fields></Struct></Structs></MarketData>";
    ASSERT_TRUE(m_parser.parse(text));
    // A later DataType with the same id replaces the earlier one.
    EXPECT_EQ(m_parser.getDataTypes(), (std::vector<DataType> {{1, 17, 10, 3}}));
    EXPECT_EQ(m_parser.getMetaIds(), (std::vector<int> {33}));
    // The new meta 33 has one vInt field, which alone would not be numeric, and 20001 is gone from
    // the maps. Both still answer true because the numeric set keeps its earlier members, so a
    // true answer does not prove that the meta is still defined.
    EXPECT_TRUE(m_parser.isNumericMeta(33));
    EXPECT_TRUE(m_parser.isNumericMeta(20001));
}

TEST(XmlTemplateParserLoadTest, MalformedDefinitionsChangeNothing)
{
    const char *good = "<MarketData><DataTypes><DataType id='1' category='int' unit='1'/></DataTypes>"
                       "<Structs><Struct id='5' name='S' granularity='1'><Fields>"
                       "<Field type='1' id='1'>f</Field></Fields></Struct></Structs></MarketData>";
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so the range has to be checked before
    // narrowing. The field rows define no DataType 1, which is no error by itself; the absent type
    // attribute or the absent text is what fails them.
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"syntax error", "<MarketData><DataTypes></MarketData>"},
        {"letters in an id",
         "<MarketData><DataTypes><DataType id='x1' category='int' unit='1'/></DataTypes>"
         "</MarketData>"},
        {"blank in a unit",
         "<MarketData><DataTypes><DataType id='1' category='int' unit=' 1'/></DataTypes>"
         "</MarketData>"},
        {"id beyond 32 bits",
         "<MarketData><DataTypes><DataType id='4294967297' category='int' unit='1'/>"
         "</DataTypes></MarketData>"},
        {"capital category",
         "<MarketData><DataTypes><DataType id='1' category='Int' unit='1'/></DataTypes>"
         "</MarketData>"},
        {"no category", "<MarketData><DataTypes><DataType id='1' unit='1'/></DataTypes></MarketData>"},
        {"double without precision",
         "<MarketData><DataTypes><DataType id='1' category='double' unit='1'/>"
         "</DataTypes></MarketData>"},
        {"int without unit",
         "<MarketData><DataTypes><DataType id='1' category='int'/></DataTypes>"
         "</MarketData>"},
        {"struct without name",
         "<MarketData><Structs><Struct id='9' granularity='1'/></Structs></MarketData>"},
        {"struct without granularity",
         "<MarketData><Structs><Struct id='9' name='n'/></Structs></MarketData>"},
        {"decimal granularity",
         "<MarketData><Structs><Struct id='9' name='n' granularity='1.5'/></Structs>"
         "</MarketData>"},
        {"field without type",
         "<MarketData><Structs><Struct id='9' name='n' granularity='1'><Fields>"
         "<Field id='1'>f</Field></Fields></Struct></Structs></MarketData>"},
        {"field without text",
         "<MarketData><Structs><Struct id='9' name='n' granularity='1'><Fields>"
         "<Field id='1' type='1'></Field></Fields></Struct></Structs></MarketData>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first round shows that a failure does not set the loaded flag. The second shows that
        // parse must not touch the definitions it holds before the whole text has passed.
        XmlTemplateParser parser;
        EXPECT_FALSE(parser.parse(c.text));
        EXPECT_FALSE(parser.isLoaded());
        ASSERT_TRUE(parser.parse(good));
        // A bad definition after a good one leaves the good one in place.
        EXPECT_FALSE(parser.parse(c.text));
        EXPECT_TRUE(parser.isLoaded());
        EXPECT_EQ(parser.getFieldType(5, 0), (DataType {1, 1, 0, 1}));
        EXPECT_EQ(parser.getDataTypes().size(), 1u);
    }
}

// TinyXML steps over a multi-byte character as a whole, even past the end of
// the text. Each text here stops inside a character and is followed, behind
// its terminator, by bytes that would complete the document: a parser that
// reads on past the terminator accepts it.
TEST(XmlTemplateParserLoadTest, TextEndingInsideACharacterIsRefused)
{
    // The arrays keep the bytes behind the embedded terminator; a std::string made from the
    // literal would end at it and drop them. 0xC6 announces two bytes, so stepping over both
    // swallows the terminator and lands on the closing tag. 0xE6 announces three and 0xF0 four,
    // hence the x and xy before the tag.
    static const char kTwoBytes[] = "<?xml version='1.0' encoding='UTF-8'?><MarketData>\xC6\0</MarketData>";
    static const char kThreeBytes[] = "<?xml version='1.0' encoding='UTF-8'?><MarketData>\xE6\0x</MarketData>";
    static const char kFourBytes[] = "<?xml version='1.0'?><MarketData>a\xF0\0xy</MarketData>";
    for (const char *text : {kTwoBytes, kThreeBytes, kFourBytes}) {
        SCOPED_TRACE(text);
        XmlTemplateParser parser;
        EXPECT_FALSE(parser.parse(text));
        EXPECT_FALSE(parser.isLoaded());
    }
    // The same characters inside a document are fine.
    XmlTemplateParser parser;
    // 0xC6 0xD6 is not valid UTF-8, since 0xD6 is no continuation byte, yet it passes: what counts
    // here is that a character ends inside the text, not that it is well formed.
    EXPECT_TRUE(parser.parse("<MarketData>\xC6\xD6\xE6\x97\xA5</MarketData>\n"));
}

using XmlTemplateParserFileTest = kxtest::TempDirTest;

// The file is read as TinyXML's file loading reads it: line ends of any kind
// become LF, so no name keeps a CR; a file that ends inside a
// character is refused like such a text.
TEST_F(XmlTemplateParserFileTest, LoadsFilesWithAnyLineEndsAndRefusesACutCharacter)
{
    // The breaks fall inside the name attribute and inside the field text, so the line end under
    // test lands in both. The attribute keeps it as a single LF, even for CR LF, while the field
    // text turns it into a blank.
    const QByteArray lines[] = {"<MarketData><Structs>", "<Struct id='7' name='a", "b' granularity='1'>",
                                "<Fields><Field type='1' id='1'>f", "g</Field></Fields></Struct>",
                                "</Structs></MarketData>"};
    for (const char *lineEnd : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(lineEnd));
        QByteArray text;
        for (const QByteArray &line : lines)
            text += line + lineEnd;
        const QString path = filePath("defs.xml");
        ASSERT_TRUE(kxtest::writeFile(path, text));
        XmlTemplateParser parser;
        parser.loadFile(path.toStdString());
        EXPECT_EQ(parser.getMetaName(7), "a\nb");
        EXPECT_EQ(parser.getFieldNames(7), (std::vector<std::string> {"f g"})); // blanks condensed
    }

    const QString cut = filePath("cut.xml");
    // The root element is complete, so the refusal comes from the trailing bytes alone: 0xE6
    // announces three bytes and two are present.
    ASSERT_TRUE(kxtest::writeFile(cut, "<?xml version='1.0' encoding='UTF-8'?><MarketData/>\xE6\x97"));
    XmlTemplateParser parser;
    EXPECT_THROW(parser.loadFile(cut.toStdString()), kxexception::KxException);
    EXPECT_FALSE(parser.isLoaded());
}

TEST(XmlTemplateParserLoadTest, SignsAndMissingSectionsAreAccepted)
{
    // A leading UTF-8 byte order mark is accepted, and numbers may carry a sign: '+3' becomes 3
    // and '-2' stays negative. Leaving out Structs is no error and gives no metas.
    XmlTemplateParser parser;
    ASSERT_TRUE(
        parser.parse("\xEF\xBB\xBF<MarketData><DataTypes><DataType id='+3' category='double' unit='-2' "
                     "precision='4'/></DataTypes></MarketData>"));
    EXPECT_EQ(parser.getDataTypes(), (std::vector<DataType> {{3, 2, 4, -2}}));
    EXPECT_TRUE(parser.getMetaIds().empty());

    // Definitions under another root name are not picked up, but the text still parses. isLoaded
    // therefore tells of a successful parse, not of any content.
    XmlTemplateParser other;
    ASSERT_TRUE(
        other.parse("<Root><DataTypes><DataType id='1' category='int' unit='1'/></DataTypes></Root>"));
    EXPECT_TRUE(other.isLoaded());
    EXPECT_TRUE(other.getDataTypes().empty());
    EXPECT_TRUE(other.getStructs().empty());
}

TEST(XmlTemplateParserLoadTest, LoadFileThrowsItsTexts)
{
    XmlTemplateParser parser;
    EXPECT_EQ(thrownText([&] { parser.loadFile(""); }), "传入的文件地址为空，无法读取!");
    EXPECT_EQ(thrownText([&] { parser.loadFile(KX_TEST_DATA_DIR "/missing.xml"); }), "解析XML文件失败!");
    EXPECT_FALSE(parser.isLoaded());
    parser.loadFile(KX_TEST_DATA_DIR "/templates.xml");
    EXPECT_TRUE(parser.isLoaded());
    EXPECT_EQ(parser.getMetaName(10007), "Sector");
}

// One DataType and one Struct with a two-byte name and one field with a
// one-byte name; bytes from Python's struct module.
const unsigned char kSmallFormBigEndian[]
    = {0x31, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00,
       0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
       0x07, 0x00, 0x00, 0x00, 0x02, 0x61, 0x62, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00,
       0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x78, 0x00, 0x00, 0x00, 0x05};
// The same definitions with the low byte of each integer first and another leading byte.
// readBinary is not told the byte order by its caller, so it has to find it out from the form.
const unsigned char kSmallFormHostOrder[]
    = {0x30, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,
       0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
       0x00, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62, 0x3C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
       0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78, 0x05, 0x00, 0x00, 0x00};

// Describes the same definitions as the two byte tables, so a change to one has to be made in all
// three.
const char *kSmallXml = "<MarketData><DataTypes><DataType id='5' category='double' unit='1' precision='2'/>"
                        "</DataTypes><Structs><Struct id='7' name='ab' granularity='60'><Fields>"
                        "<Field type='5' id='3'>x</Field></Fields></Struct></Structs></MarketData>";

TEST(XmlTemplateParserBinaryTest, WritesTheSmallFormByteForByte)
{
    XmlTemplateParser parser;
    ASSERT_TRUE(parser.parse(kSmallXml));
    int size = 0;
    // The caller owns the returned array, and unique_ptr<char[]> frees it with delete[]. Its
    // length comes back through size.
    std::unique_ptr<char[]> form(parser.writeBinary(size));
    ASSERT_EQ(size, 56);
    EXPECT_EQ(std::vector<unsigned char>(form.get(), form.get() + size),
              std::vector<unsigned char>(std::begin(kSmallFormBigEndian), std::end(kSmallFormBigEndian)));
}

TEST(XmlTemplateParserBinaryTest, ReadsEitherByteOrder)
{
    for (const unsigned char *form : {kSmallFormBigEndian, kSmallFormHostOrder}) {
        SCOPED_TRACE(form[0]);
        XmlTemplateParser parser;
        ASSERT_TRUE(parser.readBinary(reinterpret_cast<const char *>(form), 56));
        EXPECT_TRUE(parser.isLoaded());
        EXPECT_EQ(parser.getDataTypes(), (std::vector<DataType> {{5, 2, 2, 1}}));
        EXPECT_EQ(parser.getMetaName(7), "ab");
        EXPECT_EQ(parser.getGranularity(7), 60);
        EXPECT_EQ(parser.getFieldNames(7), (std::vector<std::string> {"x"}));
        EXPECT_EQ(parser.getFieldTypeById(7, 3), (DataType {5, 2, 2, 1}));
        EXPECT_TRUE(parser.isNumericMeta(7));
    }
}

TEST(XmlTemplateParserBinaryTest, RoundTripMergesById)
{
    XmlTemplateParser source;
    ASSERT_TRUE(source.parse(fixtureText().c_str()));
    int size = 0;
    std::unique_ptr<char[]> form(source.writeBinary(size));

    XmlTemplateParser target;
    ASSERT_TRUE(target.parse(kSmallXml));
    // Meta 7 is not in the form and keeps its field of type 5, but type 5 itself is overwritten,
    // so the lookup goes from category 2 to 18. A merge can thus change the answers for metas it
    // does not bring along.
    ASSERT_TRUE(target.readBinary(form.get(), size));
    // The small definitions' DataType 5 is replaced, meta 7 stays beside the
    // fixture's metas.
    EXPECT_EQ(target.getFieldTypeById(7, 3), (DataType {5, 18, 10, 1}));
    EXPECT_EQ(target.getMetaIds(), (std::vector<int> {1, 7, 30, 31, 32, 33, 10007, 20001}));
    EXPECT_EQ(target.getStructs()[0].getFieldTypes(), source.getStructs()[0].getFieldTypes());
    EXPECT_EQ(target.getFieldNames(10007), source.getFieldNames(10007));
    // The lists are equal because the target's sole DataType had an id that the fixture defines
    // too; with another id it would have stayed as an extra entry.
    EXPECT_EQ(target.getDataTypes(), source.getDataTypes());
    EXPECT_TRUE(target.isUniformMeta(32));
}

TEST(XmlTemplateParserBinaryTest, TruncatedOrLyingFormsChangeNothing)
{
    std::vector<char> form(std::begin(kSmallFormBigEndian), std::end(kSmallFormBigEndian));
    // Every cut of the form is refused without reading past the cut: the
    // copy ends exactly at the cut, so a sanitizer sees any overrun.
    for (size_t cut = 0; cut < form.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::unique_ptr<char[]> piece(new char[cut == 0 ? 1 : cut]);
        std::copy(form.begin(), form.begin() + cut, piece.get());
        XmlTemplateParser parser;
        EXPECT_FALSE(parser.readBinary(piece.get(), static_cast<int>(cut)));
        EXPECT_FALSE(parser.isLoaded());
        EXPECT_TRUE(parser.getDataTypes().empty());
    }

    // Offsets count into the big-endian form, and the four bytes overwrite one integer. 2^31 is
    // negative as a signed 32-bit number, 0x40 is 64 and so more than the 56 bytes of the form,
    // and a field count of 2 asks for a field behind the last byte.
    const struct
    {
        size_t offset;
        std::vector<unsigned char> bytes;
    } lies[] = {
        {1, {0x80, 0x00, 0x00, 0x00}}, // DataType count 2^31
        {21, {0x7F, 0xFF, 0xFF, 0xFF}}, // Struct count
        {29, {0x00, 0x00, 0x00, 0x40}}, // name length beyond the form
        {29, {0xFF, 0xFF, 0xFF, 0xFF}}, // negative name length
        {39, {0x80, 0x00, 0x00, 0x00}}, // field count 2^31
        {39, {0x00, 0x00, 0x00, 0x02}}, // one field more than present
    };
    for (const auto &lie : lies) {
        SCOPED_TRACE(lie.offset);
        std::vector<char> bad = form;
        std::copy(lie.bytes.begin(), lie.bytes.end(), bad.begin() + lie.offset);
        XmlTemplateParser parser;
        // The parser starts with a definition of its own. In the rows from offset 21 on, DataType
        // 5 stands intact before the altered bytes and still must not appear, so readBinary may
        // merge only after it has accepted the whole form.
        ASSERT_TRUE(parser.parse("<MarketData><DataTypes><DataType id='9' category='string'/></DataTypes>"
                                 "</MarketData>"));
        EXPECT_FALSE(parser.readBinary(bad.data(), static_cast<int>(bad.size())));
        EXPECT_EQ(parser.getDataTypes(), (std::vector<DataType> {{9, 3, 10, -1}}));
        EXPECT_TRUE(parser.getMetaIds().empty());
    }
}

} // namespace

namespace {

TEST(ShippedDataDefTest, DefinesTheMetasTheClientAsksFor)
{
    XmlTemplateParser parser;
    // This reads the real runtime configuration, so an edit to DataDef.xml alone can fail the
    // test.
    parser.loadFile(KX_RUNTIME_DIR "/config/DataDef.xml");
    const struct
    {
        int metaId;
        int fieldId;
        int category;
    } fields[] = {
        {20001, 1, 2},  {20001, 2, 2},  {20001, 3, 2}, {20001, 6, 2},  {20001, 7, 2},  {20002, 1, 3},
        {20002, 2, 3},  {20003, 1, 1},  {10007, 1, 3}, {10007, 2, 19}, {10007, 3, 19}, {10006, 1, 3},
        {10006, 2, 19}, {10006, 3, 19}, {10006, 4, 1}, {1, 1, 2},      {2, 1, 2},      {5, 1, 18},
        {5, 2, 17},     {6, 1, 18},     {6, 2, 17},    {84, 1, 2},     {84, 2, 1},     {84, 3, 1},
        {10002, 9, 2},  {10002, 2, 2},  {10002, 7, 2}, {10002, 6, 2},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(std::to_string(f.metaId) + "/" + std::to_string(f.fieldId));
        // A wrong category is reported and the loop goes on; a missing meta or field makes the
        // lookup throw, which ends the test at that row.
        EXPECT_EQ(parser.getFieldTypeById(f.metaId, f.fieldId).category, f.category);
    }
    // Every field resolves to a DataType and no meta repeats a field id.
    for (const StructDef &def : parser.getStructs()) {
        SCOPED_TRACE(def.getId());
        // getFieldTypes throws on a field it cannot resolve, so the call itself is the main check;
        // the size would reveal a field left out.
        EXPECT_EQ(parser.getFieldTypes(def.getId()).size(), static_cast<size_t>(def.fieldCount()));
        // Sorting a copy brings equal ids side by side for adjacent_find. With a repeated id
        // getFieldTypeById could answer for just one of the two fields, and the other would be out
        // of reach by id.
        std::vector<int> ids = def.getFieldIds();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    }
    EXPECT_EQ(parser.getGranularity(10001), 86400);
}

} // namespace
