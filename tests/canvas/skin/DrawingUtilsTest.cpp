/*
 * Checks the skin's drawing helpers by painting into small off-screen images and reading pixels
 * back. Most tests build a synthetic picture whose parts have known flat colours, run one helper
 * over a plain ground and sample the places where a wrong inset, offset or scale would show
 * another colour. Where flat colours are not enough, a second image is drawn by a slower reference
 * route and the two are compared pixel by pixel. The text tests compare widths, heights and line
 * breaks with QFontMetrics. All tests share the runtime root and the singleton colours that the
 * global environment sets before the first of them runs.
 */
#include "canvas/skin/DrawingUtils.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QMargins>
#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "platform/FontFallback.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using canvas::manager::ColorManager;
using canvas::manager::FontManager;

namespace {

// Global fixture for the whole test program. The colours it writes go into the ColorManager
// singleton and are not put back afterwards, so tests read ids 0, 1 and 8 from the manager or rely
// on the opaque values given here.
class BuildRuntime : public testing::Environment
{
public:
    void SetUp() override
    {
        ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
        // Opaque colours of our own for the frame, the label text and the
        // label background, so sampled pixels compare exactly.
        ColorManager::instance().setColor(0, 0, 0, 255, 255, "frame");
        ColorManager::instance().setColor(1, 255, 255, 0, 255, "text");
        ColorManager::instance().setColor(8, 0, 128, 0, 255, "label");
    }
};

// Initialising this constant is what registers the environment, before main runs. googletest takes
// ownership of the object and deletes it, so nothing here may delete it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new BuildRuntime);

// Nine colours that differ from one another and from the ground, so a sampled pixel tells which
// part of the picture landed there, or that nothing was drawn.
const QColor kTopLeft(255, 0, 0);
const QColor kTop(0, 255, 0);
const QColor kTopRight(0, 0, 255);
const QColor kLeft(255, 255, 0);
const QColor kCentre(255, 0, 255);
const QColor kRight(0, 255, 255);
const QColor kBottomLeft(128, 0, 0);
const QColor kBottom(0, 128, 0);
const QColor kBottomRight(0, 0, 128);
const QColor kGround(20, 20, 20);

// A picture whose nine parts, for the insets given, are flat colours.
QImage ninePartImage(int w, int h, int left, int top, int right, int bottom)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The near inset is tested first, then the far one. With w = 40 and insets of 10, x
            // from 0 to 9 gives column 0, 10 to 29 column 1 and 30 to 39 column 2; rows work the
            // same way.
            const int column = x < left ? 0 : (x >= w - right ? 2 : 1);
            const int row = y < top ? 0 : (y >= h - bottom ? 2 : 1);
            static const QColor colors[3][3] = {
                {kTopLeft, kTop, kTopRight}, {kLeft, kCentre, kRight}, {kBottomLeft, kBottom, kBottomRight}};
            image.setPixelColor(x, y, colors[row][column]);
        }
    }
    return image;
}

QImage ground(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kGround);
    return image;
}

// Compares red, green and blue only. Alpha is left out, so a test that cares about opacity has to
// look at it separately.
bool near(const QColor &actual, const QColor &expected, int tolerance = 0)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A macro rather than a function, so a failure is reported at the line of the sample itself. The
// match is exact, and the coordinates are expanded a second time for the message, so they must be
// free of side effects.
#define EXPECT_PIXEL(image, x, y, color)                                                                     \
    EXPECT_TRUE(near((image).pixelColor((x), (y)), (color)))                                                 \
        << "at " << (x) << "," << (y) << ": " << qPrintable((image).pixelColor((x), (y)).name())

