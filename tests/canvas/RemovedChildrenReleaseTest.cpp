// What a canvas container drops when its children are replaced (a grid's
// cells, a view's content, a title bar's buttons) goes through the release
// rule: under a modal window run from a handler, the dropped children, older
// than the window, stay until nothing may run in them any more, and no
// breach is reported.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "CanvasFixtures.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/TitleCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/grid/GridCanvas.h"
#include "support/ModalRun.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"

namespace {

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

struct RemovalCase
{
    const char *name;
    // The container, made with the child it will drop, which nothing else
    // holds.
    std::function<canvas::CanvasPtr(const canvas::CanvasPtr &child)> make;
    // Drops the child.
    std::function<void(const canvas::CanvasPtr &container)> drop;
    std::function<canvas::CanvasPtr()> child = [] { return std::make_shared<canvas::SimpleCanvas>(); };
};

std::vector<RemovalCase> removalCases()
{
    const canvas::grid::EdgeList edges {0, 1};
    return {
        {"a grid's cells replaced",
         [edges](const canvas::CanvasPtr &child) {
             auto grid = std::make_shared<canvas::grid::GridCanvas>();
             grid->setCells({child}, edges, edges);
             return grid;
         },
         [edges](const canvas::CanvasPtr &container) {
             std::static_pointer_cast<canvas::grid::GridCanvas>(container)->setCells(
                 {std::make_shared<canvas::SimpleCanvas>()}, edges, edges);
         }},
        {"a view's content replaced",
         [](const canvas::CanvasPtr &child) {
             auto view = std::make_shared<canvas::GlobalCanvasView>();
             view->setContent(child);
             return view;
         },
         [](const canvas::CanvasPtr &container) {
             std::static_pointer_cast<canvas::GlobalCanvasView>(container)->setContent(
                 std::make_shared<canvas::SimpleCanvas>());
         }},
        {"a title bar's buttons cleared",
         [](const canvas::CanvasPtr &child) {
             auto title = std::make_shared<canvas::TitleCanvas>();
             title->addButton(std::static_pointer_cast<canvas::button::Button>(child), QSize(10, 10), 1, 0);
             return title;
         },
         [](const canvas::CanvasPtr &container) {
             std::static_pointer_cast<canvas::TitleCanvas>(container)->clearButtons();
         },
         [] { return std::make_shared<canvas::button::Button>(0); }},
    };
}

TEST(RemovedChildrenReleaseTest, AChildDroppedUnderAModalWindowWaitsForTheRuleAndIsNoBreach)
{
    for (const RemovalCase &c : removalCases()) {
        SCOPED_TRACE(c.name);
        kxtest::CaughtReleaseFaults caught;
        auto *page = new QWidget;
        std::weak_ptr<canvas::Canvas> watched;
        canvas::CanvasPtr container;
        {
            const canvas::CanvasPtr child = c.child();
            watched = child;
            container = c.make(child);
        }
        bool aliveUnderTheWindow = false;
        bool ran = false;
        // A handler of the page runs a modal window, under which the child
        // is dropped (the handler below may run in it).
        QMetaObject::invokeMethod(
            page,
            [&] {
                QDialog modal;
                kxtest::runModalDoing(modal, [&] {
                    c.drop(container);
                    aliveUnderTheWindow = !watched.expired();
                });
                ran = true;
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(kxtest::waitUntil([&ran] { return ran; }));
        EXPECT_TRUE(aliveUnderTheWindow);
        kxtest::processReleases();
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(canvas::pendingReleases(), 0u);
        EXPECT_TRUE(caught.faults.empty()) << caught.faults.front();
        container.reset();
        delete page;
    }
}

// Outside any modal window, what is dropped goes at the next pass, and what
// is kept (a cell laid out again) stays.
TEST(RemovedChildrenReleaseTest, ACellKeptInTheNewCellsIsNotReleased)
{
    const canvas::grid::EdgeList edges {0, 1};
    auto grid = std::make_shared<canvas::grid::GridCanvas>();
    auto kept = std::make_shared<canvas::SimpleCanvas>();
    std::weak_ptr<canvas::Canvas> dropped;
    {
        auto other = std::make_shared<canvas::SimpleCanvas>();
        dropped = other;
        grid->setCells({kept, other}, edges, {0, 0.5, 1});
    }
    grid->setCells({kept}, edges, edges);
    EXPECT_FALSE(canvas::isReleasePending(kept.get()));
    kxtest::processReleases();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(grid->children().size(), 1u);
}

} // namespace
