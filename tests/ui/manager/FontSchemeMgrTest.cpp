/*
 * Checks that a font manager starts with a built-in font 17, takes numbered fonts from a scheme,
 * turns font 0 into style sheet text and draws missing families in a fallback face. One test loads
 * the sample scheme and the others set fonts directly or use the initial state. Each test builds
 * its own manager, so nothing passes between them.
 */
#include "ui/manager/FontSchemeMgr.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/FontFallback.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::FontSchemeMgr;

const QString kSchemeName = QString::fromUtf8("中号字体方案");
const QString kSongTi = QString::fromUtf8("宋体");

TEST(FontSchemeMgrTest, StartsWithTheSmallSongTiFont)
{
    FontSchemeMgr schemes;
    ASSERT_TRUE(schemes.hasFont(17));
    EXPECT_EQ(schemes.font(17).family(), kSongTi);
    EXPECT_EQ(schemes.font(17).pixelSize(), 10);
    EXPECT_FALSE(schemes.hasFont(0));
    EXPECT_EQ(schemes.font(0), QFont());
}

TEST(FontSchemeMgrTest, SampleSchemeReplacesFontSeventeenAndReadsAttributes)
{
    FontSchemeMgr schemes(QStringLiteral(KX_TEST_DATA_DIR "/"));
    schemes.load(kSchemeName);
    EXPECT_EQ(schemes.schemeName(), kSchemeName);

    const QFont first = schemes.font(0);
    EXPECT_EQ(first.family(), kSongTi);
    EXPECT_EQ(first.pixelSize(), 14);
    EXPECT_TRUE(first.italic());
    EXPECT_FALSE(first.bold());
    const QFont second = schemes.font(1);
    EXPECT_EQ(second.weight(), 75);
    EXPECT_TRUE(second.underline());
    // Missing numbers read as 0.
    EXPECT_EQ(schemes.font(2).weight(), 0);
    EXPECT_FALSE(schemes.font(2).italic());

    EXPECT_EQ(schemes.font(17).family(), QString::fromUtf8("黑体"));
    EXPECT_EQ(schemes.font(17).pixelSize(), 11);
    EXPECT_FALSE(schemes.hasFont(18));
}

TEST(FontSchemeMgrTest, StyleSheetTextDescribesFontZero)
{
    FontSchemeMgr schemes;
    // After the family come the pixel size and the weight, where 50 is normal and 75 bold on Qt
    // 5's scale. The last flag leaves no trace in the text, as the third case shows.
    schemes.setFont(0, kSongTi, 14, 50, true, false);
    EXPECT_EQ(schemes.styleSheetText(), QString::fromUtf8("italic 14px \"宋体\""));
    schemes.setFont(0, "Arial", 12, 75, true, false);
    EXPECT_EQ(schemes.styleSheetText(), "bold italic 12px \"Arial\"");
    schemes.setFont(0, "Arial", 9, 50, false, true);
    EXPECT_EQ(schemes.styleSheetText(), "9px \"Arial\"");
}

TEST(FontSchemeMgrTest, WindowsFamiliesKeepTheirNameAndDrawInTheInstalledCjkFace)
{
    const QString cjk = platform::cjkFallbackFamily();
    // The comparisons below need a real fallback face to compare with, so the test stops here when
    // there is none.
    ASSERT_FALSE(cjk.isEmpty()) << "no CJK font installed (scripts/install-deps.sh)";

    FontSchemeMgr schemes;
    schemes.setFont(3, QString::fromUtf8("微软雅黑"), 14, 50, false, false);
    EXPECT_EQ(schemes.font(3).family(), QString::fromUtf8("微软雅黑"));
    // QFont keeps the family that was asked for, while QFontInfo reports the one matched on this
    // machine, so the two may differ.
    EXPECT_EQ(QFontInfo(schemes.font(3)).family(), cjk);
    EXPECT_EQ(QFontInfo(schemes.font(17)).family(), cjk);
    // An installed family stays itself.
    schemes.setFont(4, "DejaVu Sans", 14, 50, false, false);
    EXPECT_EQ(QFontInfo(schemes.font(4)).family(), "DejaVu Sans");
}

} // namespace
