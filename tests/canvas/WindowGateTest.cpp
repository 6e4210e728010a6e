#include "canvas/WindowGate.h"

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "support/ModalGuard.h"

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

// The one a check below shows (the failure checks take no local).
QWidget *g_shown = nullptr;

void showAsked()
{
    if (WindowGate::mayShow(g_shown))
        g_shown->show();
}

// The suite holds every window shown to the rule (tests/support's
// WindowGateRule): a dialog, a menu, a calendar, a pop-up or a window with
// an owner that shows without asking the gate fails the test that showed
// it; asked first, it passes. A test's own host, a plain window without
// owner, is no window the program opens over its own.
TEST(WindowGateRuleTest, AWindowShownWithoutAskingTheGateFailsTheTest)
{
    QWidget owner;
    // A message box is modal: the test's own.
    const kxtest::ModalGuard::Expected boxes(QMessageBox::staticMetaObject);
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
    } kinds[] = {
        {"a message box", [] { return new QMessageBox(QMessageBox::Information, "t", "text"); }},
        {"a menu", [] { return new QMenu; }},
        {"a calendar pop-up", [] { return new QCalendarWidget(nullptr); }},
        {"a window with an owner", [&owner] { return new QWidget(&owner, Qt::Window); }},
        {"a tool window", [] { return new QWidget(nullptr, Qt::Tool); }},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        g_shown = kind.make();
        if (qobject_cast<QCalendarWidget *>(g_shown))
            g_shown->setWindowFlags(Qt::Popup);
        EXPECT_NONFATAL_FAILURE(g_shown->show(), "without asking the window gate");
        g_shown->hide();
        showAsked();
        EXPECT_TRUE(g_shown->isVisible());
        delete g_shown;
    }
    g_shown = new QWidget;
    g_shown->show();
    EXPECT_TRUE(g_shown->isVisible());
    delete g_shown;
    g_shown = nullptr;
}

} // namespace
