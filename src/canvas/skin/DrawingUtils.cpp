#include "canvas/skin/DrawingUtils.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMargins>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>

#include "canvas/BufferPixmap.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"

namespace utils {

namespace {

constexpr int kFrameColor = 0;
constexpr int kLabelTextColor = 1;
constexpr int kLabelBackColor = 8;
constexpr double kFlatLimit = 0.000001;
constexpr int kMinimumRowHeight = 22;

const QColor &skinColor(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

// Where a painter puts a picture's logical pixels on whole device pixels of
// its ratio (a buffer of that ratio, shifted by whole logical pixels): the
// device pixel of a logical point, rounded as Qt rounds a filled
// rectangle's edges. Slices drawn between those edges meet without a seam
// and cover what a fill of the target would, where edges a fraction into a
// device pixel would each cover part of it.
struct DeviceGrid
{
    bool valid = false;
    qreal ratio = 1.0;
    qreal dx = 0;
    qreal dy = 0;

    QPoint at(int x, int y) const { return QPoint(qRound(ratio * x + dx), qRound(ratio * y + dy)); }
};

DeviceGrid deviceGrid(const QPainter &painter, qreal ratio)
{
    const QPaintDevice *device = painter.device();
    const QTransform transform = painter.deviceTransform();
    if (ratio == 1.0 || !device
        || (device->devType() != QInternal::Image && device->devType() != QInternal::Pixmap)
        || device->devicePixelRatioF() != ratio || transform.type() > QTransform::TxScale
        || transform.m11() != ratio || transform.m22() != ratio)
        return DeviceGrid();
    return DeviceGrid {true, ratio, transform.dx(), transform.dy()};
}

// One slice; stretched slices of a target smaller than the corners would
// have a negative size, which the painter would mirror.
void drawSlice(QPainter &painter, const QImage &image, const QRect &target, const QRect &source,
               const DeviceGrid &grid = DeviceGrid())
{
    if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    const qreal ratio = image.devicePixelRatioF();
    if (ratio == 1.0) {
        painter.drawImage(target, image, source);
    } else if (grid.valid) {
        const QPoint from = grid.at(target.left(), target.top());
        const QPoint to = grid.at(target.right() + 1, target.bottom() + 1);
        const QPoint cut(qRound(source.left() * ratio), qRound(source.top() * ratio));
        const QPoint cutEnd(qRound((source.right() + 1) * ratio), qRound((source.bottom() + 1) * ratio));
        if (to.x() <= from.x() || to.y() <= from.y() || cutEnd.x() <= cut.x() || cutEnd.y() <= cut.y())
            return;
        const QTransform world = painter.worldTransform();
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(QRect(from, to - QPoint(1, 1)), image, QRect(cut, cutEnd - QPoint(1, 1)));
        painter.setWorldTransform(world);
    } else {
        painter.drawImage(QRectF(target), image, canvas::deviceRect(source, ratio));
    }
}

// A picture's size in logical pixels: its device pixels are those of its
// logical size rounded up (canvas::deviceSize).
QSize logicalImageSize(const QImage &image)
{
    return canvas::logicalSize(image.size(), image.devicePixelRatioF());
}

// Whether the painter's pen puts the same pixels as a filled one-pixel
// rectangle on a horizontal or vertical line.
bool fillsStraightLines(const QPainter &painter, Qt::PenStyle style = Qt::SolidLine)
{
    const QPen &pen = painter.pen();
    if (pen.style() != style || pen.capStyle() != Qt::SquareCap || pen.widthF() > 1
        || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return false;
    if (painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0)
        return false;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
        return false;
    // On a scaled screen too: a line keeps the logical pixels it covers at
    // 1, each of them its device pixels.
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxScale && transform.m11() == transform.m22()
        && transform.m11() > 0 && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
}

QRect lineCells(const QLine &line)
{
    return QRect(QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                 QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())));
}

// The cells in the pen's colour, the pen and brush kept.
void fillCells(QPainter &painter, const QRect *cells, int count)
{
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.color());
    // Scaled cells that fall on whole device pixels are filled as plain
    // ones there: the same pixels, without the general way of a scale.
    const QTransform transform = painter.deviceTransform();
    const qreal scale = transform.m11();
    if (transform.type() == QTransform::TxScale && scale == std::floor(scale)) {
        QVarLengthArray<QRect, 64> device;
        for (int i = 0; i < count; ++i)
            device.append(transform.mapRect(cells[i]));
        const QTransform world = painter.worldTransform();
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
        painter.drawRects(device.constData(), device.size());
        painter.setWorldTransform(world);
    } else {
        painter.drawRects(cells, count);
    }
    painter.setBrush(brush);
    painter.setPen(pen);
}

// A dashed line as QPainter puts it when nothing cuts it: four pixels on and
// two off from its first point. A cut line starts its pattern elsewhere.
bool fillDashedLine(QPainter &painter, const QLine &line)
{
    if ((line.x1() != line.x2() && line.y1() != line.y2()) || !fillsStraightLines(painter, Qt::DashLine)
        || painter.pen().dashOffset() != 0 || painter.hasClipping() || !painter.device())
        return false;
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    if (!device.contains(painter.deviceTransform().mapRect(lineCells(line))))
        return false;
    const int dx = line.x2() > line.x1() ? 1 : (line.x2() < line.x1() ? -1 : 0);
    const int dy = line.y2() > line.y1() ? 1 : (line.y2() < line.y1() ? -1 : 0);
    const int length = std::max(std::abs(line.x2() - line.x1()), std::abs(line.y2() - line.y1())) + 1;
    QVarLengthArray<QRect, 256> dashes;
    for (int k = 0; k < length; k += 6) {
        const int last = std::min(k + 3, length - 1);
        dashes.append(lineCells(
            QLine(line.x1() + dx * k, line.y1() + dy * k, line.x1() + dx * last, line.y1() + dy * last)));
    }
    fillCells(painter, dashes.constData(), dashes.size());
    return true;
}

// The slices' insets: the border's edges, a quarter of the picture's width
// and height for an empty QRect().
QMargins ninePatchInsets(const QSize &size, const QRect &border)
{
    if (border == QRect()) {
        const int x = static_cast<int>(size.width() * 0.25);
        const int y = static_cast<int>(size.height() * 0.25);
        return QMargins(x, y, x, y);
    }
    return QMargins(border.left(), border.top(), border.right(), border.bottom());
}

} // namespace

