#include "canvas/skin/ColorManager.h"

#include <set>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "KxTestPaths.h"

using canvas::manager::ColorManager;

namespace {

const QColor kGrey(128, 128, 128, 255);

TEST(ColorManagerTest, WithoutAFileOnlyTheBuiltInColoursExist)
{
    ColorManager colors(QStringLiteral(KX_TEST_DATA_DIR "/no-such-color.xml"));
    EXPECT_EQ(colors.color(0), QColor(5, 43, 139, 255));
    EXPECT_EQ(colors.color(3), QColor(209, 42, 65, 255));
    EXPECT_EQ(colors.color(7), QColor(128, 0, 128, 128));
    EXPECT_EQ(colors.color(10), kGrey);
    EXPECT_EQ(colors.color(11), kGrey);
    EXPECT_EQ(colors.color(-1), kGrey);

    ColorManager withoutScheme(QStringLiteral(KX_TEST_DATA_DIR "/colors_without_scheme.xml"));
    EXPECT_EQ(withoutScheme.color(0), QColor(5, 43, 139, 255));
}

TEST(ColorManagerTest, FileColoursByTheirTextForms)
{
    ColorManager colors(QStringLiteral(KX_TEST_DATA_DIR "/colors.xml"));
    struct Case
    {
        int id;
        QColor color;
    };
    const Case cases[] = {
        {0, QColor(1, 2, 3)}, // position 0, replaces the built-in colour
        {1, QColor(255, 255, 255)}, // the explicit id 5 still took position 1
        {5, QColor(255, 128, 0)},
        {2, QColor(10, 20, 30)}, // position 2
        {20, QColor(7, 7, 7)}, // alias of 3, which the file replaced
        {21, kGrey}, // alias of an alias: 20 has no colour
        {22, QColor(255, 128, 0, 64)},
        {23, QColor(255, 128, 0)},
        {24, QColor(255, 128, 0)},
        {25, QColor(255, 128, 0)},
        {26, kGrey}, // two parts are ignored
        {27, QColor(0, 0, 0)}, // empty text is black
        {28, QColor(0, 0, 0)}, // no number is black
        {29, QColor(255, 0, 128)}, // components clamped
        {3, QColor(7, 7, 7)},
        {4, QColor(255, 255, 255)}, // the alias hides the built-in colour 4
        {30, QColor(12, 34, 56)},
        {31, kGrey}, // five parts are ignored
        {32, kGrey}, // after the "font" element nothing is read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(colors.color(c.id), c.color);
    }
    EXPECT_EQ(colors.resolve(20), 3);
    EXPECT_EQ(colors.resolve(21), 20);
}

TEST(ColorManagerTest, ReloadAddsAndReplacesButRemovesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("color.xml"));
    const auto write = [&path](const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("<colorscheme><color id=\"40\">1,1,1</color></colorscheme>");
    ColorManager colors(path);
    const QColor &forty = colors.color(40);
    colors.setColor(41, 2, 2, 2, 255, "set by hand");
    colors.setColor(3, 4, 4, 4, 255, std::string());

    write("<colorscheme><color id=\"40\">9,9,9</color><color id=\"42\" refid=\"41\"/></colorscheme>");
    colors.reload();
    EXPECT_EQ(forty, QColor(9, 9, 9)); // the reference follows the replaced entry
    EXPECT_EQ(colors.color(41), QColor(2, 2, 2));
    EXPECT_EQ(colors.color(42), QColor(2, 2, 2));
    // Built-in colours are entered once, when the catalogue is empty.
    EXPECT_EQ(colors.color(3), QColor(4, 4, 4));
}

TEST(ColorManagerTest, ShippedSchemeDefinesTheColoursTheSkinDrawsWith)
{
    ColorManager colors(QStringLiteral(KX_RUNTIME_DIR "/schemas/color.xml"));
    // The round buttons of the image catalogue, the falling, flat and rising
    // colours, and the seven pie slices.
    for (const int id : {0, 1, 2, 4, 5, 6, 8, 11, 12, 19, 21, 22, 31, 32, 33, 34})
        EXPECT_NE(colors.color(id), kGrey) << id;
    std::set<QRgb> slices;
    for (int id = 40; id <= 46; ++id)
        slices.insert(colors.color(id).rgba());
    EXPECT_EQ(slices.size(), 7u);
    EXPECT_NE(colors.color(4), colors.color(5));
}

} // namespace
