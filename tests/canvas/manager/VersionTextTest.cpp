/*
 * Checks how a build date and a dotted version become a display text and how a version is packed
 * into one int, first with given texts and then with the program's own version.
 */
#include "canvas/manager/VersionText.h"

#include <gtest/gtest.h>

using namespace canvas::manager;

namespace {

TEST(VersionTextTest, VersionAndBuildDate)
{
    EXPECT_EQ(versionTextFor(QStringLiteral("Oct 22 2012"), QStringLiteral("0.7.0")),
              QString::fromUtf8("Veloce版V0.7 2012/10/22"));
    // The compiler pads a one-digit day with a blank.
    EXPECT_EQ(versionTextFor(QStringLiteral("Jan  5 2024"), QStringLiteral("1.2.3")),
              QString::fromUtf8("Veloce版V1.2 2024/1/5"));
    EXPECT_EQ(versionTextFor(QStringLiteral("Mon Mar 3 2025"), QStringLiteral("2")),
              QString::fromUtf8("Veloce版V2 2025/3/3"));

    // The real build date changes, so only the start up to the century is compared.
    const QString text = versionText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Veloce版V0.7 20"))) << text.toStdString();
}

TEST(VersionTextTest, VersionNumbers)
{
    struct Case
    {
        const char *version;
        int number;
    };
    // Each part takes eight bits: 1.2.3 is 65536 + 512 + 3 = 66051. A part that is empty or no
    // number counts as 0, and four times 255 sets all 32 bits, which is -1.
    const Case cases[] = {
        {"0.7.0", 1792}, {"1.2.3", 66051}, {"1.x.3", 65539},
        {"1..2", 65538}, {"", 0},          {"255.255.255.255", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(versionNumberOf(QString::fromLatin1(c.version)), c.number);
    }
    // Parts beyond four wrap instead of overflowing.
    EXPECT_EQ(versionNumberOf(QStringLiteral("1.0.0.0.5")), 5);
    EXPECT_EQ(versionNumber(), 1792);
}

} // namespace
