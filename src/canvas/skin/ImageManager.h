#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QRect>
#include <QString>

namespace canvas {
namespace manager {

// The process-wide picture catalogue: image ids to the skin's pixmaps. The
// table of 234 pictures is compiled in (ImageTable.h); the first request
// loads every file from "schemas/img/" and adds the derived pictures: a
// strip cut from the selected tab (65535) and rotated copies (source id plus
// n x 10000, n = 1 for 180 and n = 2 for 270 degrees). It also keys the
// playing cards by value and draws small round buttons as vector graphics.
//
// On a scaled screen every picture is also handed out at the screen's
// device-pixel ratio, loaded at its first request at that ratio from the
// skin's set drawn at it ("schemas/img@2x/"), or for a ratio the skin has no
// set of, from the nearest set, resampled once. Each
// keeps the logical size of its picture at 1, so layouts measure the same
// everywhere; sizes are taken from size(id).
class ImageManager
{
public:
    static constexpr int kTabStripImage = 65535;

    static ImageManager &instance();

    // Pictures from the skin's image directory of the installation.
    ImageManager();
    // Pictures from the given directory (ending in "/").
    explicit ImageManager(const QString &imageDirectory);
    ~ImageManager();
    ImageManager(const ImageManager &) = delete;
    ImageManager &operator=(const ImageManager &) = delete;

    // The pixmap of the id, owned by the catalogue; null for an id outside
    // it. A picture whose file was missing is a null pixmap.
    QPixmap *pixmap(int id);
    // The same picture at a device-pixel ratio (pixmap(id) at 1): its
    // logical size, the ratio's device pixels, devicePixelRatio set. Null
    // where pixmap(id) is, a null pixmap where that one is.
    QPixmap *pixmap(int id, qreal ratio);
    // The picture's logical size, the same at every ratio; 0 x 0 for an id
    // outside the catalogue.
    QSize size(int id);
    // A copy in the form the nine-slice painter takes; empty when unknown.
    QImage image(int id);
    QImage image(int id, qreal ratio);
    // A window's icon of the picture: at 1 and at every ratio the skin is
    // drawn at, so a scaled screen's window manager and tray take the
    // picture drawn for their pixels. Empty for an id outside the catalogue.
    QIcon icon(int id);
    // The image id of a card key (rank x 10 + suit), the key itself when it
    // is no card key.
    int cardImage(int key);
    // The image ids of all card keys, ascending by key.
    std::vector<int> cardImages();
    // The micro-blog's bubble tables; -1 when nothing matches.
    static int bubbleImageForType(int type);
    static int typeForImage(int imageId);
    // A small round button drawn at the size of the rectangle (one pixel
    // smaller each way): kinds 153 and 154 a close cross, 157 and 158 an
    // arrow down, 159 and 160 an arrow up; any other kind stays transparent.
    // Drawn at the device-pixel ratio it is shown at.
    QPixmap framePixmap(int kind, const QRect &rect, qreal ratio) const;
    // Deletes every loaded pixmap; the next request loads the table again.
    // The process-wide catalogue does so itself when the application object
    // goes away, the last moment a pixmap may be released.
    void clear();

private:
    using Pixmaps = std::map<int, std::unique_ptr<QPixmap>>;

    void ensureRegistered();
    void registerImages();
    // Logs how many pictures of the catalogue the skin's set at a ratio it
    // is drawn at lacks.
    void reportMissingAt(qreal ratio) const;
    // A picture of the catalogue at a ratio, its derived ones included.
    QPixmap loadPictureAt(int id, qreal ratio);
    QPixmap loadAtRatio(const QString &name, const QPixmap &atOne, qreal ratio, bool *fromOwnSet) const;
    // The strip and the rotated copies at 1.
    void addDerived();
    QPixmap tabStrip(const QPixmap &selectedTab, qreal ratio) const;
    static QPixmap rotated(const QPixmap &source, int n);
    QPixmap *lookUp(const Pixmaps &pixmaps, int id);

    QString m_imageDirectory;
    bool m_fromPathManager = false;
    bool m_registered = false;
    Pixmaps m_pixmaps;
    // The pictures asked for at each other ratio.
    std::map<qreal, Pixmaps> m_pixmapsAtRatio;
    std::set<qreal> m_reportedRatios;
    std::map<int, int> m_cardImages;
    std::set<int> m_reportedIds;
};

} // namespace manager
} // namespace canvas
