// The screenshot overlay offscreen, over a replaced window-rectangle provider
// and desktop picture: what it does without a desktop, where the frozen
// picture lands, the snap list, a second show, a close from outside and the
// mouse filter.
#include "app/ScreenShotsView.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "FixedWindowRects.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/components/MarqueeView.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"

namespace {

using app::ScreenShotsView;

// Every row a colour of its own, so a picture drawn a few rows off shows.
QPixmap bandedDesktop(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(y % 256, (3 * y) % 256, x % 256));
    }
    return QPixmap::fromImage(image);
}

// The colour the overlay shows for a desktop colour: 0.618 of it over white.
QColor lightened(const QColor &c)
{
    auto blend = [](int v) { return static_cast<int>(0.618 * v + 0.382 * 255 + 0.5); };
    return QColor(blend(c.red()), blend(c.green()), blend(c.blue()));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

const std::vector<QRect> kWindows {QRect(30, 80, 200, 120), QRect(260, 100, 120, 150)};

class Overlay : public testing::Test
{
protected:
    void SetUp() override
    {
        ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
        static ui::manager::UserContext user(paths.rootPath() + "/");
        ASSERT_TRUE(user.setUser("sharer", "pw"));
        paths.setUserContext(&user);
        platform::setWindowRectProvider(std::make_shared<kxtest::FixedWindowRects>(kWindows));
        ScreenShotsView::setDesktopGrabber([this](platform::WindowHandle desktop) {
            ++grabs;
            EXPECT_EQ(desktop, 1u);
            return picture;
        });
    }
    void TearDown() override
    {
        ScreenShotsView::setDesktopGrabber({});
        platform::setWindowRectProvider(nullptr);
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
        canvas::setScreenshotMode(false);
    }

    // Under a 40-pixel top panel, as main gives it the available area.
    void place(ScreenShotsView &overlay)
    {
        overlay.setGeometry(QRect(0, 40, 400, 300));
        picture = bandedDesktop(QSize(400, 340));
    }

    int grabs = 0;
    QPixmap picture;
};

TEST_F(Overlay, WithoutADesktopItReportsAtOnceAndStaysHidden)
{
    platform::setWindowRectProvider(std::make_shared<kxtest::FixedWindowRects>(kWindows, 0));
    ScreenShotsView overlay;
    place(overlay);
    QSignalSpy complete(&overlay, &ScreenShotsView::sigComplete);
    canvas::setScreenshotMode(true);
    overlay.slotVis(true);
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect(), QRect(0, 0, 1, 1));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(canvas::screenshotMode());
    EXPECT_EQ(grabs, 0);
}

TEST_F(Overlay, ShowsThePartOfTheGrabUnderItselfLightened)
{
    ScreenShotsView overlay;
    place(overlay);
    overlay.slotVis(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, kxtest::kEventTimeoutMs));
    ASSERT_EQ(grabs, 1);
    const QPoint origin = overlay.mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(origin.y(), 40) << "the platform did not place the overlay";
    EXPECT_EQ(overlay.marquee()->windowRects(), kWindows);

    const QImage background = overlay.getBackDC()->toImage();
    const QImage desktop = picture.toImage();
    for (int y : {0, 1, 17, 150, 299}) {
        const QColor expected = lightened(desktop.pixelColor(5, y + origin.y()));
        EXPECT_TRUE(near(background.pixelColor(5, y), expected))
            << "row " << y << ": " << qPrintable(background.pixelColor(5, y).name()) << " expected "
            << qPrintable(expected.name());
    }
}

