/*
 * Checks how typed values travel between C++ variables and the attributes of a QDomElement:
 * integers, doubles, texts, comma-joined lists and lists of integer pairs. The read tests start
 * from variables with known contents, so a value that was left alone can be told from one that was
 * overwritten. The last test writes first and then reads the same element back, which ties the two
 * text forms together.
 */
#include "canvas/manager/AttributeHelpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

using namespace canvas::manager;

namespace {

class AttributeHelpersTest : public testing::Test
{
protected:
    // The element is never appended to the document. QDom nodes are handles onto shared data, so
    // returning it by value hands over the same node, attribute included.
    QDomElement elementWith(const QString &name, const QString &value)
    {
        QDomElement element = m_document.createElement(QStringLiteral("item"));
        element.setAttribute(name, value);
        return element;
    }

    QDomDocument m_document;
};

TEST_F(AttributeHelpersTest, IntegersAreHexadecimalOnlyWhenTheyHoldAnX)
{
    struct Case
    {
        const char *text;
        int value;
    };
    // Without an x the text is read as decimal, so "1A" and "ff" fail and give 0 instead of 26 and
    // 255. An x alone is not enough either: "x1A" gives 0 because its leading zero is lacking.
    const Case cases[] = {
        {"0x1A", 26}, {"0X1a", 26}, {"x1A", 0}, {"1A", 0}, {"-7", -7},
        {"12", 12},   {"abc", 0},   {"x", 0},   {"ff", 0}, {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is not among the expected values, so text that cannot be read, the empty one
        // included, must actively store 0 to pass.
        int value = 99;
        readIntAttribute(elementWith(QStringLiteral("n"), QString::fromUtf8(c.text)), "n", value);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(AttributeHelpersTest, AbsentAttributesAndEmptyListsLeaveTheValue)
{
    // "empty" exists with no text, while "missing" is not on the element at all. Lists treat an
    // empty attribute like an absent one; scalars do not.
    const QDomElement element = elementWith(QStringLiteral("empty"), QString());
    int number = 5;
    double real = 2.5;
    std::string text = "kept";
    std::vector<int> ints {1};
    std::vector<double> reals {1.5};
    std::vector<std::string> texts {"x"};
    std::vector<std::pair<int, int>> pairs {{1, 2}};
    readIntAttribute(element, "missing", number);
    readDoubleAttribute(element, "missing", real);
    readStringAttribute(element, "missing", text);
    readIntListAttribute(element, "empty", ints);
    readDoubleListAttribute(element, "empty", reals);
    readStringListAttribute(element, "empty", texts);
    readIntPairListAttribute(element, "empty", pairs);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(ints, std::vector<int> {1});
    EXPECT_EQ(reals, std::vector<double> {1.5});
    EXPECT_EQ(texts, std::vector<std::string> {"x"});
    // The outer parentheses keep the commas in the type and in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>> {{1, 2}}));

    // Present but empty scalars are read: a text becomes empty.
    readStringAttribute(element, "empty", text);
    EXPECT_EQ(text, "");
}

TEST_F(AttributeHelpersTest, ListsAreReadFromCommaJoinedValues)
{
    std::vector<int> ints;
    readIntListAttribute(elementWith(QStringLiteral("v"), QStringLiteral("1,,-2")), "v", ints);
    // An empty item keeps its place and reads as 0, so later entries do not shift.
    EXPECT_EQ(ints, (std::vector<int> {1, 0, -2}));

    std::vector<std::string> texts;
    readStringListAttribute(elementWith(QStringLiteral("v"), QStringLiteral("a,,宋体")), "v", texts);
    EXPECT_EQ(texts, (std::vector<std::string> {"a", "", "宋体"}));

    double real = 1;
    readDoubleAttribute(elementWith(QStringLiteral("v"), QStringLiteral("abc")), "v", real);
    // Text that is no number still overwrites: the 1 becomes 0, whereas an absent attribute would
    // have kept it.
    EXPECT_EQ(real, 0.0);

    // An odd count of numbers gives no pairs at all.
    std::vector<std::pair<int, int>> pairs {{9, 9}};
    // The list starts with {9, 9} to show that it is cleared here, not left as it was.
    readIntPairListAttribute(elementWith(QStringLiteral("v"), QStringLiteral("1,2,3")), "v", pairs);
    EXPECT_TRUE(pairs.empty());
    readIntPairListAttribute(elementWith(QStringLiteral("v"), QStringLiteral("1,2,3,4")), "v", pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>> {{1, 2}, {3, 4}}));
}

TEST_F(AttributeHelpersTest, WrittenValuesReadBackAndReplaceEarlierOnes)
{
    QDomElement element = m_document.createElement(QStringLiteral("item"));
    writeIntAttribute(element, "n", 3);
    writeIntAttribute(element, "n", -12);
    writeStringAttribute(element, "family", "宋体");
    writeIntListAttribute(element, "ints", {1, 2, 3});
    writeDoubleListAttribute(element, "reals", {0.1, 2});
    writeStringListAttribute(element, "texts", {"a", "b"});

    EXPECT_EQ(element.attribute(QStringLiteral("n")), QStringLiteral("-12"));
    // Doubles are written with up to 17 significant digits, enough for 0.1 to read back as the
    // identical double. The exact comparison of the reals below depends on that.
    EXPECT_EQ(element.attribute(QStringLiteral("reals")), QStringLiteral("0.10000000000000001,2"));
    EXPECT_EQ(element.attribute(QStringLiteral("texts")), QStringLiteral("a,b"));

    std::string family;
    readStringAttribute(element, "family", family);
    EXPECT_EQ(family, "宋体");
    std::vector<int> ints;
    readIntListAttribute(element, "ints", ints);
    EXPECT_EQ(ints, (std::vector<int> {1, 2, 3}));
    std::vector<double> reals;
    readDoubleListAttribute(element, "reals", reals);
    EXPECT_EQ(reals, (std::vector<double> {0.1, 2}));
}

} // namespace