TEST(DrawingUtilsTest, NinePatchKeepsCornersAndStretchesEdgesAtEverySize)
{
    // A 40 x 20 picture with the empty-rectangle border: insets of a quarter,
    // 10 left and right, 5 top and bottom.
    const QImage image = ninePartImage(40, 20, 10, 5, 10, 5);
    // The sizes cover growth in both directions, strong growth in one, a single extra pixel each
    // way, and a shrunken picture. At 25 x 12 the corners still fit, leaving a middle of 5 x 2
    // pixels.
    const QSize sizes[] = {{100, 30}, {60, 60}, {300, 40}, {41, 21}, {25, 12}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // The ground is 10 larger than the target and the target starts at 5,5, which leaves a
        // margin of 5 pixels on each side to reveal anything drawn outside.
        QImage target = ground(size.width() + 10, size.height() + 10);
        const QRect rect(QPoint(5, 5), size);
        utils::paintNinePatchImage(&target, image, rect, QRect(), false);
        // QRect::right() and bottom() name the last pixel inside, not the one after it. For 100 x
        // 30 at 5,5 they are 104 and 34, so r - 9 to r are the ten corner columns and b - 4 to b
        // the five corner rows.
        const int r = rect.right();
        const int b = rect.bottom();
        // Corners: exactly 10 x 5, unscaled.
        EXPECT_PIXEL(target, 5, 5, kTopLeft);
        EXPECT_PIXEL(target, 14, 9, kTopLeft);
        EXPECT_PIXEL(target, r, 5, kTopRight);
        EXPECT_PIXEL(target, r - 9, 9, kTopRight);
        EXPECT_PIXEL(target, 5, b, kBottomLeft);
        EXPECT_PIXEL(target, 14, b - 4, kBottomLeft);
        EXPECT_PIXEL(target, r, b, kBottomRight);
        EXPECT_PIXEL(target, r - 9, b - 4, kBottomRight);
        // Stretched edges and centre, sampled away from their seams.
        const int midX = rect.center().x();
        const int midY = rect.center().y();
        // Two corners take 20 of the width, so the top and bottom edges are sampled only if at
        // least 6 columns remain between them. The height check below does the same with two
        // corners of 5 and at least 4 rows.
        if (size.width() >= 26) {
            EXPECT_PIXEL(target, midX, 6, kTop);
            EXPECT_PIXEL(target, midX, b - 1, kBottom);
        }
        if (size.height() >= 14) {
            EXPECT_PIXEL(target, 7, midY, kLeft);
            EXPECT_PIXEL(target, r - 2, midY, kRight);
        }
        // The centre needs room in both directions, so the 25 x 12 target is checked by its
        // corners and its surroundings alone.
        if (size.width() >= 26 && size.height() >= 14) {
            EXPECT_PIXEL(target, midX, midY, kCentre);
        }
        // Nothing outside the target.
        EXPECT_PIXEL(target, 4, 4, kGround);
        EXPECT_PIXEL(target, r + 1, b + 1, kGround);
    }
}

// The border argument has three meanings: nullEdges scales the picture as a whole, an empty QRect
// slices at a quarter of the picture's size, and explicit edges slice at those insets. A target of
// the picture's own size is copied without any scaling.
TEST(DrawingUtilsTest, NinePatchWithNullEdgesScalesWholeAndSameSizeDrawsUnscaled)
{
    const QImage image = ninePartImage(40, 20, 10, 5, 10, 5);

    // 2.5 x 1.5: the top-left part grows to 25 x 7.
    QImage scaled = ground(100, 30);
    utils::paintNinePatchImage(&scaled, image, QRect(0, 0, 100, 30), utils::nullEdges, false);
    EXPECT_PIXEL(scaled, 20, 5, kTopLeft);
    // The same target with quarter insets: the corner keeps its width of 10, so x = 20 now lies in
    // the top edge, where whole scaling had put the top-left part.
    QImage sliced = ground(100, 30);
    utils::paintNinePatchImage(&sliced, image, QRect(0, 0, 100, 30), QRect(), false);
    EXPECT_PIXEL(sliced, 20, 2, kTop);

    // The picture's own size: drawn as it is at the target's corner.
    QImage same = ground(60, 40);
    // The edges of 2 deliberately differ from the insets the picture was coloured with. An
    // unscaled copy reproduces each sampled pixel whatever the edges say.
    utils::paintNinePatchImage(&same, image, QRect(7, 9, 40, 20), utils::rectFromEdges(2, 2, 2, 2), false);
    for (int y = 0; y < 20; y += 3) {
        for (int x = 0; x < 40; x += 3)
            EXPECT_PIXEL(same, 7 + x, 9 + y, image.pixelColor(x, y));
    }
    EXPECT_PIXEL(same, 6, 9, kGround);

    // Explicit edges are the insets.
    const QImage framed = ninePartImage(20, 20, 4, 3, 6, 2);
    QImage edges = ground(80, 50);
    utils::paintNinePatchImage(&edges, framed, QRect(0, 0, 80, 50), utils::rectFromEdges(4, 3, 6, 2), false);
    EXPECT_PIXEL(edges, 3, 2, kTopLeft);
    EXPECT_PIXEL(edges, 74, 2, kTopRight);
    EXPECT_PIXEL(edges, 73, 2, kTop);
    EXPECT_PIXEL(edges, 79, 48, kBottomRight);
    EXPECT_PIXEL(edges, 40, 25, kCentre);
}

