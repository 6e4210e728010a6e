/*
 * Exercises the base Canvas on small trees built by hand, mostly without a shown window.
 * RecordingCanvas and StubRequest write each call into a log shared by the tree, so comparing the
 * log checks both who was reached and in what order. Drawing tests hang a canvas under PixmapRoot,
 * whose pixmap serves as the back buffer, and compare pixels with the skin pictures or with a
 * second drawing. Those pictures come from the runtime tree that the registered environment
 * selects before the tests run.
 */
#include "canvas/Canvas.h"

#include <memory>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "canvas/PageSettings.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::Canvas;
using canvas::CanvasPtr;
using kxtest::FixedPage;
using kxtest::RecordingCanvas;
using kxtest::StubRequest;

// Registered during static initialisation, before the tests start. googletest owns the environment
// and deletes it, so nothing here may.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// A parent with two overlapping children, "first" added before "second".
class TwoChildren : public testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_shared<Canvas>();
        parent->setGeometry(QRect(0, 0, 200, 100));
        first = std::make_shared<RecordingCanvas>("first", log);
        second = std::make_shared<RecordingCanvas>("second", log);
        // The first child covers x 0 to 119 and the second 80 to 199, so they share 80 to 119.
        first->setGeometry(QRect(0, 0, 120, 100));
        second->setGeometry(QRect(80, 0, 120, 100));
        parent->addChild(first);
        parent->addChild(second);
    }

    // Declared before the canvases so that it is destroyed after them, as they keep a pointer to
    // it.
    std::vector<std::string> log;
    CanvasPtr parent;
    std::shared_ptr<RecordingCanvas> first;
    std::shared_ptr<RecordingCanvas> second;
};

TEST_F(TwoChildren, EventsReachTheLastAddedChildFirstAndStopWhereTaken)
{
    using Call = std::function<bool(Canvas &)>;
    // x 100 lies in the shared strip, so position alone cannot decide which child is reached.
    const QPoint inBoth(100, 50);
    const std::pair<const char *, Call> operations[] = {
        {"leftPress", [&](Canvas &c) { return c.leftPress(Qt::LeftButton, inBoth); }},
        {"rightPress", [&](Canvas &c) { return c.rightPress(Qt::RightButton, inBoth); }},
        {"leftRelease", [&](Canvas &c) { return c.leftRelease(Qt::NoButton, inBoth); }},
        {"mouseMove", [&](Canvas &c) { return c.mouseMove(Qt::NoButton, inBoth); }},
        {"mouseHover", [&](Canvas &c) { return c.mouseHover(inBoth); }},
        {"wheel", [&](Canvas &c) { return c.wheel(Qt::NoButton, 120, inBoth); }},
        {"keyPress", [&](Canvas &c) { return c.keyPress(Qt::Key_A, "a", 0, 0, inBoth, false); }},
        {"execCommand", [&](Canvas &c) { return c.execCommand(0, "SH", "600000"); }},
    };
    struct Takes
    {
        bool first;
        bool second;
        // The calls expected in the log, in order; result is what the parent must return.
        std::vector<std::string> reached;
        bool result;
    };
    for (const auto &operation : operations) {
        const std::string name = operation.first;
        // When both decline, both are asked and the parent declines. When the second takes the
        // event, the first never hears of it, so a row where both take would add nothing.
        const Takes cases[] = {
            {false, false, {"second:" + name, "first:" + name}, false},
            {false, true, {"second:" + name}, true},
            {true, false, {"second:" + name, "first:" + name}, true},
        };
        for (const Takes &c : cases) {
            SCOPED_TRACE(name + (c.first ? " first takes" : "") + (c.second ? " second takes" : ""));
            first->takes = c.first;
            second->takes = c.second;
            // The log is shared by every row, so it has to be emptied before each dispatch.
            log.clear();
            EXPECT_EQ(operation.second(*parent), c.result);
            EXPECT_EQ(log, c.reached);
        }
    }
}

