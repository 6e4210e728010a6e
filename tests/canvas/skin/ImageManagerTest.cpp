#include "canvas/skin/ImageManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>

#include "canvas/BufferPixmap.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/ImageTable.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/StartupUtils.h"
#include "support/CapturingAppender.h"
#include "KxTestPaths.h"

using canvas::manager::ColorManager;
using canvas::manager::ImageManager;

namespace {

// The catalogues of this program read the build's runtime tree, where the
// build has drawn the pictures.
class BuildRuntime : public testing::Environment
{
public:
    void SetUp() override
    {
        ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    }
};

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new BuildRuntime);

QString imageDirectory()
{
    return QStringLiteral(KX_BUILD_RUNTIME_DIR "/schemas/img/");
}

// A skin of a few pictures in a folder of its own: the table's file of an
// id, and copies into its sets at 1 and at 2.
struct SkinFolder
{
    static QString file(int id)
    {
        return QString::fromUtf8(canvas::manager::imageTable()[id].name) + QStringLiteral(".png");
    }
    static QString builtAtTwo() { return canvas::manager::imageDirectoryAtRatio(imageDirectory(), 2.0); }
    // Copies a file to a place of the folder, making its directory.
    static bool put(const QString &from, const QString &to)
    {
        return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
    }

    QTemporaryDir dir;
    const QString atOne = dir.path() + QStringLiteral("/img/");
    const QString atTwo = canvas::manager::imageDirectoryAtRatio(atOne, 2.0);
};

QImage argb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(QRgb pixel, const QColor &color, int tolerance)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance
        && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

TEST(ImageManagerTest, EveryTableIdLoadsAndIdsOutsideTheCatalogueAreNull)
{
    kxtest::LogCapture log;
    ImageManager &images = ImageManager::instance();
    for (int id = 0; id < canvas::manager::kImageTableSize; ++id) {
        const QPixmap *pixmap = images.pixmap(id);
        ASSERT_NE(pixmap, nullptr) << id;
        EXPECT_FALSE(pixmap->isNull()) << id << " " << canvas::manager::imageTable()[id].name;
    }
    EXPECT_TRUE(log.matching("could not be loaded").empty());

    EXPECT_EQ(images.pixmap(234), nullptr);
    EXPECT_EQ(images.pixmap(-1), nullptr);
    EXPECT_TRUE(images.image(234).isNull());
    // One line per unknown id, however often it is asked for.
    EXPECT_EQ(log.matching("no picture 234").size(), 1u);
    EXPECT_EQ(log.matching("no picture -1").size(), 1u);

    // 233 is the picture of that name, as the file holds it.
    const QImage file(imageDirectory() + QStringLiteral("高亮指数列表项.png"));
    EXPECT_EQ(images.image(233).convertToFormat(QImage::Format_ARGB32),
              file.convertToFormat(QImage::Format_ARGB32));
}

TEST(ImageManagerTest, MissingFilesGiveNullPicturesAndALogLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto &table = canvas::manager::imageTable();
    for (const int id : {137, 146}) {
        const QString name = QString::fromUtf8(table[id].name) + QStringLiteral(".png");
        const QString target = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(QFile::copy(imageDirectory() + name, target));
    }
    kxtest::LogCapture log;
    ImageManager images(dir.path() + QLatin1Char('/'));
    ASSERT_NE(images.pixmap(0), nullptr);
    EXPECT_TRUE(images.pixmap(0)->isNull());
    EXPECT_FALSE(images.pixmap(137)->isNull());
    EXPECT_FALSE(images.pixmap(146)->isNull());
    EXPECT_EQ(log.matching("could not be loaded").size(),
              static_cast<std::size_t>(canvas::manager::kImageTableSize - 2));
    EXPECT_EQ(log.matching("picture 0 ").size(), 1u);
    // Derived pictures of a missing source are null too; the others exist.
    EXPECT_FALSE(images.pixmap(ImageManager::kTabStripImage)->isNull());
    EXPECT_FALSE(images.pixmap(10146)->isNull());
    ASSERT_NE(images.pixmap(10145), nullptr);
    EXPECT_TRUE(images.pixmap(10145)->isNull());
    EXPECT_TRUE(images.image(20206).isNull());
}

