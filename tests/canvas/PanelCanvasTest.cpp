/*
 * Checks how a panel places its children and how it lets them go. Added items get their rectangles
 * when the panel's own geometry is set, so the tests add first and set the geometry afterwards.
 * Removed canvases are parked in a release list that is not tied to one panel, and a later turn of
 * the event loop empties it. The tests therefore look at the parked state first and pump events
 * after that. What the recording canvases hear ends up in a log that each test owns.
 */
#include "canvas/PanelCanvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "CanvasFixtures.h"
#include "canvas/IGetRect.h"
#include "canvas/ReleasedCanvases.h"

namespace {

using canvas::CanvasPtr;
using canvas::LayoutItem;
using canvas::PanelCanvas;
using kxtest::RecordingCanvas;
using kxtest::StubRequest;

void processPendingEvents()
{
    // The release pass arrives as a posted event, so the queue is run more than once to catch what
    // an earlier round posted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(PanelCanvasTest, ItemsArePlacedAtEachSetGeometryOnly)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<PanelCanvas>();
    auto bar = std::make_shared<RecordingCanvas>("bar", log);
    auto body = std::make_shared<RecordingCanvas>("body", log);
    panel->addItem(LayoutItem(bar, 1, {0, 30, 0, 0, 0, 0}));
    panel->addItem(LayoutItem(body, 4, {0, 0, 5, 35, 5, 5}));
    EXPECT_FALSE(bar->geometry().isValid());

    panel->setGeometry(QRect(100, 50, 400, 300));
    EXPECT_EQ(bar->geometry(), QRect(100, 50, 400, 30));
    // The margins are 5, 35, 5 and 5 for left, top, right and bottom. QRect's right edge is left +
    // width - 1, so 100 + 400 - 1 - 5 = 494, and the bottom is 50 + 300 - 1 - 5 = 344.
    EXPECT_EQ(body->geometry(), QRect(QPoint(105, 85), QPoint(494, 344)));

    // Another reference rectangle for one item.
    struct Beside : canvas::IGetRect
    {
        QRect getRect() override { return QRect(0, 0, 50, 50); }
    };
    LayoutItem placed(bar, 0, {10, 10, 1, 1, 0, 0});
    placed.reference = std::make_shared<Beside>();
    panel->addItem(placed);
    // The same rectangle as before, so items must be placed again even when the panel's geometry
    // does not change. The offset of 1,1 now counts from the reference's 0,0 and not from the
    // panel's 100,50.
    panel->setGeometry(QRect(100, 50, 400, 300));
    EXPECT_EQ(bar->geometry(), QRect(1, 1, 10, 10));
}

TEST(PanelCanvasTest, AddingAnItemAgainMovesItLastWithoutAddingTheChildTwice)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<PanelCanvas>();
    auto a = std::make_shared<RecordingCanvas>("a", log);
    auto b = std::make_shared<RecordingCanvas>("b", log);
    panel->addItem(LayoutItem(a, 0, {10, 10, 0, 0, 0, 0}));
    panel->addItem(LayoutItem(b, 0, {10, 10, 0, 0, 0, 0}));
    panel->addItem(LayoutItem(a, 8, {20, 20, 0, 0, 0, 0}));
    ASSERT_EQ(panel->items().size(), 2u);
    EXPECT_EQ(panel->items().back().canvas, a);
    EXPECT_EQ(panel->items().back().mode, 8);
    // Only the item order changes; the child list keeps the order of first adding.
    EXPECT_EQ(panel->children(), (std::vector<CanvasPtr> {a, b}));
}

TEST(PanelCanvasTest, RemovingEverythingHidesDeactivatesAndParksEachChild)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<PanelCanvas>();
    auto a = std::make_shared<RecordingCanvas>("a", log);
    auto b = std::make_shared<RecordingCanvas>("b", log);
    a->addRequest(std::make_shared<StubRequest>(log, "ra"));
    b->addRequest(std::make_shared<StubRequest>(log, "rb"));
    panel->addItem(LayoutItem(a, 4, {}));
    panel->addItem(LayoutItem(b, 4, {}));
    panel->setVisible(true);

    // A null canvas stands for every item, and true also takes the canvases out of the child list.
    panel->removeItem(nullptr, true);
    EXPECT_TRUE(panel->items().empty());
    EXPECT_TRUE(panel->children().empty());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // The last item goes first.
    EXPECT_EQ(log, (std::vector<std::string> {"rb:unrequest", "ra:unrequest"}));
    EXPECT_TRUE(canvas::isReleasePending(a.get()));
    EXPECT_TRUE(canvas::isReleasePending(b.get()));
    processPendingEvents();
    EXPECT_EQ(canvas::pendingReleases(), 0u);
}

