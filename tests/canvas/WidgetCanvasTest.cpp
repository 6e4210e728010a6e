#include "canvas/WidgetCanvas.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/BufferCanvas.h"
#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/skin/ImageManager.h"
#include "support/ProcessMemory.h"
#include "support/SignalWaiter.h"
#include "support/TimerOrder.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::Canvas;
using canvas::CanvasPtr;
using canvas::LayoutItem;
using canvas::PanelCanvas;
using canvas::WidgetCanvas;
using kxtest::RecordingCanvas;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

QColor skinPixel(int imageId, int x, int y)
{
    return canvas::manager::ImageManager::instance().image(imageId).pixelColor(x, y);
}

// A shown host of 400 x 300 whose content is a panel holding a nested panel
// with two coloured canvases.
class HostedTree : public testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<WidgetCanvas>();
        content = std::make_shared<PanelCanvas>();
        content->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
        nested = std::make_shared<PanelCanvas>();
        left = std::make_shared<RecordingCanvas>("left", log);
        right = std::make_shared<RecordingCanvas>("right", log);
        left->fill = QColor(200, 40, 40);
        right->fill = QColor(40, 200, 40);
        // The nested panel fills the content less 40 on each side; inside it
        // one canvas 60 wide on the left and one 50 x 30 in the bottom-right.
        content->addItem(LayoutItem(nested, 4, {0, 0, 40, 40, 40, 40}));
        nested->addItem(LayoutItem(left, 3, {60, 0, 0, 0, 0, 0}));
        nested->addItem(LayoutItem(right, 8, {50, 30, 0, 0, 0, 0}));
        host->canvas()->setContent(content);
        host->resize(400, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get(), kxtest::kEventTimeoutMs));
    }
    void TearDown() override { WidgetCanvas::setMouseButtonsProvider(nullptr); }

    QImage backBuffer() const { return host->backBuffer()->toImage(); }

    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, host->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(host.get(), &event);
    }
    // The timers ask where the pointer is. Moving it makes a move event of
    // its own (without buttons), which is let through before the test goes
    // on; the log is cleared after it.
    void placeCursor(const QPoint &pos)
    {
        QCursor::setPos(host->mapToGlobal(pos));
        QTest::qWait(5);
        host->slotCloseTimer();
        log.clear();
    }
    std::vector<std::string> logged(const std::string &operation) const
    {
        std::vector<std::string> matching;
        for (const std::string &entry : log) {
            if (entry.size() > operation.size()
                && entry.compare(entry.size() - operation.size(), operation.size(), operation) == 0)
                matching.push_back(entry);
        }
        return matching;
    }

    std::vector<std::string> log;
    std::unique_ptr<WidgetCanvas> host;
    std::shared_ptr<PanelCanvas> content;
    std::shared_ptr<PanelCanvas> nested;
    std::shared_ptr<RecordingCanvas> left;
    std::shared_ptr<RecordingCanvas> right;
};

TEST_F(HostedTree, BackBufferShowsTheLayoutRectanglesOverTheNineSlicedSkin)
{
    EXPECT_EQ(content->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(nested->geometry(), QRect(QPoint(40, 40), QPoint(359, 259)));
    EXPECT_EQ(left->geometry(), QRect(QPoint(40, 40), QPoint(99, 259)));
    EXPECT_EQ(right->geometry(), QRect(309, 229, 50, 30));

    const QImage image = backBuffer();
    EXPECT_PIXEL(image, 40, 40, left->fill);
    EXPECT_PIXEL(image, 99, 259, left->fill);
    EXPECT_PIXEL(image, 309, 229, right->fill);
    EXPECT_PIXEL(image, 358, 258, right->fill);
    // Around them the skin: its 25-pixel corners unscaled, its centre
    // stretched.
    EXPECT_PIXEL_NEAR(image, 12, 12, skinPixel(211, 12, 12), 2);
    EXPECT_PIXEL_NEAR(image, 399 - 5, 299 - 7, skinPixel(211, 63 - 5, 63 - 7), 2);
    EXPECT_PIXEL_NEAR(image, 200, 150, skinPixel(211, 32, 32), 2);
    EXPECT_PIXEL_NEAR(image, 100, 150, skinPixel(211, 32, 32), 2);
    EXPECT_PIXEL_NEAR(image, 359, 258, skinPixel(211, 32, 32), 2);

    // The widget shows the back buffer.
    const QImage shown = host->grab().toImage();
    EXPECT_PIXEL(shown, 50, 100, left->fill);
}

TEST_F(HostedTree, MouseEventsReachTheTreeUnlessAFilterTakesThem)
{
    placeCursor(QPoint(50, 100));
    send(QEvent::MouseButtonPress, QPoint(50, 100), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(50, 100), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, QPoint(50, 100), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(log,
              (std::vector<std::string> {"right:leftPress", "left:leftPress", "right:leftRelease",
                                         "left:leftRelease", "right:rightPress", "left:rightPress"}));

    // A press taken by a filter reaches nothing and starts no hold; a release
    // cannot be taken.
    QObject::connect(host.get(), &WidgetCanvas::sigMousePress,
                     [](QMouseEvent *, bool &consumed) { consumed = true; });
    QObject::connect(host.get(), &WidgetCanvas::sigMouseRelease,
                     [](QMouseEvent *, bool &consumed) { consumed = true; });
    log.clear();
    WidgetCanvas::setMouseButtonsProvider([] { return Qt::MouseButtons(Qt::LeftButton); });
    send(QEvent::MouseButtonPress, QPoint(50, 100), Qt::LeftButton, Qt::LeftButton);
    QTest::qWait(250);
    send(QEvent::MouseButtonRelease, QPoint(50, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string> {"right:leftRelease", "left:leftRelease"}));
    EXPECT_TRUE(logged("leftHold").empty());

    // A move taken by a filter still restarts the hover timer.
    QObject::connect(host.get(), &WidgetCanvas::sigMouseMove,
                     [](QMouseEvent *, bool &consumed) { consumed = true; });
    log.clear();
    send(QEvent::MouseMove, QPoint(50, 100), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !logged("mouseHover").empty(); }));
    EXPECT_TRUE(logged("mouseMove").empty());
}