// At 1 and at 2 (where each logical pixel is two by two device pixels),
// of the tab at that ratio.
TEST(ImageManagerTest, TabStripIsCutFromTheSelectedTabAndStretched)
{
    ImageManager &images = ImageManager::instance();
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const QImage tab = argb(*images.pixmap(137, ratio));
        const QImage strip = argb(*images.pixmap(ImageManager::kTabStripImage, ratio));
        ASSERT_EQ(strip.size(), QSize(10, 2) * ratio);
        const int left = static_cast<int>(images.size(137).width() * 0.2) * ratio;
        const int top = static_cast<int>(images.size(137).height() * 0.6) * ratio;
        for (int y = 0; y < strip.height(); ++y) {
            for (int x = 0; x < strip.width(); ++x)
                EXPECT_EQ(strip.pixel(x, y), tab.pixel(left + x / 2, top + y)) << x << "," << y;
        }
        // The cut lies inside the tab, not in the field around it.
        EXPECT_EQ(qAlpha(strip.pixel(0, 0)), 255);
    }
}

TEST(ImageManagerTest, RotatedCopiesAreTheirSourcesTurned)
{
    ImageManager &images = ImageManager::instance();
    struct Case
    {
        int id;
        int source;
        int angle;
    };
    const Case cases[] = {{10145, 145, 180}, {10146, 146, 180}, {20206, 206, 270}, {20207, 207, 270},
                          {20223, 223, 270}, {20224, 224, 270}, {20226, 226, 270}, {20227, 227, 270}};
    for (const Case &c : cases) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(c.id);
            SCOPED_TRACE(ratio);
            const QImage source = argb(*images.pixmap(c.source, ratio));
            const QImage turned = argb(*images.pixmap(c.id, ratio));
            const int w = source.width();
            const int h = source.height();
            if (c.angle == 180) {
                ASSERT_EQ(turned.size(), source.size());
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(turned.pixel(x, y), source.pixel(w - 1 - x, h - 1 - y)) << x << "," << y;
                }
            } else {
                // 270 degrees clockwise on screen: the top edge becomes the left one.
                ASSERT_EQ(turned.size(), QSize(h, w));
                for (int y = 0; y < w; ++y) {
                    for (int x = 0; x < h; ++x)
                        ASSERT_EQ(turned.pixel(x, y), source.pixel(w - 1 - y, x)) << x << "," << y;
                }
            }
        }
    }
}

// Every picture the catalogue serves, at the ratios the skin is drawn at
// and at others: its logical size is its size at 1, its device pixels are
// the ratio's, and a picture of the table is the skin's own drawing at that
// ratio, not one resampled from another.
TEST(ImageManagerTest, EveryPictureAtARatioKeepsItsLogicalSizeInTheRatiosPixels)
{
    kxtest::LogCapture log;
    ImageManager &images = ImageManager::instance();
    std::vector<int> ids;
    for (int id = 0; id < canvas::manager::kImageTableSize; ++id)
        ids.push_back(id);
    for (const int id : {65535, 10145, 10146, 20206, 20207, 20223, 20224, 20226, 20227})
        ids.push_back(id);
    for (const qreal ratio : {2.0, 1.5, 1.25, 3.0}) {
        SCOPED_TRACE(ratio);
        const auto &drawn = canvas::manager::drawnImageRatios();
        const bool drawnAtRatio = std::find(drawn.begin(), drawn.end(), ratio) != drawn.end();
        for (const int id : ids) {
            SCOPED_TRACE(id);
            const QPixmap *atOne = images.pixmap(id);
            const QPixmap *atRatio = images.pixmap(id, ratio);
            ASSERT_NE(atRatio, nullptr);
            ASSERT_FALSE(atRatio->isNull());
            EXPECT_EQ(atRatio->devicePixelRatioF(), ratio);
            EXPECT_EQ(canvas::bufferRect(*atRatio).size(), atOne->size());
            EXPECT_EQ(images.size(id), atOne->size());
            EXPECT_EQ(atRatio->size(), canvas::deviceSize(atOne->size(), ratio));
            EXPECT_EQ(images.image(id, ratio).devicePixelRatioF(), ratio);
            if (drawnAtRatio && id < canvas::manager::kImageTableSize) {
                const QImage file(canvas::manager::imageDirectoryAtRatio(imageDirectory(), ratio)
                                  + QString::fromUtf8(canvas::manager::imageTable()[id].name) + ".png");
                ASSERT_EQ(file.size(), atRatio->size());
                EXPECT_TRUE(argb(*atRatio) == file.convertToFormat(QImage::Format_ARGB32));
            }
        }
    }
    EXPECT_EQ(images.pixmap(234, 2.0), nullptr);
    EXPECT_TRUE(images.image(234, 2.0).isNull());
    // The build draws both sets whole: nothing came from another ratio.
    EXPECT_TRUE(log.matching("not found at ratio").empty());
}

