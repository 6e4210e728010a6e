// The screenshot selection canvas offscreen, over a picture of coloured
// windows handed to it as the frozen desktop: the hovered window, the drawn
// rectangle, its tool bar and cursors, and what completing leaves on the
// clipboard and in the user's screenshot directory. Beside it the tool bar's
// layout and the magnifier.
#include "canvas/components/MarqueeView.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/components/MagnifierView.h"
#include "canvas/components/ToolBar.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "support/FileSizeLimit.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"

namespace {

using canvas::components::MagnifierView;
using canvas::components::MarqueeView;
using canvas::components::ToolBar;

// Runs at static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Tool bar.

TEST(ToolBar, ButtonsRunFromTheRightEndTwoPixelsApart)
{
    auto bar = std::make_shared<ToolBar>();
    for (int width : {66, 66, 30})
        bar->addButton(std::make_shared<canvas::SimpleCanvas>(), width);
    bar->setGeometry(QRect(0, 0, 400, 25));
    // Worked from the right end of a 400 pixel bar: the first button ends at 396 and starts at 396
    // - 66 = 330, the second ends two pixels earlier at 328 and starts at 262, and the third ends
    // at 260 and starts at 230. The children keep the order they were added in, so index 0 is the
    // rightmost.
    const std::pair<int, int> edges[] = {{330, 396}, {262, 328}, {230, 260}};
    ASSERT_EQ(bar->children().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QRect r = bar->children()[i]->geometry();
        EXPECT_EQ(r.left(), edges[i].first) << i;
        EXPECT_EQ(r.right(), edges[i].second) << i;
        EXPECT_EQ(r.top(), 2) << i;
        EXPECT_EQ(r.bottom(), 23) << i;
    }
}

// Magnifier.

// A magnifier hosted at 120 x 170 in a host whose background is opaque black.
class HostedMagnifier : public testing::Test
{
protected:
    void SetUp() override
    {
        host.canvas()->setContent(magnifier);
        // The sample is shown at three times its size, with the text strip below it.
        host.resize(MagnifierView::sampleSize() * 3 + QSize(0, MagnifierView::textHeight()));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs));
        // The magnifier blends over what is already in the buffer. A known black adds nothing to
        // the blend, so the expected colours can be worked out.
        host.getBackDC()->fill(Qt::black);
        host.canvas()->setVisible(true);
    }
    // Paints the whole canvas and returns the back buffer, so the pixels are read from the
    // canvas's own picture and not from the screen.
    QImage paint()
    {
        host.canvas()->setGeometry(host.rect());
        host.canvas()->update();
        return host.backBuffer()->toImage();
    }

    canvas::WidgetCanvas host;
    std::shared_ptr<MagnifierView> magnifier = std::make_shared<MagnifierView>();
};

TEST_F(HostedMagnifier, ReadsTheCentreColourAndEnlargesTheSample)
{
    // Red, with a blue square in the sample's top-left quarter.
    auto source = std::make_shared<QPixmap>(200, 200);
    source->fill(Qt::red);
    {
        // The block ends the painter before the pixmap is handed to the magnifier, so that nothing
        // is still painting on it when it is read.
        QPainter painter(source.get());
        painter.fillRect(QRect(80, 80, 15, 15), Qt::blue);
    }
    magnifier->setSource(source);
    // The sample starts 20 pixels up and left of this point, at (80, 80). The blue square
    // therefore fills sample pixels 0 to 14, which are 0 to 44 once enlarged, and the centre pixel
    // (20, 20) is red.
    magnifier->update(QPoint(100, 100));
    EXPECT_EQ(magnifier->lastPoint(), QPoint(100, 100));
    EXPECT_EQ(magnifier->colourText(), QStringLiteral("RGB(255,0,0)"));
    EXPECT_EQ(magnifier->sample().toImage().pixelColor(20, 20), QColor(Qt::red));

    // Dimmed red is 255 x 0.618 = 158. The cross line mixes grey 128 with it: 128 x 0.618 = 79 in
    // green and blue, and 79 + 158 x 0.382 = 139 in red.
    const QImage image = paint();
    // Over black at 0.618: red and blue at 158 of 255, magnified three times.
    const QColor dimRed(158, 0, 0), dimBlue(0, 0, 158);
    EXPECT_PIXEL_NEAR(image, 20, 20, dimBlue, 2); // sample (6, 6)
    EXPECT_PIXEL_NEAR(image, 90, 30, dimRed, 2); // sample (30, 10)
    EXPECT_PIXEL_NEAR(image, 30, 90, dimRed, 2);
    // The vertical cross line, dark grey at 0.618 over the dimmed red.
    EXPECT_PIXEL_NEAR(image, 59, 100, QColor(139, 79, 79), 3);
}