TEST_F(HostedTree, HoldRepeatsFromAbout166MsEveryAbout10MsWhileTheButtonIsDown)
{
    QElapsedTimer clock;
    std::vector<qint64> holds;
    struct Holder : RecordingCanvas
    {
        using RecordingCanvas::RecordingCanvas;
        bool leftHold(Qt::MouseButtons, const QPoint &) override
        {
            times->push_back(clock->elapsed());
            return true;
        }
        std::vector<qint64> *times = nullptr;
        QElapsedTimer *clock = nullptr;
    };
    auto holder = std::make_shared<Holder>("holder", log);
    holder->times = &holds;
    holder->clock = &clock;
    nested->addItem(LayoutItem(holder, 0, {30, 30, 100, 100, 0, 0}));
    nested->setGeometry(nested->geometry());
    const QPoint inside = holder->geometry().center();
    placeCursor(inside);

    bool down = true;
    WidgetCanvas::setMouseButtonsProvider(
        [&down] { return down ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton; });
    clock.start();
    send(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    // The holds are waited for, not timed: a loaded machine brings the ticks
    // late, never early. None before the delay, then never more than one a
    // tick.
    ASSERT_TRUE(kxtest::waitUntil([&] { return holds.size() >= 5; }));
    EXPECT_GE(holds.front(), 166);
    const std::size_t during = holds.size();
    EXPECT_LE(qint64(during) - 1, (holds.back() - holds.front()) / 10 + 2);

    // Once the button is up the timer stops by itself.
    down = false;
    EXPECT_TRUE(kxtest::runTimersDueWithin(60));
    const std::size_t afterUp = holds.size();
    EXPECT_TRUE(kxtest::runTimersDueWithin(60));
    EXPECT_EQ(holds.size(), afterUp);

    // A release stops it as well.
    down = true;
    send(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    const std::size_t released = holds.size();
    EXPECT_TRUE(kxtest::runTimersDueWithin(250));
    EXPECT_EQ(holds.size(), released);
}

TEST_F(HostedTree, HoverEveryAbout50MsWhileThePointerRests)
{
    QElapsedTimer clock;
    std::vector<qint64> hovers;
    QObject::connect(host.get(), &WidgetCanvas::sigMouseMove,
                     [&clock](QMouseEvent *, bool &) { clock.start(); });
    struct Hovered : RecordingCanvas
    {
        using RecordingCanvas::RecordingCanvas;
        bool mouseHover(const QPoint &) override
        {
            times->push_back(clock->elapsed());
            return false;
        }
        std::vector<qint64> *times = nullptr;
        QElapsedTimer *clock = nullptr;
    };
    auto hovered = std::make_shared<Hovered>("hovered", log);
    hovered->times = &hovers;
    hovered->clock = &clock;
    nested->addItem(LayoutItem(hovered, 0, {30, 30, 100, 100, 0, 0}));
    nested->setGeometry(nested->geometry());
    placeCursor(hovered->geometry().center());
    hovers.clear();

    send(QEvent::MouseMove, hovered->geometry().center(), Qt::NoButton, Qt::NoButton);
    // Waited for, not timed (see the holds): none before the interval after
    // the move, then never more than one an interval.
    ASSERT_TRUE(kxtest::waitUntil([&] { return hovers.size() >= 2; }));
    EXPECT_GE(hovers.front(), 50);
    EXPECT_LE(qint64(hovers.size()) - 1, (hovers.back() - hovers.front()) / 50 + 2);

    // A press stops it; so does leaving the widget.
    send(QEvent::MouseButtonPress, hovered->geometry().center(), Qt::LeftButton, Qt::LeftButton);
    const std::size_t pressed = hovers.size();
    EXPECT_TRUE(kxtest::runTimersDueWithin(120));
    EXPECT_EQ(hovers.size(), pressed);
    send(QEvent::MouseButtonRelease, hovered->geometry().center(), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, hovered->geometry().center(), Qt::NoButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host.get(), &leave);
    const std::size_t left = hovers.size();
    EXPECT_TRUE(kxtest::runTimersDueWithin(120));
    EXPECT_EQ(hovers.size(), left);
}

TEST_F(HostedTree, TheCursorFollowsTheTreesPreference)
{
    struct Hand : Canvas
    {
        int getCursor(const QPoint &pos) override
        {
            return geometry().contains(pos) ? Qt::PointingHandCursor : kNoCursor;
        }
    };
    auto hand = std::make_shared<Hand>();
    content->addItem(LayoutItem(hand, 0, {20, 20, 5, 5, 0, 0}));
    content->setGeometry(content->geometry());
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host->cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host->cursor().shape(), Qt::ArrowCursor);
    // No cursor change while dragging.
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(host->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(HostedTree, TwoNotificationsWithinOneTickMakeOneRepaint)
{
    kxtest::StubRequest *request = nullptr;
    {
        auto owned = std::make_shared<kxtest::StubRequest>(log);
        request = owned.get();
        right->addRequest(owned);
    }
    (void)request;
    host->canvas()->activate();
    EXPECT_EQ(host->redrawCount(), 1u);
    // What the activation asked for is painted first.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !right->testFlag(Canvas::FlagDirty); }));
    right->paints = 0;

    // Two notices before a tick make one paint; the tick can come late on a
    // loaded machine, so the paints are waited for and then counted.
    right->notify();
    right->notify();
    EXPECT_TRUE(kxtest::waitUntil([&] { return right->paints >= 1; }));
    QTest::qWait(30);
    EXPECT_EQ(right->paints, 1);
    right->notify();
    EXPECT_TRUE(kxtest::waitUntil([&] { return right->paints >= 2; }));
    QTest::qWait(30);
    EXPECT_EQ(right->paints, 2);

    // Deactivation unregisters; a dead canvas's entry is pruned at the next
    // tick.
    host->canvas()->deactivate();
    EXPECT_EQ(host->redrawCount(), 0u);
    {
        auto transient = std::make_shared<RecordingCanvas>("transient", log);
        transient->addRequest(std::make_shared<kxtest::StubRequest>(log));
        content->addChild(transient);
        transient->activate();
        EXPECT_EQ(host->redrawCount(), 1u);
        content->removeChild(transient);
    }
    EXPECT_TRUE(kxtest::waitUntil([&] { return host->redrawCount() == 0u; }));
}

TEST_F(HostedTree, FocusChildDarkensTheWholeWidget)
{
    const QColor before = host->grab().toImage().pixelColor(50, 100);
    host->slotFocusChild(1);
    const QImage dimmed = host->grab().toImage();
    const double keep = 1.0 - 183 / 255.0;
    EXPECT_PIXEL_NEAR(dimmed, 50, 100,
                      QColor(static_cast<int>(before.red() * keep), static_cast<int>(before.green() * keep),
                             static_cast<int>(before.blue() * keep)),
                      2);
    host->slotFocusChild(0);
    EXPECT_PIXEL(host->grab().toImage(), 50, 100, before);
}

TEST_F(HostedTree, HidingDeactivatesAndTheEmbeddingCanvasDrivesTheTree)
{
    right->addRequest(std::make_shared<kxtest::StubRequest>(log, "r"));
    log.clear();
    host->slotState(0);
    EXPECT_FALSE(host->canvas()->isVisible());
    EXPECT_EQ(log, (std::vector<std::string> {"r:unrequest"}));
    log.clear();
    host->slotState(1);
    EXPECT_TRUE(host->canvas()->isVisible());
    EXPECT_TRUE(log.empty());
    // Activation follows a millisecond later.
    EXPECT_TRUE(kxtest::waitUntil([this] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string> {"r:request"}));

    log.clear();
    host->hide();
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(log, (std::vector<std::string> {"r:unrequest"}));
}

TEST_F(HostedTree, PreKeyFilterKeepsKeysFromTheTree)
{
    QTest::keyClick(host.get(), Qt::Key_A);
    EXPECT_EQ(log, (std::vector<std::string> {"right:keyPress", "left:keyPress"}));
    log.clear();
    QObject::connect(host->canvas().get(), &canvas::GlobalCanvasView::sigPreKeyDown,
                     [](uint key, const QString &, uint, bool &consumed) { consumed = key == Qt::Key_B; });
    QTest::keyClick(host.get(), Qt::Key_B);
    EXPECT_TRUE(log.empty());
    QTest::keyClick(host.get(), Qt::Key_C);
    EXPECT_EQ(log.size(), 2u);
}

// The tree is painted once per showing, whether it was made visible before
// the show (as the main window does: the show's layout paints it then) or by
// the show itself; the pixels are the same either way.
TEST(WidgetCanvasTest, ShowingPaintsTheTreeOnce)
{
    std::vector<std::string> log;
    QImage shown[2];
    for (const bool visibleBefore : {true, false}) {
        WidgetCanvas host;
        auto content = std::make_shared<PanelCanvas>();
        content->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
        auto canvas = std::make_shared<RecordingCanvas>("canvas", log);
        canvas->fill = QColor(40, 40, 200);
        content->addItem(LayoutItem(canvas, 4, {0, 0, 30, 30, 30, 30}));
        host.canvas()->setContent(content);
        if (visibleBefore)
            host.canvas()->setVisible(true);
        host.resize(300, 200);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs));
        EXPECT_EQ(canvas->paints, 1) << "visible before: " << visibleBefore;
        shown[visibleBefore ? 0 : 1] = host.backBuffer()->toImage();

        // Shown again after a hide: painted once more.
        host.hide();
        host.show();
        EXPECT_EQ(canvas->paints, 2) << "visible before: " << visibleBefore;
    }
    EXPECT_EQ(shown[0], shown[1]);
}

// A host belongs to whoever made it: a close, the window manager's too,
// hides it and leaves it to its owner for the next time; only an opener
// that asked for it lets it go on its close.
TEST(WidgetCanvasTest, AClosedHostStaysForItsOwnerUnlessItsOpenerLetsItGo)
{
    for (const bool releasedOnClose : {false, true}) {
        SCOPED_TRACE(releasedOnClose ? "released on its close" : "held by its owner");
        auto *host = new WidgetCanvas(nullptr, Qt::Window);
        const QPointer<WidgetCanvas> watched(host);
        if (releasedOnClose)
            canvas::releaseOnClose(host);
        host->resize(200, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host, kxtest::kEventTimeoutMs));
        EXPECT_TRUE(host->close());
        kxtest::processReleases();
        EXPECT_EQ(watched.isNull(), releasedOnClose);
        if (watched.isNull())
            continue;
        EXPECT_FALSE(host->isVisible());
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host, kxtest::kEventTimeoutMs));
        delete host;
    }
}

