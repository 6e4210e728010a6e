// The application object's own handling of real input (the announced press,
// the screenshot's Esc), reached through the X server: it acts on the first
// delivery, to the native window, and what its handlers run in is held like
// anything a handler runs in.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "app/MyApp.h"
#include "canvas/ReleasedCanvases.h"
#include "support/ModalRun.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"
#include "support/X11Input.h"

namespace {

using app::MyApp;

struct InputCase
{
    const char *name;
    // Connects the handler to the application object's signal.
    std::function<QMetaObject::Connection(MyApp *, std::function<void()>)> wire;
    // A person's input over the window.
    std::function<void(kxtest::X11Input &, const QPoint &)> give;
};

TEST(MyAppXvfbTest, WhatItsHandlersOfRealInputRunInIsNotFreedUnderThem)
{
    auto *application = qobject_cast<MyApp *>(qApp);
    ASSERT_TRUE(application);
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    const InputCase cases[] = {
        {"a left press",
         [](MyApp *app, std::function<void()> run) {
             return QObject::connect(app, &MyApp::sigMousePress, [run](QMouseEvent *, bool &) { run(); });
         },
         [](kxtest::X11Input &x, const QPoint &at) {
             x.moveTo(at);
             x.press();
             x.release();
         }},
        {"Esc",
         [](MyApp *app, std::function<void()> run) {
             return QObject::connect(app, &MyApp::sigVis, [run](bool) { run(); });
         },
         [](kxtest::X11Input &x, const QPoint &at) {
             x.moveTo(at);
             x.key(0xff1b);
         }},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        const kxtest::CaughtReleaseFaults caught;
        auto *window = new QWidget;
        window->setGeometry(100, 100, 200, 150);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kxtest::kEventTimeoutMs));
        const QPointer<QWidget> watched(window);
        int runs = 0;
        bool aliveAfterModal = false;
        // A modal window under the handler, in which the window is released.
        const QMetaObject::Connection wired = c.wire(application, [&] {
            if (runs++ > 0)
                return;
            QDialog modal;
            kxtest::runModalDoing(modal, [window] { canvas::releaseLater(window); });
            aliveAfterModal = !watched.isNull();
        });
        c.give(input, window->mapToGlobal(QPoint(50, 50)));
        EXPECT_TRUE(kxtest::waitUntil([&] { return runs > 0; }));
        QObject::disconnect(wired);
        EXPECT_TRUE(aliveAfterModal);
        EXPECT_TRUE(kxtest::waitUntil([&] { return watched.isNull(); }));
        delete watched.data();
        EXPECT_TRUE(caught.faults.empty()) << caught.faults.front();
    }
}

} // namespace
