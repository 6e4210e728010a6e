#include "canvas/BufferPixmap.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

using canvas::newBufferPixmap;

// Whether the page holding the address is still mapped.
bool mapped(const void *address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(4095);
    return msync(reinterpret_cast<void *>(page), 4096, MS_ASYNC) == 0 || errno != ENOMEM;
}

struct Case
{
    const char *name;
    QSize size;
};

// Below, at and above the size a buffer starts to take whole huge pages, and
// odd widths.
const Case kCases[] = {
    {"small", QSize(10, 7)},
    {"just below a megabyte", QSize(511, 512)},
    {"a chart pane", QSize(1208, 275)},
    {"two megabytes exactly", QSize(1024, 512)},
    {"a page", QSize(1220, 702)},
    {"a window", QSize(1280, 800)},
    {"full HD, odd width", QSize(1919, 1080)},
};

TEST(BufferPixmap, TransparentIsClearAndOpaqueHasTheFormatOfANewPixmap)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const QPixmap transparent = newBufferPixmap(c.size, true, 1.0);
        ASSERT_EQ(transparent.size(), c.size);
        EXPECT_TRUE(transparent.hasAlphaChannel());
        const QImage clear = transparent.toImage();
        EXPECT_EQ(clear.format(), QImage::Format_ARGB32_Premultiplied);
        for (const QPoint &p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1),
                                QPoint(c.size.width() / 2, c.size.height() / 3)})
            EXPECT_EQ(clear.pixel(p), 0u) << p.x() << "," << p.y();

        QPixmap reference(c.size);
        const QPixmap opaque = newBufferPixmap(c.size, false, 1.0);
        ASSERT_EQ(opaque.size(), c.size);
        EXPECT_FALSE(opaque.hasAlphaChannel());
        EXPECT_EQ(opaque.toImage().format(), reference.toImage().format());
        EXPECT_EQ(opaque.depth(), reference.depth());
    }
    EXPECT_TRUE(newBufferPixmap(QSize(), true, 1.0).isNull());
    EXPECT_TRUE(newBufferPixmap(QSize(0, 5), false, 1.0).isNull());
}

// A buffer is painted where it lives, copies share it until one is painted,
// and its memory goes with the last pixmap holding it.
TEST(BufferPixmap, PaintsInPlaceAndIsReleasedWithItsLastPixmap)
{
    const QSize size(1280, 800);
    const void *pixels = nullptr;
    {
        QPixmap buffer = newBufferPixmap(size, true, 1.0);
        pixels = buffer.toImage().constBits();
        {
            QPainter painter(&buffer);
            painter.fillRect(QRect(100, 200, 30, 40), QColor(10, 20, 30));
        }
        EXPECT_EQ(buffer.toImage().constBits(), pixels);
        EXPECT_EQ(buffer.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        EXPECT_EQ(buffer.toImage().pixel(99, 210), 0u);

        QPixmap copy = buffer;
        {
            QPainter painter(&copy);
            painter.fillRect(QRect(0, 0, 5, 5), Qt::white);
        }
        EXPECT_EQ(buffer.toImage().pixel(1, 1), 0u);
        EXPECT_EQ(copy.toImage().pixel(1, 1), QColor(Qt::white).rgb());
        EXPECT_EQ(copy.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        buffer = QPixmap();
        EXPECT_EQ(copy.toImage().pixel(110, 210), QColor(10, 20, 30).rgb());
        EXPECT_TRUE(mapped(pixels) || copy.toImage().constBits() != pixels);
    }
    EXPECT_FALSE(mapped(pixels));
}

} // namespace