TEST(WidgetCanvasTest, ASkinWithTransparentCornersShapesTheWidget)
{
    const QImage skin = canvas::manager::ImageManager::instance().image(132);
    ASSERT_EQ(qAlpha(skin.pixel(0, 0)), 0) << "the skin's corner is transparent";
    ASSERT_GT(qAlpha(skin.pixel(skin.width() / 2, skin.height() / 2)), 0);

    WidgetCanvas host;
    host.setBackgroundImage(132, utils::rectFromEdges(12, 12, 12, 12));
    host.resize(200, 120);
    host.relayout();
    const QRegion mask = host.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(199, 119)));
    EXPECT_TRUE(mask.contains(QPoint(100, 60)));
    EXPECT_TRUE(mask.contains(QPoint(100, 0)) == (qAlpha(skin.pixel(skin.width() / 2, 0)) != 0));
    // Without a skin there is no mask.
    WidgetCanvas plain;
    plain.resize(50, 50);
    plain.relayout();
    EXPECT_TRUE(plain.mask().isEmpty());
}

// A parent widget with a background of its own, as the pop-ups have.
class BackdropWidget : public QWidget, public IGetBackDC
{
public:
    BackdropWidget()
        : backdrop(300, 200)
    {
        backdrop.fill(QColor(10, 60, 110));
    }
    QPixmap *getBackDC() override { return &backdrop; }
    QPixmap backdrop;
};

