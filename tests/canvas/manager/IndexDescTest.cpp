/*
 * Reads index definitions from XML text and checks the attributes, the titles, the drawer, the
 * per-line aggregation functions and the flags derived from them. Each test passes its XML through
 * readDesc, which hands the root element to fromXml, and then looks at the resulting fields.
 * Several lists are padded or cut to a length set by another list or by kLineCount, and the tests
 * pin down those lengths. The last test writes a definition with toXml and reads it back to show
 * which fields are part of the written form.
 */
#include "canvas/manager/IndexDesc.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

#include "support/CapturingAppender.h"

using namespace canvas::manager;

namespace {

// A parse error is recorded as a test failure but does not stop the helper; the definition is then
// read from a null element, so later checks in the same test may fail as a consequence.
IndexDesc readDesc(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    IndexDesc desc;
    desc.fromXml(document.documentElement());
    return desc;
}

// The sample gives many attributes a value that differs from that of a new definition, such as
// drawer_type 0 instead of 1 and minmax 0 instead of -1, so an attribute that is not read shows up
// in the checks. One title sits inside a "group" element to test nested titles, and "getitem" is
// left out of the drawer to test its padding.
const char kMacd[] = R"xml(
<index id="af_dsi_macd" type="101" name="MACD(%1%,%2%,%3%)" cname="平滑异同平均线" ename="MACD"
       indicators="classic" classification="趋势" granularity="86400" authority="vip" visual="1"
       drawer="1" drawer_type="0" minmax="0" drawname="0" setting="1" trade="3" tradeindex="af_dsi_trade"
       drawself="1" params="12,26,9" pbnames="短期,长期,平滑" panames="日,日,日" vspan="1,1,250"
       vindexshow="1,0,1" clrs="1,0,0" cycle_process="1,4" td="5" lp="3" tq="2" pfield="1,1,-1"
       lastpos="1" center="1">
    <title txt="DIF" fields="1" clr="23"/>
    <group>
        <title txt="DEA" fields="2" price="1"/>
    </group>
    <drawer graph="4" clrs="4,5,23,24" exprs="|%1%*2" fields="0,3|0,3,0,4" drawFields="0,1,2"
            data="10001,4,2,-1|20001,1,1,-1" calc="5" calcpos="3" tradeField="1" overField="1,2"/>
</index>)xml";