TEST(DrawingUtilsTest, NinePatchDrawsNothingForAnInvalidTargetOrAMissingImage)
{
    const QImage image = ninePartImage(40, 20, 10, 5, 10, 5);
    QImage target = ground(50, 50);
    // QImage shares its data until one copy is written to, so this copy keeps the old pixels even
    // if the calls below paint on the target.
    const QImage before = target;
    // A width of 0 makes the target invalid although its height is 5. The next call has a valid
    // target but a null image; both must leave the pixels as they were.
    utils::paintNinePatchImage(&target, image, QRect(10, 10, 0, 5), QRect(), true);
    utils::paintNinePatchImage(&target, QImage(), QRect(0, 0, 50, 50), QRect(), true);
    EXPECT_EQ(target, before);

    // The source-over flag leaves the painter in source-over; without it the
    // painter's mode stays.
    QPainter painter(&target);
    // Source is set first because a new painter already starts in source-over, where the two calls
    // could not be told apart. The order matters too: the call with the flag changes the painter's
    // mode for good.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    utils::drawNinePatchImage(painter, image, QRect(0, 0, 50, 50), QRect(), false);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Source);
    utils::drawNinePatchImage(painter, image, QRect(0, 0, 50, 50), QRect(), true);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

// The offset is subtracted from the rectangle: 20,20 less 10,5 puts the 80 x 30 target at 10,15,
// so it ends at 89,44. The samples at x = 9 and x = 90 lie just outside it.
TEST(DrawingUtilsTest, NinePatchPixmapIsDrawnShiftedByTheOffset)
{
    const QPixmap pixmap = QPixmap::fromImage(ninePartImage(40, 20, 10, 5, 10, 5));
    QImage target = ground(120, 60);
    utils::drawNinePatchPixmap(&target, pixmap, QRect(20, 20, 80, 30), QPoint(10, 5), QRect());
    EXPECT_PIXEL(target, 10, 15, kTopLeft);
    EXPECT_PIXEL(target, 89, 15, kTopRight);
    EXPECT_PIXEL(target, 50, 30, kCentre);
    EXPECT_PIXEL(target, 9, 15, kGround);
    EXPECT_PIXEL(target, 90, 44, kGround);

    QImage corner = ground(30, 30);
    // The part is the picture's bottom-right corner, 10 x 5 pixels from 30,15. Drawn at the origin
    // it covers x 0 to 9 and y 0 to 4 and leaves x = 10 alone.
    utils::drawPixmapPartAtOrigin(&corner, pixmap, QRect(30, 15, 10, 5));
    EXPECT_PIXEL(corner, 0, 0, kBottomRight);
    EXPECT_PIXEL(corner, 9, 4, kBottomRight);
    EXPECT_PIXEL(corner, 10, 0, kGround);
    // The whole picture is opaque and replaces the corner drawn before, so the origin now shows
    // the picture's own top-left part.
    utils::drawPixmapAtOrigin(&corner, pixmap);
    EXPECT_PIXEL(corner, 0, 0, kTopLeft);
}

// A picture with see-through, graded pixels: bilinear stretching and
// blending both show in every slice.
QImage gradedFrame(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The alpha changes from pixel to pixel and wraps at 256: 0 at 0,0, 37 at 1,0 and 90
            // at 1,1. A slice that is shifted, or blended twice, therefore gives other values.
            const int alpha = (x * 37 + y * 53) % 256;
            image.setPixelColor(x, y, QColor((x * 29) % 256, (y * 41) % 256, (x * y * 7) % 256, alpha));
        }
    }
    return image;
}

// A background where every pixel differs from its neighbours, partly
// see-through, as an overlay over lines.
QImage mottled(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                QColor((x * 13) % 256, (y * 17) % 256, ((x + y) * 11) % 256,
                                       x % 7 == 0 ? 0 : (x * 5 + y * 3) % 256));
    }
    return image;
}