TEST(WidgetCanvasTest, AnEmbeddedHostStartsFromItsParentsBackgroundUnlessDetached)
{
    BackdropWidget parent;
    parent.resize(300, 200);
    auto *host = new WidgetCanvas(&parent);
    host->setGeometry(20, 20, 100, 80);
    std::vector<QRect> weakUps;
    QObject::connect(host, &WidgetCanvas::sigWeakUpBk,
                     [&weakUps](QPixmap &, const QRect &rect) { weakUps.push_back(rect); });
    host->relayout();
    EXPECT_PIXEL(host->getBackDC()->toImage(), 5, 5, QColor(10, 60, 110));
    EXPECT_EQ(weakUps, std::vector<QRect> {QRect(20, 20, 100, 80)});

    host->setDetached(true);
    host->relayout();
    EXPECT_EQ(qAlpha(host->getBackDC()->toImage().pixel(5, 5)), 0);
    EXPECT_EQ(weakUps.size(), 1u);
}

// Draws a mark where the cursor is, over its saved pixels.
class OverlayCanvas : public canvas::BufferCanvas
{
public:
    void drawContent() override
    {
        QPainter painter(paintDevice());
        painter.fillRect(geometry(), Qt::blue);
    }
    void drawOverlay(const QPoint &cursor) override
    {
        overlayAt = cursor;
        QPainter painter(paintDevice());
        painter.fillRect(QRect(cursor, QSize(3, 3)), Qt::yellow);
    }
    QPoint overlayAt;
};

