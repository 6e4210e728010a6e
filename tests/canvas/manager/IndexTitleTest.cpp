/*
 * Reads titles from XML, evaluates them against lists of numbers and writes them back. An
 * evaluation picks one number for each entry of "fields", from the current or the previous values,
 * and returns it directly or puts the numbers into the formula template and computes that. Failure
 * is reported through a flag beside the result, since the 0 returned with it can also be a real
 * result.
 */
#include "canvas/manager/IndexTitle.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

#include "support/FloatCompare.h"

using namespace canvas::manager;

namespace {

IndexTitle readTitle(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    IndexTitle title;
    title.fromXml(document.documentElement());
    return title;
}

TEST(IndexTitleTest, ReadsItsAttributesAndCompletesTheColours)
{
    const IndexTitle title = readTitle(QString::fromUtf8(
        "<title clr='7' clrTxt='0x17' dgital='3' expr='%1%*100' format='2' flag='2' drawDate='1' txt='涨幅'"
        " txtfield='0,1' compare='-1003' price='1' drawcode='1' tag='%' fields='2|-1001'/>"));
    EXPECT_EQ(title.clr, (std::vector<int> {7, 7, 7}));
    // The text colour may be written in hexadecimal: 0x17 is 1*16 + 7 = 23.
    EXPECT_EQ(title.clrTxt, 0x17);
    EXPECT_EQ(title.dgital, 3);
    EXPECT_EQ(title.expr, "%1%*100");
    EXPECT_EQ(title.format, 2);
    EXPECT_EQ(title.flag, 2);
    EXPECT_EQ(title.drawDate, 1);
    EXPECT_EQ(title.txt, "涨幅");
    EXPECT_EQ(title.txtfield, (std::vector<int> {0, 1}));
    EXPECT_EQ(title.compare, -1003);
    EXPECT_EQ(title.price, 1);
    EXPECT_EQ(title.drawcode, 1);
    EXPECT_EQ(title.tag, "%");
    EXPECT_EQ(title.fields, (std::vector<int> {2, -1001}));

    struct Case
    {
        const char *xml;
        std::vector<int> clr;
    };
    // With fewer than three colours the first one fills all three places, so in "7,8" the 8 is
    // lost. No colours give the defaults 5, 6, 4, and a fourth colour is kept.
    const Case cases[] = {
        {"<title/>", {5, 6, 4}},
        {"<title clr=''/>", {5, 6, 4}},
        {"<title clr='7,8'/>", {7, 7, 7}},
        {"<title clr='1,2,3'/>", {1, 2, 3}},
        {"<title clr='1,2,3,9'/>", {1, 2, 3, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(readTitle(QString::fromLatin1(c.xml)).clr, c.clr);
    }
    const IndexTitle plain = readTitle(QStringLiteral("<title/>"));
    EXPECT_EQ(plain.compare, -1);
    EXPECT_TRUE(plain.fields.empty());
}

TEST(IndexTitleTest, EvaluatesFieldsAndFormulas)
{
    // The previous list is shorter than the current one, so a field can be valid in one and out of
    // range in the other.
    const std::vector<double> values {10.0, 11.0, 12.5};
    const std::vector<double> previous {9.0, 9.5};
    struct Case
    {
        const char *what;
        std::vector<int> fields;
        const char *expr;
        std::vector<double> alternatives;
        bool ok;
        double value;
    };
    // Fields from -1000 downwards name previous values: -1000 is entry 0 and -1001 is entry 1,
    // here 9.5. If there are no previous values at all, the same entry of the current ones is
    // used, which gives 11. With fields 1 and 0 the formula becomes (11-10)/10*100 = 10. A
    // template must use exactly as many values as there are fields. Division by zero counts as a
    // success with the result 0.
    const Case cases[] = {
        {"one field", {2}, "", {}, true, 12.5},
        {"one field in a formula", {2}, "%1%*100", {}, true, 1250.0},
        {"two fields", {1, 0}, "(%1%-%2%)/%2%*100", {}, true, 10.0},
        {"negative value in a formula", {0, 1}, "%1%-%2%", {}, true, -1.0},
        {"second previous value", {-1001}, "", previous, true, 9.5},
        {"previous values absent", {-1001}, "", {}, true, 11.0},
        {"change from the previous bar", {0, -1000}, "%1%-%2%", previous, true, 1.0},
        {"field past the values", {5}, "", {}, false, 0.0},
        {"field past the values in a formula", {0, 3}, "%1%+%2%", {}, false, 0.0},
        {"previous field past its list", {-1002}, "", previous, false, 0.0},
        {"negative field naming no entry", {-1}, "", {}, false, 0.0},
        {"no fields", {}, "", {}, false, 0.0},
        {"template takes more values", {0}, "%1%+%2%", {}, false, 0.0},
        {"template takes fewer values", {0, 1}, "%1%", {}, false, 0.0},
        {"formula that does not compute", {0}, "(%1%", {}, false, 0.0},
        {"placeholder beyond any int", {0}, "%7777777777777777777770%-%", {}, false, 0.0},
        {"printf directive", {0}, "%5.2f", {}, false, 0.0},
        {"division by zero", {0}, "%1%/0", {}, true, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IndexTitle title;
        title.fields = c.fields;
        title.expr = c.expr;
        // Starts as the opposite of what is expected, so a flag that evaluate leaves untouched
        // fails the check.
        bool ok = !c.ok;
        EXPECT_NEARLY(c.value, title.evaluate(values, c.alternatives, &ok));
        EXPECT_EQ(ok, c.ok);
    }

    // A value that is not a number cannot be written into a formula.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    IndexTitle title;
    title.fields = {0};
    title.expr = "%1%*2";
    bool ok = true;
    // The initial true must turn to false here, because a quiet NaN has no numeric text that the
    // formula could compute.
    EXPECT_EQ(title.evaluate({nan}, {}, &ok), 0.0);
    EXPECT_FALSE(ok);
    // The missing-value marker goes in with six digits and still computes.
    title.expr = "%1%/2";
    // Six digits turn the largest double into 1.79769e+308, which is rounded down and so still
    // fits a double. Half of it is about 8.98845e+307, just above the limit checked.
    EXPECT_GT(title.evaluate({std::numeric_limits<double>::max()}, {}, &ok), 8.9e307);
    EXPECT_TRUE(ok);
}

TEST(IndexTitleTest, WrittenTitlesReadBackTheSame)
{
    // Price and tag are given here although they are not written, so that their absence after
    // reading back can be seen.
    const IndexTitle title = readTitle(
        QString::fromUtf8("<title clr='1,2,3' clrTxt='23' dgital='2' expr='%1%-%2%' format='3' flag='2' "
                          "drawDate='1' txt='MA%1%'"
                          " txtfield='0' compare='1003' drawcode='1' fields='0|-1000' price='1' tag='%'/>"));
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("title"));
    title.toXml(document, element);
    IndexTitle again;
    again.fromXml(element);
    EXPECT_EQ(again.clr, title.clr);
    EXPECT_EQ(again.clrTxt, title.clrTxt);
    EXPECT_EQ(again.dgital, title.dgital);
    EXPECT_EQ(again.expr, title.expr);
    EXPECT_EQ(again.format, title.format);
    EXPECT_EQ(again.flag, title.flag);
    EXPECT_EQ(again.drawDate, title.drawDate);
    EXPECT_EQ(again.txt, title.txt);
    EXPECT_EQ(again.txtfield, title.txtfield);
    EXPECT_EQ(again.compare, title.compare);
    EXPECT_EQ(again.drawcode, title.drawcode);
    EXPECT_EQ(again.fields, title.fields);
    // Not part of the written form.
    EXPECT_EQ(again.price, 0);
    // The source title had "%", so an empty tag shows that toXml leaves it out.
    EXPECT_EQ(again.tag, "");
}

} // namespace