// A skin whose set at a ratio lacks pictures, or has one of another size:
// each still takes its logical size at that ratio, from the nearest set or
// the picture at 1, and the log says the set is not whole.
TEST(ImageManagerTest, PicturesMissingAtARatioAreDrawnFromAnotherOfTheirLogicalSize)
{
    SkinFolder skin;
    ASSERT_TRUE(skin.dir.isValid());
    const QString &atOne = skin.atOne;
    const QString &atTwo = skin.atTwo;
    const QString tab = SkinFolder::file(137);
    const QString toggle = SkinFolder::file(146);
    const QString cross = SkinFolder::file(202);
    const struct
    {
        QString from;
        QString to;
    } copies[] = {
        {imageDirectory() + tab, atOne + tab},
        {imageDirectory() + toggle, atOne + toggle},
        {imageDirectory() + cross, atOne + cross},
        {SkinFolder::builtAtTwo() + tab, atTwo + tab},
        // Of its size at 1 in the set at 2.
        {imageDirectory() + toggle, atTwo + toggle},
    };
    for (const auto &copy : copies)
        ASSERT_TRUE(SkinFolder::put(copy.from, copy.to)) << copy.to.toStdString();
    kxtest::LogCapture log;
    ImageManager images(atOne);
    const struct
    {
        int id;
        qreal ratio;
    } cases[] = {{137, 2.0}, {146, 2.0}, {202, 2.0}, {137, 1.5}, {146, 1.5}, {202, 1.5}, {20206, 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.ratio);
        const QPixmap *picture = images.pixmap(c.id, c.ratio);
        ASSERT_NE(picture, nullptr);
        if (c.id == 20206) {
            // Its source is missing at 1.
            EXPECT_TRUE(picture->isNull());
            continue;
        }
        ASSERT_FALSE(picture->isNull());
        EXPECT_EQ(picture->devicePixelRatioF(), c.ratio);
        EXPECT_EQ(picture->size(), canvas::deviceSize(images.size(c.id), c.ratio));
    }
    EXPECT_TRUE(images.image(137, 2.0)
                == QImage(atTwo + tab).convertToFormat(images.image(137, 2.0).format()));
    // Missing at 1, missing at every ratio.
    EXPECT_TRUE(images.pixmap(0, 2.0)->isNull());
    EXPECT_EQ(log.matching("1 pictures not found at ratio 2 ").size(), 1u);
    EXPECT_EQ(log.matching("3 pictures not found at ratio 1.5 ").size(), 1u);
}