// A 40 x 40 overlay canvas at (200, 20) of the content, laid out and shown.
std::shared_ptr<OverlayCanvas> addShownOverlay(PanelCanvas &content)
{
    auto overlay = std::make_shared<OverlayCanvas>();
    content.addItem(LayoutItem(overlay, 0, {40, 40, 200, 20, 0, 0}));
    content.setGeometry(content.geometry());
    overlay->setVisible(true);
    return overlay;
}

// A background of one transparent or opaque value is filled rather than
// copied: the pixels must be the copy's, and a changed background is seen.
TEST_F(HostedTree, ErasingPutsTheHostsBackgroundPixelsFlatOrNot)
{
    const QRect area(50, 40, 120, 90);
    struct Case
    {
        const char *name;
        std::function<void(QPixmap &)> make;
    };
    const Case cases[] = {
        {"transparent", [](QPixmap &p) { p.fill(Qt::transparent); }},
        {"opaque", [](QPixmap &p) { p.fill(QColor(10, 20, 30)); }},
        {"translucent", [](QPixmap &p) { p.fill(QColor(10, 20, 30, 128)); }},
        {"two colours",
         [](QPixmap &p) {
             p.fill(QColor(10, 20, 30));
             QPainter(&p).fillRect(QRect(100, 100, 20, 20), QColor(200, 0, 0));
         }},
        {"transparent again", [](QPixmap &p) { p.fill(Qt::transparent); }},
    };
    for (const Case &c : cases) {
        QPixmap &background = *host->getBackDC();
        c.make(background);
        QPainter(host->backBuffer()).fillRect(host->backBuffer()->rect(), QColor(255, 0, 255));
        host->canvas()->eraseBackground(area);
        const QImage erased = backBuffer();
        EXPECT_EQ(erased.copy(area), background.toImage().convertToFormat(erased.format()).copy(area))
            << c.name;
        EXPECT_PIXEL(erased, area.left() - 1, area.top(), QColor(255, 0, 255));
    }
}

TEST_F(HostedTree, BufferedCanvasesKeepTheOverlayOutOfTheirBufferAndOutOfScreenshots)
{
    auto overlay = addShownOverlay(*content);
    QCursor::setPos(host->mapToGlobal(QPoint(210, 30)));
    overlay->update();
    EXPECT_EQ(overlay->overlayAt, QPoint(210, 30));
    EXPECT_PIXEL(backBuffer(), 211, 31, QColor(Qt::yellow));
    EXPECT_PIXEL(overlay->buffer().toImage(), 11, 11, QColor(Qt::blue));

    // Restoring an area from the buffer erases the overlay there.
    overlay->setFlag(Canvas::FlagBufferStale, false);
    overlay->repaintArea(QRect(205, 25, 10, 10));
    EXPECT_PIXEL(backBuffer(), 211, 31, QColor(Qt::blue));

    canvas::setScreenshotMode(true);
    overlay->update();
    canvas::setScreenshotMode(false);
    EXPECT_EQ(overlay->overlayAt,
              QPoint(canvas::BufferCanvas::kOffscreenCursor, canvas::BufferCanvas::kOffscreenCursor));
    EXPECT_PIXEL(backBuffer(), 211, 31, QColor(Qt::blue));
}

// Hidden, a buffered canvas gives its saved pixels back; shown again it
// paints what it painted before, and its overlay is still erased from the
// buffer made at that paint, also when the restore comes before any paint.
TEST_F(HostedTree, AHiddenBufferedCanvasHoldsNoBufferAndPaintsAsBeforeShownAgain)
{
    auto overlay = addShownOverlay(*content);
    QCursor::setPos(host->mapToGlobal(QPoint(210, 30)));
    overlay->update();
    const QImage painted = backBuffer();
    const QImage saved = overlay->buffer().toImage();
    ASSERT_EQ(overlay->buffer().size(), overlay->geometry().size());
    EXPECT_PIXEL(painted, 211, 31, QColor(Qt::yellow));

    overlay->setVisible(false);
    EXPECT_TRUE(overlay->buffer().isNull());
    overlay->setVisible(true);
    // Nothing saved yet: the restore paints.
    overlay->repaintArea(QRect(205, 25, 10, 10));
    EXPECT_EQ(backBuffer(), painted);
    EXPECT_EQ(overlay->buffer().toImage(), saved);

    overlay->setVisible(false);
    overlay->setVisible(true);
    overlay->update();
    EXPECT_EQ(backBuffer(), painted);
    EXPECT_EQ(overlay->buffer().toImage(), saved);
    overlay->setFlag(Canvas::FlagBufferStale, false);
    overlay->repaintArea(QRect(205, 25, 10, 10));
    EXPECT_PIXEL(backBuffer(), 211, 31, QColor(Qt::blue));
}

