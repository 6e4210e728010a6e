/*
 * Runs the indicator list pop-up against the shipped definitions and checks its rows, its clicks
 * and its skin. Two global environments prepare the canvas runtime and a logged-in user; the
 * fixture then picks a page kind with enough indicators, shows a view of it and records the ids it
 * emits. The tests reach the rows through the scroll panel, compare them with the definitions,
 * click at row positions and read pixels from the back buffers.
 */
#include "canvas/popview/IndicatorsMgr.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "LoggedInUser.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/panel/SimpleIndicators.h"
#include "canvas/skin/ImageManager.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::indicators::SimpleIndicators;
using canvas::popview::IndicatorsMgr;

// GoogleTest owns these objects and sets them up in the order of registration, so the runtime is
// there before the user logs in.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);
const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::LoggedInUser);

// The first page kind with a few indicators in the shipped definitions.
int kindWithIndicators()
{
    for (int kind : {101, 102, 100, 201, 200, 202, 203}) {
        // Three is the least the tests need, as they use rows 0, 1 and 2.
        if (canvas::manager::IndexDefManager::getInstance().indexOrder(kind).size() >= 3)
            return kind;
    }
    return -1;
}

std::vector<std::shared_ptr<SimpleIndicators>> rows(const IndicatorsMgr &view)
{
    std::vector<std::shared_ptr<SimpleIndicators>> result;
    for (const auto &row : view.scrollPanel()->content()->cells())
        result.push_back(std::dynamic_pointer_cast<SimpleIndicators>(row.second.at(0).canvas));
    return result;
}

class IndicatorsMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        kind = kindWithIndicators();
        ASSERT_GE(kind, 0);
        view = new IndicatorsMgr(nullptr, kind);
        view->createUi();
        QObject::connect(view.data(), &IndicatorsMgr::sigAddIndex,
                         [this](std::string id) { added.push_back(id); });
        view->resize(286, 592);
        view->showAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
    }
    // Runs even when an assertion stopped SetUp early; the pointer is then null, or has become
    // null if the view was deleted, and deleting null does nothing.
    void TearDown() override { delete view.data(); }

    int kind = -1;
    QPointer<IndicatorsMgr> view;
    std::vector<std::string> added;
};

TEST_F(IndicatorsMgrTest, RowsFollowTheOrderOfThePageKind)
{
    const auto &definitions = canvas::manager::IndexDefManager::getInstance();
    const std::vector<std::string> ids = definitions.indexOrder(kind);
    const auto list = rows(*view);
    ASSERT_EQ(list.size(), ids.size());
    for (std::size_t r = 0; r < ids.size(); ++r) {
        SCOPED_TRACE(ids[r]);
        ASSERT_TRUE(list[r]);
        EXPECT_EQ(list[r]->key(), ids[r]);
        EXPECT_EQ(list[r]->name(), QString::fromStdString(definitions.find(ids[r]).ename));
        EXPECT_EQ(list[r]->description(), QString::fromStdString(definitions.find(ids[r]).cname));
        // Even rows take image 212 and odd rows 213: row 2 gives 212 + 2 % 2 = 212 again.
        EXPECT_EQ(list[r]->backgroundImage(), 212 + static_cast<int>(r % 2));
        EXPECT_EQ(list[r]->normalImage(), 212 + static_cast<int>(r % 2));
        EXPECT_EQ(list[r]->selectedImage(), 231);
        EXPECT_EQ(list[r]->geometry().top(), 32 * static_cast<int>(r));
        EXPECT_EQ(list[r]->geometry().height(), 32);
    }

    // The two backgrounds alternate on screen, in the list's own widget.
    const QImage shown = view->scrollPanel()->contentWidget()->backBuffer()->toImage();
    // Samples x 4, 12 pixels below the top of a row: for row 2 that is y = 32 * 2 + 12 = 76.
    const auto pixel = [&shown](int row) { return shown.pixel(4, 32 * row + 12); };
    EXPECT_NE(pixel(0), pixel(1));
    EXPECT_EQ(pixel(0), pixel(2));
    list[1]->setSelected(true);
    // The first image is a copy taken before the selection, so the buffer has to be read again.
    const QImage selected = view->scrollPanel()->contentWidget()->backBuffer()->toImage();
    EXPECT_NE(selected.pixel(4, 32 + 12), pixel(1));
}

TEST_F(IndicatorsMgrTest, ClicksEmitTheirIdsAndThePopUpStaysOpen)
{
    const auto list = rows(*view);
    canvas::WidgetCanvas *widget = view->scrollPanel()->contentWidget();
    ASSERT_TRUE(widget && widget->isVisible());
    // Row 2 covers y 64 to 95, so y 74 hits it; the next click at y 10 hits row 0. Clicking the
    // later row first shows that ids come in click order, not list order.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 32 * 2 + 10));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    const std::vector<std::string> expected = {list[2]->key(), list[0]->key()};
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(view->isVisible());

    // Leaving it keeps it too.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.data(), &leave);
    // Runs deletions that are already posted, so a view that had scheduled its own would be null
    // in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());

    // The close area only hides it, for the owner to show it again.
    QTest::mouseClick(view->widgetCanvas(), Qt::LeftButton, Qt::NoModifier,
                      view->widgetCanvas()->mapFrom(view.data(), QPoint(view->width() - 14, 12)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(IndicatorsMgrTest, TheTitleBandStays29PixelsHighWhenResized)
{
    const QImage skin = canvas::manager::ImageManager::instance().image(204);
    ASSERT_GT(skin.height(), 40);
    // The band is the skin's top 29 rows, the body what lies below them.
    const int column = skin.width() / 2;
    // Rows 28 and 29 of the skin must differ, or a band edge shifted by one row would go
    // unnoticed.
    ASSERT_NE(skin.pixel(column, 28), skin.pixel(column, 29));
    for (const QSize size : {QSize(286, 592), QSize(400, 300)}) {
        SCOPED_TRACE(size.width());
        view->resize(size);
        // Lets the event loop handle the resize before the back buffer is read.
        QTest::qWait(1);
        const QImage back = view->getBackDC()->toImage();
        ASSERT_EQ(back.size(), size);
        const int x = size.width() / 2;
        // Row 28 is the last of the band and row 29 the first of the body; both must match the
        // same skin rows at either window height.
        EXPECT_PIXEL_NEAR(back, x, 28, skin.pixelColor(column, 28), 8);
        EXPECT_PIXEL_NEAR(back, x, 29, skin.pixelColor(column, 29), 8);
    }
}

} // namespace
