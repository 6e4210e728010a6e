#include "canvas/skin/ImageManager.h"

#include <algorithm>

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "canvas/BufferPixmap.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/ImageTable.h"
#include "ui/manager/PathManager.h"
#include "kxlib/KxLogger.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace manager {

namespace {

struct BubblePair
{
    int type;
    int image;
};

// Bubble type -> the picture of the floating bubble.
constexpr BubblePair kBubbleImageOfType[] = {
    {1, 10}, {2, 8}, {3, 9}, {4, 7}, {5, 5}, {6, 6}, {7, 0}, {8, 14}, {9, 13},
};

// Icon picture of a post-kind button -> the bubble type it posts.
constexpr BubblePair kTypeOfImage[] = {
    {1, 4}, {2, 8}, {3, 3}, {4, 16}, {5, 5}, {6, 15}, {7, 1}, {8, 12}, {9, 11},
};

constexpr int kBigJoker = 68;
constexpr int kSmallJoker = 69;
constexpr int kSelectedTabImage = 137;

// Angle of the rotated copies: source id + n x 10000.
int rotationAngle(int n)
{
    switch (n) {
    case 1:
        return 180;
    case 2:
        return 270;
    case 3:
        return 360;
    default:
        return 90;
    }
}

// The rotated copies: source id and n.
struct Rotation
{
    int source;
    int n;
};
constexpr Rotation kRotations[]
    = {{146, 1}, {145, 1}, {206, 2}, {223, 2}, {226, 2}, {224, 2}, {207, 2}, {227, 2}};

// Runs while the application object is destroyed: pixmaps may still be
// released then, not after it, when the process-wide catalogue ends.
void releaseProcessCatalogue()
{
    ImageManager::instance().clear();
}

} // namespace

ImageManager &ImageManager::instance()
{
    static ImageManager manager;
    return manager;
}

ImageManager::ImageManager()
    : m_fromPathManager(true)
{
}

ImageManager::ImageManager(const QString &imageDirectory)
    : m_imageDirectory(imageDirectory)
{
}

ImageManager::~ImageManager()
{
    // Pixmaps may only be released while the application object exists; the
    // process-wide catalogue has released its own when it went away.
    if (QCoreApplication::instance() != nullptr) {
        clear();
        return;
    }
    for (auto &entry : m_pixmaps)
        (void)entry.second.release();
    for (auto &set : m_pixmapsAtRatio) {
        for (auto &entry : set.second)
            (void)entry.second.release();
    }
}

QSize ImageManager::size(int id)
{
    // The pictures at 1 are of logical pixels.
    const QPixmap *found = pixmap(id);
    return found ? found->size() : QSize(0, 0);
}

QPixmap *ImageManager::lookUp(const Pixmaps &pixmaps, int id)
{
    const auto entry = pixmaps.find(id);
    if (entry != pixmaps.end())
        return entry->second.get();
    // Once per id: a caller asking at every repaint must not flood the log.
    if (m_reportedIds.insert(id).second)
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "ImageManager: no picture %d in the catalogue",
                                  id);
    return nullptr;
}

QPixmap *ImageManager::pixmap(int id)
{
    ensureRegistered();
    return lookUp(m_pixmaps, id);
}

QPixmap *ImageManager::pixmap(int id, qreal ratio)
{
    if (ratio == 1.0 || !(ratio > 0))
        return pixmap(id);
    ensureRegistered();
    // What is not in the catalogue at 1 is at no ratio.
    if (m_pixmaps.find(id) == m_pixmaps.end())
        return lookUp(m_pixmaps, id);
    if (m_reportedRatios.insert(ratio).second)
        reportMissingAt(ratio);
    // Each picture when first asked for: a screen at a ratio shows a part of
    // the catalogue, and the rest would hold its memory for nothing.
    Pixmaps &pixmaps = m_pixmapsAtRatio[ratio];
    auto found = pixmaps.find(id);
    if (found == pixmaps.end())
        found = pixmaps.emplace(id, std::make_unique<QPixmap>(loadPictureAt(id, ratio))).first;
    return found->second.get();
}

QImage ImageManager::image(int id)
{
    const QPixmap *found = pixmap(id);
    return found == nullptr ? QImage() : found->toImage();
}

QImage ImageManager::image(int id, qreal ratio)
{
    const QPixmap *found = pixmap(id, ratio);
    return found == nullptr ? QImage() : found->toImage();
}