// Laid out anew while hidden, the canvas saves pixels of its new size at the
// next paint, and its restore puts back what that paint drew.
TEST_F(HostedTree, ABufferedCanvasResizedWhileHiddenSavesItsNewSizeAtTheNextPaint)
{
    auto overlay = addShownOverlay(*content);
    overlay->update();
    ASSERT_EQ(overlay->buffer().size(), QSize(40, 40));

    overlay->setVisible(false);
    overlay->setGeometry(QRect(40, 40, 120, 50));
    EXPECT_TRUE(overlay->buffer().isNull());
    overlay->setVisible(true);
    QCursor::setPos(host->mapToGlobal(QPoint(100, 60)));
    overlay->update();
    ASSERT_EQ(overlay->buffer().size(), QSize(120, 50));
    EXPECT_PIXEL(overlay->buffer().toImage(), 119, 49, QColor(Qt::blue));
    EXPECT_PIXEL(backBuffer(), 101, 61, QColor(Qt::yellow));
    overlay->setFlag(Canvas::FlagBufferStale, false);
    overlay->repaintArea(overlay->geometry());
    EXPECT_PIXEL(backBuffer(), 101, 61, QColor(Qt::blue));
    EXPECT_PIXEL(backBuffer(), 159, 89, QColor(Qt::blue));
}

// A new geometry makes the saved pixels useless even at the same size: the
// restore paints until the next save.
TEST_F(HostedTree, ARestoreAfterANewGeometryPaintsInsteadOfCopyingOldPixels)
{
    auto overlay = addShownOverlay(*content);
    QCursor::setPos(host->mapToGlobal(QPoint(390, 290)));
    overlay->update();
    overlay->setFlag(Canvas::FlagBufferStale, false);

    overlay->setGeometry(QRect(100, 100, 40, 40));
    QPainter(host->backBuffer()).fillRect(QRect(100, 100, 40, 40), QColor(255, 0, 255));
    overlay->repaintArea(QRect(100, 100, 40, 40));
    EXPECT_PIXEL(backBuffer(), 105, 105, QColor(Qt::blue));
}

