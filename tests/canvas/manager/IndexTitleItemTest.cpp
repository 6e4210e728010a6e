/*
 * Builds title items from titles and checks the three things they provide: a formatter chosen by
 * the format code, the formatted text of a value and the colour id for its sign. The number of
 * decimals for prices comes from a function set on the class, so it is shared by all items, and
 * the fixture removes it after each test.
 */
#include "canvas/manager/IndexTitleItem.h"

#include <gtest/gtest.h>

using namespace canvas::manager;

namespace {

int threeDecimals()
{
    return 3;
}

class IndexTitleItemTest : public testing::Test
{
protected:
    void TearDown() override { IndexTitleItem::setPrecisionSource(nullptr); }

    static IndexTitleItem itemOf(const IndexTitle &title)
    {
        IndexTitleItem item;
        item.assign(title);
        return item;
    }
};

TEST_F(IndexTitleItemTest, AssignTakesTheTextAndTheFormatterOfTheFormatCode)
{
    IndexTitle title;
    title.txt = "成交量";
    title.fields = {4};
    struct Case
    {
        int format;
        utils::ValueFormatter formatter;
    };
    // Codes 0, 2 and 3 have formatters of their own; 1 and the unlisted 7 both get the automatic
    // one.
    const Case cases[] = {
        {0, utils::formatWithUnit},     {2, utils::formatPercent},      {3, utils::formatGrowthPercent},
        {1, utils::formatWithUnitAuto}, {7, utils::formatWithUnitAuto},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        title.format = c.format;
        const IndexTitleItem item = itemOf(title);
        EXPECT_EQ(item.formatter, c.formatter);
        EXPECT_EQ(item.text(), QString::fromUtf8("成交量"));
        EXPECT_EQ(item.fields, title.fields);
    }
}

TEST_F(IndexTitleItemTest, FormatsPricesWithTheCurrentPrecisionAndAppendsTheTag)
{
    IndexTitle title;
    title.format = 0;
    title.dgital = 2;
    title.tag = "%";
    EXPECT_EQ(itemOf(title).formatValue(12.34), QStringLiteral("12.34%"));

    title.tag.clear();
    title.flag = 2;
    // With flag 2 and no precision source, two decimals are used. Once the source is set, the same
    // title shows three.
    EXPECT_EQ(itemOf(title).formatValue(10.5), QStringLiteral("10.50"));
    IndexTitleItem::setPrecisionSource(threeDecimals);
    EXPECT_EQ(itemOf(title).formatValue(10.5), QStringLiteral("10.500"));

    title.flag = 0;
    title.price = 1;
    // A title with a price also follows the source: its "dgital" is still 2, yet three decimals
    // appear.
    EXPECT_EQ(itemOf(title).formatValue(10.5), QStringLiteral("10.500"));

    title.price = 0;
    title.format = 2;
    title.dgital = 1;
    EXPECT_EQ(itemOf(title).formatValue(0.125), QStringLiteral("12.5%"));
}

TEST_F(IndexTitleItemTest, ColoursByTheSignOfTheValueOrOfItsDifference)
{
    IndexTitle title;
    title.clr = {15, 16, 14};
    struct Case
    {
        int flag;
        double value;
        double reference;
        int colour;
    };
    // The colours stand in the order negative, zero, positive. With flag 2 the difference from the
    // reference decides: 9.5 - 10 is negative and gives 15. With flag 0 the reference is ignored,
    // so 10.5 against 11 still gives 14. Amounts as small as 0.0000005 count as zero.
    const Case cases[] = {
        {2, 10.5, 10.0, 14}, {2, 9.5, 10.0, 15}, {2, 10.0000005, 10.0, 16},
        {0, 10.5, 11.0, 14}, {0, -0.5, 0.0, 15}, {0, 1e-7, 5.0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        title.flag = c.flag;
        EXPECT_EQ(itemOf(title).valueColorId(c.value, c.reference), c.colour);
    }
    // A title made in code without colours takes the default sign colours.
    IndexTitleItem bare;
    EXPECT_EQ(bare.valueColorId(-1.0, 0.0), 5);
    EXPECT_EQ(bare.valueColorId(0.0, 0.0), 6);
    EXPECT_EQ(bare.valueColorId(1.0, 0.0), 4);
}

} // namespace
