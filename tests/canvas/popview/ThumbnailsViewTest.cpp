// The screenshot thumbnail: its size from the picture, and shown again
// after a close.
#include "canvas/popview/ThumbnailsView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/button/Button.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::ThumbnailsView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The longer side is scaled to 186, then the frame adds 30 to the width and 38 to the height. 372
// x 186 halves to 186 x 93 and gives 216 x 131; 100 x 400 becomes 46 x 186, the half pixel cut,
// and gives 76 x 224. A picture with a zero side yields a default, invalid QSize.
TEST(ThumbnailsViewTest, TheLongerSideBecomes186)
{
    const struct
    {
        QSize picture;
        QSize view;
    } cases[] = {
        {{372, 186}, {216, 131}},
        {{100, 400}, {76, 224}},
        {{186, 186}, {216, 224}},
        {{0, 0}, {}},
        {{0, 50}, {}},
        {{50, 0}, {}},
    };
    for (const auto &c : cases) {
        // Packs both sides into one number for the failure message: 372 x 186 shows as 3720186.
        SCOPED_TRACE(c.picture.width() * 10000 + c.picture.height());
        EXPECT_EQ(ThumbnailsView::viewSizeFor(c.picture), c.view);
    }
}

TEST(ThumbnailsViewTest, ClosedItIsKeptAndShownAgainWithAnotherPicture)
{
    QWidget dialog;
    dialog.setGeometry(100, 80, 500, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kxtest::kEventTimeoutMs));
    QPointer<ThumbnailsView> view = new ThumbnailsView(&dialog);
    view->buildUi();

    // A picture without pixels has no scale: nothing shows.
    view->setThumbnail(QPixmap(), QPoint(10, 10));
    EXPECT_FALSE(view->isVisible());

    QPixmap wide(372, 186);
    wide.fill(Qt::red);
    view->setThumbnail(wide, QPoint(10, 20));
    view->show();
    // The position is given in the dialog's coordinates, while the view's geometry is in screen
    // coordinates.
    EXPECT_EQ(view->geometry(), QRect(dialog.mapToGlobal(QPoint(10, 20)), QSize(216, 131)));
    EXPECT_TRUE(view->isVisible());

    view->slotClickedCancel(0);
    // Carries out any pending deleteLater, so a view that still exists afterwards was really kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->isVisible());

    QPixmap tall(100, 400);
    tall.fill(Qt::blue);
    view->setThumbnail(tall, QPoint(30, 5));
    view->show();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(76, 224));
    // The picture fills the content, as tall as the view's shape.
    const QSize shown = view->picture()->geometry().size();
    EXPECT_GT(shown.width(), 30);
    // The picture is four times as high as wide; a factor of three leaves room for rounding.
    EXPECT_GT(shown.height(), 3 * shown.width());
    delete view.data();
}

} // namespace
