#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include "ui/manager/WindowUtils.h"

class QPainter;
class QPaintDevice;

// Drawing of skin pictures, borders, labels and cross-hairs, text measuring
// in the skin's fonts and the colours of signed values, for the canvases and
// pop-ups. Colours and fonts are named by the ids of the skin catalogues
// (ColorManager, FontManager). Edge rectangles come from rectFromEdges
// (ui/manager/WindowUtils.h). GUI thread only.
namespace utils {

// Draws the image into target: scaled whole when border is nullEdges;
// unscaled at the top-left when it has the target's size; else nine slices
// with the border's edges as insets (a quarter of the image's width and
// height for an empty QRect()), corners unscaled, edges and centre
// stretched. sourceOver leaves the painter in source-over composition.
void drawNinePatchImage(QPainter &painter, const QImage &image, const QRect &target, const QRect &border,
                        bool sourceOver);
void paintNinePatchImage(QPaintDevice *device, const QImage &image, const QRect &target, const QRect &border,
                         bool sourceOver);
// The pixmap nine-sliced into rect moved by minus offset, over what the
// device holds, as if through a transparent buffer of rect's size.
void drawNinePatchPixmap(QPaintDevice *device, const QPixmap &pixmap, const QRect &rect, const QPoint &offset,
                         const QRect &border);
// A skin picture's size in logical pixels, at whatever ratio it is.
QSize pictureSize(const QPixmap &picture);
// Draws the logical area of a skin picture into target, scaled where the
// sizes differ: at a fractional ratio without the part of a device pixel
// the picture holds past its logical edge, so a picture drawn at its own
// size is drawn device pixel for device pixel.
void drawPicture(QPainter &painter, const QRect &target, const QPixmap &picture);
void drawPicture(QPainter &painter, const QRect &target, const QImage &picture);
// The part of a skin picture in a logical rectangle, at the picture's ratio.
QImage cutPicture(const QImage &picture, const QRect &part);
void drawPixmapAtOrigin(QPaintDevice *device, const QPixmap &pixmap);
void drawPixmapPartAtOrigin(QPaintDevice *device, const QPixmap &pixmap, const QRect &source);
void drawPixmapStretched(QPixmap &target, const QPixmap &source);
// Adds to region (not cleared first) every run of pixels whose alpha differs
// from alpha, row by row; for window masks.
void pixmapToRegion(const QPixmap &pixmap, QRegion &region, int alpha);
void imageToRegion(const QImage &image, QRegion &region, int alpha);

// Lines and drawRect's outline in the painter's pen and brush, pixel for
// pixel as QPainter draws them. Horizontal and vertical lines of a solid,
// opaque pen one pixel wide, without antialiasing and with no more than a
// whole-pixel shift, are filled as one-pixel rectangles: the raster engine
// strokes them a pixel at a time at many times the cost. drawStraightLine
// does the same for a dashed pen's pattern when the line is not cut by the
// device's edge or a clip.
void drawStraightLines(QPainter &painter, const QLine *lines, int count);
void drawStraightLine(QPainter &painter, const QLine &line);
void drawRectOutline(QPainter &painter, const QRect &rect);
// One-pixel lines in the painter's pen along the edges of rect whose value
// in edges is above 0; false, nothing drawn, for nullEdges or an invalid
// rect.
bool drawBorderLines(QPainter &painter, const QRect &rect, const QRect &edges);
// The same on the device in colour 0.
bool paintBorderLines(QPaintDevice *device, const QRect &rect, const QRect &edges);
// Filled with colour 8, text centred in colour 1, outline in colour 0.
void drawLabelBox(QPainter &painter, const QRect &rect, const QString &text);
// Dashed lines of colour 1 through point across rect; none when point lies
// left or right of it, no horizontal one when above or below.
void drawCrossLines(QPainter &painter, const QRect &rect, const QPoint &point);

// Colour ids for falling, flat and rising values: {5, 6, 4}.
const std::vector<int> &defaultSignColorIds();
// The table's id for the value's sign; flat within 0.000001 of zero.
int signColorId(double value, const std::vector<int> &table = defaultSignColorIds());
QColor signColor(double value, const std::vector<int> &table = defaultSignColorIds());

// Widths and heights in the skin's fonts.
int textWidth(int fontId, const QString &text);
int fontHeight(int fontId);
int painterTextWidth(const QPainter &painter, const QString &text);
// The one-line text as it fits a box of that width in the painter's font:
// whole, or elided with "…"; a text of several lines as it is.
QString fittedText(const QPainter &painter, const QString &text, int width);
// The text cut at separator (none when empty) and each part broken, a
// character at a time, into lines no wider than maxWidth; an empty part
// gives no line.
QStringList wrapTextLines(const QPainter &painter, const QString &text, int maxWidth,
                          const QString &separator);
// The row height of lists: 1.4 font heights, at least 22.
int lineHeightFor(int fontHeight);

} // namespace utils
