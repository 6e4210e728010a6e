/*
 * Checks how FontManager turns a scheme file into QFont objects: lookup by id, aliases, scaling
 * with the screen, attribute parsing and writing the scheme back. Most tests build their own
 * manager, so a screen size set in one cannot reach another; the last one uses the shared
 * instance() and leaves it at 1280 x 1024. Addresses of the returned references are compared,
 * because two separate fonts with equal attributes would pass a comparison by value.
 */
#include "canvas/skin/FontManager.h"

#include <set>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFontMetrics>
#include <QTemporaryFile>

#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using canvas::manager::FontManager;

namespace {

const QString kFixture = QStringLiteral(KX_TEST_DATA_DIR "/fonts.xml");

TEST(FontManagerTest, UnknownIdsFallBackToTheDefaultFont)
{
    FontManager fonts(kFixture);
    EXPECT_EQ(&fonts.font(999), &fonts.font(200));
    EXPECT_EQ(fonts.font(200).family(), QStringLiteral("宋体"));
    EXPECT_EQ(fonts.font(200).pixelSize(), 12);
    // An id without an alias comes back unchanged, so resolve() alone does not tell whether a font
    // exists for it.
    EXPECT_EQ(fonts.resolve(999), 999);
}

TEST(FontManagerTest, AliasesResolveOneStepAndAreFixedOnlyAfterTheirTarget)
{
    FontManager fonts(kFixture);
    EXPECT_EQ(&fonts.font(30), &fonts.font(31));
    EXPECT_EQ(&fonts.font(32), &fonts.font(31));
    // 33 -> 32 stops at 32, which has no font of its own.
    EXPECT_EQ(fonts.resolve(33), 32);
    EXPECT_EQ(&fonts.font(33), &fonts.font(200));

    fonts.setScreenSize(QSize(1280, 1024));
    EXPECT_DOUBLE_EQ(fonts.yFactor(31), 1.0);
    EXPECT_DOUBLE_EQ(fonts.yFactor(32), 1.0);
    // 30 shares the font of 31 yet still scales: being fixed is kept per id, and an alias takes it
    // over only if its target was read before it.
    EXPECT_NEAR(fonts.yFactor(30), 1024 / 768.0, 1e-12);
    // 33 names 32, which was fixed when 33 was read, so 33 is fixed although
    // its font is the default one.
    EXPECT_DOUBLE_EQ(fonts.yFactor(33), 1.0);
    EXPECT_NEAR(fonts.yFactor(200), 1024 / 768.0, 1e-12);
}

TEST(FontManagerTest, ScreenSizeScalesPixelSizesByHeightExceptFixedFonts)
{
    FontManager fonts(kFixture);
    // Held across both size changes below, which must alter the font in place and not replace it.
    const QFont &scaled = fonts.font(200);
    EXPECT_DOUBLE_EQ(fonts.xFactor(-1), 1.0);
    EXPECT_DOUBLE_EQ(fonts.yFactor(-1), 1.0);

    fonts.setScreenSize(QSize(1280, 1024));
    EXPECT_EQ(scaled.pixelSize(), 15); // 12 x 1.3333 truncated; the reference follows
    EXPECT_EQ(fonts.font(31).pixelSize(), 12);
    // This id tells the axes apart: 20 x 1.3333 is 26.67, cut to 26, while the width factor 1.25
    // would give 25. For id 200 both factors end at 15.
    EXPECT_EQ(fonts.font(50).pixelSize(), 26);
    EXPECT_NEAR(fonts.yFactor(-1), 1.3333, 1e-4);
    EXPECT_DOUBLE_EQ(fonts.xFactor(-1), 1.25);
    EXPECT_DOUBLE_EQ(fonts.xFactor(31), 1.0);

    // Both factors return to 1, so 12 and 20 come back only if sizes are scaled from the scheme's
    // values and not from the truncated 15 and 26.
    fonts.setScreenSize(QSize(1024, 768));
    EXPECT_EQ(scaled.pixelSize(), 12);
    EXPECT_EQ(fonts.font(50).pixelSize(), 20);
}

TEST(FontManagerTest, RecordsReadAttributesByTheSchemeRules)
{
    FontManager fonts(kFixture);
    // The later record of an id wins.
    const QFont &replaced = fonts.font(40);
    EXPECT_EQ(replaced.pixelSize(), 18);
    // On Qt 5's weight scale 75 is bold and 50 is normal.
    EXPECT_EQ(replaced.weight(), 75);
    EXPECT_TRUE(replaced.italic());
    EXPECT_TRUE(replaced.underline());
    EXPECT_EQ(replaced.family(), QStringLiteral("微软雅黑"));
    // Hexadecimal when the value holds an x; elements anywhere in the file.
    EXPECT_EQ(fonts.font(42).pixelSize(), 14);
    EXPECT_EQ(fonts.font(50).pixelSize(), 20);
    EXPECT_NE(&fonts.font(50), &fonts.font(200));
    // Values that are no numbers read as 0: no pixel size, weight 0.
    EXPECT_EQ(fonts.font(51).weight(), 0);
    // A record with unreadable values still defines a font of its own; it does not fall back to
    // the default.
    EXPECT_NE(&fonts.font(51), &fonts.font(200));
}

TEST(FontManagerTest, WrittenSchemeHoldsFullRecordsOnly)
{
    FontManager fonts(kFixture);
    const QByteArray xml = fonts.toXml();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml));
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("root"));
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("font"));
    std::vector<int> ids;
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        ids.push_back(element.attribute(QStringLiteral("id")).toInt());
        EXPECT_EQ(element.attribute(QStringLiteral("refid")), QStringLiteral("-1"));
        EXPECT_FALSE(element.hasAttribute(QStringLiteral("name")));
        EXPECT_TRUE(element.hasAttribute(QStringLiteral("fix")));
    }
    // The aliases 30, 32 and 33 are left out, and 40 appears once although the fixture records it
    // twice. Comparing vectors also pins the ascending order.
    EXPECT_EQ(ids, (std::vector<int> {31, 40, 42, 50, 51, 200}));
    const QDomElement first = elements.at(0).toElement();
    EXPECT_EQ(first.attribute(QStringLiteral("family")), QStringLiteral("宋体"));
    EXPECT_EQ(first.attribute(QStringLiteral("size")), QStringLiteral("12"));
    EXPECT_EQ(first.attribute(QStringLiteral("weight")), QStringLiteral("50"));
    EXPECT_EQ(first.attribute(QStringLiteral("fix")), QStringLiteral("1"));

    // The written file reads back into the same fonts.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(xml);
    // Closing flushes the buffered bytes, so the second manager reads the whole file. The file
    // stays on disk until the QTemporaryFile is destroyed.
    file.close();
    FontManager reread(file.fileName());
    EXPECT_EQ(reread.toXml(), xml);
}

