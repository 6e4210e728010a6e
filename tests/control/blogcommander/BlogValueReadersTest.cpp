/*
 * Tests the readers that turn an XML attribute or element into a number, flag, decimal or text.
 * Each value is put into an Item twice, as attribute a and as element e, so that the attr and the
 * text reader of one kind can be held against the same expectation. For numbers and flags the
 * default stands in for a value that is absent or empty, while text that cannot be read gives 0 or
 * false and not the default. Strings differ in one point: an empty element is an empty text.
 */
#include "control/blogcommander/BlogValueReaders.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include "support/FloatCompare.h"

using namespace client2::control::blogcommander;

namespace {

// The item <item a="value"/> (no attribute when value is null) and
// <item><e>value</e></item> (no child when value is null).
struct Item
{
    // The value goes into the XML as it stands, so markup characters must already be escaped, as
    // in &amp;. The check is an EXPECT because the ASSERT macros return from the function, which
    // gtest does not support in a constructor.
    explicit Item(const char *value)
    {
        QByteArray xml = "<item";
        if (value)
            xml += QByteArray(" a=\"") + value + "\"";
        xml += ">";
        if (value)
            xml += QByteArray("<e>") + value + "</e>";
        xml += "</item>";
        EXPECT_TRUE(document.setContent(xml));
    }
    QDomAttr attr() const { return attrOf(document.documentElement(), "a"); }
    QDomElement element() const { return childOf(document.documentElement(), "e"); }

    QDomDocument document;
};

TEST(BlogValueReadersTest, IntegersTakeTheDefaultOnlyWhenNothingIsThere)
{
    struct Case
    {
        const char *value;
        qint32 defaultValue;
        qint32 expected;
    };
    // 12.5 is not cut to 12, 0x1A is not read as hexadecimal, and 99999999999, beyond the 32-bit
    // range, does not stop at 2147483647: all three are failed reads and give 0, even though the
    // default is -1.
    const Case cases[] = {
        {nullptr, -1, -1}, {"", -1, -1},           {"42", -1, 42},
        {"-7", 0, -7},     {"abc", -1, 0},         {"12.5", -1, 0},
        {"0x1A", -1, 0},   {"99999999999", -1, 0}, {"2147483647", 0, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        const Item item(c.value);
        EXPECT_EQ(attrToInt(item.attr(), c.defaultValue), c.expected);
        EXPECT_EQ(textToInt(item.element(), c.defaultValue), c.expected);
    }
}

TEST(BlogValueReadersTest, FlagsAreNumbersThatAreNotZero)
{
    struct Case
    {
        const char *value;
        bool defaultValue;
        bool expected;
    };
    // The rows with true as default and false as result show that 0 and unreadable words override
    // the default.
    const Case cases[] = {
        {nullptr, false, false}, {nullptr, true, true}, {"", true, true},
        {"1", false, true},      {"0", true, false},    {"-3", false, true},
        {"2", false, true},      {"true", true, false}, {"yes", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        const Item item(c.value);
        EXPECT_EQ(attrToBool(item.attr(), c.defaultValue), c.expected);
        EXPECT_EQ(textToBool(item.element(), c.defaultValue), c.expected);
    }
}

TEST(BlogValueReadersTest, DecimalsKeepTheirFraction)
{
    struct Case
    {
        const char *value;
        double defaultValue;
        double expected;
    };
    const Case cases[] = {
        {nullptr, 3.5, 3.5}, {"", 3.5, 3.5},     {"12.5", 0, 12.5}, {"12", 0, 12.0},
        {"-0.75", 0, -0.75}, {"1e3", 0, 1000.0}, {"abc", 3.5, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        const Item item(c.value);
        EXPECT_NEARLY(c.expected, attrToDouble(item.attr(), c.defaultValue));
        EXPECT_NEARLY(c.expected, textToDouble(item.element(), c.defaultValue));
    }
}

TEST(BlogValueReadersTest, AnEmptyElementIsAnEmptyTextButAnEmptyAttributeTheDefault)
{
    const Item missing(nullptr);
    EXPECT_EQ(attrToString(missing.attr(), "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(textToString(missing.element(), QStringLiteral("dflt")), QStringLiteral("dflt"));

    const Item empty("");
    EXPECT_EQ(attrToString(empty.attr(), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(textToString(empty.element(), "dflt"), QString(""));
    // QString() and QString("") compare equal, so only isNull tells an empty text from a null one.
    EXPECT_FALSE(textToString(empty.element(), "dflt").isNull());

    const Item chinese("\xE5\xBE\xAE\xE5\x8D\x9A &amp; x");
    EXPECT_EQ(attrToString(chinese.attr(), ""), QString::fromUtf8("微博 & x"));
    EXPECT_EQ(textToString(chinese.element(), ""), QString::fromUtf8("微博 & x"));
}

TEST(BlogValueReadersTest, AnElementsTextIsTheTextOfAllItHolds)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QByteArray("<item><e>one <b>two</b> three</e></item>")));
    const QDomElement e = childOf(document.documentElement(), "e");
    EXPECT_EQ(textToString(e, ""), QStringLiteral("one two three"));
    // The joined text is there but is no number, hence 0 and not the default -1.
    EXPECT_EQ(textToInt(e, -1), 0);
}

} // namespace
