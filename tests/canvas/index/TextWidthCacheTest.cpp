/*
 * Compares the width the cache returns with a direct measurement on the same painter, first over
 * two passes of fonts, resolutions and texts, then while more distinct texts than the cache's
 * width limit go through it.
 */
#include "canvas/index/TextWidthCache.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "canvas/skin/DrawingUtils.h"

namespace {

using canvas::index::TextWidthCache;

QFont sized(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The cached width is the painter's measure, whichever font, device
// resolution or text comes first, again, or after the limits dropped some.
TEST(TextWidthCacheTest, GivesThePaintersMeasureAcrossFontsResolutionsAndDrops)
{
    QImage normal(10, 10, QImage::Format_ARGB32_Premultiplied);
    QImage dense = normal;
    // Twice the dots per metre doubles the logical resolution, so the point-sized font measures
    // wider here while the pixel-sized ones keep their size. A width remembered by font and text
    // alone would then be wrong.
    dense.setDotsPerMeterX(normal.dotsPerMeterX() * 2);
    dense.setDotsPerMeterY(normal.dotsPerMeterY() * 2);
    QFont byPoints;
    byPoints.setPointSize(12);
    const QFont fonts[] = {sized(12), sized(20), sized(12, true), byPoints};
    const QString texts[]
        = {QStringLiteral("MA5: 12.34"), QStringLiteral("VOL"), QString(), QStringLiteral("成交量 1234")};
    TextWidthCache cache;
    for (int round = 0; round < 2; ++round)
        for (QImage *image : {&normal, &dense})
            for (const QFont &font : fonts)
                for (const QString &text : texts) {
                    QPainter painter(image);
                    painter.setFont(font);
                    EXPECT_EQ(cache.width(painter, text), utils::painterTextWidth(painter, text))
                        << round << " " << image->logicalDpiY() << " " << font.toString().toStdString() << " "
                        << text.toStdString();
                }

    QPainter painter(&normal);
    painter.setFont(sized(12));
    // Multiples of 7 are all distinct, so this asks for ten more texts than kMaxWidths.
    for (int i = 0; i < TextWidthCache::kMaxWidths + 10; ++i) {
        const QString text = QString::number(i * 7);
        ASSERT_EQ(cache.width(painter, text), utils::painterTextWidth(painter, text)) << i;
    }
    // This text was the second one asked for in the loop (i = 1), so it may have been dropped and
    // measured again.
    EXPECT_EQ(cache.width(painter, QStringLiteral("7")), utils::painterTextWidth(painter, "7"));
}

} // namespace