TEST_F(TwoChildren, HoldReachesOnlyChildrenUnderThePointAndPressNeedsAValidGeometry)
{
    // x 10 lies only in the first child. The press below at the same point still goes to both, so
    // for a press the children are asked wherever they lie.
    parent->leftHold(Qt::LeftButton, QPoint(10, 50));
    EXPECT_EQ(log, (std::vector<std::string> {"first:leftHold"}));
    log.clear();
    parent->leftPress(Qt::LeftButton, QPoint(10, 50));
    EXPECT_EQ(log, (std::vector<std::string> {"second:leftPress", "first:leftPress"}));

    log.clear();
    // A default QRect is invalid, and with it the parent refuses the press before asking its
    // children.
    parent->setGeometry(QRect());
    EXPECT_FALSE(parent->leftPress(Qt::LeftButton, QPoint(10, 50)));
    EXPECT_TRUE(log.empty());
}

TEST(CanvasContentRectTest, MarginsMoveEachEdgeInAndNoneKeepsTheGeometry)
{
    auto canvas = std::make_shared<canvas::Canvas>();
    const QRect geometry(10, 20, 200, 100);
    canvas->setGeometry(geometry);
    // Without margins the content is the geometry, not a pixel beyond it.
    EXPECT_EQ(canvas->contentRect(), geometry);
    canvas->setMargins(1, 2, 3, 4);
    // QRect's right and bottom are inclusive: the geometry ends at 10 + 200 - 1 = 209 and 119.
    // Margins of 3 and 4 bring that to 206 and 115, and the top left moves to 11, 22.
    EXPECT_EQ(canvas->contentRect(), QRect(QPoint(11, 22), QPoint(206, 115)));
    canvas->setMargins(0, 0, 0, 0);
    EXPECT_EQ(canvas->contentRect(), geometry);
}

TEST_F(TwoChildren, LeaveClosesTheTipAndReachesEveryChild)
{
    // The spy listens to the parent alone, so signals the children may send on leaving are not
    // counted.
    QSignalSpy closed(parent.get(), &Canvas::sigCloseTip);
    // Set by hand so that its clearing by leave can be seen.
    parent->setFlag(Canvas::FlagHovered, true);
    EXPECT_FALSE(parent->leave());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(parent->testFlag(Canvas::FlagHovered));
    EXPECT_EQ(log, (std::vector<std::string> {"second:leave", "first:leave"}));
}

// Answers with one fixed shape whatever the point, and has no geometry of its own, so the parent's
// choice depends only on the order of its children.
class CursorCanvas : public Canvas
{
public:
    explicit CursorCanvas(int shape)
        : m_shape(shape)
    {
    }
    int getCursor(const QPoint &) override { return m_shape; }

private:
    int m_shape;
};

TEST(CanvasTest, CursorIsTheLastChildsPreferenceElseArrowInsideAndNoneOutside)
{
    auto parent = std::make_shared<Canvas>();
    parent->setGeometry(QRect(0, 0, 100, 100));
    parent->addChild(std::make_shared<CursorCanvas>(Canvas::kNoCursor));
    EXPECT_EQ(parent->getCursor(QPoint(50, 50)), Qt::ArrowCursor);
    // x 150 is outside the parent, so there is no arrow to fall back on.
    EXPECT_EQ(parent->getCursor(QPoint(150, 50)), Canvas::kNoCursor);

    parent->addChild(std::make_shared<CursorCanvas>(Qt::PointingHandCursor));
    parent->addChild(std::make_shared<CursorCanvas>(Qt::SizeAllCursor));
    // A child's shape wins even at a point outside the parent, and the later of two shapes is
    // taken.
    EXPECT_EQ(parent->getCursor(QPoint(150, 50)), Qt::SizeAllCursor);
    // A last child without a preference is passed over, not taken as the answer.
    parent->addChild(std::make_shared<CursorCanvas>(Canvas::kNoCursor));
    EXPECT_EQ(parent->getCursor(QPoint(50, 50)), Qt::SizeAllCursor);
}

TEST(CanvasTest, HoverTestIsTrueWhileInsideAndOnceMoreOnLeaving)
{
    Canvas canvas;
    canvas.setGeometry(QRect(10, 10, 20, 20));
    // The moves depend on each other and must run in this order. The canvas covers 10 to 29: 15
    // and 20 are inside, 50 is the first point outside and still gives true so that leaving can be
    // handled, and 60 gives false.
    const std::pair<QPoint, bool> moves[] = {{{0, 0}, false},  {{15, 15}, true},  {{20, 20}, true},
                                             {{50, 50}, true}, {{60, 60}, false}, {{70, 70}, false}};
    for (const auto &move : moves)
        EXPECT_EQ(canvas.hoverTest(move.first), move.second) << move.first.x();
    EXPECT_FALSE(canvas.testFlag(Canvas::FlagHovered));
}