TEST_F(HostedMagnifier, WithoutASourceOnlyTheBackgroundIsPainted)
{
    magnifier->update(QPoint(100, 100));
    EXPECT_TRUE(magnifier->sample().isNull());
    EXPECT_TRUE(magnifier->colourText().isEmpty());
    const QImage image = paint();
    // A grid of every seventh pixel covers the whole area cheaply, and the assertion stops at the
    // first pixel that differs.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
    }
}

// Selection canvas.

// The frozen desktop: white, three windows, the first two overlapping, each
// with a black diagonal so that a shifted copy shows.
struct DesktopWindow
{
    // In canvas coordinates; the picture and the window list handed to the canvas both use it
    // shifted by the host's global origin.
    QRect rect;
    QColor colour;
};
// Listed front to back. Red and green share x 100 to 169 and y 60 to 119, which gives the tests a
// point that lies in two windows.
const DesktopWindow kWindows[] = {
    {QRect(20, 20, 150, 100), Qt::red},
    {QRect(100, 60, 200, 150), Qt::green},
    {QRect(250, 220, 120, 60), Qt::blue},
};

// Makes the picture large enough to be indexed by global coordinates: a 400 x 300 host at (30, 40)
// needs 430 x 340. Whatever no window covers stays white.
std::shared_ptr<QPixmap> desktopPicture(const QPoint &origin, const QSize &size)
{
    auto picture = std::make_shared<QPixmap>(QSize(origin.x(), origin.y()) + size);
    picture->fill(Qt::white);
    QPainter painter(picture.get());
    // Painted from last to first, so that the first listed window ends up on top where two
    // overlap.
    for (auto it = std::rbegin(kWindows); it != std::rend(kWindows); ++it) {
        const QRect r = it->rect.translated(origin);
        painter.fillRect(r, it->colour);
        painter.setPen(Qt::black);
        painter.drawLine(r.topLeft(), r.bottomRight());
    }
    return picture;
}

// The user's screenshot directory, for the whole program (the path manager
// clears it once per process).
struct ScreenshotUser
{
    // Must stay declared before the user context, whose initialiser reads this path.
    QTemporaryDir dataDir;
    ui::manager::UserContext user {dataDir.path() + "/"};
    ScreenshotUser() { user.setUser("tester", "pw"); }
    // The trailing slash matters: callers append file names directly, and the test that replaces
    // the directory with a link chops exactly one character.
    QString imageDir() const { return user.getUserPath() + "image/"; }
};

ScreenshotUser &screenshotUser()
{
    // Built on the first call and kept until the program exits, so the tests that use it share one
    // directory and one user.
    static ScreenshotUser user;
    return user;
}