void drawStraightLines(QPainter &painter, const QLine *lines, int count)
{
    if (count <= 0)
        return;
    if (!fillsStraightLines(painter)) {
        painter.drawLines(lines, count);
        return;
    }
    QVarLengthArray<QRect, 64> cells;
    QVarLengthArray<QLine, 16> slanted;
    for (int i = 0; i < count; ++i) {
        const QLine &line = lines[i];
        if (line.x1() == line.x2() || line.y1() == line.y2())
            cells.append(lineCells(line));
        else
            slanted.append(line);
    }
    // One call for all: filling them one by one costs more in calls than in
    // pixels.
    if (!cells.isEmpty())
        fillCells(painter, cells.constData(), cells.size());
    if (!slanted.isEmpty())
        painter.drawLines(slanted.constData(), slanted.size());
}

void drawStraightLine(QPainter &painter, const QLine &line)
{
    if (painter.pen().style() == Qt::DashLine && fillDashedLine(painter, line))
        return;
    drawStraightLines(painter, &line, 1);
}

void drawRectOutline(QPainter &painter, const QRect &rect)
{
    if (painter.brush().style() != Qt::NoBrush || rect.width() <= 0 || rect.height() <= 0
        || !fillsStraightLines(painter)) {
        painter.drawRect(rect);
        return;
    }
    // drawRect puts the outline's right and bottom edges one pixel outside.
    const int left = rect.left();
    const int top = rect.top();
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    const QLine edges[] = {QLine(left, top, right, top), QLine(left, bottom, right, bottom),
                           QLine(left, top, left, bottom), QLine(right, top, right, bottom)};
    drawStraightLines(painter, edges, 4);
}

void drawNinePatchImage(QPainter &painter, const QImage &image, const QRect &target, const QRect &border,
                        bool sourceOver)
{
    if (!target.isValid())
        return;
    if (sourceOver)
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.isNull()) {
        painter.restore();
        return;
    }
    // A picture drawn at a device-pixel ratio is sliced in its logical
    // pixels, each slice cut from its device pixels.
    const DeviceGrid grid = deviceGrid(painter, image.devicePixelRatioF());
    // On a buffer of its ratio a picture at its own size, too, goes between
    // the target's device edges: drawn whole at a place a fraction into a
    // device pixel, it would reach past them.
    if (border == nullEdges || (grid.valid && logicalImageSize(image) == target.size())) {
        drawSlice(painter, image, target, QRect(QPoint(0, 0), logicalImageSize(image)), grid);
    } else if (logicalImageSize(image) == target.size()) {
        painter.drawImage(target.topLeft(), image);
    } else {
        const QSize logical = logicalImageSize(image);
        const int w = logical.width();
        const int h = logical.height();
        const QMargins insets = ninePatchInsets(logical, border);
        const int left = insets.left();
        const int top = insets.top();
        const int right = insets.right();
        const int bottom = insets.bottom();
        const int x = target.x();
        const int y = target.y();
        const int W = target.width();
        const int H = target.height();
        drawSlice(painter, image, QRect(x, y, left, top), QRect(0, 0, left, top), grid);
        drawSlice(painter, image, QRect(x + left, y, W - left - right, top),
                  QRect(left, 0, w - left - right, top), grid);
        drawSlice(painter, image, QRect(x + W - right, y, right, top), QRect(w - right, 0, right, top), grid);
        drawSlice(painter, image, QRect(x, y + H - bottom, left, bottom), QRect(0, h - bottom, left, bottom),
                  grid);
        drawSlice(painter, image, QRect(x + left, y + H - bottom, W - left - right, bottom),
                  QRect(left, h - bottom, w - left - right, bottom), grid);
        drawSlice(painter, image, QRect(x + W - right, y + H - bottom, right, bottom),
                  QRect(w - right, h - bottom, right, bottom), grid);
        drawSlice(painter, image, QRect(x, y + top, left, H - top - bottom),
                  QRect(0, top, left, h - top - bottom), grid);
        drawSlice(painter, image, QRect(x + left, y + top, W - left - right, H - top - bottom),
                  QRect(left, top, w - left - right, h - top - bottom), grid);
        drawSlice(painter, image, QRect(x + W - right, y + top, right, H - top - bottom),
                  QRect(w - right, top, right, h - top - bottom), grid);
    }
    painter.restore();
}