// The pixmap sliced into a transparent buffer of the rectangle's size,
// which is then drawn over the device.
void ninePatchThroughBuffer(QImage &device, const QPixmap &pixmap, const QRect &rect, const QPoint &offset,
                            const QRect &border)
{
    // The buffer has exactly the rectangle's size, so slices that reach past the rectangle are cut
    // off at its edge. Direct drawing has to show the same cut. Filling it is needed because a new
    // QImage holds undefined pixels.
    QImage buffer(rect.size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    utils::paintNinePatchImage(&buffer, pixmap.toImage(), buffer.rect(), border, true);
    QPainter painter(&device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The offset is subtracted here just as drawNinePatchPixmap does it. The sizes are equal, so
    // the buffer is laid over the device without a second scaling.
    painter.drawImage(rect.translated(-offset), buffer);
}

// The direct route, which slices straight onto the device, must give the same pixel values as the
// detour through a transparent buffer. The comparison includes alpha and has no tolerance, so
// rounding in blending or stretching counts as a difference.
TEST(DrawingUtilsTest, NinePatchPixmapPutsThePixelsABufferOfTheRectangleWould)
{
    const QPixmap frame = QPixmap::fromImage(gradedFrame(31, 29));
    const QPixmap button = QPixmap::fromImage(gradedFrame(12, 9));
    struct Case
    {
        const QPixmap *pixmap;
        QRect rect;
        QPoint offset;
        QRect border;
    };
    const Case cases[] = {
        // The chart frame's insets, stretched both ways, at an odd offset.
        {&frame, QRect(37, 23, 143, 97), QPoint(30, 11), QRect(14, 14, 1, 1)},
        {&frame, QRect(3, 5, 160, 40), QPoint(0, 0), QRect(14, 14, 1, 1)},
        // A button with one-pixel insets, shrunk in one direction.
        {&button, QRect(61, 17, 47, 7), QPoint(9, 4), QRect(0, 0, 1, 1)},
        // Quarter insets, the whole picture scaled, and the picture's own size.
        {&frame, QRect(20, 30, 90, 66), QPoint(5, 5), QRect()},
        {&button, QRect(20, 30, 90, 66), QPoint(13, 2), utils::nullEdges},
        {&frame, QRect(50, 40, 31, 29), QPoint(7, 3), QRect(14, 14, 1, 1)},
        // Narrower and lower than the corners: slices overlap and reach out.
        {&frame, QRect(40, 40, 20, 18), QPoint(6, 6), QRect(14, 14, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height());
        // Both images start from the same mottled background, because a blending error could stay
        // hidden on a flat or opaque one.
        QImage expected = mottled(200, 140);
        QImage actual = expected;
        ninePatchThroughBuffer(expected, *c.pixmap, c.rect, c.offset, c.border);
        utils::drawNinePatchPixmap(&actual, *c.pixmap, c.rect, c.offset, c.border);
        // Makes sure the reference route drew something; otherwise two untouched images would pass
        // as equal. The assertion ends the test at once, since the later cases would prove nothing
        // either.
        ASSERT_NE(expected, mottled(200, 140));
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                // The counter goes up only for a pixel that differs, as && skips its right side
                // otherwise. It is 0 before the first increment, so only the first differing
                // position is kept for the message.
                if (actual.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    }
}

TEST(DrawingUtilsTest, RegionHoldsThePixelsWhoseAlphaDiffersAndKeepsWhatItHad)
{
    // A skin with transparent corners of 3 x 3.
    QImage skin(20, 10, QImage::Format_ARGB32);
    skin.fill(Qt::white);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            skin.setPixelColor(x, y, Qt::transparent);
            // The same 3 x 3 block mirrored into the opposite corner: 0,0 goes to 19,9 and 2,2 to
            // 17,7. The other two corners stay opaque.
            skin.setPixelColor(19 - x, 9 - y, Qt::transparent);
        }
    }
    // The region starts with a far-off square to show that the call adds to what is there. The
    // bounding box of both then runs from 0,0 to 101,101, which is a size of 102 x 102.
    QRegion region(QRect(100, 100, 2, 2));
    utils::imageToRegion(skin, region, 0);
    EXPECT_TRUE(region.contains(QPoint(100, 100)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(2, 2)));
    EXPECT_TRUE(region.contains(QPoint(3, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 3)));
    EXPECT_FALSE(region.contains(QPoint(17, 7)));
    EXPECT_TRUE(region.contains(QPoint(16, 9)));
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 102, 102));

    // Against another alpha the transparent pixels are the region.
    QRegion transparent;
    // With 255 as the alpha to differ from, only the two cut corners qualify. They sit at opposite
    // ends of the skin, so their bounding box is the whole 20 x 10 although the middle is not in
    // the region.
    utils::pixmapToRegion(QPixmap::fromImage(skin), transparent, 255);
    EXPECT_EQ(transparent.boundingRect(), QRect(0, 0, 20, 10));
    EXPECT_TRUE(transparent.contains(QPoint(1, 1)));
    EXPECT_FALSE(transparent.contains(QPoint(10, 5)));
}

// An edge is drawn when its value is not zero, in colour 0 of the skin. The result tells whether
// anything was drawn: it is false if no edge is set or if the rectangle is invalid.
TEST(DrawingUtilsTest, BorderLinesFollowTheEdgesThatAreSet)
{
    QImage target = ground(40, 40);
    const QRect rect(5, 5, 30, 20);
    EXPECT_TRUE(utils::paintBorderLines(&target, rect, utils::rectFromEdges(1, 0, 1, 0)));
    const QColor frame = ColorManager::instance().color(0);
    // The lines lie on the rectangle's own first and last pixels: 5 and 5 + 30 - 1 = 34 across,
    // and 5 and 5 + 20 - 1 = 24 down.
    EXPECT_PIXEL(target, 5, 15, frame);
    EXPECT_PIXEL(target, 34, 15, frame);
    EXPECT_PIXEL(target, 20, 5, kGround);
    EXPECT_PIXEL(target, 20, 24, kGround);

    // Drawn on the same image, so the top and bottom rows, just seen to be ground, must now
    // change.
    EXPECT_TRUE(utils::paintBorderLines(&target, rect, utils::rectFromEdges(0, 2, 0, 1)));
    EXPECT_PIXEL(target, 20, 5, frame);
    EXPECT_PIXEL(target, 20, 24, frame);

    QImage untouched = ground(40, 40);
    EXPECT_FALSE(utils::paintBorderLines(&untouched, rect, utils::nullEdges));
    EXPECT_FALSE(utils::paintBorderLines(&untouched, QRect(5, 5, 0, 10), utils::rectFromEdges(1, 1, 1, 1)));
    EXPECT_EQ(untouched, ground(40, 40));
}