TEST(CanvasTest, ChildrenJoinOnceAndKeepTheirLinksWhenRemoved)
{
    std::vector<std::string> log;
    auto parent = std::make_shared<Canvas>();
    auto child = std::make_shared<RecordingCanvas>("child", log);
    auto other = std::make_shared<RecordingCanvas>("other", log);
    QWidget host;
    parent->setHostWidget(&host);
    parent->addChild(child);
    parent->addChild(other);
    // Adding the child again neither duplicates it nor moves it to the end, so other stays last.
    parent->addChild(child);
    EXPECT_EQ(parent->children().size(), 2u);
    EXPECT_EQ(parent->children().back(), other);
    EXPECT_EQ(child->parentCanvas(), parent);
    EXPECT_EQ(child->hostWidget(), &host);

    // A subtree built before it joins gets the host when it is added.
    auto subtree = std::make_shared<Canvas>();
    auto leaf = std::make_shared<Canvas>();
    subtree->addChild(leaf);
    EXPECT_EQ(leaf->hostWidget(), nullptr);
    // The host is passed down through the subtree, so the leaf gets it although only its parent is
    // being added.
    parent->addChild(subtree);
    EXPECT_EQ(leaf->hostWidget(), &host);
    EXPECT_EQ(leaf->parentCanvas(), subtree);

    parent->removeChild(child);
    // Three children had joined by now: child, other and subtree. Removal takes the child off the
    // list but leaves its parent and host links as they were.
    EXPECT_EQ(parent->children().size(), 2u);
    EXPECT_EQ(child->parentCanvas(), parent);
    EXPECT_EQ(child->hostWidget(), &host);
}

TEST(CanvasTest, TheFirstPageStaysAndChildrenTakeOnlyAFirstPage)
{
    std::vector<std::string> log;
    auto parent = std::make_shared<Canvas>();
    auto child = std::make_shared<Canvas>();
    auto request = std::make_shared<StubRequest>(log);
    // Only the child holds a request, so every log entry below comes from the child.
    child->addRequest(request);
    parent->addChild(child);
    EXPECT_EQ(child->pageId(), 0);

    parent->setPage(std::make_shared<FixedPage>(101));
    EXPECT_EQ(parent->pageId(), 101);
    EXPECT_EQ(child->pageId(), 101);
    // The page is refused, yet the requests are told again, with 101 and not 202; this gives the
    // last two of the four entries.
    parent->setPage(std::make_shared<FixedPage>(202));
    EXPECT_EQ(parent->pageId(), 101);
    EXPECT_EQ(child->pageId(), 101);
    // Each setPage runs pageChanged, which hands the page id to the requests:
    // once through the child's own setPage and once through the parent's
    // broadcast, per call.
    EXPECT_EQ(log, std::vector<std::string>(4, "request:dateKey 101"));

    // A child added later is handed the parent's page; one that had its own
    // keeps it.
    auto late = std::make_shared<Canvas>();
    parent->addChild(late);
    EXPECT_EQ(late->pageId(), 101);
    auto own = std::make_shared<Canvas>();
    // Set before joining, so the child already has a page when the parent offers its own.
    own->setPage(std::make_shared<FixedPage>(303));
    parent->addChild(own);
    EXPECT_EQ(own->pageId(), 303);
}