void paintNinePatchImage(QPaintDevice *device, const QImage &image, const QRect &target, const QRect &border,
                         bool sourceOver)
{
    QPainter painter(device);
    drawNinePatchImage(painter, image, target, border, sourceOver);
}

void drawNinePatchPixmap(QPaintDevice *device, const QPixmap &pixmap, const QRect &rect, const QPoint &offset,
                         const QRect &border)
{
    if (!rect.isValid())
        return;
    const QImage image = pixmap.toImage();
    // Slices that do not overlap and stay inside the rectangle put the same
    // pixels on the device straight as through a transparent buffer of the
    // rectangle's size: a slice drawn over transparent pixels is itself.
    // A rectangle narrower or lower than the corners has slices that overlap
    // one another or reach out of it: those go through the buffer.
    const QMargins insets = ninePatchInsets(logicalImageSize(image), border);
    const bool sliced = border != nullEdges && logicalImageSize(image) != rect.size();
    if (!sliced
        || (rect.width() >= insets.left() + insets.right()
            && rect.height() >= insets.top() + insets.bottom())) {
        QPainter painter(device);
        drawNinePatchImage(painter, image, rect.translated(-offset), border, true);
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    QImage buffer(canvas::deviceSize(rect.size(), ratio), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::transparent);
    paintNinePatchImage(&buffer, image, QRect(QPoint(0, 0), rect.size()), border, true);
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(rect.translated(-offset), buffer);
}

QSize pictureSize(const QPixmap &picture)
{
    return canvas::bufferRect(picture).size();
}

void drawPicture(QPainter &painter, const QRect &target, const QPixmap &picture)
{
    const qreal ratio = picture.devicePixelRatioF();
    if (ratio == 1.0)
        painter.drawPixmap(target, picture);
    else
        painter.drawPixmap(QRectF(target), picture, canvas::deviceRect(canvas::bufferRect(picture), ratio));
}

void drawPicture(QPainter &painter, const QRect &target, const QImage &picture)
{
    const qreal ratio = picture.devicePixelRatioF();
    if (ratio == 1.0)
        painter.drawImage(target, picture);
    else
        painter.drawImage(QRectF(target), picture,
                          canvas::deviceRect(QRect(QPoint(0, 0), logicalImageSize(picture)), ratio));
}

QImage cutPicture(const QImage &picture, const QRect &part)
{
    const qreal ratio = picture.devicePixelRatioF();
    if (ratio == 1.0)
        return picture.copy(part);
    // From the device pixel its first logical pixel is painted on, of the
    // device pixels made for its size: cut from the device pixels it
    // touches, a part a fraction into a device pixel would start with its
    // neighbour's.
    QImage cut = picture.copy(QRect(QPoint(qRound(part.left() * ratio), qRound(part.top() * ratio)),
                                    canvas::deviceSize(part.size(), ratio)));
    cut.setDevicePixelRatio(ratio);
    return cut;
}

void drawPixmapAtOrigin(QPaintDevice *device, const QPixmap &pixmap)
{
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, pixmap);
}

void drawPixmapPartAtOrigin(QPaintDevice *device, const QPixmap &pixmap, const QRect &source)
{
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas::drawBufferPart(painter, QPoint(0, 0), pixmap, source);
}

void drawPixmapStretched(QPixmap &target, const QPixmap &source)
{
    QPainter painter(&target);
    painter.drawPixmap(canvas::bufferRect(target), source);
}

