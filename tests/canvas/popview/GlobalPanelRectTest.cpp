// Where sub-pop-ups stay: the main panel's rectangle once it is known, the
// available desktop before.
#include "canvas/popview/GlobalPanelRect.h"

#include <gtest/gtest.h>

#include "ui/manager/WindowUtils.h"

namespace {

using canvas::popview::globalPanelRect;
using canvas::popview::setGlobalPanelRectSource;

TEST(GlobalPanelRectTest, ThePanelWhenItHasARectangleElseTheDesktop)
{
    const QRect desktop = utils::availableDesktopRect();
    // No source has been set at this point, so the desktop is the answer.
    EXPECT_EQ(globalPanelRect(), desktop);
    const struct
    {
        QRect panel;
        QRect expected;
    } cases[] = {
        {QRect(10, 20, 800, 600), QRect(10, 20, 800, 600)}, {QRect(), desktop}, {QRect(5, 5, 0, 0), desktop}};
    for (const auto &c : cases) {
        // The lambda keeps its own copy, so the source does not refer to the loop variable.
        const QRect panel = c.panel;
        setGlobalPanelRectSource([panel] { return panel; });
        EXPECT_EQ(globalPanelRect(), c.expected);
    }
    // Without a source the desktop counts again, and no state of this test stays behind for others
    // in the process.
    setGlobalPanelRectSource(nullptr);
    EXPECT_EQ(globalPanelRect(), desktop);
}

} // namespace