// Puts the selection canvas into a shown 400 x 300 host and gives it a painted desktop in place of
// a real screen grab. Tests speak in canvas coordinates, while the picture and window rectangles
// passed in are global; origin is the step between the two.
class Marquee : public testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogues come from the build's runtime tree before the root
        // moves to the user's data directory.
        canvas::manager::ImageManager::instance().pixmap(161);
        canvas::manager::FontManager::instance();
        canvas::manager::ColorManager::instance();
        ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
        // Kept so that TearDown can give the path manager, which is shared by the whole process,
        // its former root back.
        m_oldRoot = paths.rootPath();
        paths.setRoot(screenshotUser().dataDir.path());
        paths.setUserContext(&screenshotUser().user);
        ASSERT_TRUE(QDir().mkpath(screenshotUser().imageDir()));

        host.resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs));
        // Read only after the window is exposed, since its position on the screen may not be
        // settled before that. The picture and the window rectangles both depend on it.
        origin = host.mapToGlobal(QPoint(0, 0));
        desktop = desktopPicture(origin, host.size());
        marquee->setFontId(15);
        host.canvas()->setContent(marquee);
        marquee->setHostWidget(&host);
        marquee->layout();
        marquee->setScreenPixmap(desktop);
        std::vector<QRect> rects;
        for (const DesktopWindow &window : kWindows)
            rects.push_back(window.rect.translated(origin));
        marquee->setWindowRects(rects);
        host.canvas()->setVisible(true);
        host.relayout();
        // A marker text: a test that finds it again knows that nothing was copied.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
    }
    // Also runs when an assertion in SetUp failed, so the shared path manager does not keep this
    // fixture's user or root.
    void TearDown() override
    {
        ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
        paths.setUserContext(nullptr);
        paths.setRoot(m_oldRoot);
    }

    // Calls the canvas directly instead of sending a window event. Without a button it is a hover,
    // with the left button held it is part of a drag.
    void move(const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        marquee->mouseMove(buttons, pos);
    }
    // Follows a real pointer: hover, press, one move halfway, one to the end, then release. The
    // release passes no button because Qt reports the buttons still held afterwards.
    void drag(const QPoint &from, const QPoint &to)
    {
        move(from);
        marquee->leftPress(Qt::LeftButton, from);
        move((from + to) / 2, Qt::LeftButton);
        move(to, Qt::LeftButton);
        marquee->leftRelease(Qt::NoButton, to);
    }
    // Cuts the expected capture out of the untouched desktop picture, shifting the canvas
    // rectangle to global coordinates first.
    QImage sourceOf(const QRect &rect) const { return desktop->copy(rect.translated(origin)).toImage(); }
    QImage buffer() { return host.backBuffer()->toImage(); }

    canvas::WidgetCanvas host;
    std::shared_ptr<MarqueeView> marquee = std::make_shared<MarqueeView>();
    std::shared_ptr<QPixmap> desktop;
    QPoint origin;

private:
    QString m_oldRoot;
};

// Both sides are brought to one format first, because QImage counts images of different formats as
// unequal even when their pixels match, and a picture loaded from a file may differ in format from
// one taken from a pixmap.
bool sameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(Marquee, OfOverlappingWindowsTheFirstListedIsOutlinedAndLabelled)
{
    move(QPoint(130, 80)); // in the red and the green window
    EXPECT_EQ(marquee->hoverRect(), kWindows[0].rect);
    EXPECT_EQ(marquee->sizeLabelText(), QStringLiteral("(150,100)"));
    const QImage image = buffer();
    EXPECT_PIXEL(image, 20, 60, QColor(Qt::red)); // the outline on the left edge
    // Clear of the window's black diagonal, which crosses x = 60 near y = 47.
    EXPECT_PIXEL(image, 60, 60, QColor(Qt::red)); // the clear window
    // A label 20 pixels high, ending 5 above the window's top at 20, would start at -5, so its top
    // is expected at 0.
    const QRect box = marquee->sizeLabelRect();
    // 5 pixels above the window's top-left corner, kept inside the canvas.
    EXPECT_EQ(box, QRect(20, 0, 100, 20));
    EXPECT_PIXEL(image, box.left() + 2, box.top() + 2, QColor(Qt::gray));

    move(QPoint(280, 200)); // the green window only
    EXPECT_EQ(marquee->hoverRect(), kWindows[1].rect);
    EXPECT_EQ(marquee->sizeLabelText(), QStringLiteral("(200,150)"));
    move(QPoint(5, 5)); // no window: the last one stays
    EXPECT_EQ(marquee->hoverRect(), kWindows[1].rect);
}