TEST_F(Overlay, ASecondShowNeitherGrabsNorResets)
{
    ScreenShotsView overlay;
    place(overlay);
    overlay.slotVis(true);
    const auto marquee = overlay.marquee();
    marquee->leftPress(Qt::LeftButton, QPoint(50, 50));
    marquee->mouseMove(Qt::LeftButton, QPoint(150, 120));
    marquee->leftRelease(Qt::NoButton, QPoint(150, 120));
    const auto selection = marquee->selection();
    ASSERT_TRUE(selection && selection->isComplete());
    const qint64 frozen = overlay.desktopPixmap()->cacheKey();

    overlay.slotVis(true);
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(overlay.desktopPixmap()->cacheKey(), frozen);
    EXPECT_EQ(marquee->selection(), selection);

    // Hidden from outside (Esc): the asking view learns that nothing comes.
    QSignalSpy complete(&overlay, &ScreenShotsView::sigComplete);
    canvas::setScreenshotMode(true);
    overlay.slotVis(false);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(canvas::screenshotMode());
    EXPECT_FALSE(marquee->selection());
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());
    EXPECT_EQ(complete[0][1].toRect(), QRect(0, 0, 1, 1));
    overlay.slotVis(false);
    EXPECT_EQ(complete.count(), 1);
}

// The program holds the overlay for the whole session (Startup): closed
// from outside, as the window manager closes it on Alt+F4, it ends the
// capture as Esc does and stays, hidden, for the next one.
TEST_F(Overlay, AClosedOverlayEndsTheCaptureAndOpensAgain)
{
    auto overlay = std::make_unique<ScreenShotsView>();
    const QPointer<ScreenShotsView> watched(overlay.get());
    place(*overlay);
    canvas::setScreenshotMode(true);
    overlay->slotVis(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), kxtest::kEventTimeoutMs));
    QSignalSpy complete(overlay.get(), &ScreenShotsView::sigComplete);

    EXPECT_TRUE(overlay->close());
    // What a release would free goes within a few turns of the loop.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    if (watched.isNull())
        overlay.release();
    ASSERT_FALSE(watched.isNull()) << "the overlay was freed behind its owner";
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(canvas::screenshotMode());
    ASSERT_EQ(complete.count(), 1);
    EXPECT_FALSE(complete[0][0].toBool());

    overlay->slotVis(true);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(grabs, 2);
    overlay->slotVis(false);
}

// However the overlay comes back on the screen after its capture ended (a
// window system restoring it), its canvas's result reaches nobody: the
// asking view was told of the cancel and holds what the user did since.
TEST_F(Overlay, AfterTheCaptureItsCanvasReportsNothing)
{
    ScreenShotsView overlay;
    place(overlay);
    QSignalSpy complete(&overlay, &ScreenShotsView::sigComplete);
    overlay.slotVis(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, kxtest::kEventTimeoutMs));
    overlay.slotVis(false);
    ASSERT_EQ(complete.count(), 1);

    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, kxtest::kEventTimeoutMs));
    const QPoint at = kWindows.front().center() - overlay.mapToGlobal(QPoint(0, 0));
    overlay.marquee()->mouseMove(Qt::NoButton, at);
    QTest::mouseClick(&overlay, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(complete.count(), 1) << "a result came after the capture had ended";
    for (const QList<QVariant> &report : complete)
        EXPECT_FALSE(report[0].toBool());
    overlay.hide();
}

// Counts the mouse moves that reach it.
class MoveCounter : public QWidget
{
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

TEST_F(Overlay, WhileShownTheProgramsOtherWidgetsGetNoMouseMoves)
{
    ScreenShotsView overlay;
    place(overlay);
    MoveCounter other;
    other.setMouseTracking(true);
    auto sendMove = [](QWidget *to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        return QApplication::sendEvent(to, &move);
    };
    sendMove(&other);
    EXPECT_EQ(other.moves, 1);

    overlay.slotVis(true);
    sendMove(&other);
    EXPECT_EQ(other.moves, 1);
    // The overlay and its pop-ups still get theirs.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    for (QWidget *own : std::vector<QWidget *> {&overlay, overlay.marquee()->magnifierPopup(),
                                                overlay.marquee()->toolBarPopup()})
        EXPECT_FALSE(overlay.eventFilter(own, &move));

    overlay.slotVis(false);
    sendMove(&other);
    EXPECT_EQ(other.moves, 2);
}

} // namespace