// The straight-line shortcut must put exactly the pixels QPainter's own
// stroking puts, for the pens it takes and for those it leaves to QPainter.
TEST(DrawingUtilsTest, StraightLinesAndRectOutlinesMatchThePainterPixelForPixel)
{
    // The lines run in both directions along each axis, shrink to a single point, cross the
    // image's borders, lie wholly outside it, or slant. The slanted one is no straight horizontal
    // or vertical line and tests the way back to QPainter.
    const QLine lines[] = {
        QLine(2, 3, 30, 3),    QLine(30, 6, 2, 6),    QLine(4, 1, 4, 35),    QLine(8, 35, 8, 1),
        QLine(10, 10, 10, 10), QLine(-5, 12, 50, 12), QLine(12, -5, 12, 50), QLine(3, 20, 25, 33),
        QLine(0, 39, 39, 39),  QLine(39, 0, 39, 39),  QLine(50, 5, 60, 5),   QLine(5, 15, 9, 15),
        QLine(14, 22, 20, 22), QLine(37, 30, 37, 22), QLine(36, 2, 22, 2),   QLine(2, 38, 2, 31),
    };
    // An outline reaches one pixel further than its rectangle: for 0,0 40 x 40 the right and
    // bottom lines fall on 40, outside the image. The last rectangle has no width.
    const QRect rects[] = {QRect(5, 5, 20, 10), QRect(0, 0, 40, 40), QRect(10, 10, 1, 1),
                           QRect(30, 30, 20, 20), QRect(3, 3, 0, 5)};
    // One painter setup. A default clip is invalid and means no clipping.
    struct Case
    {
        const char *name;
        QPen pen;
        QPoint shift;
        QRect clip;
        bool antialiased;
        QPainter::CompositionMode mode;
    };
    const auto over = QPainter::CompositionMode_SourceOver;
    const QColor red(200, 10, 10);
    // The offset makes the dash pattern begin three pen widths in, so a route that restarts the
    // pattern at zero draws the gaps elsewhere.
    QPen offsetDashes(red, 1, Qt::DashLine);
    offsetDashes.setDashOffset(3);
    const Case cases[] = {
        {"pen width 1", QPen(red, 1), {}, {}, false, over},
        {"cosmetic pen", QPen(QColor(10, 200, 10), 0), {}, {}, false, over},
        {"whole-pixel shift", QPen(QColor(10, 10, 200)), {3, -2}, {}, false, over},
        {"clipped", QPen(QColor(200, 200, 10)), {}, QRect(6, 4, 15, 20), false, over},
        {"source mode", QPen(QColor(10, 200, 200)), {}, {}, false, QPainter::CompositionMode_Source},
        {"translucent", QPen(QColor(200, 10, 200, 100)), {}, {}, false, over},
        {"dashed", QPen(red, 1, Qt::DashLine), {}, {}, false, over},
        {"dashed cosmetic shifted", QPen(red, 0, Qt::DashLine), {2, 3}, {}, false, over},
        {"dashed clipped", QPen(red, 1, Qt::DashLine), {}, QRect(6, 4, 15, 20), false, over},
        {"dashed with offset", offsetDashes, {}, {}, false, over},
        {"flat cap", QPen(red, 1, Qt::SolidLine, Qt::FlatCap), {}, {}, false, over},
        {"two pixels wide", QPen(red, 2), {}, {}, false, over},
        {"antialiased", QPen(red, 1), {}, {}, true, over},
    };
    // One format without alpha and one with it, as blending a translucent pen writes different
    // pixel values in each.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Case &c : cases) {
            // Draws the scene on a fresh image with the same painter state each time; the flags
            // choose the route and whether lines go in one call or singly. Outlines are part of
            // the batch scene only.
            auto draw = [&](bool ours, bool single) {
                QImage image(40, 40, format);
                image.fill(QColor(20, 30, 40, 200));
                QPainter painter(&image);
                painter.setPen(c.pen);
                painter.setCompositionMode(c.mode);
                painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
                painter.translate(c.shift);
                if (c.clip.isValid())
                    painter.setClipRect(c.clip);
                if (single) {
                    // One at a time a dashed pattern starts afresh on each line.
                    for (const QLine &line : lines) {
                        if (ours)
                            utils::drawStraightLine(painter, line);
                        else
                            painter.drawLine(line);
                    }
                } else if (ours) {
                    utils::drawStraightLines(painter, lines, int(std::size(lines)));
                    for (const QRect &rect : rects)
                        utils::drawRectOutline(painter, rect);
                } else {
                    painter.drawLines(lines, int(std::size(lines)));
                    for (const QRect &rect : rects)
                        painter.drawRect(rect);
                }
                // Painting has to be finished before the image is returned, because the painter
                // would otherwise still be active on it when the return value is made.
                painter.end();
                return image;
            };
            EXPECT_EQ(draw(true, false), draw(false, false)) << c.name << " on format " << format;
            EXPECT_EQ(draw(true, true), draw(false, true)) << c.name << " one by one on format " << format;
        }
    }
}

