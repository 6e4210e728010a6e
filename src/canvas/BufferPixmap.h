#pragma once

#include <vector>

#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>

class QColor;
class QPainter;
class QRegion;
class QWidget;

namespace canvas {

// The canvases paint at the device-pixel ratio of their host's screen, as
// Qt's own widgets do: a buffer holds the device's pixels and keeps its
// logical size, so that the layout and every position stay in logical
// pixels whatever the screen's scale.

// The ratio a widget's canvases paint at: its screen's (the primary
// screen's for none).
qreal paintRatio(const QWidget *widget);

// A new pixmap for a canvas's buffer, of a logical size at a device-pixel
// ratio. Transparent: the format a pixmap filled with Qt::transparent has,
// already clear. Opaque: the format a new QPixmap has, black until painted.
// A buffer of a megabyte or more (a window's, a page's, a chart pane's)
// starts on a 2 MB page, and the kernel may back each whole 2 MB of it with
// a huge page: its first paint then costs a page fault per 2 MB instead of
// one per 4 KB, which is most of what a new window's first paint costs. The
// part after its last whole 2 MB stays in small pages: it holds no memory
// past its own bytes.
QPixmap newBufferPixmap(const QSize &size, bool transparent, qreal ratio);
// The same of a number of device pixels.
QPixmap newDeviceBufferPixmap(const QSize &devicePixels, bool transparent, qreal ratio);
// The device pixels of a logical size at a ratio (a fractional edge
// rounded up, so that every logical pixel has its device pixels).
QSize deviceSize(const QSize &size, qreal ratio);
// Whether a buffer is the one newBufferPixmap makes for size at ratio.
bool bufferFits(const QPixmap &pixmap, const QSize &size, qreal ratio);
// The logical size of a number of device pixels made for it at a ratio
// (deviceSize's), of a buffer or a picture.
QSize logicalSize(const QSize &devicePixels, qreal ratio);
// A buffer's logical rectangle, at the origin.
QRect bufferRect(const QPixmap &pixmap);
// A logical rectangle in a buffer's device pixels.
QRectF deviceRect(const QRect &rect, qreal ratio);
// The device pixels a logical rectangle touches at a ratio (its fractional
// edges widened to whole pixels).
QRect deviceCells(const QRect &rect, qreal ratio);
// The logical pixels that show any of the device pixels of a region at a
// ratio, as rectangles that do not overlap.
QRegion logicalCells(const QRegion &device, qreal ratio);
// The same of rectangles of a picture's device pixels, as logical
// rectangles that do not overlap (as they are at a ratio of 1).
std::vector<QRect> logicalParts(const std::vector<QRect> &deviceParts, qreal ratio);
// Draws the part (logical, in the source's coordinates) of a buffer with its
// top left at `at` (logical, in the painter's): at the source's size, device
// pixel for device pixel where the ratios agree and the place is whole.
void drawBufferPart(QPainter &painter, const QPoint &at, const QPixmap &source, const QRect &part);
// Fills a logical rectangle with a colour, in device pixels where the
// painter's scale puts it on whole ones.
void fillBufferPart(QPainter &painter, const QRect &rect, const QColor &color);
// Copies device pixels of source (cells) to target's device pixels at
// `to`, replacing them: a snapshot of a buffer taken or put back exactly at
// any ratio.
void copyDeviceCells(QPaintDevice *target, const QPoint &to, const QPixmap &source, const QRect &cells);

} // namespace canvas