TEST(FontManagerTest, MissingSchemeGivesADefaultFont)
{
    FontManager fonts(QStringLiteral(KX_TEST_DATA_DIR "/no-such-font.xml"));
    const QFont &font = fonts.font(200);
    EXPECT_EQ(&fonts.font(15), &font);
    EXPECT_GT(QFontMetrics(font).height(), 0);
    fonts.setScreenSize(QSize(2048, 1536));
    // The base height is 768, so 1536 gives exactly 2, even for the default font made without a
    // scheme.
    EXPECT_DOUBLE_EQ(fonts.yFactor(200), 2.0);
}

// The shipped scheme names every font id the GUI uses, and its families
// render Chinese through the installed CJK font.
TEST(FontManagerTest, ShippedSchemeCoversTheGuiFontIds)
{
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_RUNTIME_DIR));
    FontManager &fonts = FontManager::instance();

    QDomDocument written;
    ASSERT_TRUE(written.setContent(fonts.toXml()));
    // Holds only ids with a record of their own, since toXml() omits aliases.
    std::set<int> defined;
    const QDomNodeList elements = written.elementsByTagName(QStringLiteral("font"));
    for (int i = 0; i < elements.size(); ++i)
        defined.insert(elements.at(i).toElement().attribute(QStringLiteral("id")).toInt());

    std::vector<int> used;
    for (int id = 0; id <= 25; ++id)
        used.push_back(id);
    for (const int id : {101, 103, 110, 200, 201, 202, 203, 204, 205, 206})
        used.push_back(id);
    for (const int id : used) {
        SCOPED_TRACE(id);
        // Resolving first lets an alias count as covered, but an alias that points to another
        // alias fails here, as its one step ends at an id without a record.
        EXPECT_EQ(defined.count(fonts.resolve(id)), 1u);
    }
    // The login dialogs are laid out in fixed pixels, and so are their fonts.
    fonts.setScreenSize(QSize(1280, 1024));
    for (const int id : {18, 19, 20, 21, 22})
        EXPECT_DOUBLE_EQ(fonts.yFactor(id), 1.0) << id;
    EXPECT_EQ(fonts.font(15).pixelSize(), 15);

    const QFontMetrics metrics(fonts.font(15));
    for (const QChar c : QStringLiteral("提示确定取消"))
        EXPECT_TRUE(metrics.inFont(c)) << c.unicode();
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("提示")), 0);
}

} // namespace
