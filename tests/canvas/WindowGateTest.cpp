#include "canvas/WindowGate.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

namespace {

namespace WindowGate = canvas::WindowGate;

struct Answer
{
    const QWidget *window;
    bool allowed;
};

// Open, every window may come up and run; shut, only the end's own (the
// admitted) may, while a window already shown stays but runs no more; open
// again, everything may, and what was admitted is forgotten. Every answer
// to a show is told to the watcher.
TEST(WindowGateTest, ShutItAdmitsOnlyTheEndsOwnWindowsAndKeepsShownOnesWithoutARun)
{
    std::vector<Answer> told;
    WindowGate::Watcher before = WindowGate::setWatcher([&told](const QWidget *window, bool allowed) {
        told.push_back({window, allowed});
    });
    QWidget fresh;
    QWidget shown;
    shown.show();
    QWidget own;
    QWidget ownShown;
    ownShown.show();

    const struct
    {
        const char *name;
        const QWidget *window;
        bool showOpen, runOpen, showShut, runShut;
    } cases[] = {
        {"a new window", &fresh, true, true, false, false},
        {"a window shown already", &shown, true, true, true, false},
        {"the end's own", &own, true, true, true, true},
        {"the end's own, shown already", &ownShown, true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        EXPECT_FALSE(WindowGate::isShut());
        EXPECT_EQ(WindowGate::mayShow(c.window), c.showOpen);
        EXPECT_EQ(WindowGate::mayRun(c.window), c.runOpen);
        WindowGate::shut();
        WindowGate::admit(&own);
        WindowGate::admit(&ownShown);
        EXPECT_TRUE(WindowGate::isShut());
        EXPECT_EQ(WindowGate::mayShow(c.window), c.showShut);
        EXPECT_EQ(WindowGate::mayRun(c.window), c.runShut);
        WindowGate::open();
        EXPECT_TRUE(WindowGate::mayShow(c.window));
        EXPECT_TRUE(WindowGate::mayRun(c.window));
        ASSERT_EQ(told.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(told[i].window, c.window);
            EXPECT_EQ(told[i].allowed, i == 1 ? c.showShut : true);
        }
    }
    // Opened, the gate forgets what it admitted.
    WindowGate::shut();
    EXPECT_FALSE(WindowGate::mayShow(&own));
    EXPECT_FALSE(WindowGate::mayRun(&own));
    WindowGate::open();
    WindowGate::setWatcher(std::move(before));
}

// An admitted window that has gone admits nothing that takes its place.
TEST(WindowGateTest, AnAdmittedWindowGoneAdmitsNothingElse)
{
    WindowGate::shut();
    auto *gone = new QWidget;
    WindowGate::admit(gone);
    delete gone;
    QWidget next;
    EXPECT_FALSE(WindowGate::mayShow(&next));
    EXPECT_FALSE(WindowGate::mayRun(&next));
    WindowGate::open();
}

} // namespace