TEST_F(Marquee, ARightPressBeforeAnyDragCopiesTheHoveredWindow)
{
    QSignalSpy complete(marquee.get(), &MarqueeView::sigComplete);
    QSignalSpy vis(marquee.get(), &MarqueeView::sigVis);
    move(QPoint(300, 250)); // the blue window
    marquee->rightPress(Qt::RightButton, QPoint(300, 250));

    ASSERT_EQ(complete.count(), 1);
    EXPECT_TRUE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect(), kWindows[2].rect);
    ASSERT_EQ(vis.count(), 1);
    EXPECT_FALSE(vis[0][0].toBool());
    const QImage expected = sourceOf(kWindows[2].rect);
    EXPECT_TRUE(sameImage(QApplication::clipboard()->image(), expected));
    // With 0 the path must name the picture just written, since that file is loaded and compared
    // below.
    const QString path = ui::manager::PathManager::getInstance().newImagePath(0);
    EXPECT_EQ(QFileInfo(path).absolutePath() + "/",
              QFileInfo(screenshotUser().imageDir()).absoluteFilePath());
    EXPECT_TRUE(sameImage(QImage(path), expected));
}

// On a full disk the capture is no success, and no short picture is left
// for the asking view to attach.
TEST_F(Marquee, APictureThatCannotBeWrittenWholeIsNoSuccess)
{
    const QDir images(screenshotUser().imageDir());
    // Hidden files are listed too, so that a leftover whose name starts with a dot would also be
    // noticed.
    const QStringList before = images.entryList(QDir::Files | QDir::Hidden);
    QSignalSpy complete(marquee.get(), &MarqueeView::sigComplete);
    move(QPoint(300, 250));
    {
        // The block keeps the limit to the capture itself, so the checks after it and later tests
        // run without it.
        kxtest::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.applied());
        marquee->rightPress(Qt::RightButton, QPoint(300, 250));
    }
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
    EXPECT_EQ(images.entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(Marquee, ADragSelectsAndPutsTheToolBarUnderItsBottomRight)
{
    QSignalSpy complete(marquee.get(), &MarqueeView::sigComplete);
    drag(QPoint(40, 150), QPoint(200, 260));
    ASSERT_TRUE(marquee->selection() && marquee->selection()->isComplete());
    const QRect selected = marquee->selectionRect();
    EXPECT_NEAR(selected.left(), 40, 1);
    EXPECT_NEAR(selected.top(), 150, 1);
    EXPECT_NEAR(selected.right(), 200, 1);
    EXPECT_NEAR(selected.bottom(), 260, 1);
    ASSERT_TRUE(marquee->toolBarPopup());
    EXPECT_TRUE(marquee->toolBarPopup()->isVisible());
    // The bar's right edge meets the selection's: with right = 200 it starts at 27 and, being 174
    // wide, ends at 200. Its top lies 5 pixels below the selection's bottom.
    EXPECT_EQ(marquee->toolBarPopup()->geometry(),
              QRect(selected.right() - 173, selected.bottom() + 5, 174, 25));
    EXPECT_EQ(marquee->sizeLabelText(),
              QStringLiteral("(%1,%2)").arg(selected.width()).arg(selected.height()));
    // The selection shows the clear picture inside its outline.
    EXPECT_PIXEL(buffer(), 120, 200, QColor(Qt::green));

    // Done: the drawn rectangle is what is copied and saved.
    QTest::mouseClick(marquee->toolBarPopup(), Qt::LeftButton, Qt::NoModifier,
                      marquee->toolBar()->children()[0]->geometry().center());
    // The click went to the button at index 0, the rightmost one. The rectangle it is compared
    // with was read before the click.
    ASSERT_EQ(complete.count(), 1);
    EXPECT_TRUE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect(), selected);
    EXPECT_TRUE(sameImage(QApplication::clipboard()->image(), sourceOf(selected)));
    EXPECT_TRUE(
        sameImage(QImage(ui::manager::PathManager::getInstance().newImagePath(0)), sourceOf(selected)));
    EXPECT_FALSE(marquee->toolBarPopup()->isVisible());
}

