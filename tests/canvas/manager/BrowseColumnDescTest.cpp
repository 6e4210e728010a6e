/*
 * Checks how a column description is filled from the attributes of a browse element, what it holds
 * when attributes are left out, and which request columns it reports. The XML tests go through
 * readColumn, which parses the text and hands the root element to fromXml; the last test uses the
 * constructor alone and then changes fields directly.
 */
#include "canvas/manager/BrowseColumnDesc.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

using namespace canvas::manager;

namespace {

// EXPECT is used because ASSERT needs a function returning void. After a failed parse the test is
// marked failed, but fromXml still runs, on a null element.
BrowseColumnDesc readColumn(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    BrowseColumnDesc column(0, "", 0, 0, 0);
    column.fromXml(document.documentElement());
    return column;
}

TEST(BrowseColumnDescTest, ReadsABrowseElement)
{
    // No QString::arg runs on this text, so the %1% and %2% marks in exprs reach the column
    // unchanged.
    const BrowseColumnDesc column = readColumn(QString::fromUtf8(
        "<browse id='12' name='涨幅' width='70' align='0x82' type='3' exprs='(%1%-%2%)/%2%,%1%' lreserved='2'"
        " requestcol='4' clr='0' digital='3' authority='l2' format='2' fields='1,2,3,4|5,6'"
        " data='20001,1|1,1' dataindex='0|1'/>"));
    EXPECT_EQ(column.id, 12);
    EXPECT_EQ(column.name, "涨幅");
    EXPECT_EQ(column.width, 70);
    EXPECT_EQ(column.align, 0x82);
    EXPECT_EQ(column.type, 3);
    EXPECT_EQ(column.exprs, (std::vector<std::string> {"(%1%-%2%)/%2%", "%1%"}));
    EXPECT_EQ(column.lreserved, 2);
    EXPECT_EQ(column.requestcol, 4);
    EXPECT_EQ(column.clr, 0);
    EXPECT_EQ(column.digital, 3);
    EXPECT_EQ(column.authority, "l2");
    EXPECT_EQ(column.formatter, utils::formatPercent);
    // Bars separate groups and commas separate numbers, which fields then takes two by two:
    // "1,2,3,4|5,6" gives {1,2},{3,4} and then {5,6}. data and dataindex split the same way but
    // keep single numbers.
    EXPECT_EQ(column.fields, (std::vector<std::vector<IntPair>> {{{1, 2}, {3, 4}}, {{5, 6}}}));
    EXPECT_EQ(column.data, (std::vector<std::vector<int>> {{20001, 1}, {1, 1}}));
    EXPECT_EQ(column.dataindex, (std::vector<std::vector<int>> {{0}, {1}}));
}

TEST(BrowseColumnDescTest, DefaultsOfAnElementThatSaysLittle)
{
    const BrowseColumnDesc column = readColumn(QStringLiteral("<browse id='3' data='1,2|3'/>"));
    // Reading an element without exprs leaves one empty expression, not an empty list; a column
    // that was only constructed has none.
    EXPECT_EQ(column.exprs, (std::vector<std::string> {""}));
    // With no dataindex of its own, the column takes over the groups of data.
    EXPECT_EQ(column.dataindex, (std::vector<std::vector<int>> {{1, 2}, {3}}));
    EXPECT_EQ(column.formatter, utils::formatWithUnit);
    EXPECT_EQ(column.clr, 1);
    EXPECT_EQ(column.lreserved, 5);
    EXPECT_EQ(column.requestcol, -1);
    EXPECT_EQ(column.digital, 2);

    struct Case
    {
        const char *format;
        utils::ValueFormatter formatter;
    };
    // 9 stands for a number without a formatter of its own and falls to the same one as 1. A
    // missing format acts like 0 instead.
    const Case cases[] = {
        {"0", utils::formatWithUnit},     {"2", utils::formatPercent},      {"3", utils::formatGrowthPercent},
        {"1", utils::formatWithUnitAuto}, {"9", utils::formatWithUnitAuto},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(readColumn(QStringLiteral("<browse format='%1'/>").arg(QLatin1String(c.format))).formatter,
                  c.formatter);
    }
}

TEST(BrowseColumnDescTest, ColumnsBuiltInCodeAndTheirRequests)
{
    BrowseColumnDesc column(7, "代码", 60, 0x81, 1);
    EXPECT_EQ(column.id, 7);
    EXPECT_EQ(column.name, "代码");
    EXPECT_EQ(column.width, 60);
    EXPECT_EQ(column.align, 0x81);
    EXPECT_EQ(column.type, 1);
    EXPECT_TRUE(column.exprs.empty());
    // requestcol is still -1 and is listed all the same, so callers must expect -1 among the
    // results.
    EXPECT_EQ(column.requestColumns(), (std::vector<int> {-1}));
    column.linked = {2, 7};
    // Linked columns come first in their own order, and requestcol is always last.
    EXPECT_EQ(column.requestColumns(), (std::vector<int> {2, 7, -1}));
    column.requestcol = 9;
    EXPECT_EQ(column.requestColumns(), (std::vector<int> {2, 7, 9}));
    EXPECT_EQ(column.requestCol(), 9);
}

} // namespace