TEST(PanelCanvasTest, ARemovedAndDisposedCanvasHearsNothingAndIsFreedAfterTheEvent)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<PanelCanvas>();
    panel->setGeometry(QRect(0, 0, 100, 100));
    auto child = std::make_shared<RecordingCanvas>("child", log);
    panel->addItem(LayoutItem(child, 4, {}));
    // The child was added after the first setGeometry and has no place until this call. Without it
    // the press at 50,50 could miss the child anyway, and the empty log would prove nothing.
    panel->setGeometry(QRect(0, 0, 100, 100));
    const std::weak_ptr<RecordingCanvas> watch = child;

    panel->removeItem(child, true);
    child.reset();
    panel->leftPress(Qt::LeftButton, QPoint(50, 50));
    EXPECT_TRUE(log.empty());
    // Parked until the current event is over, then freed.
    EXPECT_FALSE(watch.expired());
    processPendingEvents();
    EXPECT_TRUE(watch.expired());
}

TEST(PanelCanvasTest, ACanvasWithoutItemIsParkedButStaysAChild)
{
    std::vector<std::string> log;
    auto panel = std::make_shared<PanelCanvas>();
    auto loose = std::make_shared<RecordingCanvas>("loose", log);
    panel->addChild(loose);
    panel->removeItem(loose, false);
    EXPECT_EQ(panel->children().size(), 1u);
    EXPECT_TRUE(canvas::isReleasePending(loose.get()));
    // Empties the shared release list, so that nothing stays pending for a later test that counts
    // it.
    processPendingEvents();
}

// Removes itself from its panel when pressed, then goes on using itself.
class SelfRemoving : public RecordingCanvas
{
public:
    using RecordingCanvas::RecordingCanvas;

    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override
    {
        const std::weak_ptr<Canvas> self = weak_from_this();
        // Needs a PanelCanvas as direct parent. The shared_ptr passed here ends with the
        // statement, so it does not keep this canvas alive for the lines below.
        std::dynamic_pointer_cast<PanelCanvas>(parentCanvas())->removeItem(shared_from_this(), true);
        if (nestedLoop) {
            // Turns the event loop for 30 ms inside the handler, which gives the posted release
            // pass a chance to run too early.
            QEventLoop loop;
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            loop.exec();
        }
        aliveAfterRemoval = !self.expired();
        return RecordingCanvas::leftPress(buttons, pos);
    }

    bool nestedLoop = false;
    bool aliveAfterRemoval = false;
};

TEST(PanelCanvasTest, ACanvasRemovedInItsOwnHandlerLivesUntilTheHandlerReturns)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "with a nested event loop" : "plain");
        std::vector<std::string> log;
        auto panel = std::make_shared<PanelCanvas>();
        auto child = std::make_shared<SelfRemoving>("self", log);
        child->nestedLoop = nested;
        panel->addItem(LayoutItem(child, 4, {}));
        panel->setGeometry(QRect(0, 0, 100, 100));
        const std::weak_ptr<SelfRemoving> watch = child;
        // Owns nothing: it may be read after the press only because no event loop turns before
        // waitUntil, where the canvas is freed.
        SelfRemoving *raw = child.get();
        child.reset();

        {
            // As the host calls into its tree.
            const canvas::HandlerScope scope;
            panel->leftPress(Qt::LeftButton, QPoint(50, 50));
        }
        EXPECT_TRUE(raw->aliveAfterRemoval);
        EXPECT_EQ(log, (std::vector<std::string> {"self:leftPress"}));
        EXPECT_TRUE(kxtest::waitUntil([&watch] { return watch.expired(); }));
    }
}

} // namespace