TEST(CanvasTest, RequestsFollowActivationRefreshAndReset)
{
    std::vector<std::string> log;
    auto canvas = std::make_shared<Canvas>();
    auto a = std::make_shared<StubRequest>(log, "a");
    auto b = std::make_shared<StubRequest>(log, "b");
    canvas->addRequest(a);
    canvas->addRequest(b);

    canvas->activate();
    canvas->deactivate();
    EXPECT_EQ(log, (std::vector<std::string> {"a:request", "b:request", "a:unrequest", "b:unrequest"}));

    log.clear();
    // One changed request is enough for refreshRequests to return true; a still reports no change.
    b->stockChanged = true;
    EXPECT_TRUE(canvas->refreshRequests());
    EXPECT_EQ(log, (std::vector<std::string> {"a:updateStock", "b:updateStock"}));
    b->stockChanged = false;
    EXPECT_FALSE(canvas->refreshRequests());

    EXPECT_FALSE(canvas->lastRequestPending());
    // b was added last, so its nonzero endMark makes the last request count as pending.
    b->pending = 3;
    EXPECT_TRUE(canvas->lastRequestPending());

    log.clear();
    canvas->reset(false);
    EXPECT_TRUE(log.empty());
    // Only a reset with true withdraws the requests, in the order they were added.
    canvas->reset(true);
    EXPECT_EQ(log, (std::vector<std::string> {"a:unrequest", "b:unrequest"}));

    // slotRequest activates only a visible canvas.
    log.clear();
    canvas->slotRequest();
    EXPECT_TRUE(log.empty());
    // The log is not cleared after this, so the check below also shows that becoming visible sends
    // no request by itself.
    canvas->setVisible(true);
    canvas->slotRequest();
    EXPECT_EQ(log, (std::vector<std::string> {"a:request", "b:request"}));
}

// A canvas drawing into a pixmap of its own, as a host would give it.
class PixmapRoot : public Canvas
{
public:
    explicit PixmapRoot(QSize size)
        : pixmap(size)
    {
        // A new QPixmap has undefined contents; black gives the pixel checks a known base.
        pixmap.fill(Qt::black);
    }
    // The pointer leads into this object and is good only while the root lives.
    QPixmap *backBuffer() override { return &pixmap; }

    QPixmap pixmap;
};

TEST(CanvasTest, BackgroundImageIsBuiltPerSizeAndFreedWithImageMinusOne)
{
    auto root = std::make_shared<PixmapRoot>(QSize(200, 120));
    auto child = std::make_shared<Canvas>();
    root->addChild(child);
    // The edges keep 25 pixels on each side unscaled, which is what lets the corner pixels below
    // be compared with the skin directly.
    child->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    child->setGeometry(QRect(20, 10, 150, 100));
    ASSERT_NE(child->cachedBackground(), nullptr);
    EXPECT_EQ(child->cachedBackground()->size(), QSize(150, 100));
    EXPECT_FALSE(child->testFlag(Canvas::FlagBackgroundStale));

    child->setVisible(true);
    child->paint();
    const QImage painted = root->pixmap.toImage();
    const QImage skin = canvas::manager::ImageManager::instance().image(211);
    // The corners of the nine-sliced skin keep their pixels, over black.
    const auto over = [](const QColor &top) {
        const double a = top.alphaF();
        // Source over black leaves colour times alpha, rounded to nearest: a red of 101 at alpha
        // 0.5 gives 50.5 + 0.5, so 51.
        return QColor(static_cast<int>(top.red() * a + 0.5), static_cast<int>(top.green() * a + 0.5),
                      static_cast<int>(top.blue() * a + 0.5));
    };
    // Host pixel (30, 20) is pixel (10, 10) of the child, within the 25-pixel top left corner.
    EXPECT_PIXEL_NEAR(painted, 20 + 10, 10 + 10, over(skin.pixelColor(10, 10)), 2);
    // Counted back from the last pixel, 149 across and 99 down in the child and 63 in the skin, so
    // both sides are read 5 and 8 pixels in from the bottom right corner.
    EXPECT_PIXEL_NEAR(painted, 20 + 149 - 5, 10 + 99 - 8, over(skin.pixelColor(63 - 5, 63 - 8)), 2);
    EXPECT_PIXEL(painted, 10, 5, QColor(Qt::black));

    // The same geometry keeps the pixmap; another size rebuilds it.
    const QPixmap *cached = child->cachedBackground();
    // The cache key identifies a pixmap's contents, so an equal key means that the background was
    // not built again.
    const qint64 key = cached->cacheKey();
    child->setGeometry(QRect(20, 10, 150, 100));
    EXPECT_EQ(child->cachedBackground()->cacheKey(), key);
    child->setGeometry(QRect(20, 10, 100, 60));
    EXPECT_EQ(child->cachedBackground()->size(), QSize(100, 60));
    // An invalid rectangle never changes it.
    child->setGeometry(QRect(0, 0, 0, 0));
    EXPECT_EQ(child->cachedBackground()->size(), QSize(100, 60));

    child->setBackgroundImage(-1, QRect());
    EXPECT_EQ(child->cachedBackground(), nullptr);
    // Then it paints only what lies behind it.
    root->pixmap.fill(Qt::black);
    child->setGeometry(QRect(20, 10, 150, 100));
    child->paint();
    EXPECT_PIXEL(root->pixmap.toImage(), 30, 20, QColor(Qt::black));
}