TEST_F(Marquee, APressInsideMovesTheSelectionAndOneOutsideStartsANewOne)
{
    drag(QPoint(40, 40), QPoint(140, 120));
    const QRect before = marquee->selectionRect();
    // Kept to tell a moved selection, which stays the same object, from a newly started one.
    const auto first = marquee->selection();

    marquee->leftPress(Qt::LeftButton, QPoint(90, 80));
    move(QPoint(110, 90), Qt::LeftButton);
    EXPECT_FALSE(marquee->toolBarPopup()->isVisible()); // hidden while the button is held
    // The shift counts from the press at (90, 80), not from the previous move: (150, 110) gives 60
    // across and 30 down.
    move(QPoint(150, 110), Qt::LeftButton);
    marquee->leftRelease(Qt::NoButton, QPoint(150, 110));
    EXPECT_EQ(marquee->selection(), first);
    const QRect after = marquee->selectionRect();
    EXPECT_NEAR(after.left() - before.left(), 60, 1);
    EXPECT_NEAR(after.top() - before.top(), 30, 1);
    // The rectangle keeps chart coordinates: a pixel may round either way.
    EXPECT_NEAR(after.width(), before.width(), 1);
    EXPECT_NEAR(after.height(), before.height(), 1);

    // The moved rectangle now covers about x 100 to 200 and y 70 to 150, so this point is well
    // outside it.
    marquee->leftPress(Qt::LeftButton, QPoint(320, 40));
    EXPECT_NE(marquee->selection(), first);
    // Only the press has happened so far; the drags above complete a selection with their release.
    EXPECT_FALSE(marquee->selection()->isComplete());
}

TEST_F(Marquee, CursorShapesFollowTheQuadrantOfTheHandle)
{
    struct Case
    {
        QPoint from, to;
        int atFrom, atTo;
    };
    // The two cases draw the same rectangle along different diagonals, so the expected cursor
    // depends on where a handle lies and not on whether it was drawn first or last.
    const Case cases[] = {
        {QPoint(40, 40), QPoint(200, 160), Qt::SizeFDiagCursor,
         Qt::SizeFDiagCursor}, // top-left, bottom-right
        {QPoint(200, 40), QPoint(40, 160), Qt::SizeBDiagCursor,
         Qt::SizeBDiagCursor}, // top-right, bottom-left
    };
    for (const Case &c : cases) {
        // Without this the second case would press on a corner of the first case's rectangle, at
        // (200, 40), and not on empty canvas.
        marquee->clearResults();
        drag(c.from, c.to);
        const auto &points = marquee->selection()->points();
        ASSERT_EQ(points.size(), 2u);
        // The points are stored in chart coordinates. Converting them back gives the pixel the
        // handle really occupies, which may be one off the dragged position.
        const QPoint a = marquee->selection()->toPixel(points[0]);
        const QPoint b = marquee->selection()->toPixel(points[1]);
        EXPECT_EQ(marquee->getCursor(a), c.atFrom);
        EXPECT_EQ(marquee->getCursor(b), c.atTo);
        // The midpoint, about (120, 100) in both cases, is inside the rectangle and away from both
        // handles.
        EXPECT_EQ(marquee->getCursor((a + b) / 2), Qt::SizeAllCursor);
        EXPECT_EQ(marquee->getCursor(QPoint(350, 280)), Qt::ArrowCursor);
    }
}

TEST_F(Marquee, TheThirdButtonEndsWithoutACapture)
{
    QSignalSpy complete(marquee.get(), &MarqueeView::sigComplete);
    QSignalSpy vis(marquee.get(), &MarqueeView::sigVis);
    drag(QPoint(40, 40), QPoint(140, 120));
    QTest::mouseClick(marquee->toolBarPopup(), Qt::LeftButton, Qt::NoModifier,
                      marquee->toolBar()->children()[2]->geometry().center());
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
    // Ending without a capture still reports a rectangle, this one pixel placeholder, so the flag
    // is what tells the outcomes apart.
    EXPECT_EQ(complete[0][1].toRect(), QRect(0, 0, 1, 1));
    ASSERT_EQ(vis.count(), 1);
    EXPECT_FALSE(vis[0][0].toBool());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
}