// Covers two helpers that take their colours from ColorManager: the label box with ids 0, 8 and 1
// for frame, background and text, and the dashed cross lines with id 1.
TEST(DrawingUtilsTest, LabelBoxAndCrossLinesUseTheSkinColours)
{
    QImage target = ground(100, 60);
    {
        // The inner block ends the painter before the image is sampled. Black is the default pen
        // colour, so finding it again shows that the helper put back the pen it changed.
        QPainter painter(&target);
        utils::drawLabelBox(painter, QRect(10, 10, 60, 20), QString::fromUtf8("标签"));
        EXPECT_EQ(painter.pen().color(), QColor(Qt::black)) << "the painter is restored";
    }
    EXPECT_PIXEL(target, 10, 10, ColorManager::instance().color(0));
    // The frame's far corner is at 10 + 60 and 10 + 20, one pixel beyond the rectangle, as with
    // QPainter's own rectangle outline.
    EXPECT_PIXEL(target, 70, 30, ColorManager::instance().color(0));
    EXPECT_PIXEL(target, 12, 12, ColorManager::instance().color(8));
    // Counts pixels inside the frame that are close to the text colour. The tolerance of 40 admits
    // softened glyph edges but not the green background, whose red is 255 away, and the low limit
    // keeps the check independent of the glyph shapes.
    int textPixels = 0;
    for (int y = 11; y < 30; ++y) {
        for (int x = 11; x < 70; ++x)
            textPixels += near(target.pixelColor(x, y), ColorManager::instance().color(1), 40) ? 1 : 0;
    }
    EXPECT_GT(textPixels, 5);

    const QColor text = ColorManager::instance().color(1);
    struct Case
    {
        QPoint point;
        bool vertical;
        bool horizontal;
    };
    // The rectangle covers x 10 to 89 and y 10 to 49. A point above it still gets its vertical
    // line, but a point to the left of it gets neither, although its y = 30 is inside.
    const Case cases[] = {{{40, 30}, true, true}, {{40, 5}, true, false}, {{5, 30}, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        QImage cross = ground(100, 60);
        QPainter painter(&cross);
        utils::drawCrossLines(painter, QRect(10, 10, 80, 40), c.point);
        painter.end();
        int onVertical = 0;
        int onHorizontal = 0;
        for (int i = 10; i < 50; ++i)
            onVertical += near(cross.pixelColor(c.point.x(), i), text) ? 1 : 0;
        // Counts along the row through the point, over the rectangle's 80 columns. The fallback to
        // row 0 keeps the read inside an image that is 60 high.
        for (int i = 10; i < 90; ++i)
            onHorizontal += near(cross.pixelColor(i, c.point.y() < 60 ? c.point.y() : 0), text) ? 1 : 0;
        // Dashed: many pixels of the line, not all.
        EXPECT_EQ(onVertical > 10 && onVertical < 40, c.vertical) << onVertical;
        // The limits are strict: a missing line gives a count near 0 and a solid one gives 80, or
        // 40 for the vertical, so a line that is expected has to have gaps.
        EXPECT_EQ(onHorizontal > 20 && onHorizontal < 80, c.horizontal) << onHorizontal;
        EXPECT_PIXEL(cross, 95, 55, kGround);
    }
}

// Values within a millionth of zero count as zero, the limit included: 0.000001 still gives id 6,
// while 0.0000011 gives 4 and -0.0000011 gives 5.
TEST(DrawingUtilsTest, SignColoursByTheSignOfTheValue)
{
    const std::pair<double, int> cases[] = {{-0.01, 5},     {-0.0000011, 5}, {-0.0000005, 6}, {0.0, 6},
                                            {0.0000005, 6}, {0.000001, 6},   {0.0000011, 4},  {0.01, 4}};
    for (const auto &c : cases) {
        EXPECT_EQ(utils::signColorId(c.first), c.second) << c.first;
        EXPECT_EQ(utils::signColor(c.first), ColorManager::instance().color(c.second)) << c.first;
    }
    // The list is ordered negative, zero, positive, so -1 takes its first id and 1 its last.
    EXPECT_EQ(utils::signColorId(-1.0, {7, 8, 9}), 7);
    EXPECT_EQ(utils::signColorId(1.0, {7, 8, 9}), 9);
    // The same address twice shows that the defaults are returned by reference to one lasting
    // list, not built for each call.
    EXPECT_EQ(&utils::defaultSignColorIds(), &utils::defaultSignColorIds());
    EXPECT_EQ(utils::defaultSignColorIds(), (std::vector<int> {5, 6, 4}));
}

TEST(DrawingUtilsTest, TextMeasuresAreThoseOfTheSkinFontInTheInstalledCjkFace)
{
    const QFont &font = FontManager::instance().font(15);
    const QString cjk = platform::cjkFallbackFamily();
    // Stops here when no CJK face is found, since the comparison of the resolved face below needs
    // a name to compare with.
    ASSERT_FALSE(cjk.isEmpty());
    // The scheme's "宋体" keeps its name and draws in the installed face.
    EXPECT_EQ(font.family(), QString::fromUtf8("宋体"));
    // QFont::family() returns the name that was asked for; QFontInfo tells which face is really
    // used. Both are checked because the first alone would not reveal a wrong substitute.
    EXPECT_EQ(QFontInfo(font).family(), cjk);

    const QFontMetrics metrics(font);
    const QString text = QString::fromUtf8("重置 OK");
    EXPECT_EQ(utils::textWidth(15, text), metrics.horizontalAdvance(text));
    EXPECT_GT(utils::textWidth(15, text), 0);
    EXPECT_EQ(utils::textWidth(15, QString()), 0);
    EXPECT_EQ(utils::fontHeight(15), metrics.height());

    // The image only gives the painter a device to take its metrics from. Nothing is drawn on it.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(font);
    EXPECT_EQ(utils::painterTextWidth(painter, text), metrics.horizontalAdvance(text));
}

// The text is first split at the separator, then each part is filled character by character until
// the next one would exceed the width. Widths are taken from the painter, so its font has to be
// set before the call.
TEST(DrawingUtilsTest, WrapTextLinesBreaksPartsCharacterByCharacter)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(FontManager::instance().font(15));
    const QFontMetrics metrics = painter.fontMetrics();
    const QString first = QString::fromUtf8("今日涨幅");
    const QString second = QString::fromUtf8("成交量");
    const QString sep = QStringLiteral("\r\n");
    // Twice the width of both parts together, so any break in the next checks comes from the
    // separator and not from the width.
    const int wide = metrics.horizontalAdvance(first + second) * 2;

    EXPECT_EQ(utils::wrapTextLines(painter, first + sep + second, wide, sep), (QStringList {first, second}));
    // Empty parts give no line.
    EXPECT_EQ(utils::wrapTextLines(painter, first + sep + sep + second + sep, wide, sep),
              (QStringList {first, second}));
    // No separator: one part, the separator's characters included.
    EXPECT_EQ(utils::wrapTextLines(painter, first + "|" + second, wide, QString()),
              (QStringList {first + "|" + second}));

    const QString longText = QString::fromUtf8("上证指数今日大幅上涨，成交量明显放大，两市个股普涨");
    // Room for exactly the first five characters plus one pixel, so the sixth has to start a new
    // line.
    const int narrow = metrics.horizontalAdvance(QString::fromUtf8("上证指数今")) + 1;
    const QStringList lines = utils::wrapTextLines(painter, longText, narrow, sep);
    // An assertion rather than an expectation, because first() below must not be called on an
    // empty list.
    ASSERT_GT(lines.size(), 2);
    // Joining the lines gives back the whole text, so breaking neither drops nor repeats a
    // character at a seam.
    EXPECT_EQ(lines.join(QString()), longText);
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), narrow) << qPrintable(line);
    EXPECT_EQ(lines.first(), QString::fromUtf8("上证指数今"));

    // A first character wider than the width gives an empty first line.
    EXPECT_EQ(utils::wrapTextLines(painter, QString::fromUtf8("涨跌"), 1, sep),
              (QStringList {QString(), QString::fromUtf8("涨"), QString::fromUtf8("跌")}));
}