// A picture at a ratio is loaded when it is first asked for, not with the
// rest of the catalogue at the first request: a screen at 2 holds the
// pictures it shows. Seen from a set whose file goes after the first
// request: the picture asked for later comes from the picture at 1.
TEST(ImageManagerTest, APictureAtARatioIsLoadedWhenFirstAskedFor)
{
    SkinFolder skin;
    ASSERT_TRUE(skin.dir.isValid());
    const QString &atOne = skin.atOne;
    const QString &atTwo = skin.atTwo;
    const QString tab = SkinFolder::file(137);
    const QString cross = SkinFolder::file(202);
    for (const QString &name : {tab, cross}) {
        ASSERT_TRUE(SkinFolder::put(imageDirectory() + name, atOne + name));
        ASSERT_TRUE(SkinFolder::put(SkinFolder::builtAtTwo() + name, atTwo + name));
    }
    const QImage crossAtTwo = QImage(atTwo + cross).convertToFormat(QImage::Format_ARGB32);
    const QImage crossFromOne
        = QImage(atOne + cross)
              .scaled(crossAtTwo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(crossAtTwo == crossFromOne);

    ImageManager images(atOne);
    ASSERT_NE(images.pixmap(137, 2.0), nullptr);
    EXPECT_TRUE(argb(*images.pixmap(137, 2.0)) == QImage(atTwo + tab).convertToFormat(QImage::Format_ARGB32));
    ASSERT_TRUE(QFile::remove(atTwo + cross));
    const QPixmap *later = images.pixmap(202, 2.0);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(argb(*later) == crossFromOne);
}

// The picture lists the client writes at each start list the image
// directory: the pictures of the table, none of the sets at other ratios.
TEST(ImageManagerTest, TheClientsPictureListsNameTheTablesPicturesOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(root.path());
    const bool written = utils::generateImageEnumFiles(imageDirectory(), QString());
    paths.setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    ASSERT_TRUE(written);
    QFile listing(root.filePath(QStringLiteral("img2.txt")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    QStringList listed;
    for (const QString &line : QString::fromLocal8Bit(listing.readAll()).split(QStringLiteral("\r\n"))) {
        const int open = line.indexOf(QLatin1Char('"'));
        if (open >= 0)
            listed << line.mid(open + 1, line.lastIndexOf(QLatin1Char('"')) - open - 1);
    }
    QStringList table;
    for (const canvas::manager::tagImg &entry : canvas::manager::imageTable())
        table << QString::fromUtf8(entry.name);
    listed.sort();
    table.sort();
    EXPECT_EQ(listed, table);
}

TEST(ImageManagerTest, CardKeysNameThePlayingCards)
{
    ImageManager &images = ImageManager::instance();
    struct Case
    {
        int key;
        int image;
    };
    const Case cases[] = {
        {142, 52}, // A
        {151, 68}, // big joker
        {150, 69}, // small joker
        {102, 20}, // 10 without a suit marker
        {103, 23}, // 10_ht
        {100, 22}, // 10_fp
        {83, 45}, // "8_HT", lower-cased first
        {131, 62}, // "K/k_ch"
        {130, 61}, // "K/K_FP"
        {112, 56}, // J
        {20, 20}, // no card key: the key itself
        {22, 22},
    };
    for (const Case &c : cases)
        EXPECT_EQ(images.cardImage(c.key), c.image) << c.key;

    const std::vector<int> all = images.cardImages();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 4), (std::vector<int> {26, 25, 24, 27}));
    EXPECT_EQ(std::vector<int>(all.end() - 2, all.end()), (std::vector<int> {69, 68}));
    for (int rank = 3; rank <= 14; ++rank) {
        for (int suit = 0; suit < 4; ++suit)
            EXPECT_NE(images.cardImage(rank * 10 + suit), rank * 10 + suit) << rank << " " << suit;
    }

    EXPECT_EQ(canvas::manager::cardKeyFromFileName(QStringLiteral("magic/pukepai/大王")), -1);
    EXPECT_EQ(canvas::manager::cardKeyFromFileName(QStringLiteral("bubble/选中")), -1);
    EXPECT_EQ(canvas::manager::cardKeyFromFileName(QStringLiteral("a/b/c/d/e")), -1);
    EXPECT_EQ(canvas::manager::cardKeyFromFileName(QStringLiteral("magic/pukepai/Q/Q_CH")), 121);
}

std::int64_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// A window's icon holds its picture at 1 and at each ratio the skin is drawn
// at, and makes no whole set of the catalogue at those ratios: the sets hold
// some ten megabytes each, for a screen that paints at their ratio only.
TEST(ImageManagerTest, AWindowIconTakesItsPictureAtEachRatioAndNoWholeSet)
{
    ImageManager images(imageDirectory());
    const int id = 183;
    ASSERT_NE(images.pixmap(id), nullptr);
    const QSize atOne = images.size(id);
    const std::int64_t before = residentBytes();
    ASSERT_GT(before, 0);
    const QIcon icon = images.icon(id);
    const std::int64_t grown = residentBytes() - before;
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize> {atOne, atOne * 1.5, atOne * 2}));
    EXPECT_LT(grown, std::int64_t(2) << 20) << "grown by " << grown << " bytes";
}

// The card keys exist once the table is registered; a look-up that comes
// before any picture request must not answer with the key itself.
TEST(ImageManagerTest, CardLookupBeforeAnyPictureRequestRegistersTheTable)
{
    ImageManager images(imageDirectory());
    EXPECT_EQ(images.cardImage(142), 52);

    ImageManager other(imageDirectory());
    EXPECT_EQ(other.cardImages().size(), 50u);
}