// Restores its saved pixels before its overlay, as the chart panes do.
class RestoringCanvas : public canvas::BufferCanvas
{
public:
    void drawContent() override
    {
        QPainter painter(paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(geometry(), fill);
        painter.fillRect(geometry().adjusted(10, 5, -10, -5), inner);
    }
    void drawOverlay(const QPoint &) override { repaintArea(geometry()); }
    QColor fill;
    QColor inner;
};

// Right after the save, the overlay's restore is left out: the pixels must
// be the ones a copy back from the buffer gives, also where they are not
// opaque.
TEST_F(HostedTree, TheRestoreRightAfterTheSaveLeavesThePixelsACopyBackGives)
{
    auto canvas = std::make_shared<RestoringCanvas>();
    content->addItem(LayoutItem(canvas, 0, {40, 40, 200, 20, 0, 0}));
    content->setGeometry(content->geometry());
    canvas->setVisible(true);
    const struct
    {
        QColor fill;
        QColor inner;
    } cases[] = {
        {QColor(10, 20, 30), QColor(200, 0, 0)},
        {Qt::transparent, QColor(200, 0, 0)},
        {QColor(10, 20, 30, 128), QColor(0, 200, 0, 1)},
        {Qt::transparent, QColor(255, 255, 255, 254)},
    };
    for (const auto &c : cases) {
        canvas->fill = c.fill;
        canvas->inner = c.inner;
        canvas->paint();
        const QImage painted = backBuffer();
        // Else the restore was not left out.
        ASSERT_EQ(canvas->buffer().depth(), host->backBuffer()->depth());
        canvas->setFlag(Canvas::FlagBufferStale, false);
        canvas->repaintArea(canvas->geometry());
        EXPECT_EQ(backBuffer(), painted) << c.fill.name(QColor::HexArgb).toStdString();
    }
}

// A layout at the same size writes the same pixmaps again: the back buffer
// starts as the background all over, nothing of what was drawn before
// stays, also where the background is transparent.
TEST_F(HostedTree, ALayoutAtTheSameSizeStartsTheBackBufferAgainFromTheBackground)
{
    const QImage shown = backBuffer();
    // With the tree hidden the layout leaves the back buffer as the
    // background gives it: a skin with transparent corners, then none.
    host->canvas()->setVisible(false);
    const auto scribble = [this] {
        QPainter(host->backBuffer()).fillRect(host->backBuffer()->rect(), QColor(255, 0, 255));
        QPainter(host->getBackDC()).fillRect(host->getBackDC()->rect(), QColor(255, 0, 255));
    };
    scribble();
    host->setBackgroundImage(132, utils::rectFromEdges(12, 12, 12, 12));
    host->relayout();
    const QImage skinned = backBuffer();
    EXPECT_EQ(skinned, host->getBackDC()->toImage());
    EXPECT_EQ(skinned.pixel(0, 0), 0u);
    EXPECT_EQ(skinned.pixel(399, 299), 0u);
    EXPECT_GT(qAlpha(skinned.pixel(200, 150)), 0);
    EXPECT_NE(skinned.pixelColor(200, 150), QColor(255, 0, 255));

    scribble();
    host->setBackgroundImage(-1, QRect());
    host->relayout();
    const QImage plain = backBuffer();
    EXPECT_EQ(plain, host->getBackDC()->toImage());
    for (const QPoint &at : {QPoint(0, 0), QPoint(200, 150), QPoint(399, 299)})
        EXPECT_EQ(plain.pixel(at), 0u) << at.x() << "," << at.y();

    host->canvas()->setVisible(true);
    host->relayout();
    EXPECT_EQ(backBuffer(), shown);
}

// Out of sight, a host gives its pixmaps back, and so do the canvases of its
// tree (the root's saved pixels, the skins of the panels): whether it is
// hidden itself, with the window it is in, or its tree hidden by the canvas
// it is embedded in. Shown again, it paints the same pixels, whole. Hidden
// with its window (put away in the tray) the tree keeps its state: what it
// shows still answers the window's keys and commands.
TEST(WidgetCanvasTest, AHostOutOfSightHoldsNoPixelsAndShownAgainPaintsTheSame)
{
    std::vector<std::string> log;
    const struct
    {
        const char *name;
        bool embedded;
        bool treeKeepsItsState;
        std::function<void(QWidget &window, WidgetCanvas &host, bool shown)> set;
    } cases[] = {
        {"hidden itself", false, false,
         [](QWidget &, WidgetCanvas &host, bool shown) { host.setVisible(shown); }},
        {"hidden with its window", true, true,
         [](QWidget &window, WidgetCanvas &, bool shown) { window.setVisible(shown); }},
        {"hidden by the canvas it is embedded in", true, false,
         [](QWidget &, WidgetCanvas &host, bool shown) {
             host.setVisible(shown);
             host.slotState(shown ? 1 : 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(460, 340);
        auto *host = new WidgetCanvas(c.embedded ? &window : nullptr);
        std::unique_ptr<WidgetCanvas> owned(c.embedded ? nullptr : host);
        auto content = std::make_shared<PanelCanvas>();
        content->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
        auto canvas = std::make_shared<RecordingCanvas>("canvas", log);
        canvas->fill = QColor(40, 40, 200);
        content->addItem(LayoutItem(canvas, 4, {0, 0, 60, 40, 60, 40}));
        // A canvas that keeps its pixels for an overlay.
        auto buffered = std::make_shared<canvas::BufferCanvas>();
        content->addItem(LayoutItem(buffered, 0, {50, 30, 10, 10, 0, 0}));
        host->canvas()->setContent(content);
        host->setGeometry(20, 20, 400, 300);
        QWidget &shownWindow = c.embedded ? window : static_cast<QWidget &>(*host);
        shownWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownWindow, kxtest::kEventTimeoutMs));
        host->canvas()->setVisible(true);
        host->canvas()->update();
        const QImage painted = host->backBuffer()->toImage();
        ASSERT_FALSE(painted.isNull());
        ASSERT_FALSE(buffered->buffer().isNull());
        // The root draws no overlay: it keeps no copy of the whole window.
        EXPECT_TRUE(host->canvas()->buffer().isNull());
        ASSERT_NE(content->cachedBackground(), nullptr);
        EXPECT_PIXEL(painted, 100, 150, canvas->fill);
        EXPECT_PIXEL_NEAR(painted, 12, 12, skinPixel(211, 12, 12), 2);
        const int paints = canvas->paints;

        c.set(window, *host, false);
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(content->isVisible(), c.treeKeepsItsState);
        EXPECT_EQ(canvas->isVisible(), c.treeKeepsItsState);
        EXPECT_TRUE(host->backBuffer()->isNull());
        EXPECT_TRUE(host->getBackDC()->isNull());
        EXPECT_TRUE(buffered->buffer().isNull());
        EXPECT_EQ(content->cachedBackground(), nullptr);
        // Nothing paints out of sight.
        host->canvas()->update();
        EXPECT_EQ(canvas->paints, paints);

        // Shown again: the whole tree painted once more, the same pixels.
        c.set(window, *host, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownWindow, kxtest::kEventTimeoutMs));
        EXPECT_GT(canvas->paints, paints);
        ASSERT_NE(content->cachedBackground(), nullptr);
        EXPECT_FALSE(buffered->buffer().isNull());
        EXPECT_TRUE(host->canvas()->buffer().isNull());
        const QImage again = host->backBuffer()->toImage();
        EXPECT_PIXEL(again, 100, 150, canvas->fill);
        EXPECT_PIXEL(again, 339, 259, canvas->fill);
        EXPECT_PIXEL_NEAR(again, 12, 12, skinPixel(211, 12, 12), 2);
        EXPECT_PIXEL_NEAR(again, 200, 20, skinPixel(211, 32, 12), 2);
        EXPECT_EQ(again, painted);
        EXPECT_PIXEL(host->grab().toImage(), 100, 150, canvas->fill);
    }
}

// What a host lets go out of sight goes back to the system, also where the
// C library would keep it for later: here 40 MB freed in the middle of the
// heap (blocks below the size it maps on their own, the last one still
// held), as a page's pictures and smaller buffers leave it.
TEST(WidgetCanvasTest, WhatAHostOutOfSightLetGoGoesBackToTheSystem)
{
    if (!kxtest::kFreedMemoryLeaves)
        GTEST_SKIP() << "the sanitizer's allocator keeps what was freed";
    QWidget window;
    window.resize(300, 200);
    auto *host = new WidgetCanvas(&window);
    host->setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));

    constexpr std::size_t kBlock = 100 * 1024;
    constexpr int kBlocks = 400;
    std::vector<char *> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, kBlock);
    }
    for (int i = 0; i + 1 < kBlocks; ++i)
        std::free(blocks[i]);
    const qint64 held = kxtest::residentKb();
    ASSERT_GT(held, 0);

    window.hide();
    const qint64 givenKb = 30 * 1024;
    EXPECT_TRUE(kxtest::waitUntil([&] { return kxtest::residentKb() < held - givenKb; }))
        << "resident " << held << " KiB before the hide, " << kxtest::residentKb() << " after";
    std::free(blocks.back());
}

