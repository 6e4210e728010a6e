/*
 * Feeds small XML replies to one object and reads them back by element name, as text or as a size
 * with a fallback for what is missing or malformed. Values are gathered from "hash" elements at
 * different depths, and a failed parse leaves earlier values standing.
 */
#include "canvas/manager/HashReply.h"

#include <gtest/gtest.h>

using namespace canvas::manager;

namespace {

TEST(HashReplyTest, ValuesOfTheHashElements)
{
    HashReply reply;
    reply.fromXml(QString::fromUtf8("<?xml version='1.0'?><result><hash><status>success</status>"
                                    "<title>账户</title><size>600,400</size></hash>"
                                    "<other><hash><title>second</title></hash></other></result>"));
    EXPECT_EQ(reply.value("status"), "success");
    EXPECT_EQ(reply.sizeValue("size", QSize(1, 1)), QSize(600, 400));
    // The later "hash" wins, wherever it sits.
    EXPECT_EQ(reply.value("title"), "second");
    // An absent name reads as empty text, while a size falls back to the one the caller passes.
    EXPECT_EQ(reply.value("missing"), "");
    EXPECT_EQ(reply.sizeValue("missing", QSize(3, 4)), QSize(3, 4));

    // Text that is not XML changes nothing.
    reply.fromXml(QStringLiteral("<hash><status>broken"));
    EXPECT_EQ(reply.value("status"), "success");
}

TEST(HashReplyTest, SizesNeedExactlyTwoNumbers)
{
    struct Case
    {
        const char *text;
        QSize size;
    };
    // Blanks and a trailing unit are tolerated, so " 80, 90px" gives 80 by 90, but one number or
    // three give the fallback of 7 by 8.
    const Case cases[] = {
        {"600,400", {600, 400}}, {"600", {7, 8}}, {"600,400,1", {7, 8}}, {"", {7, 8}},
        {" 80, 90px", {80, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        HashReply reply;
        reply.fromXml(QStringLiteral("<hash><size>%1</size></hash>").arg(QLatin1String(c.text)));
        EXPECT_EQ(reply.sizeValue("size", QSize(7, 8)), c.size);
    }
}

} // namespace