TEST(DrawingUtilsTest, RowHeightIsOnePointFourFontHeightsAndAtLeast22)
{
    // The product is cut off, not rounded: 17 * 1.4 = 23.8 gives 23. The minimum takes over for
    // 15, where 21 becomes 22, and for 0; at 16 the product 22.4 is cut to 22 anyway.
    const std::pair<int, int> cases[] = {{12, 22}, {15, 22}, {16, 22}, {17, 23}, {20, 28}, {0, 22}};
    for (const auto &c : cases)
        EXPECT_EQ(utils::lineHeightFor(c.first), c.second) << c.first;
}

} // namespace

namespace {

// A picture drawn at a ratio as the skin generator draws one (its logical
// size rounded up to device pixels), its nine parts flat colours: each
// device pixel takes the part its middle lies in.
QImage ninePartPicture(const QSize &size, const QMargins &insets, qreal ratio)
{
    // The rounding up leaves a last column that is only partly covered: 21 logical pixels at 1.25
    // are 26.25 and become 27 device pixels.
    QImage picture(canvas::deviceSize(size, ratio), QImage::Format_ARGB32_Premultiplied);
    static const QColor colors[3][3]
        = {{kTopLeft, kTop, kTopRight}, {kLeft, kCentre, kRight}, {kBottomLeft, kBottom, kBottomRight}};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The middle of the device pixel converted to logical units. At 1.25 with a left inset
            // of 5, x = 5 gives 4.4 and belongs to the left part, while x = 6 gives 5.2 and
            // belongs to the middle.
            const qreal lx = (x + 0.5) / ratio;
            const qreal ly = (y + 0.5) / ratio;
            const int column = lx < insets.left() ? 0 : (lx >= size.width() - insets.right() ? 2 : 1);
            const int row = ly < insets.top() ? 0 : (ly >= size.height() - insets.bottom() ? 2 : 1);
            picture.setPixelColor(x, y, colors[row][column]);
        }
    }
    // Sets the logical size the picture is drawn at. The loops above are not affected, as
    // setPixelColor addresses device pixels at any ratio.
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// A skin whose picture's size does not divide evenly into device pixels:
// sliced into a buffer at its ratio, every device pixel the target's
// logical pixels are painted on is opaque (no seam between slices, nothing
// left unpainted at the right or bottom), its corners are the picture's
// corners and nothing lies outside it.
TEST(DrawingUtilsTest, ANinePatchIsWholeAtEveryRatio)
{
    // Odd sizes and four different insets, so that at the fractional ratios slice borders fall
    // between device pixels. The targets below grow the picture both ways, by one column, in
    // height only, or not at all.
    const QSize size(21, 19);
    const QMargins insets(5, 4, 6, 3);
    const QRect border = utils::rectFromEdges(insets.left(), insets.top(), insets.right(), insets.bottom());
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        const QImage picture = ninePartPicture(size, insets, ratio);
        for (const QRect &target :
             {QRect(3, 5, 50, 37), QRect(1, 2, 22, 19), QRect(2, 3, 21, 30), QRect(2, 3, 21, 19)}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", target " << target.x() << ","
                                            << target.y() << " " << target.width() << "x" << target.height());
            QImage buffer(canvas::deviceSize(QSize(60, 50), ratio), QImage::Format_ARGB32_Premultiplied);
            buffer.setDevicePixelRatio(ratio);
            // Starting from full transparency makes alpha alone tell whether a pixel was painted:
            // a seam shows as less than 255, a spill as more than 0.
            buffer.fill(Qt::transparent);
            utils::paintNinePatchImage(&buffer, picture, target, border, false);
            // The device pixels Qt paints a fill of the target on.
            const QRect painted(
                QPoint(qRound(target.left() * ratio), qRound(target.top() * ratio)),
                QPoint(qRound((target.right() + 1) * ratio) - 1, qRound((target.bottom() + 1) * ratio) - 1));
            // The painted area rounds each border by itself. At 1.25 the target at 3,5 of 50 x 37
            // runs from 3.75, rounded to 4, up to 66.25, rounded to 66, so its last device column
            // is 65. Width, height and pixel() of the buffer are in device pixels as well.
            int notOpaque = 0;
            int outside = 0;
            for (int y = 0; y < buffer.height(); ++y) {
                for (int x = 0; x < buffer.width(); ++x) {
                    const int alpha = qAlpha(buffer.pixel(x, y));
                    if (painted.contains(x, y) && alpha != 255)
                        ++notOpaque;
                    else if (!painted.contains(x, y) && alpha != 0)
                        ++outside;
                }
            }
            EXPECT_EQ(notOpaque, 0);
            EXPECT_EQ(outside, 0);
            EXPECT_PIXEL(buffer, painted.left(), painted.top(), kTopLeft);
            EXPECT_PIXEL(buffer, painted.right(), painted.top(), kTopRight);
            EXPECT_PIXEL(buffer, painted.left(), painted.bottom(), kBottomLeft);
            EXPECT_PIXEL(buffer, painted.right(), painted.bottom(), kBottomRight);
        }
    }
}