TEST(IndexDescTest, ReadsEveryAttributeTitleAndDrawer)
{
    const IndexDesc desc = readDesc(QString::fromUtf8(kMacd));
    EXPECT_EQ(desc.id, "af_dsi_macd");
    EXPECT_EQ(desc.type, 101);
    EXPECT_EQ(desc.name, "MACD(%1%,%2%,%3%)");
    EXPECT_EQ(desc.cname, "平滑异同平均线");
    EXPECT_EQ(desc.ename, "MACD");
    EXPECT_EQ(desc.indicators, "classic");
    EXPECT_EQ(desc.classification, "趋势");
    EXPECT_EQ(desc.granularity, 86400);
    EXPECT_EQ(desc.authority, "vip");
    EXPECT_EQ(desc.visual, 1);
    EXPECT_EQ(desc.drawer, 1);
    EXPECT_EQ(desc.drawer_type, 0);
    EXPECT_EQ(desc.minmax, 0);
    EXPECT_EQ(desc.drawname, 0);
    EXPECT_EQ(desc.setting, 1);
    EXPECT_EQ(desc.trade, 3);
    EXPECT_EQ(desc.tradeindex, "af_dsi_trade");
    EXPECT_EQ(desc.drawself, 1);
    EXPECT_EQ(desc.params, (std::vector<double> {12, 26, 9}));
    EXPECT_EQ(desc.pbnames, (std::vector<std::string> {"短期", "长期", "平滑"}));
    EXPECT_EQ(desc.panames, (std::vector<std::string> {"日", "日", "日"}));
    EXPECT_EQ(desc.vspan, (std::vector<double> {1, 1, 250}));
    EXPECT_EQ(desc.vindexshow, (std::vector<int> {1, 0, 1}));
    EXPECT_EQ(desc.clrs, (std::vector<int> {1, 0, 0}));
    EXPECT_EQ(desc.td, 5);
    EXPECT_EQ(desc.lp, 3);
    EXPECT_EQ(desc.tq, 2);
    EXPECT_EQ(desc.lastpos, 1);
    EXPECT_EQ(desc.center, 1);

    // Both titles, the nested one too, in document order.
    ASSERT_EQ(desc.titles.size(), 2u);
    EXPECT_EQ(desc.titles[0].txt, "DIF");
    // The single colour 23 is repeated to fill the three places of a title.
    EXPECT_EQ(desc.titles[0].clr, (std::vector<int> {23, 23, 23}));
    EXPECT_EQ(desc.titles[1].txt, "DEA");
    EXPECT_EQ(desc.titles[1].fields, (std::vector<int> {2}));

    const DrawerDesc &drawer = desc.drawerDesc;
    EXPECT_EQ(drawer.graph, 4);
    EXPECT_EQ(drawer.clrs, (std::vector<int> {4, 5, 23, 24}));
    // The bar separates expressions, and the empty piece before it is kept. Dropping it would move
    // "%1%*2" from the second place to the first.
    EXPECT_EQ(drawer.exprs, (std::vector<std::string> {"", "%1%*2"}));
    // Two levels of splitting: bars separate the groups, then the numbers of a group are taken two
    // at a time. "0,3|0,3,0,4" therefore gives one pair in the first group and two pairs, 0,3 and
    // 0,4, in the second.
    EXPECT_EQ(drawer.fields, (std::vector<std::vector<IntPair>> {{{0, 3}}, {{0, 3}, {0, 4}}}));
    EXPECT_EQ(drawer.drawFields, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(drawer.data, (std::vector<std::vector<int>> {{10001, 4, 2, -1}, {20001, 1, 1, -1}}));
    // The sample has no "getitem", so the list is filled with one zero for each of the two data
    // groups.
    EXPECT_EQ(drawer.getitem, (std::vector<int> {0, 0}));
    EXPECT_EQ(drawer.calc, (std::vector<int> {5}));
    EXPECT_EQ(drawer.calcpos, (std::vector<int> {3}));
    EXPECT_EQ(drawer.tradeField, 1);
    EXPECT_EQ(drawer.overField, (std::vector<int> {1, 2}));

    EXPECT_TRUE(desc.isValid());
    EXPECT_TRUE(desc.isClassicStyle());
    EXPECT_FALSE(desc.isZelmorStyle());
    EXPECT_TRUE(desc.hasPriceField());
    // Neither title sets a format, so the first one does not count as format 2.
    EXPECT_FALSE(desc.firstTitleUsesFormat2());
}

TEST(IndexDescTest, ANewAndAnEmptyDefinition)
{
    // These are the values a definition holds before any XML is read. Several are not zero, so a
    // field that is absent from the XML can be told from one that is set to 0.
    const IndexDesc fresh;
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(fresh.type, -1);
    EXPECT_EQ(fresh.drawer_type, 1);
    EXPECT_EQ(fresh.minmax, -1);
    EXPECT_EQ(fresh.drawname, 1);
    EXPECT_EQ(fresh.lp, -1);
    EXPECT_EQ(fresh.tq, -1);
    EXPECT_EQ(fresh.lastpos, -1);
    EXPECT_EQ(fresh.granularity, 0);
    EXPECT_EQ(fresh.drawer, 0);
    EXPECT_EQ(fresh.drawerDesc.tradeField, 2);
    EXPECT_EQ(fresh.drawerDesc.overField, (std::vector<int> {0, 1}));
    for (CycleProcess process : fresh.aggregators)
        EXPECT_EQ(process, cycle::takeLast);

    // Without a cname the name is shown; pfield always has fifteen entries.
    const IndexDesc read = readDesc(QStringLiteral("<index id='x' name='VOL'/>"));
    EXPECT_EQ(read.cname, "VOL");
    // A missing "pfield" still gives a full list of zeros, so code that goes through the lines can
    // index it without checking its length.
    EXPECT_EQ(read.pfield, std::vector<int>(IndexDesc::kLineCount, 0));
    EXPECT_FALSE(read.hasPriceField());
    EXPECT_FALSE(read.hasSettings());
}

TEST(IndexDescTest, PriceFlagsHoldFifteenLines)
{
    // A short list keeps its values at the front and is filled up with zeros behind them.
    std::vector<int> one(IndexDesc::kLineCount, 0);
    one[0] = 1;
    EXPECT_EQ(readDesc(QStringLiteral("<index pfield='1'/>")).pfield, one);

    QString twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += QString::number(i) + (i < 20 ? QStringLiteral(",") : QString());
    // Of the numbers 1 to 20 the first fifteen are kept, so the last entry is 15 and the surplus
    // is dropped from the end.
    const IndexDesc desc = readDesc(QStringLiteral("<index pfield='%1'/>").arg(twenty));
    ASSERT_EQ(desc.pfield.size(), 15u);
    EXPECT_EQ(desc.pfield.front(), 1);
    EXPECT_EQ(desc.pfield.back(), 15);
}

TEST(IndexDescTest, AggregationCodesChooseTheFunctionsOfTheirLines)
{
    const IndexDesc desc = readDesc(QStringLiteral("<index cycle_process='2,3'/>"));
    EXPECT_EQ(desc.aggregators[0], cycle::max);
    EXPECT_EQ(desc.aggregators[1], cycle::min);
    for (int k = 2; k < IndexDesc::kLineCount; ++k)
        EXPECT_EQ(desc.aggregators[static_cast<std::size_t>(k)], cycle::takeLast);

    const IndexDesc all = readDesc(QStringLiteral("<index cycle_process='0,1,2,3,4,5'/>"));
    // The index into this array is the aggregation code itself, so its order must follow the code
    // table.
    const CycleProcess expected[]
        = {cycle::keepFirst, cycle::takeLast, cycle::max, cycle::min, cycle::sum, cycle::runningMean};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(all.aggregators[static_cast<std::size_t>(k)], expected[k]);
}

TEST(IndexDescTest, UnknownAggregationCodesAndSurplusLinesAreLoggedAndIgnored)
{
    // The capture has to exist before the XML is read, because the messages are written during
    // fromXml.
    kxtest::LogCapture log;
    // Codes outside the table, then twenty codes: nothing reads past it.
    const IndexDesc odd = readDesc(QStringLiteral("<index id='odd' cycle_process='6,-1,4,2147483647'/>"));
    EXPECT_EQ(odd.aggregators[0], cycle::takeLast);
    EXPECT_EQ(odd.aggregators[1], cycle::takeLast);
    EXPECT_EQ(odd.aggregators[2], cycle::sum);
    EXPECT_EQ(odd.aggregators[3], cycle::takeLast);
    EXPECT_EQ(log.matching("unknown aggregation code").size(), 3u);

    // Fifteen codes of 4 fill the lines and five codes of 3 follow. If the surplus wrapped round
    // or overwrote earlier lines, a minimum would appear among the sums.
    const IndexDesc many = readDesc(
        QStringLiteral("<index id='many' cycle_process='4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3'/>"));
    for (CycleProcess process : many.aggregators)
        EXPECT_EQ(process, cycle::sum);
    EXPECT_TRUE(log.contains("20 aggregation codes"));
}

TEST(IndexDescTest, TheAggregationFunctions)
{
    struct Case
    {
        int code;
        double accumulated;
        double value;
        int count;
        double result;
    };
    // Each function updates the accumulated value in place. For code 5 the count is the number of
    // values already in the mean: with mean 4 over 2 values, adding 10 gives (4*2+10)/3 = 6, and
    // with a count of 0 the new value 10 replaces the mean.
    const Case cases[] = {
        {0, 5.0, 9.0, 1, 5.0},  {1, 5.0, 9.0, 1, 9.0},  {2, 5.0, 9.0, 1, 9.0},
        {2, 5.0, 3.0, 1, 5.0},  {3, 5.0, 3.0, 1, 3.0},  {3, 5.0, 9.0, 1, 5.0},
        {4, 5.0, 9.0, 1, 14.0}, {5, 4.0, 10.0, 2, 6.0}, {5, 4.0, 10.0, 0, 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        double accumulated = c.accumulated;
        cycleProcessOf(c.code)(&accumulated, &c.value, c.count);
        EXPECT_DOUBLE_EQ(accumulated, c.result);
    }
    // A code outside 0 to 5 gives a null pointer, so a caller has to check the result before
    // calling it.
    EXPECT_EQ(cycleProcessOf(6), nullptr);
    EXPECT_EQ(cycleProcessOf(-1), nullptr);
}

TEST(IndexDescTest, DrawerDescriptionsCompleteTheirLists)
{
    // The length of "data" sets that of "getitem", and the length of "calc" sets that of
    // "calcpos". Three data groups give three zeros, and the single position 5 is completed with a
    // 0 for the second calculation.
    const IndexDesc desc = readDesc(
        QStringLiteral("<index><drawer data='1,2|3|4,5,6' calc='1,2' calcpos='5' clrs='1,2' graph='3'/>"
                       "<drawer clrs='' exprs='a|b'/></index>"));
    const DrawerDesc &drawer = desc.drawerDesc;
    EXPECT_EQ(drawer.getitem, (std::vector<int> {0, 0, 0}));
    EXPECT_EQ(drawer.calcpos, (std::vector<int> {5, 0}));
    // The later element empties the colours and keeps what it does not set.
    EXPECT_TRUE(drawer.clrs.empty());
    EXPECT_EQ(drawer.graph, 3);
    EXPECT_EQ(drawer.exprs, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(drawer.overField, (std::vector<int> {0, 1}));

    // The same rule cuts lists that are too long: two data groups keep 7 and 8 and drop 9, and one
    // calculation keeps only position 4.
    const IndexDesc trimmed = readDesc(QStringLiteral("<index><drawer data='1|2' getitem='7|8|9' calc='1'"
                                                      " calcpos='4,5,6'/></index>"));
    EXPECT_EQ(trimmed.drawerDesc.getitem, (std::vector<int> {7, 8}));
    EXPECT_EQ(trimmed.drawerDesc.calcpos, (std::vector<int> {4}));
}

TEST(IndexDescTest, SettingsAndTradeFlags)
{
    struct Case
    {
        const char *xml;
        bool settings;
        bool over;
        bool showTrade;
        bool flag4;
    };
    // The trade number is a set of bits: 1 allows the overlay, 2 allows showing trades and 4 is
    // the separate flag, so 7 turns on all three. Bits 1 and 2 also make settings available, but 4
    // alone does not. Without them, settings need parameters or a "setting" of exactly 1; a 2 does
    // not count.
    const Case cases[] = {
        {"<index/>", false, false, false, false},
        {"<index trade='4'/>", false, false, false, true},
        {"<index trade='2'/>", true, false, true, false},
        {"<index trade='1'/>", true, true, false, false},
        {"<index trade='7'/>", true, true, true, true},
        {"<index setting='1'/>", true, false, false, false},
        {"<index setting='2'/>", false, false, false, false},
        {"<index params='5'/>", true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const IndexDesc desc = readDesc(QString::fromLatin1(c.xml));
        EXPECT_EQ(desc.hasSettings(), c.settings);
        EXPECT_EQ(desc.canOver(), c.over);
        EXPECT_EQ(desc.canShowTrade(), c.showTrade);
        EXPECT_EQ(desc.hasTradeFlag4(), c.flag4);
    }
    EXPECT_TRUE(
        readDesc(QStringLiteral("<index><title format='2'/><title/></index>")).firstTitleUsesFormat2());
    // Only the title in first place is asked, so the same format on the second title has no
    // effect.
    EXPECT_FALSE(
        readDesc(QStringLiteral("<index><title/><title format='2'/></index>")).firstTitleUsesFormat2());
    // One title with a price is enough, even though "pfield" is absent and its list is all zeros.
    EXPECT_TRUE(readDesc(QStringLiteral("<index><title price='1'/></index>")).hasPriceField());
    EXPECT_TRUE(readDesc(QStringLiteral("<index indicators='zelmor'/>")).isZelmorStyle());
}

TEST(IndexDescTest, TheWrittenPartReadsBackTheSame)
{
    IndexDesc desc = readDesc(QString::fromUtf8(kMacd));
    // Fractions are put in because the sample has whole numbers only; 0.1 has no exact binary
    // form, so its text must be precise enough to read back as the same double.
    desc.params = {0.1, 12, 2.5};
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("index"));
    // The document is needed to create the child elements, while the attributes go on the element
    // passed in. That element is read directly and is never appended to the document.
    desc.toXml(document, element);
    IndexDesc again;
    again.fromXml(element);

    EXPECT_EQ(again.id, desc.id);
    EXPECT_EQ(again.type, desc.type);
    EXPECT_EQ(again.name, desc.name);
    EXPECT_EQ(again.ename, desc.ename);
    EXPECT_EQ(again.cname, desc.cname);
    EXPECT_EQ(again.authority, desc.authority);
    EXPECT_EQ(again.visual, desc.visual);
    EXPECT_EQ(again.drawer, desc.drawer);
    EXPECT_EQ(again.drawer_type, desc.drawer_type);
    EXPECT_EQ(again.minmax, desc.minmax);
    EXPECT_EQ(again.clrs, desc.clrs);
    EXPECT_EQ(again.drawname, desc.drawname);
    EXPECT_EQ(again.params, desc.params);
    EXPECT_EQ(again.pbnames, desc.pbnames);
    EXPECT_EQ(again.panames, desc.panames);
    EXPECT_EQ(again.setting, desc.setting);
    EXPECT_EQ(again.granularity, desc.granularity);
    EXPECT_EQ(again.center, desc.center);
    EXPECT_EQ(again.drawself, desc.drawself);
    EXPECT_EQ(again.vindexshow, desc.vindexshow);
    ASSERT_EQ(again.titles.size(), desc.titles.size());
    EXPECT_EQ(again.titles[1].fields, desc.titles[1].fields);
    EXPECT_EQ(again.titles[0].clr, desc.titles[0].clr);

    const DrawerDesc &drawer = again.drawerDesc;
    EXPECT_EQ(drawer.graph, desc.drawerDesc.graph);
    EXPECT_EQ(drawer.clrs, desc.drawerDesc.clrs);
    EXPECT_EQ(drawer.exprs, desc.drawerDesc.exprs);
    EXPECT_EQ(drawer.fields, desc.drawerDesc.fields);
    EXPECT_EQ(drawer.drawFields, desc.drawerDesc.drawFields);
    EXPECT_EQ(drawer.data, desc.drawerDesc.data);
    // Equal whether or not the list is written, since the zeros would be filled in again from the
    // two data groups.
    EXPECT_EQ(drawer.getitem, desc.drawerDesc.getitem);
    EXPECT_EQ(drawer.tradeField, desc.drawerDesc.tradeField);
    EXPECT_EQ(drawer.overField, desc.drawerDesc.overField);

    // The rest of the definition is not part of the written form.
    EXPECT_EQ(again.trade, 0);
    // The sample has trade 3, td 5 and lastpos 1, so the values found here are those of a new
    // definition. A field that joins the written form has to move from this block to the
    // comparisons above.
    EXPECT_EQ(again.td, 0);
    EXPECT_EQ(again.lastpos, -1);
    EXPECT_TRUE(again.vspan.empty());
    EXPECT_TRUE(again.drawerDesc.calc.empty());
}

} // namespace
