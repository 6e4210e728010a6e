/*
 * Defines QPainter's drawPixmap and drawImage symbols in the program itself, so calls bound to
 * them pass through here before reaching Qt. Each replacement hands the picture's key, size, ratio
 * and rectangles to record, which turns them into one DrawnPicture in device coordinates and adds
 * it to the active DrawnPictures, then forwards the unchanged arguments to Qt. With no
 * DrawnPictures alive, only the forwarding happens.
 */
#include "DrawnPictures.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace kxtest {

namespace {

// Set by the constructor and cleared by the destructor; null means drawing goes on unrecorded.
DrawnPictures *g_active = nullptr;

template<typename Function> Function next(const char *name)
{
    // RTLD_NEXT searches only the objects loaded after this one. A plain lookup could find the
    // replacement itself, which would then call itself without end.
    void *found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "DrawnPictures: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// Notes a picture as the painter is about to draw it, with QPainter's
// meaning of a target or source left open: a negative target size is the
// source's, an empty source the whole picture.
void record(QPainter *painter, QRectF target, bool atPoint, qint64 key, const QSize &size, qreal ratio,
            QRectF source)
{
    if (!g_active || !painter->isActive())
        return;
    // Settled before the target, which may take its size from the source.
    if (source.width() <= 0 || source.height() <= 0)
        source = QRectF(QPointF(0, 0), QSizeF(size));
    // A 64 x 32 source at ratio 2 gives a 32 x 16 target. A zero size is kept as given.
    if (target.width() < 0 || target.height() < 0)
        target.setSize(source.size() / ratio);
    DrawnPicture drawn;
    drawn.key = key;
    drawn.deviceRatio = painter->device()->devicePixelRatioF();
    drawn.atPoint = atPoint;
    // With the painter translated by (10, 5), a 20 x 10 target at the origin is noted at (10, 5).
    // Under rotation mapRect gives the bounding rectangle. A point call keeps its position only.
    drawn.target = atPoint ? QRectF(painter->deviceTransform().map(target.topLeft()), QSizeF())
                           : painter->deviceTransform().mapRect(target);
    drawn.source = source;
    drawn.pictureRatio = ratio;
    g_active->add(drawn);
}

} // namespace

DrawnPictures::DrawnPictures()
{
    g_active = this;
}

DrawnPictures::~DrawnPictures()
{
    // A newer object may have taken over since, and must stay active when an older one goes.
    if (g_active == this)
        g_active = nullptr;
}

DrawnPictures *DrawnPictures::active()
{
    return g_active;
}

} // namespace kxtest

// QPainter's picture calls (every inline form ends in one of these),
// replaced for the callers outside Qt. Each notes the picture and calls the
// next definition, Qt's own.
#define KX_INTERPOSE extern "C" __attribute__((visibility("default")))
// The static makes the lookup happen once for each replacement, at its first call. The type must
// list the painter first, as the member function's hidden argument, and the name must match the
// enclosing function's.
#define KX_NEXT(type, name) static const auto real = kxtest::next<type>(name)

KX_INTERPOSE void _ZN8QPainter10drawPixmapERK6QRectFRK7QPixmapS2_(QPainter *self, const QRectF &target,
                                                                  const QPixmap &pixmap, const QRectF &source)
{
    KX_NEXT(void (*)(QPainter *, const QRectF &, const QPixmap &, const QRectF &),
            "_ZN8QPainter10drawPixmapERK6QRectFRK7QPixmapS2_");
    kxtest::record(self, target, false, pixmap.cacheKey(), pixmap.size(), pixmap.devicePixelRatioF(), source);
    real(self, target, pixmap, source);
}

KX_INTERPOSE void _ZN8QPainter10drawPixmapERK7QPointFRK7QPixmap(QPainter *self, const QPointF &point,
                                                                const QPixmap &pixmap)
{
    KX_NEXT(void (*)(QPainter *, const QPointF &, const QPixmap &),
            "_ZN8QPainter10drawPixmapERK7QPointFRK7QPixmap");
    // QSizeF() is -1 x -1 and QRectF() is empty, so record takes the whole picture as the source.
    kxtest::record(self, QRectF(point, QSizeF()), true, pixmap.cacheKey(), pixmap.size(),
                   pixmap.devicePixelRatioF(), QRectF());
    real(self, point, pixmap);
}

KX_INTERPOSE void _ZN8QPainter9drawImageERK6QRectFRK6QImageS2_6QFlagsIN2Qt19ImageConversionFlagEE(
    QPainter *self, const QRectF &target, const QImage &image, const QRectF &source,
    Qt::ImageConversionFlags flags)
{
    KX_NEXT(void (*)(QPainter *, const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags),
            "_ZN8QPainter9drawImageERK6QRectFRK6QImageS2_6QFlagsIN2Qt19ImageConversionFlagEE");
    // The conversion flags are passed on to Qt but not recorded.
    kxtest::record(self, target, false, image.cacheKey(), image.size(), image.devicePixelRatioF(), source);
    real(self, target, image, source, flags);
}

KX_INTERPOSE void _ZN8QPainter9drawImageERK7QPointFRK6QImage(QPainter *self, const QPointF &point,
                                                             const QImage &image)
{
    KX_NEXT(void (*)(QPainter *, const QPointF &, const QImage &),
            "_ZN8QPainter9drawImageERK7QPointFRK6QImage");
    kxtest::record(self, QRectF(point, QSizeF()), true, image.cacheKey(), image.size(),
                   image.devicePixelRatioF(), QRectF());
    real(self, point, image);
}