// A part of a picture at a ratio is the picture's logical pixels in it: of
// the part's logical size, from the device pixels Qt painted its first
// logical pixel on to those of its last.
TEST(DrawingUtilsTest, APartCutFromAPictureAtARatioHoldsItsOwnLogicalPixels)
{
    constexpr int kWidth = 12;
    // Each column has its own colour, from 0,255,0 at x = 0 to 220,35,0 at x = 11, so being off by
    // one column shows.
    const auto colour = [](int x) { return QColor(20 * x, 255 - 20 * x, 0); };
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        QImage picture(canvas::deviceSize(QSize(kWidth, 4), ratio), QImage::Format_ARGB32_Premultiplied);
        // Set before painting, so that the painter takes logical coordinates and scales them. Each
        // one-pixel fill then covers whole device pixels: at 1.25, column 1 runs from 1.25 to 2.5
        // and fills device pixels 1 and 2.
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            for (int x = 0; x < kWidth; ++x)
                painter.fillRect(QRect(x, 0, 1, 4), colour(x));
        }
        // Stops at x = 9 so that the wider part of 3 still fits into the 12 columns.
        for (int x = 0; x + 3 <= kWidth; ++x) {
            for (const int width : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", part " << x << " width " << width);
                const QImage cut = utils::cutPicture(picture, QRect(x, 1, width, 2));
                EXPECT_EQ(canvas::logicalSize(cut.size(), cut.devicePixelRatioF()), QSize(width, 2));
                EXPECT_PIXEL(cut, 0, 0, colour(x));
                // The part's last device pixel, counted from its own start. At 1.25 with x = 1 and
                // width 3 it is 5 - 1 - 1 = 3, which is device pixel 4 of the picture and the
                // first one of column 3.
                EXPECT_PIXEL(cut, qRound((x + width) * ratio) - qRound(x * ratio) - 1, 0,
                             colour(x + width - 1));
            }
        }
    }
}