TEST(ImageManagerTest, BubbleTablesAnswerBothWays)
{
    const int typeToImage[][2] = {{1, 10}, {2, 8}, {3, 9}, {4, 7}, {5, 5}, {6, 6}, {7, 0}, {8, 14}, {9, 13}};
    for (const auto &pair : typeToImage)
        EXPECT_EQ(ImageManager::bubbleImageForType(pair[0]), pair[1]) << pair[0];
    const int imageToType[][2] = {{4, 1}, {8, 2}, {3, 3}, {16, 4}, {5, 5}, {15, 6}, {1, 7}, {12, 8}, {11, 9}};
    for (const auto &pair : imageToType)
        EXPECT_EQ(ImageManager::typeForImage(pair[0]), pair[1]) << pair[0];
    EXPECT_EQ(ImageManager::bubbleImageForType(10), -1);
    EXPECT_EQ(ImageManager::bubbleImageForType(0), -1);
    EXPECT_EQ(ImageManager::typeForImage(0), -1);
    EXPECT_EQ(ImageManager::typeForImage(10), -1);
}

class FramePixmapTest : public testing::Test
{
protected:
    QImage frame(int kind, const QRect &rect = QRect(0, 0, 20, 20))
    {
        return ImageManager::instance()
            .framePixmap(kind, rect, 1.0)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    // Mostly covered by a shape in that colour (edges are antialiased).
    bool filled(const QImage &image, int x, int y, int colorId)
    {
        const QRgb pixel = image.pixel(x, y);
        return qAlpha(pixel) > 150 && near(pixel, ColorManager::instance().color(colorId), 24);
    }
    bool empty(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) < 40; }
};

TEST_F(FramePixmapTest, ArrowsPointDownOrUpInsideTheirRing)
{
    const QImage down = frame(157);
    ASSERT_EQ(down.size(), QSize(19, 19));
    // The head is wide just below the centre, the shaft narrow above it.
    EXPECT_TRUE(filled(down, 6, 10, 32));
    EXPECT_TRUE(empty(down, 6, 7));
    EXPECT_TRUE(filled(down, 9, 12, 32));
    EXPECT_TRUE(filled(down, 9, 6, 32));
    EXPECT_TRUE(filled(down, 9, 1, 31)); // the ring
    EXPECT_EQ(qAlpha(down.pixel(0, 0)), 0);

    const QImage up = frame(159);
    EXPECT_TRUE(filled(up, 6, 6, 32));
    EXPECT_TRUE(empty(up, 6, 9));
    EXPECT_TRUE(filled(up, 9, 4, 32));
    EXPECT_TRUE(empty(up, 9, 12));
    EXPECT_TRUE(empty(down, 9, 4));
    // The hover kinds draw the same shape.
    EXPECT_EQ(frame(158), down);
    EXPECT_EQ(frame(160), up);
}