void imageToRegion(const QImage &image, QRegion &region, int alpha)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVector<QRect> runs;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            if (qAlpha(row[x]) == alpha) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < argb.width() && qAlpha(row[x]) != alpha)
                ++x;
            runs.append(QRect(start, y, x - start, 1));
        }
    }
    // Rows in order, runs left to right: the banded form setRects expects.
    QRegion added;
    added.setRects(runs.constData(), runs.size());
    region += added;
}

void pixmapToRegion(const QPixmap &pixmap, QRegion &region, int alpha)
{
    const qreal ratio = pixmap.devicePixelRatioF();
    if (ratio == 1.0) {
        imageToRegion(pixmap.toImage(), region, alpha);
        return;
    }
    // In logical pixels, as a widget's mask is: every one that shows any of
    // its device pixels.
    QRegion device;
    imageToRegion(pixmap.toImage(), device, alpha);
    region += canvas::logicalCells(device, ratio);
}

bool drawBorderLines(QPainter &painter, const QRect &rect, const QRect &edges)
{
    if (!rect.isValid() || edges == nullEdges)
        return false;
    QLine lines[4];
    int count = 0;
    if (edges.left() > 0)
        lines[count++] = QLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    if (edges.right() > 0)
        lines[count++] = QLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    if (edges.top() > 0)
        lines[count++] = QLine(rect.left(), rect.top(), rect.right(), rect.top());
    if (edges.bottom() > 0)
        lines[count++] = QLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    drawStraightLines(painter, lines, count);
    return true;
}

bool paintBorderLines(QPaintDevice *device, const QRect &rect, const QRect &edges)
{
    if (!rect.isValid() || edges == nullEdges)
        return false;
    QPainter painter(device);
    painter.setPen(skinColor(kFrameColor));
    return drawBorderLines(painter, rect, edges);
}

void drawLabelBox(QPainter &painter, const QRect &rect, const QString &text)
{
    painter.save();
    painter.setPen(skinColor(kLabelTextColor));
    painter.fillRect(rect, skinColor(kLabelBackColor));
    painter.drawText(rect.adjusted(1, 0, -1, 0), Qt::AlignCenter, text);
    painter.setPen(skinColor(kFrameColor));
    painter.drawRect(rect);
    painter.restore();
}

void drawCrossLines(QPainter &painter, const QRect &rect, const QPoint &point)
{
    if (!rect.isValid() || point.x() < rect.left() || point.x() > rect.right())
        return;
    painter.save();
    painter.setPen(QPen(skinColor(kLabelTextColor), 1, Qt::DashLine));
    if (point.y() >= rect.top() && point.y() <= rect.bottom())
        painter.drawLine(rect.left(), point.y(), rect.right(), point.y());
    painter.drawLine(point.x(), rect.top(), point.x(), rect.bottom());
    painter.restore();
}

const std::vector<int> &defaultSignColorIds()
{
    static const std::vector<int> ids {5, 6, 4};
    return ids;
}

int signColorId(double value, const std::vector<int> &table)
{
    if (table.size() < 3)
        return -1;
    if (value < -kFlatLimit)
        return table[0];
    if (std::fabs(value) <= kFlatLimit)
        return table[1];
    return table[2];
}

QColor signColor(double value, const std::vector<int> &table)
{
    return skinColor(signColorId(value, table));
}

int textWidth(int fontId, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(canvas::manager::FontManager::instance().font(fontId)).horizontalAdvance(text);
}

int fontHeight(int fontId)
{
    return QFontMetrics(canvas::manager::FontManager::instance().font(fontId)).height();
}

int painterTextWidth(const QPainter &painter, const QString &text)
{
    return painter.fontMetrics().horizontalAdvance(text);
}

QString fittedText(const QPainter &painter, const QString &text, int width)
{
    // Lines laid out by the caller stay as they are.
    if (text.contains(QLatin1Char('\n')))
        return text;
    const QFontMetrics metrics = painter.fontMetrics();
    return metrics.horizontalAdvance(text) <= width
        ? text
        : metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
}

QStringList wrapTextLines(const QPainter &painter, const QString &text, int maxWidth,
                          const QString &separator)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList parts = separator.isEmpty() ? QStringList {text} : text.split(separator);
    QStringList lines;
    for (const QString &part : parts) {
        QString line;
        int width = 0;
        for (int i = 0; i < part.size(); ++i) {
            // A character outside the basic plane is one character of two units.
            const int units = (part.at(i).isHighSurrogate() && i + 1 < part.size()) ? 2 : 1;
            const QString character = part.mid(i, units);
            i += units - 1;
            const int characterWidth = metrics.horizontalAdvance(character);
            width += characterWidth;
            if (width > maxWidth) {
                lines.append(line);
                line = character;
                width = characterWidth;
            } else {
                line += character;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

int lineHeightFor(int fontHeight)
{
    const int height = static_cast<int>(fontHeight * 1.4);
    return height <= kMinimumRowHeight ? kMinimumRowHeight : height;
}

} // namespace utils