QIcon ImageManager::icon(int id)
{
    QIcon icon;
    const QPixmap *atOne = pixmap(id);
    if (atOne == nullptr)
        return icon;
    icon.addPixmap(*atOne);
    // Only this picture at the other ratios: the catalogue's whole set at a
    // ratio is made for a screen that paints at it, and would hold its
    // memory on every other screen for nothing.
    const auto &table = imageTable();
    const auto entry
        = std::find_if(table.begin(), table.end(), [id](const tagImg &image) { return image.id == id; });
    if (entry == table.end() || atOne->isNull())
        return icon;
    for (const double ratio : drawnImageRatios()) {
        bool fromOwnSet = false;
        icon.addPixmap(loadAtRatio(QString::fromUtf8(entry->name), *atOne, ratio, &fromOwnSet));
    }
    return icon;
}

int ImageManager::cardImage(int key)
{
    // The card keys exist only once the table is registered; a look-up made
    // before the first picture request must not answer with the key itself.
    ensureRegistered();
    const auto found = m_cardImages.find(key);
    return found == m_cardImages.end() ? key : found->second;
}

std::vector<int> ImageManager::cardImages()
{
    ensureRegistered();
    std::vector<int> ids;
    ids.reserve(m_cardImages.size());
    for (const auto &entry : m_cardImages)
        ids.push_back(entry.second);
    return ids;
}

int ImageManager::bubbleImageForType(int type)
{
    for (const BubblePair &pair : kBubbleImageOfType) {
        if (pair.type == type)
            return pair.image;
    }
    return -1;
}

int ImageManager::typeForImage(int imageId)
{
    for (const BubblePair &pair : kTypeOfImage) {
        if (pair.image == imageId)
            return pair.type;
    }
    return -1;
}

void ImageManager::clear()
{
    m_pixmaps.clear();
    m_pixmapsAtRatio.clear();
    m_reportedRatios.clear();
    m_cardImages.clear();
    m_registered = false;
}

void ImageManager::ensureRegistered()
{
    if (!m_registered)
        registerImages();
}

void ImageManager::registerImages()
{
    m_registered = true;
    if (m_fromPathManager)
        m_imageDirectory = ui::manager::PathManager::getInstance().imagePath();
    if (this == &instance() && QCoreApplication::instance() != nullptr) {
        qRemovePostRoutine(releaseProcessCatalogue);
        qAddPostRoutine(releaseProcessCatalogue);
    }

    for (const tagImg &entry : imageTable()) {
        const QString name = QString::fromUtf8(entry.name);
        // No extension: the reader tries those of the formats it supports.
        auto picture = std::make_unique<QPixmap>(m_imageDirectory + name);
        if (picture->isNull()) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "ImageManager: picture %d \"%s\" could not be loaded from %s", entry.id,
                                      entry.name, m_imageDirectory.toUtf8().constData());
        }
        m_pixmaps[entry.id] = std::move(picture);

        if (entry.id == kBigJoker)
            m_cardImages[151] = entry.id;
        else if (entry.id == kSmallJoker)
            m_cardImages[150] = entry.id;
        const int key = cardKeyFromFileName(name);
        if (key >= 0)
            m_cardImages[key] = entry.id;
    }

    addDerived();
}

void ImageManager::reportMissingAt(qreal ratio) const
{
    const std::vector<double> &drawn = drawnImageRatios();
    if (std::find(drawn.begin(), drawn.end(), ratio) == drawn.end())
        return;
    const QString directory = imageDirectoryAtRatio(m_imageDirectory, ratio);
    int fromElsewhere = 0;
    for (const tagImg &entry : imageTable()) {
        // A picture missing at 1 is missing at every ratio.
        if (m_pixmaps.at(entry.id)->isNull())
            continue;
        // No extension: the reader tries those of the formats it supports.
        QImageReader reader(directory + QString::fromUtf8(entry.name));
        if (!reader.canRead())
            ++fromElsewhere;
    }
    if (fromElsewhere > 0)
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "ImageManager: %d pictures not found at ratio %g in %s, drawn from another "
                                  "ratio",
                                  fromElsewhere, ratio, directory.toUtf8().constData());
}

QPixmap ImageManager::loadPictureAt(int id, qreal ratio)
{
    if (id == kTabStripImage)
        return tabStrip(*pixmap(kSelectedTabImage, ratio), ratio);
    for (const Rotation &rotation : kRotations) {
        if (id == rotation.source + rotation.n * 10000)
            return rotated(*pixmap(rotation.source, ratio), rotation.n);
    }
    const auto &table = imageTable();
    const auto entry
        = std::find_if(table.begin(), table.end(), [id](const tagImg &image) { return image.id == id; });
    const QPixmap &atOne = *m_pixmaps.at(id);
    if (entry == table.end() || atOne.isNull())
        return QPixmap();
    bool fromOwnSet = false;
    return loadAtRatio(QString::fromUtf8(entry->name), atOne, ratio, &fromOwnSet);
}