// A background with see-through parts over a parent's own: the parents
// paint only where they show, opaque parts are copied, and the pixels are
// those of every background drawn over the one below, whatever the painter.
TEST(CanvasTest, BackgroundOverParentsPaintsTheSamePixelsAsDrawingEachInTurn)
{
    auto root = std::make_shared<PixmapRoot>(QSize(260, 180));
    auto middle = std::make_shared<Canvas>();
    auto child = std::make_shared<Canvas>();
    root->addChild(middle);
    middle->addChild(child);
    // Skins with soft, see-through corners and edges.
    middle->setBackgroundImage(117, QRect());
    middle->setGeometry(QRect(10, 5, 240, 170));
    // The child lies wholly inside the middle canvas, so the middle's background shows through
    // wherever the child's is see-through.
    child->setBackgroundImage(211, utils::rectFromEdges(25, 25, 25, 25));
    child->setGeometry(QRect(30, 20, 180, 120));
    ASSERT_NE(middle->cachedBackground(), nullptr);
    ASSERT_NE(child->cachedBackground(), nullptr);
    const struct
    {
        const char *name;
        QRect rect; // host coordinates
        QPoint translation;
        double opacity;
    } cases[] = {
        {"whole", QRect(30, 20, 180, 120), QPoint(0, 0), 1.0},
        {"a corner", QRect(28, 18, 20, 15), QPoint(0, 0), 1.0},
        {"a band", QRect(30, 60, 180, 30), QPoint(0, 0), 1.0},
        {"translated", QRect(30, 20, 180, 120), QPoint(7, -3), 1.0},
        {"half opacity", QRect(30, 20, 180, 120), QPoint(0, 0), 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A half-transparent start makes a wrongly copied or twice blended pixel differ, which an
        // opaque one could hide.
        root->pixmap.fill(QColor(20, 40, 60, 128));
        {
            QPainter painter(&root->pixmap);
            painter.translate(c.translation);
            painter.setOpacity(c.opacity);
            child->drawBackground(painter, c.rect);
        }
        QPixmap expected(root->pixmap.size());
        expected.fill(QColor(20, 40, 60, 128));
        {
            QPainter painter(&expected);
            painter.translate(c.translation);
            painter.setOpacity(c.opacity);
            // The target is in host coordinates and the source in the pixmap's own: (30, 20) less
            // the middle's origin (10, 5) reads from (20, 15), and less the child's origin from
            // (0, 0).
            painter.drawPixmap(c.rect.topLeft(), *middle->cachedBackground(),
                               c.rect.translated(-middle->geometry().topLeft()));
            painter.drawPixmap(c.rect.topLeft(), *child->cachedBackground(),
                               c.rect.translated(-child->geometry().topLeft()));
        }
        // The images must match exactly, without a tolerance for rounding.
        EXPECT_TRUE(root->pixmap.toImage() == expected.toImage());
    }
}

TEST(CanvasTest, BackgroundPiecesAreLaidOutInsideTheCanvas)
{
    auto root = std::make_shared<PixmapRoot>(QSize(200, 120));
    auto child = std::make_shared<Canvas>();
    root->addChild(child);
    // A 20 x 20 button picture in the top-right corner, unscaled.
    child->addBackgroundPiece(canvas::LayoutItem(nullptr, 2, {20, 20, 0, 5, 5, 0}), 188, utils::nullEdges,
                              QRect());
    // Giving the canvas a size is what builds the background with the piece in it.
    child->setGeometry(QRect(50, 20, 100, 80));
    ASSERT_NE(child->cachedBackground(), nullptr);
    const QImage background = child->cachedBackground()->toImage();
    const QImage picture = canvas::manager::ImageManager::instance().image(188);
    // The piece sits at x 100 - 1 - 5 - 20 = 74 of the canvas, y 5.
    EXPECT_PIXEL(background, 74 + 10, 5 + 10, picture.pixelColor(10, 10));
    // Away from the piece nothing is drawn, so the background stays transparent.
    EXPECT_PIXEL(background, 10, 40, QColor(Qt::transparent));
}

TEST(CanvasTest, InvisibleCanvasesDoNotPaintAndDirtyFlagsClearOnTheWholeSubtree)
{
    std::vector<std::string> log;
    auto root = std::make_shared<PixmapRoot>(QSize(50, 50));
    auto canvas = std::make_shared<RecordingCanvas>("c", log);
    auto child = std::make_shared<RecordingCanvas>("child", log);
    root->addChild(canvas);
    canvas->addChild(child);
    canvas->setGeometry(QRect(0, 0, 40, 40));
    child->setGeometry(QRect(0, 0, 10, 10));

    canvas->notify();
    child->notify();
    EXPECT_TRUE(canvas->testFlag(Canvas::FlagDirty));
    // The canvas is not visible yet: the dirty flags go, for the child as well, but nothing is
    // painted.
    canvas->updateIfDirty();
    EXPECT_FALSE(canvas->testFlag(Canvas::FlagDirty));
    EXPECT_FALSE(child->testFlag(Canvas::FlagDirty));
    EXPECT_EQ(canvas->paints, 0);

    canvas->setVisible(true);
    EXPECT_TRUE(child->isVisible());
    // Only the canvas is marked, yet the child is painted with it. The second updateIfDirty finds
    // the flag cleared and adds no paint.
    canvas->notify();
    canvas->updateIfDirty();
    canvas->updateIfDirty();
    EXPECT_EQ(canvas->paints, 1);
    EXPECT_EQ(child->paints, 1);
}

TEST(CanvasTest, EmbeddedWidgetIsPlacedShownAndScaled)
{
    QWidget host;
    auto canvas = std::make_shared<Canvas>();
    canvas->setHostWidget(&host);
    auto *label = new QLabel("x");
    QSignalSpy state(canvas.get(), &Canvas::sigState);
    QSignalSpy moved(canvas.get(), &Canvas::sigSubWindowsMove);

    // An empty size makes the widget fill the content rectangle. The host becomes its parent and
    // thereby its owner, so the test does not delete the label.
    canvas->setSubWidget(label, QSize());
    EXPECT_EQ(label->parentWidget(), &host);
    EXPECT_TRUE(label->isHidden());
    canvas->setMargins(2, 3, 4, 5);
    canvas->setGeometry(QRect(10, 10, 100, 50));
    // The geometry spans 10 to 109 and 10 to 59; the margins 2, 3, 4 and 5 leave 12 to 105 and 13
    // to 54.
    EXPECT_EQ(label->geometry(), QRect(QPoint(12, 13), QPoint(105, 54)));
    EXPECT_EQ(moved.count(), 1);

    // A size centres it.
    canvas->setSubWidget(label, QSize(40, 20));
    canvas->setGeometry(QRect(10, 10, 100, 50));
    EXPECT_EQ(label->geometry().size(), QSize(40, 20));
    // The centre is that of the geometry, (59, 34), although the margins are still set; the
    // content rectangle's centre would be (58, 33).
    EXPECT_EQ(label->geometry().center(), QRect(10, 10, 100, 50).center());

    canvas->setVisible(true);
    EXPECT_FALSE(label->isHidden());
    canvas->setVisible(false);
    EXPECT_TRUE(label->isHidden());
    // One signal for showing, with 1, and one for hiding, with 0. The count is asserted because
    // the lines below index into the list.
    ASSERT_EQ(state.count(), 2);
    EXPECT_EQ(state.at(0).at(0).toInt(), 1);
    EXPECT_EQ(state.at(1).at(0).toInt(), 0);

    // At the factor 1.0 of a fresh catalogue the size is the base size; a
    // fixed size never changes.
    canvas->applyScale();
    EXPECT_EQ(canvas->subWidgetSize().size, QSize(40, 20));
    canvas->subWidgetSize().setFixed();
    // Changed by hand so that a return to the base size of 40 x 20 would show.
    canvas->subWidgetSize().size = QSize(1, 1);
    canvas->applyScale();
    EXPECT_EQ(canvas->subWidgetSize().size, QSize(1, 1));
}

// The embedded widget may go first (its parent deletes it, or its owner
// does): the canvas forgets it and places, shows, scales and moves nothing.
TEST(CanvasTest, AnEmbeddedWidgetThatGoesFirstIsForgotten)
{
    auto host = std::make_unique<QWidget>();
    auto canvas = std::make_shared<Canvas>();
    canvas->setHostWidget(host.get());
    auto *label = new QLabel("x");
    canvas->setSubWidget(label, QSize(40, 20));
    ASSERT_EQ(label->parentWidget(), host.get());
    // Deleting a widget deletes its children, so the label is gone from here on and its pointer
    // must not be used.
    host.reset();
    EXPECT_EQ(canvas->subWidget(), nullptr);
    canvas->setGeometry(QRect(10, 10, 100, 50));
    canvas->setVisible(true);
    canvas->applyScale();
    QWidget other;
    canvas->setHostWidget(&other);
    // Had the canvas kept the old widget, it would have moved it into the new host.
    EXPECT_TRUE(other.children().isEmpty());
    // A new widget takes its place.
    auto *next = new QLabel("y");
    canvas->setSubWidget(next, QSize(40, 20));
    EXPECT_EQ(canvas->subWidget(), next);
    EXPECT_EQ(next->parentWidget(), &other);
}

TEST(CanvasTest, WeakUpBackgroundCopiesTheCanvasBackgroundUnderTheWidget)
{
    auto root = std::make_shared<PixmapRoot>(QSize(200, 120));
    auto holder = std::make_shared<Canvas>();
    root->addChild(holder);
    holder->setBackgroundImage(117, QRect());
    holder->setGeometry(QRect(20, 20, 100, 60));
    QPixmap under(30, 10);
    // The red shows whether the pixels were really replaced.
    under.fill(Qt::red);
    // The rectangle is in host coordinates. Less the holder's origin (20, 20) it starts at (20,
    // 10) of the background, and the last pixel (29, 9) comes from (49, 19).
    holder->slotWeakUpBk(under, QRect(40, 30, 30, 10));
    const QImage expected = holder->cachedBackground()->toImage();
    EXPECT_PIXEL(under.toImage(), 0, 0, expected.pixelColor(20, 10));
    EXPECT_PIXEL(under.toImage(), 29, 9, expected.pixelColor(49, 19));
}

TEST(CanvasTest, SettingChangesGoToThePagesWriterAndTheCanvas)
{
    struct Recording : Canvas
    {
        void onSettingChange(const std::string &key, const std::vector<double> &params) override
        {
            seen = key + ":" + std::to_string(params.size());
        }
        std::string seen;
    };
    std::string written;
    // The writer is held outside the canvas and captures a local by reference, so it has to be
    // removed before that local goes away.
    canvas::setPageSettingWriter(
        [&written](int page, const std::string &key, const std::vector<double> &values) {
            written = std::to_string(page) + " " + key + " " + std::to_string(values.size());
        });
    auto canvas = std::make_shared<Recording>();
    canvas->setPage(std::make_shared<FixedPage>(203));
    canvas->slotSettingChange("ma", {5, 10, 20});
    EXPECT_EQ(written, "203 ma 3");
    EXPECT_EQ(canvas->seen, "ma:3");
    // Without a writer the canvas must still hear of the change, as the last check shows.
    canvas::setPageSettingWriter(nullptr);
    canvas->slotSettingChange("ma", {5});
    EXPECT_EQ(canvas->seen, "ma:1");
}

TEST(CanvasTest, FirstVariantValueTakesTheFirstValidLeadingValue)
{
    using Row = QPair<QString, QVariantList>;
    using Rows = QList<Row>;
    // The empty list is passed over, and so is the row that starts with an invalid value, whose
    // 2.0 is not used. The next row's leading 3.5 is the answer, before 9.0 is reached.
    const QList<Rows> lists {Rows(), Rows {Row("600000", {QVariant(), 2.0})},
                             Rows {Row("600001", {3.5, 1.0}), Row("600002", {9.0})}};
    EXPECT_DOUBLE_EQ(canvas::firstVariantValue(lists), 3.5);
    // With nothing to search, the result is 0.
    EXPECT_DOUBLE_EQ(canvas::firstVariantValue(QList<Rows>()), 0.0);
}

} // namespace
