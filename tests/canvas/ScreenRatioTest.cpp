// The canvas on a scaled screen: this program runs with QT_SCALE_FACTOR set
// (2 and 1.5, see CMakeLists.txt), as on a desktop scaled that way.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QtMath>

#include "CanvasFixtures.h"
#include "canvas/BufferCanvas.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "canvas/skin/ImageTable.h"
#include "ui/manager/PathManager.h"

namespace {

using kxtest::HostedPanel;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Device pixels of a logical rectangle that differ between two pictures by
// more than the tolerance in a channel (the first picture's ratio).
int differingPixels(const QImage &a, const QImage &b, const QRect &logical, int tolerance)
{
    const QRect cells = canvas::deviceCells(logical, a.devicePixelRatioF());
    int count = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        for (int x = cells.left(); x <= cells.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance || std::abs(p.alpha() - q.alpha()) > tolerance)
                ++count;
        }
    }
    return count;
}

// The device pixels wholly inside a logical rectangle at a ratio (at 1.5 an
// odd edge ends in the middle of a device pixel that two logical ones share).
QRect wholeCells(const QRect &logical, qreal ratio)
{
    const int left = qCeil(logical.left() * ratio - 1e-6);
    const int top = qCeil(logical.top() * ratio - 1e-6);
    const int right = qFloor((logical.right() + 1) * ratio + 1e-6);
    const int bottom = qFloor((logical.bottom() + 1) * ratio + 1e-6);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The device pixels of a picture at a logical place in a painted buffer that
// differ from the picture's own (both premultiplied, no tolerance).
int differingFromPicture(const QImage &painted, const QPoint &at, const QImage &picture, const QRect &part)
{
    const qreal ratio = painted.devicePixelRatioF();
    const QImage a = painted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect cells = wholeCells(part, ratio);
    const QPoint offset(qRound(at.x() * ratio), qRound(at.y() * ratio));
    int count = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        for (int x = cells.left(); x <= cells.right(); ++x) {
            if (a.pixel(offset.x() + x, offset.y() + y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// A picture as the skin generator drew it at a ratio, from its file.
QImage drawnPicture(int id, qreal ratio)
{
    QImage picture(
        canvas::manager::imageDirectoryAtRatio(ui::manager::PathManager::getInstance().imagePath(), ratio)
        + QString::fromUtf8(canvas::manager::imageTable()[id].name) + QStringLiteral(".png"));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

TEST(ScreenRatio, TheProgramRunsScaled)
{
    // Without it every test here would pass at 1x without showing anything.
    EXPECT_GT(screenRatio(), 1.0);
}

// What a user compares: a canvas's text and lines beside the same text and
// lines that Qt draws itself at the screen's ratio, pixel for pixel, in the
// canvas's buffer and on the screen.
TEST(ScreenRatio, ACanvasDrawsTextAndLinesAsQtDrawsThemAtTheScreensRatio)
{
    const qreal ratio = screenRatio();
    HostedPanel hosted(QSize(320, 80));
    auto label = std::make_shared<canvas::button::Button>();
    const QString text = QString::fromUtf8("平安银行 000001 12.34 +1.05%");
    label->setText(text);
    label->setTextColor(1);
    label->setBorder(1, 1, 1, 1);
    const QRect place(10, 20, 280, 30);
    hosted.place(label, place);
    hosted.host->canvas()->update();

    // Qt's own drawing of them at the ratio, over the host's background
    // (transparent), and as a widget shows it over a black one.
    QImage drawn(canvas::deviceSize(QSize(320, 80), ratio), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(canvas::manager::FontManager::instance().font(label->fontId()));
        painter.setClipRect(place);
        painter.setPen(canvas::manager::ColorManager::instance().color(1));
        painter.drawText(place, label->textFlags(), text);
        painter.setPen(canvas::manager::ColorManager::instance().color(0));
        utils::drawBorderLines(painter, place, label->border());
    }
    QImage drawnShown(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    drawnShown.setDevicePixelRatio(ratio);
    drawnShown.fill(Qt::black);
    {
        QPainter painter(&drawnShown);
        painter.drawImage(QPoint(0, 0), drawn);
    }

    // On the screen: none of the blocks a picture painted at 1 and enlarged
    // shows.
    const QImage shown = hosted.host->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_EQ(differingPixels(shown, drawnShown, place, 2), 0);
    // In the buffer: the same device pixels, the same shades.
    const QPixmap *buffer = hosted.host->backBuffer();
    ASSERT_EQ(buffer->devicePixelRatioF(), ratio);
    ASSERT_EQ(buffer->size(), drawn.size());
    EXPECT_EQ(differingPixels(buffer->toImage(), drawn, place, 0), 0);
}

// What a user sees of the skin beside Qt's own widgets: a button, a window
// button, the logo with its text, the close mark and a page icon (odd sizes
// among them) shown at their size, and the corner of a window's skin sliced
// nine ways, are the skin's pictures drawn at the screen's ratio, device
// pixel for device pixel, not a picture at 1 enlarged: the one-pixel edge of
// a button is a line of whole device pixels in its own colour.
TEST(ScreenRatio, SkinPicturesShowAsTheSkinDrewThemAtTheScreensRatio)
{
    const qreal ratio = screenRatio();
    canvas::manager::ImageManager &images = canvas::manager::ImageManager::instance();
    HostedPanel hosted(QSize(400, 300));
    struct Shown
    {
        int id;
        QPoint at;
        std::shared_ptr<canvas::button::Button> button;
    };
    // At even places, which are whole device pixels at 1.5 too.
    std::vector<Shown> shown {{96, {10, 10}, nullptr},
                              {188, {130, 10}, nullptr},
                              {183, {160, 10}, nullptr},
                              {153, {240, 10}, nullptr},
                              {172, {270, 10}, nullptr}};
    for (Shown &picture : shown) {
        picture.button = canvas::button::createButton(picture.id);
        hosted.place(picture.button, QRect(picture.at, images.size(picture.id)));
    }
    auto skinned = std::make_shared<canvas::button::Button>();
    skinned->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    hosted.place(skinned, QRect(10, 80, 120, 90));
    hosted.host->canvas()->update();

    const QImage buffer = hosted.host->backBuffer()->toImage();
    ASSERT_EQ(buffer.devicePixelRatioF(), ratio);
    for (const Shown &picture : shown) {
        SCOPED_TRACE(picture.id);
        const QImage drawn = drawnPicture(picture.id, ratio);
        ASSERT_EQ(drawn.size(), canvas::deviceSize(images.size(picture.id), ratio));
        EXPECT_EQ(
            differingFromPicture(buffer, picture.at, drawn, QRect(QPoint(0, 0), images.size(picture.id))), 0);
    }
    // The button's left edge half way down: each device pixel inside its
    // first logical pixel has the edge's colour as the picture at 1 has it.
    const QColor edge = images.image(96).pixelColor(0, 17);
    ASSERT_EQ(edge.alpha(), 255);
    const QRect first = wholeCells(QRect(10, 27, 1, 1), ratio);
    for (int x = first.left(); x <= first.right(); ++x)
        EXPECT_PIXEL(buffer, x, first.top(), edge);
    EXPECT_NE(buffer.pixelColor(first.right() + 1, first.top()), edge);

    ASSERT_NE(skinned->cachedBackground(), nullptr);
    EXPECT_EQ(differingFromPicture(skinned->cachedBackground()->toImage(), QPoint(0, 0),
                                   drawnPicture(211, ratio), QRect(0, 0, 25, 25)),
              0);
}

// Every pixmap a host and its canvases paint into, at the screen's ratio and
// of the logical size the layout gave.
TEST(ScreenRatio, EveryBufferOfAHostAndItsCanvasesIsAtTheScreensRatio)
{
    const qreal ratio = screenRatio();
    HostedPanel hosted(QSize(300, 200));
    auto buffered = std::make_shared<canvas::BufferCanvas>();
    auto skinned = std::make_shared<canvas::button::Button>();
    skinned->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    hosted.place(buffered, QRect(13, 7, 101, 51));
    hosted.place(skinned, QRect(121, 63, 99, 77));
    hosted.host->canvas()->update();

    EXPECT_TRUE(canvas::bufferFits(*hosted.host->backBuffer(), QSize(300, 200), ratio));
    EXPECT_TRUE(canvas::bufferFits(*hosted.host->getBackDC(), QSize(300, 200), ratio));
    ASSERT_NE(skinned->cachedBackground(), nullptr);
    EXPECT_TRUE(canvas::bufferFits(*skinned->cachedBackground(), QSize(99, 77), ratio));
    EXPECT_EQ(buffered->buffer().devicePixelRatioF(), ratio);
    EXPECT_EQ(buffered->buffer().size(), canvas::deviceCells(QRect(13, 7, 101, 51), ratio).size());
}

// What a window moved to a screen of another density meets: its next paint
// finds another ratio (here given to the host, as the screen would) and the
// whole tree paints again at it, its skins and buffers included, and back.
TEST(ScreenRatio, AHostPaintsAgainAtAnotherRatioItsBuffersAndSkinsWithIt)
{
    const qreal ratio = screenRatio();
    HostedPanel hosted(QSize(300, 200));
    auto buffered = std::make_shared<canvas::BufferCanvas>();
    auto skinned = std::make_shared<canvas::button::Button>();
    skinned->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    auto pictured = canvas::button::createButton(188);
    hosted.place(buffered, QRect(13, 7, 101, 51));
    hosted.place(skinned, QRect(121, 63, 99, 77));
    hosted.place(pictured, QRect(240, 10, 20, 20));
    hosted.host->canvas()->update();
    ASSERT_EQ(hosted.host->backBuffer()->devicePixelRatioF(), ratio);

    for (const qreal shown : {1.0, 3.0, 0.0}) {
        SCOPED_TRACE(shown);
        const qreal expected = shown > 0 ? shown : ratio;
        hosted.host->setForcedRatio(shown);
        hosted.host->repaint();
        EXPECT_TRUE(canvas::bufferFits(*hosted.host->backBuffer(), QSize(300, 200), expected));
        EXPECT_TRUE(canvas::bufferFits(*hosted.host->getBackDC(), QSize(300, 200), expected));
        ASSERT_NE(skinned->cachedBackground(), nullptr);
        EXPECT_TRUE(canvas::bufferFits(*skinned->cachedBackground(), QSize(99, 77), expected));
        EXPECT_EQ(buffered->buffer().devicePixelRatioF(), expected);
        EXPECT_EQ(buffered->buffer().size(), canvas::deviceCells(QRect(13, 7, 101, 51), expected).size());
        // The button's picture is the one of the new ratio.
        EXPECT_EQ(differingFromPicture(hosted.host->backBuffer()->toImage(), QPoint(240, 10),
                                       canvas::manager::ImageManager::instance().image(188, expected),
                                       QRect(0, 0, 20, 20)),
                  0);
    }
}

// A pop-up's skin and content, and its mask, at the screen's ratio: the
// mask in logical pixels keeps the whole window.
TEST(ScreenRatio, APopUpsSkinIsAtTheScreensRatioAndItsMaskKeepsTheWholeWindow)
{
    const qreal ratio = screenRatio();
    auto *box = new canvas::popview::MessageBoxView(nullptr, QString::fromUtf8("行情数据已更新"));
    box->setReleasedOnClose(true);
    box->resize(320, 180);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, kxtest::kEventTimeoutMs));
    EXPECT_TRUE(canvas::bufferFits(*box->getBackDC(), box->size(), ratio));
    const QRegion mask = box->mask();
    if (!mask.isEmpty())
        EXPECT_EQ(mask.boundingRect(), box->rect());
    box->close();
}

} // namespace