QPixmap ImageManager::loadAtRatio(const QString &name, const QPixmap &atOne, qreal ratio,
                                  bool *fromOwnSet) const
{
    const QSize device = deviceSize(atOne.size(), ratio);
    // The set of the ratio itself; else the closest above it, drawn down,
    // before the closest below, drawn up.
    std::vector<double> sets = drawnImageRatios();
    std::sort(sets.begin(), sets.end(), [ratio](double a, double b) {
        if ((a >= ratio) != (b >= ratio))
            return a >= ratio;
        return a >= ratio ? a < b : a > b;
    });
    for (const double set : sets) {
        QImage picture(imageDirectoryAtRatio(m_imageDirectory, set) + name);
        if (picture.isNull())
            continue;
        *fromOwnSet = set == ratio;
        // Of the logical size of the picture at 1 whatever the file holds.
        if (picture.size() != device)
            picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        return QPixmap::fromImage(std::move(picture));
    }
    QImage picture = atOne.toImage().scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(picture));
}

void ImageManager::addDerived()
{
    m_pixmaps[kTabStripImage] = std::make_unique<QPixmap>(tabStrip(*m_pixmaps[kSelectedTabImage], 1.0));
    for (const Rotation &rotation : kRotations)
        m_pixmaps[rotation.source + rotation.n * 10000]
            = std::make_unique<QPixmap>(rotated(*m_pixmaps[rotation.source], rotation.n));
}

QPixmap ImageManager::tabStrip(const QPixmap &selectedTab, qreal ratio) const
{
    // Cut from a picture of the skin, of its pixels: at a ratio from the
    // picture at that ratio, the same logical area.
    QPixmap strip = newBufferPixmap(QSize(10, 2), true, ratio);
    if (!selectedTab.isNull()) {
        const QSize logical = m_pixmaps.at(kSelectedTabImage)->size();
        const QRect area(static_cast<int>(logical.width() * 0.2), static_cast<int>(logical.height() * 0.6), 5,
                         2);
        QPainter painter(&strip);
        painter.drawPixmap(QRectF(0, 0, 10, 2), selectedTab, deviceRect(area, ratio));
    }
    return strip;
}

QPixmap ImageManager::rotated(const QPixmap &source, int n)
{
    QTransform rotation;
    rotation.rotate(rotationAngle(n));
    QPixmap turned = source.isNull() ? QPixmap() : source.transformed(rotation, Qt::FastTransformation);
    turned.setDevicePixelRatio(source.devicePixelRatioF());
    return turned;
}

QPixmap ImageManager::framePixmap(int kind, const QRect &rect, qreal ratio) const
{
    // Rectangles under 2 x 2 leave no pixel to draw on.
    if (rect.width() < 2 || rect.height() < 2)
        return QPixmap();
    QPixmap result = newBufferPixmap(QSize(rect.width() - 1, rect.height() - 1), true, ratio);
    QRect inner(1, 1, rect.width() - 3, rect.height() - 3);
    const ColorManager &colors = ColorManager::instance();

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == 153 || kind == 154) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.color(34));
        painter.drawEllipse(inner);
        const QPen pen(colors.color(33), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(inner);
        const double d = inner.height() * 0.25;
        inner.adjust(static_cast<int>(d + 1), static_cast<int>(d + 1), -static_cast<int>(d),
                     -static_cast<int>(d));
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.bottomLeft(), inner.topRight());
    } else if (kind >= 157 && kind <= 160) {
        const double cx = inner.left() + inner.width() * 0.5;
        const double cy = inner.top() + inner.height() * 0.5;
        const double a = inner.height() * 0.25;
        const double b = inner.width() * 0.25;
        const double s = inner.width() * 0.15;
        QPolygonF arrow({QPointF(cx - s, cy - a), QPointF(cx + s, cy - a), QPointF(cx + s, cy),
                         QPointF(cx + b, cy), QPointF(cx, cy + a), QPointF(cx - b, cy), QPointF(cx - s, cy),
                         QPointF(cx - s, cy - a)});
        if (kind == 159 || kind == 160) {
            for (QPointF &point : arrow)
                point.setY(inner.height() - point.y());
        }
        painter.setPen(QPen(colors.color(31), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(inner);
        QPainterPath path;
        path.addPolygon(arrow);
        path.closeSubpath();
        painter.fillPath(path, colors.color(32));
    }
    painter.end();
    return result;
}

} // namespace manager
} // namespace canvas
