#include "canvas/PointerPixel.h"

#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "canvas/BufferPixmap.h"

namespace {

// A host's buffer with one logical pixel filled, shown in a window at the
// host's place as a host paints it, at the window's ratio.
QImage shownInWindow(qreal ratio, int place, const QPoint &filled, int size)
{
    QPixmap buffer = canvas::newBufferPixmap(QSize(size, size), false, ratio);
    buffer.fill(Qt::black);
    {
        QPainter painter(&buffer);
        painter.fillRect(QRect(filled, QSize(1, 1)), Qt::red);
    }
    QImage window(canvas::deviceSize(QSize(place + size + 1, place + size + 1), ratio), QImage::Format_RGB32);
    window.setDevicePixelRatio(ratio);
    window.fill(Qt::blue);
    QPainter painter(&window);
    painter.drawPixmap(QRectF(place, place, buffer.width() / ratio, buffer.height() / ratio), buffer,
                       QRectF(buffer.rect()));
    return window;
}

// What a person presses is the logical pixel Qt shows on the device pixel
// under the pointer: for each logical pixel of a host placed anywhere in its
// window, every device pixel it is painted on, at every ratio a desktop
// scales by, and nothing else.
TEST(PointerPixel, EveryDevicePixelIsTheLogicalPixelShownOnIt)
{
    constexpr int kSize = 9;
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        for (int place = 0; place < 5; ++place) {
            for (int x = 0; x < kSize; ++x) {
                SCOPED_TRACE(testing::Message()
                             << "ratio " << ratio << ", place " << place << ", pixel " << x);
                const QPoint filled(x, kSize - 1 - x);
                const QImage window = shownInWindow(ratio, place, filled, kSize);
                int shown = 0;
                for (int dy = 0; dy < window.height(); ++dy) {
                    for (int dx = 0; dx < window.width(); ++dx) {
                        if (window.pixel(dx, dy) != QColor(Qt::red).rgb())
                            continue;
                        ++shown;
                        // The window's position of the device pixel, as Qt
                        // gives it, in the host.
                        const QPointF position = QPointF(dx, dy) / ratio - QPointF(place, place);
                        EXPECT_EQ(canvas::pointerPixel(position, ratio, QPoint(place, place)), filled)
                            << "device pixel " << dx << "," << dy;
                    }
                }
                EXPECT_GT(shown, 0);
            }
        }
    }
}

} // namespace