// A canvas hidden gives its skin's pixels back; shown again it has them as
// they were, before any layout.
TEST(WidgetCanvasTest, AHiddenCanvasHoldsNoSkinAndShownAgainHasItAsBefore)
{
    WidgetCanvas host;
    auto content = std::make_shared<PanelCanvas>();
    auto skinned = std::make_shared<PanelCanvas>();
    skinned->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    auto pieced = std::make_shared<PanelCanvas>();
    pieced->addBackgroundPiece(LayoutItem(nullptr, 4, {0, 0, 0, 0, 0, 0}), 211,
                               utils::rectFromEdges(25, 25, 25, 25), QRect());
    content->addItem(LayoutItem(skinned, 3, {150, 0, 0, 0, 0, 0}));
    content->addItem(LayoutItem(pieced, 5, {150, 0, 0, 0, 0, 0}));
    host.canvas()->setContent(content);
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs));
    for (const std::shared_ptr<PanelCanvas> &panel : {skinned, pieced}) {
        ASSERT_NE(panel->cachedBackground(), nullptr);
        const QImage before = panel->cachedBackground()->toImage();
        EXPECT_PIXEL_NEAR(before, 12, 12, skinPixel(211, 12, 12), 2);
        panel->setVisible(false);
        EXPECT_EQ(panel->cachedBackground(), nullptr);
        panel->setVisible(true);
        ASSERT_NE(panel->cachedBackground(), nullptr);
        EXPECT_EQ(panel->cachedBackground()->toImage(), before);
    }
    const QImage shown = host.backBuffer()->toImage();
    host.canvas()->update();
    EXPECT_EQ(host.backBuffer()->toImage(), shown);
}

TEST(EditCanvasTest, AKeyTakenByTheFilterIsStillTypedButTakesNoFocus)
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new canvas::EditCanvas(QString(), &window);
    edit->setId(7);
    EXPECT_EQ(edit->id(), 7);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
    other->setFocus();
    bool take = true;
    QObject::connect(edit, &canvas::EditCanvas::sigPreKeyDown,
                     [&take](uint, const QString &, uint, bool &consumed) { consumed = take; });
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), "x");
    EXPECT_FALSE(edit->hasFocus());
    take = false;
    QTest::keyClick(edit, Qt::Key_Y);
    EXPECT_EQ(edit->text(), "xy");
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace
