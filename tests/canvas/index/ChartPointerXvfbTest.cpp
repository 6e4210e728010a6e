// The chart pane and the splitter strip under a real X server: shown
// windows, pointer events that come through the platform (press, drag and
// release of the zoom rectangle, a right click for the context menu and a
// click on one of its entries, a drag of the strip).
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "canvas/BarCanvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/manager/IndexDesc.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::index::IndexCanvas;
using canvas::index::IndexCanvasPtr;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Ten pixels a bar from the plot's left edge.
class TenPixelDrawer : public kxtest::LinearDrawer
{
public:
    using LinearDrawer::LinearDrawer;
    double pixelToIndex(double x, const QRect &plot) const override { return (x - plot.left()) / 10.0; }
    double indexToPixel(double index, const QRect &plot) const override { return plot.left() + index * 10.0; }
};

// A shown, exposed and active host window with one day-bar pane over it.
struct ShownPane
{
    // With a main index whose settings are the context menu.
    explicit ShownPane(bool withMenu = false)
        : hosted(QSize(1300, 300))
    {
        pane = canvas::index::createIndexCanvas();
        pane->setPage(std::make_shared<kxtest::FixedPage>(101));
        if (withMenu) {
            QDomDocument document;
            document.setContent(QStringLiteral("<index id=\"m\" type=\"0\" name=\"M\" setting=\"1\" "
                                               "granularity=\"86400\"><drawer graph=\"0\" clrs=\"1\" "
                                               "fields=\"0,0\" exprs=\"\" drawFields=\"0\"/></index>"));
            canvas::manager::IndexDesc desc;
            desc.fromXml(document.documentElement());
            pane->addIndex(canvas::index::createIndex(desc, {}));
        }
        hosted.place(pane, QRect(0, 0, 1300, 300));
        if (!withMenu)
            pane->setDrawer(std::make_shared<TenPixelDrawer>(pane.get()));
        hosted.host->show();
        hosted.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
    }

    QWindow *window() const { return hosted.host->windowHandle(); }
    QPoint at(double bar, int y) const { return QPoint(pane->getPlotRect().left() + int(bar * 10 + 0.5), y); }

    kxtest::HostedPanel hosted;
    IndexCanvasPtr pane;
};

// Press, drag and release through the platform: the rectangle is there
// while the button is down and gone after; the bars under it become the
// window, widened to five.
TEST(ChartPointerXvfbTest, DraggedZoomRectangleSetsTheWindow)
{
    ShownPane shown;
    const QPoint from = shown.at(100.7, 100);
    const QPoint to = shown.at(103.2, 150);
    QTest::mousePress(shown.window(), Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(shown.pane->rubberBand());
    QTest::mouseMove(shown.window(), to);
    EXPECT_TRUE(shown.pane->rubberBand());
    QTest::mouseRelease(shown.window(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(shown.pane->rubberBand());
    EXPECT_EQ(98, shown.pane->getFirst());
    EXPECT_EQ(103, shown.pane->getLast());
    EXPECT_FALSE(shown.pane->isFollowing());
}

// A right click opens the menu at the pointer as a window of its own; a
// click on "十字线" reaches the pane as menu id 0.
TEST(ChartPointerXvfbTest, RightClickOpensTheMenuAndAClickChoosesAnEntry)
{
    ShownPane shown(true);
    const QPoint click = shown.at(50, 120);
    QCursor::setPos(shown.hosted.host->mapToGlobal(click));
    QTest::qWait(50);
    QTest::mousePress(shown.window(), Qt::RightButton, Qt::NoModifier, click);
    QTest::mouseRelease(shown.window(), Qt::RightButton, Qt::NoModifier, click);

    canvas::popview::MenuView *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<canvas::popview::MenuView *>(w))
                    if (m->isVisible())
                        menu = m;
            return menu != nullptr;
        },
        kxtest::kEventTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kxtest::kEventTimeoutMs));
    EXPECT_TRUE(
        menu->geometry().adjusted(-100, -100, 100, 100).contains(shown.hosted.host->mapToGlobal(click)))
        << "opened at the pointer";
    const QPointer<canvas::popview::MenuView> open(menu);

    std::shared_ptr<canvas::button::Button> entry;
    for (const canvas::CanvasPtr &child : menu->itemPanel()->children())
        if (auto button = std::dynamic_pointer_cast<canvas::button::Button>(child))
            if (button->text() == QStringLiteral("十字线"))
                entry = button;
    ASSERT_TRUE(entry);
    QSignalSpy chosen(menu, &canvas::popview::MenuView::sigMenuSelect);
    const QPoint inMenu = menu->widgetCanvas()->mapTo(menu, entry->geometry().center());
    const QPointer<QWindow> menuWindow(menu->windowHandle());
    QTest::mouseMove(menuWindow, inMenu);
    // The press chooses; the menu may be gone before the release.
    QTest::mousePress(menuWindow, Qt::LeftButton, Qt::NoModifier, inMenu);
    if (menuWindow)
        QTest::mouseRelease(menuWindow, Qt::LeftButton, Qt::NoModifier, inMenu);
    ASSERT_TRUE(chosen.count() >= 1 || chosen.wait(kxtest::kEventTimeoutMs));
    EXPECT_EQ(0, chosen.front().at(0).toInt());
    // A chosen entry closes the menu.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kxtest::kEventTimeoutMs));
    delete open.data();
}

// The strip over a gap of a shown host under the real pointer: a click on
// the host leaves it; dragged, the press and release reach the strip's own
// window, which moves sideways only and reports the distance at the release.
TEST(ChartPointerXvfbTest, SplitterStripDraggedWithThePointerReportsTheDistance)
{
    kxtest::HostedPanel hosted(QSize(400, 300));
    hosted.host->show();
    hosted.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
    auto *strip = new canvas::index::SpliterBar(hosted.host.get());
    const QRect gap(hosted.host->mapToGlobal(QPoint(200, 20)), QSize(6, 240));
    strip->attach(gap);
    strip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip, kxtest::kEventTimeoutMs));
    const QPointer<canvas::index::SpliterBar> open(strip);
    QSignalSpy moved(strip, &canvas::index::SpliterBar::sigPosChange);

    // A click on the host activates it and moves nothing: the strip stays.
    QTest::mouseClick(hosted.host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::qWait(50);
    ASSERT_TRUE(open && strip->isVisible());
    EXPECT_EQ(gap, strip->geometry());
    moved.clear();

    QWindow *window = strip->windowHandle();
    const QPoint start = gap.center();
    auto local = [&](const QPoint &global) { return global - strip->geometry().topLeft(); };
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, local(start));
    ASSERT_TRUE(open && strip->isVisible()) << "the press keeps the strip";
    for (int dx = 5; dx <= 30; dx += 5)
        QTest::mouseMove(window, local(start + QPoint(dx, dx % 10)));
    EXPECT_EQ(gap.x() + 30, strip->x());
    EXPECT_EQ(gap.y(), strip->y()) << "never moved vertically";
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, local(start + QPoint(30, 0)));
    ASSERT_EQ(1, moved.count());
    EXPECT_EQ(30, moved[0][0].toInt());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kxtest::kEventTimeoutMs));
    delete open.data();
}

} // namespace
