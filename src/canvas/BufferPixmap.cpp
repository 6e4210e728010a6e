#include "canvas/BufferPixmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QtMath>

#include "canvas/WidgetCanvas.h"

namespace canvas {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Smaller buffers are few faults anyway.
constexpr std::size_t kSmallestMapped = std::size_t(1) << 20;
// A product of a size and a ratio meant to be whole may miss by a rounding.
constexpr qreal kRatioSlack = 1e-6;

struct Mapping
{
    void *address = nullptr;
    std::size_t length = 0;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// Zeroed memory of the buffer's own pages, starting on a huge page. The
// kernel is asked to back its whole huge pages with huge pages; the rest
// after the last whole one stays in small pages, so a buffer holds no
// resident memory past its bytes. Null when there is none to be had.
Mapping *mapHugePages(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t length = (bytes + page - 1) / page * page;
    void *raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    // Only the buffer's pages stay mapped.
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = start + length + kHugePage - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
#endif
    return new Mapping {reinterpret_cast<void *>(aligned), length};
}

} // namespace

QPixmap newBufferPixmap(const QSize &size, bool transparent, qreal ratio)
{
    return newDeviceBufferPixmap(deviceSize(size, ratio), transparent, ratio);
}

QPixmap newDeviceBufferPixmap(const QSize &size, bool transparent, qreal ratio)
{
    const std::size_t bytes = size.isEmpty() ? 0 : std::size_t(size.width()) * 4 * std::size_t(size.height());
    Mapping *mapping = bytes >= kSmallestMapped ? mapHugePages(bytes) : nullptr;
    if (!mapping) {
        QPixmap pixmap(size);
        if (transparent && !pixmap.isNull())
            pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }
    // Zeroed memory is transparent in the premultiplied format and black in
    // the opaque one.
    QImage image(static_cast<uchar *>(mapping->address), size.width(), size.height(), size.width() * 4,
                 transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, unmap, mapping);
    // Taken over as it is: the pixmap paints into the mapped pixels.
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

qreal paintRatio(const QWidget *widget)
{
    if (const auto *host = qobject_cast<const WidgetCanvas *>(widget)) {
        if (host->forcedRatio() > 0)
            return host->forcedRatio();
    }
    if (widget)
        return widget->devicePixelRatioF();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QSize deviceSize(const QSize &size, qreal ratio)
{
    if (ratio == 1.0 || size.isEmpty())
        return size;
    return QSize(qCeil(size.width() * ratio - kRatioSlack), qCeil(size.height() * ratio - kRatioSlack));
}

bool bufferFits(const QPixmap &pixmap, const QSize &size, qreal ratio)
{
    return pixmap.devicePixelRatioF() == ratio && pixmap.size() == deviceSize(size, ratio);
}

QSize logicalSize(const QSize &devicePixels, qreal ratio)
{
    if (ratio == 1.0)
        return devicePixels;
    return QSize(qFloor(devicePixels.width() / ratio + kRatioSlack),
                 qFloor(devicePixels.height() / ratio + kRatioSlack));
}

QRect bufferRect(const QPixmap &pixmap)
{
    return QRect(QPoint(0, 0), logicalSize(pixmap.size(), pixmap.devicePixelRatioF()));
}

QRectF deviceRect(const QRect &rect, qreal ratio)
{
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio);
}

QRect deviceCells(const QRect &rect, qreal ratio)
{
    if (ratio == 1.0)
        return rect;
    return QRect(QPoint(qFloor(rect.left() * ratio + kRatioSlack), qFloor(rect.top() * ratio + kRatioSlack)),
                 QPoint(qCeil((rect.right() + 1) * ratio - kRatioSlack) - 1,
                        qCeil((rect.bottom() + 1) * ratio - kRatioSlack) - 1));
}

QRegion logicalCells(const QRegion &device, qreal ratio)
{
    if (ratio == 1.0)
        return device;
    QRegion logical;
    for (const QRect &part : device)
        logical += QRect(
            QPoint(qFloor(part.left() / ratio + kRatioSlack), qFloor(part.top() / ratio + kRatioSlack)),
            QPoint(qCeil((part.right() + 1) / ratio - kRatioSlack) - 1,
                   qCeil((part.bottom() + 1) / ratio - kRatioSlack) - 1));
    return logical;
}

std::vector<QRect> logicalParts(const std::vector<QRect> &deviceParts, qreal ratio)
{
    if (ratio == 1.0)
        return deviceParts;
    QRegion device;
    for (const QRect &part : deviceParts)
        device += part;
    const QRegion logical = logicalCells(device, ratio);
    return std::vector<QRect>(logical.begin(), logical.end());
}

void drawBufferPart(QPainter &painter, const QPoint &at, const QPixmap &source, const QRect &part)
{
    const qreal ratio = source.devicePixelRatioF();
    if (ratio == 1.0) {
        painter.drawPixmap(at, source, part);
        return;
    }
    const QRectF from = deviceRect(part, ratio);
    // Whole device pixels onto whole device pixels of the same size: drawn
    // in device pixels, a plain copy instead of a scaled drawing.
    const QTransform transform = painter.deviceTransform();
    const QPointF to = transform.map(QPointF(at));
    if (transform.type() <= QTransform::TxScale && transform.m11() == ratio && transform.m22() == ratio
        && to == QPointF(to.toPoint()) && from == QRectF(from.toRect())) {
        painter.save();
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawPixmap(QRectF(to, from.size()), source, from);
        painter.restore();
        return;
    }
    painter.drawPixmap(QRectF(at, part.size()), source, from);
}

void fillBufferPart(QPainter &painter, const QRect &rect, const QColor &color)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() != QTransform::TxScale || transform.m11() != transform.m22()) {
        painter.fillRect(rect, color);
        return;
    }
    const QRectF to = transform.mapRect(QRectF(rect));
    if (to != QRectF(to.toRect())) {
        painter.fillRect(rect, color);
        return;
    }
    // A scaled fill goes the general way; the same pixels as a plain one.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / transform.m11(), 1 / transform.m22()));
    painter.fillRect(to.toRect(), color);
    painter.restore();
}

void copyDeviceCells(QPaintDevice *target, const QPoint &to, const QPixmap &source, const QRect &cells)
{
    if (!target || source.isNull() || cells.isEmpty())
        return;
    QPainter painter(target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = target->devicePixelRatioF();
    // The painter's own scale undone: it paints in device pixels, and a
    // copy of equal size is a plain copy.
    if (ratio != 1.0)
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawPixmap(QRectF(to, cells.size()), source, QRectF(cells));
}

} // namespace canvas
