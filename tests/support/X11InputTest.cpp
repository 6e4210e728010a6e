// The pointer and keys of the desktop tests, under a window manager
// (openbox) as the tests run them: keys pressed right after a click reach
// the program after the click, in the box clicked. The manager holds the
// pointer while it looks at a click on a window and gives the click on
// after, while the keys go on at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

namespace {

TEST(X11Input, KeysAfterAClickGoToTheBoxClicked)
{
    kxtest::WindowManager manager;
    ASSERT_TRUE(manager.start()) << "openbox did not start";
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid()) << "no XTEST on the display";

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit first;
    QLineEdit second;
    layout->addWidget(&first);
    layout->addWidget(&second);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));

    // The keys between a click and the next: each round the other box.
    // One round in several goes wrong when the keys overtake the click.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QLineEdit &clicked = round % 2 ? first : second;
        QLineEdit &other = round % 2 ? second : first;
        input.click(clicked.mapToGlobal(clicked.rect().center()));
        ASSERT_TRUE(input.type("abcdef"));
        ASSERT_TRUE(kxtest::waitUntil([&] { return first.text().size() + second.text().size() == 6; }));
        EXPECT_EQ(clicked.text().toStdString(), "abcdef");
        EXPECT_EQ(other.text().toStdString(), "");
        first.clear();
        second.clear();
    }
}

} // namespace