TEST_F(FramePixmapTest, CloseButtonIsACrossOnAFilledDisc)
{
    const QImage close = frame(153);
    ASSERT_EQ(close.size(), QSize(19, 19));
    EXPECT_TRUE(filled(close, 9, 9, 33)); // where the diagonals cross
    EXPECT_TRUE(filled(close, 9, 4, 34)); // the disc between them
    EXPECT_TRUE(filled(close, 4, 9, 34));
    EXPECT_TRUE(filled(close, 9, 1, 33)); // the ring
    EXPECT_EQ(qAlpha(close.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(close.pixel(18, 18)), 0);
    EXPECT_EQ(frame(154), close);
}

TEST_F(FramePixmapTest, OtherKindsAndTinyRectanglesDrawNothing)
{
    const QImage blank = frame(1);
    ASSERT_EQ(blank.size(), QSize(19, 19));
    for (int y = 0; y < blank.height(); ++y) {
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
    }
    EXPECT_EQ(ImageManager::instance().framePixmap(153, QRect(0, 0, 34, 14), 1.0).size(), QSize(33, 13));
    EXPECT_TRUE(ImageManager::instance().framePixmap(153, QRect(0, 0, 1, 1), 1.0).isNull());
    EXPECT_TRUE(ImageManager::instance().framePixmap(157, QRect(), 1.0).isNull());
}

// Sizes that layouts compute from: the title bar from 187, the bar buttons
// from 230, the tab close box from 153, the tab bars from their tab pictures.
TEST(SkinPicturesTest, SizesTheLayoutsMeasure)
{
    ImageManager &images = ImageManager::instance();
    struct Case
    {
        int id;
        QSize size;
    };
    const Case cases[] = {
        {185, {20, 20}},  {186, {20, 20}},  {187, {20, 20}}, {188, {20, 20}}, {230, {20, 20}},
        {152, {20, 20}},  {165, {20, 20}},  {166, {20, 20}}, {153, {13, 13}}, {154, {13, 13}},
        {137, {116, 24}}, {138, {116, 24}}, {126, {80, 22}}, {127, {80, 22}}, {184, {46, 30}},
        {196, {141, 42}}, {197, {141, 42}}, {177, {24, 27}}, {172, {24, 27}}, {175, {259, 47}},
        {182, {110, 42}}, {156, {110, 42}}, {146, {19, 74}}, {147, {19, 74}}, {218, {19, 74}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(images.pixmap(c.id)->size(), c.size) << c.id;

    // The indicator group bar: tabs of 115 every 90 pixels at scale 1.
    const double u = (images.pixmap(138)->width() - 1) / 115.0;
    EXPECT_EQ(static_cast<int>(115 * u), 115);
    EXPECT_EQ(static_cast<int>(90 * u), 90);

    // The navigation bars (10 + 142 pixels wide) show both their tabs.
    const double nav = images.pixmap(126)->width() / 115.0;
    const int limit = (10 + 142 - 1) - 5;
    EXPECT_LE(5 + 2 * static_cast<int>(90 * nav + 5), limit);

    // The page bar (250 x 32) shows all five tabs.
    const QSize page = images.pixmap(184)->size();
    EXPECT_LE(5 * (page.width() * 32 / page.height()), 250 - 2);

    // The login settings' tab bar (300 wide, margins 0) shows both tabs.
    const double settings = (images.pixmap(197)->width() - 1) / 115.0;
    EXPECT_LE(2 * static_cast<int>(90 * settings), 300 - 1);
    EXPECT_GE(static_cast<int>(115 * settings) - static_cast<int>(45 * settings),
              70); // room for "服务器设置"
}

// Window masks are made of everything not fully transparent: the skins of
// windows have transparent round corners and no hole, and are large enough
// for the nine-slice borders they are drawn with.
TEST(SkinPicturesTest, WindowSkinsHaveTransparentCornersAndRoomForTheirBorders)
{
    ImageManager &images = ImageManager::instance();
    struct Case
    {
        int id;
        int border;
    };
    const Case cases[] = {{117, 17}, {210, 27}, {211, 27}, {214, 25}, {215, 25}, {132, 14}, {150, 14},
                          {219, 12}, {204, 10}, {199, 14}, {151, 25}, {227, 5},  {223, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QImage image = images.image(c.id).convertToFormat(QImage::Format_ARGB32);
        EXPECT_GE(image.width(), 2 * c.border + 1);
        EXPECT_GE(image.height(), 2 * c.border + 1);
        if (c.id == 227 || c.id == 223 || c.id == 219 || c.id == 204 || c.id == 199 || c.id == 151)
            continue;
        const int w = image.width();
        const int h = image.height();
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        for (const QPoint inside : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h / 2),
                                    QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
            EXPECT_EQ(qAlpha(image.pixel(inside)), 255) << inside.x() << "," << inside.y();
    }
    // The floating bubbles are shaped by their outline too.
    for (const int id : {0, 5, 6, 7, 8, 9, 10, 13, 14}) {
        const QImage bubble = images.image(id).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(bubble.pixel(bubble.width() - 1, bubble.height() - 1)), 0) << id;
        EXPECT_EQ(qAlpha(bubble.pixel(bubble.width() / 2, 20)), 255) << id;
    }
}

// Tab bars hit-test the tabs by the pixels whose alpha differs from 186.
TEST(SkinPicturesTest, TabMasksCarryTheHitAlphaAroundTheTab)
{
    ImageManager &images = ImageManager::instance();
    for (const int id : {126, 127, 137, 138, 196, 197}) {
        SCOPED_TRACE(id);
        const QImage tab = images.image(id).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(tab.pixel(0, 0)), 186);
        EXPECT_EQ(qAlpha(tab.pixel(tab.width() - 1, 0)), 186);
        EXPECT_EQ(qAlpha(tab.pixel(tab.width() / 2, tab.height() / 2)), 255);
        EXPECT_EQ(qAlpha(tab.pixel(tab.width() / 2, tab.height() - 1)), 255);
    }
}

} // namespace