// What keeps the picture from being written: each gives false, keeps the
// clipboard copy and writes nothing outside the data directory.
TEST_F(Marquee, AFailedSaveReportsFalse)
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    const QString imageDir = screenshotUser().imageDir();
    struct Case
    {
        const char *name;
        bool linkOutside;
    };
    // The order matters: the first case leaves its blocking directory behind, and the second
    // clears it by removing the whole image directory.
    for (const Case c :
         {Case {"a directory in the way", false}, Case {"the directory links outside", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        if (c.linkOutside) {
            ASSERT_TRUE(QDir(imageDir).removeRecursively());
            // A link's name cannot end in a slash, so the last character of the directory path is
            // cut off.
            ASSERT_TRUE(QFile::link(outside.path(), imageDir.chopped(1)));
        } else {
            // The next file name, taken by a directory.
            const QString current = QFileInfo(paths.newImagePath(0)).fileName();
            // For a name such as "a_b_7.png" the last part is "7.png" and the number 7; the
            // directory made below is then "a_b_8.png", which takes the name the next save would
            // use.
            const int n = current.section('_', -1).section('.', 0, 0).toInt();
            ASSERT_TRUE(
                QDir().mkpath(imageDir + current.section('_', 0, -2) + QString("_%1.png").arg(n + 1)));
        }
        // Set again in each round, because the round before left a picture on the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        QSignalSpy complete(marquee.get(), &MarqueeView::sigComplete);
        move(QPoint(300, 250));
        marquee->rightPress(Qt::RightButton, QPoint(300, 250));
        ASSERT_EQ(complete.count(), 1);
        EXPECT_FALSE(complete[0][0].toBool());
        // The picture reaches the clipboard although the save failed, so the false flag speaks of
        // the file only.
        EXPECT_TRUE(sameImage(QApplication::clipboard()->image(), sourceOf(kWindows[2].rect)));
        EXPECT_TRUE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        if (c.linkOutside) {
            // Removes the link and not the directory it points to. A real directory is then made
            // again for the tests that follow.
            ASSERT_TRUE(QFile::remove(imageDir.chopped(1)));
            ASSERT_TRUE(QDir().mkpath(imageDir));
        }
    }
}

TEST_F(Marquee, LayoutBuildsThePopupsOnce)
{
    // SetUp has already called layout() once. The addresses are kept to show that a second call
    // reuses both popups and adds no further buttons.
    canvas::WidgetCanvas *magnifier = marquee->magnifierPopup();
    canvas::WidgetCanvas *toolBar = marquee->toolBarPopup();
    ASSERT_TRUE(magnifier && toolBar);
    marquee->layout();
    EXPECT_EQ(marquee->magnifierPopup(), magnifier);
    EXPECT_EQ(marquee->toolBarPopup(), toolBar);
    EXPECT_EQ(marquee->toolBar()->children().size(), 3u);
    EXPECT_EQ(marquee->magnifierSize(), QSize(120, 170));
    // The magnifier follows the pointer, 5 pixels off.
    move(QPoint(100, 100));
    EXPECT_TRUE(magnifier->isVisible());
    EXPECT_EQ(magnifier->geometry(), QRect(105, 105, 120, 170));
    // The popup is placed in canvas coordinates, but the magnifier is told the global point,
    // because that is how the desktop picture is indexed.
    EXPECT_EQ(marquee->magnifier()->lastPoint(), origin + QPoint(100, 100));
    // The host and both popups count as the canvas's own widgets; only the unrelated one made
    // below is foreign.
    EXPECT_FALSE(marquee->isForeignWidget(&host));
    EXPECT_FALSE(marquee->isForeignWidget(magnifier));
    EXPECT_FALSE(marquee->isForeignWidget(toolBar));
    QWidget other;
    EXPECT_TRUE(marquee->isForeignWidget(&other));
}

} // namespace
