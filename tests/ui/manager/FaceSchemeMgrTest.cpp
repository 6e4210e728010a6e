/*
 * Checks how a color scheme is read from XML into numbered colors and what a failed load leaves
 * behind. The sample scheme in the test data covers counting and parsing, while the fixture writes
 * small schemes into a temporary directory to cover repeated loads into one manager. Colors build
 * up across load() calls, so the order of the loads is part of what is tested.
 */
#include "ui/manager/FaceSchemeMgr.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::FaceSchemeMgr;

const QString kSchemeName = QString::fromUtf8("Kovex之恋");

TEST(FaceSchemeMgrTest, SampleSchemeCountsEveryColorElementAndStopsAtAnotherName)
{
    FaceSchemeMgr schemes(QStringLiteral(KX_TEST_DATA_DIR));
    schemes.load(kSchemeName);
    EXPECT_EQ(schemes.schemeName(), kSchemeName);

    EXPECT_EQ(schemes.color(0), QColor(10, 20, 30, 255));
    // Two numbers are skipped but still count.
    EXPECT_FALSE(schemes.hasColor(1));
    EXPECT_EQ(schemes.rgbText(1), "rgb(0, 0, 0)");
    EXPECT_EQ(schemes.color(2), QColor(1, 2, 3, 255));
    EXPECT_EQ(schemes.color(3), QColor(200, 100, 50, 128));
    EXPECT_EQ(schemes.rgbText(3), "rgb(200, 100, 50)");
    // A part that is no number reads as 0.
    EXPECT_EQ(schemes.color(4), QColor(0, 7, 8));
    // After the element of another name nothing is read.
    EXPECT_FALSE(schemes.hasColor(5));
    EXPECT_FALSE(schemes.hasColor(6));
    EXPECT_EQ(schemes.color(6), QColor(Qt::black));
}

class FaceSchemeFiles : public kxtest::TempDirTest
{
protected:
    void writeScheme(const char *name, const QByteArray &xml)
    {
        ASSERT_TRUE(kxtest::writeFile(filePath(QString("facescheme/%1/color.xml").arg(name)), xml));
    }
};

TEST_F(FaceSchemeFiles, FailuresKeepWhatWasLoadedAndLaterLoadsAddAndReplace)
{
    writeScheme("a", "<colorscheme><color>1,1,1</color><color>2,2,2</color></colorscheme>");
    writeScheme("b", "<colorscheme><color>9,9,9</color></colorscheme>");
    // The root is not closed, so the error comes only after 5,5,5 has gone by; color 0 must still
    // be 9,9,9 afterwards, which means nothing of a half-read document is kept.
    writeScheme("broken", "<colorscheme><color>5,5,5</color>");
    writeScheme("wrongroot", "<?xml version=\"1.0\"?><colors><color>6,6,6</color></colors>");

    FaceSchemeMgr schemes(dirPath() + "/");
    schemes.load("a");
    schemes.load("b");
    // Scheme b holds a single color, so it replaces index 0 and leaves index 1 as scheme a set it.
    EXPECT_EQ(schemes.color(0), QColor(9, 9, 9));
    EXPECT_EQ(schemes.color(1), QColor(2, 2, 2));

    for (const char *name : {"broken", "wrongroot", "missing"}) {
        SCOPED_TRACE(name);
        schemes.load(name);
        // The name follows the request even when the load fails, so it does not tell whose colors
        // are held.
        EXPECT_EQ(schemes.schemeName(), name);
        EXPECT_EQ(schemes.color(0), QColor(9, 9, 9));
        EXPECT_EQ(schemes.color(1), QColor(2, 2, 2));
    }
}

TEST(FaceSchemeMgrTest, GlobalColorsFollowQtsEnumeration)
{
    struct Case
    {
        int index;
        Qt::GlobalColor color;
    };
    const Case cases[] = {{0, Qt::color0},  {2, Qt::black},       {3, Qt::white},       {7, Qt::red},
                          {12, Qt::yellow}, {18, Qt::darkYellow}, {19, Qt::transparent}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_NE(FaceSchemeMgr::globalColor(c.index), nullptr);
        EXPECT_EQ(*FaceSchemeMgr::globalColor(c.index), QColor(c.color));
    }
    // -1 and 20 lie just outside the range 0 to 19 and give null, so callers must test the
    // pointer.
    EXPECT_EQ(FaceSchemeMgr::globalColor(-1), nullptr);
    EXPECT_EQ(FaceSchemeMgr::globalColor(20), nullptr);
}

} // namespace
