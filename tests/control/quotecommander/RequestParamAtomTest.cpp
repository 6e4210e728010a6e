#include "control/quotecommander/RequestParamAtom.h"

#include <gtest/gtest.h>

using client2::control::quote::RequestParamAtom;

namespace {

TEST(RequestParamAtomTest, TextAndRouteKey)
{
    const RequestParamAtom atom(1, "SH", "600000", 3, 7, 1325376000, -240, true);
    EXPECT_EQ(atom.toString(), "1|SH|600000|3|7|1325376000|-240|1");
    EXPECT_EQ(RequestParamAtom::toString(2, "SZ", "000001", 20001, 1, 20120104, 20120104, false),
              "2|SZ|000001|20001|1|20120104|20120104|0");
    // Start, end and flag do not take part in the route.
    EXPECT_EQ(atom.routeKey(), "1=SH=600000=3=7");
    EXPECT_EQ(RequestParamAtom(1, "SH", "600000", 3, 7, 0, 0, false).routeKey(), atom.routeKey());

    RequestParamAtom back;
    ASSERT_TRUE(back.fromString(atom.toString()));
    EXPECT_EQ(back.toString(), atom.toString());
}

TEST(RequestParamAtomTest, ReadingTexts)
{
    struct Case
    {
        const char *text;
        bool ok;
        const char *readBack; // the atom's text afterwards
    };
    const Case cases[] = {
        {"3|BK|B00012|10007|2|5|6|1", true, "3|BK|B00012|10007|2|5|6|1"},
        // Empty parts are kept and read as empty or 0; any non-zero flag is set.
        {"||||||2|2", true, "0|||0|0|0|2|1"},
        {"1|SH|600000|x|12abc|-5|7|0|extra|parts", true, "1|SH|600000|0|12|-5|7|0"},
        // Fewer than eight parts: the atom stays as it was.
        {"1|SH|600000|3|7|5|6", false, "9|OLD|000000|1|1|1|1|0"},
        {"", false, "9|OLD|000000|1|1|1|1|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RequestParamAtom atom(9, "OLD", "000000", 1, 1, 1, 1, false);
        EXPECT_EQ(atom.fromString(c.text), c.ok);
        EXPECT_EQ(atom.toString(), c.readBack);
    }
}

} // namespace
