/*
 * Checks that the pointer is kept inside a rectangle and that the confinement ends when it should.
 * The clamping is tested as plain arithmetic; the other tests use a shown window and the real
 * cursor position. They all work on the one shared instance, so the fixture releases it after each
 * test.
 */
#include "platform/CursorConfinement.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include "support/SignalWaiter.h"

namespace {

using platform::CursorConfinement;

TEST(CursorConfinementTest, ClampMovesAPointTheShortestWayIn)
{
    // QRect's right and bottom edges are inclusive: this one covers x 10 to 109 and y 20 to 69. So
    // x 200 becomes 109, y 99 becomes 69, and the corner (109, 69) stays where it is.
    const QRect rect(10, 20, 100, 50);
    const std::pair<QPoint, QPoint> cases[] = {
        {{50, 30}, {50, 30}}, {{0, 0}, {10, 20}},     {{200, 30}, {109, 30}},
        {{50, 99}, {50, 69}}, {{109, 69}, {109, 69}}, {{-5, 500}, {10, 69}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CursorConfinement::clampToRect(c.first, rect), c.second);
}

class CursorConfinementWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        m_window.setGeometry(0, 0, 400, 300);
        m_window.show();
        // A known start inside the rectangle from 20 to 119 that the tests confine to.
        QCursor::setPos(50, 50);
    }
    void TearDown() override { CursorConfinement::instance().release(); }

    void moveTo(const QPoint &global)
    {
        QCursor::setPos(global);
        // The move event is sent by hand and handled before sendEvent() returns, so a test can
        // check the cursor on its next line without waiting for the window system.
        QMouseEvent move(QEvent::MouseMove, m_window.mapFromGlobal(global), global, Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &move);
    }

    QWindow m_window;
};

TEST_F(CursorConfinementWindow, ThePointerIsPutBackWhileActiveAndLeftAloneAfterRelease)
{
    CursorConfinement &confinement = CursorConfinement::instance();
    confinement.confine(QRect(20, 20, 100, 100), &m_window);
    ASSERT_TRUE(confinement.isActive());
    EXPECT_EQ(QCursor::pos(), QPoint(50, 50));

    moveTo(QPoint(300, 70));
    // Only x was outside: 20 + 100 - 1 gives 119, while y 70 is kept.
    EXPECT_EQ(QCursor::pos(), QPoint(119, 70));

    // An empty rectangle ends the confinement, just as a release does.
    confinement.confine(QRect(), &m_window);
    EXPECT_FALSE(confinement.isActive());
    moveTo(QPoint(300, 70));
    EXPECT_EQ(QCursor::pos(), QPoint(300, 70));
}

TEST_F(CursorConfinementWindow, ConfiningAnOutsidePointerMovesItInAtOnce)
{
    QCursor::setPos(390, 290);
    CursorConfinement::instance().confine(QRect(20, 20, 100, 100), &m_window);
    // No move event is sent here, so confine() itself must have moved the pointer.
    EXPECT_EQ(QCursor::pos(), QPoint(119, 119));
}

TEST_F(CursorConfinementWindow, ReleasedWhenTheWindowHidesOrTheApplicationIsLeft)
{
    CursorConfinement &confinement = CursorConfinement::instance();
    confinement.confine(QRect(20, 20, 100, 100), &m_window);
    m_window.hide();
    EXPECT_FALSE(confinement.isActive());

    // Hiding ended the first confinement, so the second half needs the window shown and a new one
    // begun.
    m_window.show();
    confinement.confine(QRect(20, 20, 100, 100), &m_window);
    // The state change is delivered straight to the application object; the test need not really
    // lose the desktop's attention.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(confinement.isActive());
}

TEST_F(CursorConfinementWindow, ReleasedWhenAnotherWindowTakesTheFocus)
{
    m_window.requestActivate();
    // The window must hold the focus first, or its loss to the other window would not be a change.
    ASSERT_TRUE(kxtest::waitUntil([this] { return QGuiApplication::focusWindow() == &m_window; }));
    CursorConfinement &confinement = CursorConfinement::instance();
    confinement.confine(QRect(20, 20, 100, 100));
    ASSERT_TRUE(confinement.isActive());

    QWindow other;
    other.setGeometry(500, 0, 100, 100);
    other.show();
    other.requestActivate();
    // Focus moves through the window system and arrives later, hence the wait in place of a direct
    // check.
    EXPECT_TRUE(kxtest::waitUntil([&confinement] { return !confinement.isActive(); }));
}

TEST_F(CursorConfinementWindow, ReleasedWhenTheWindowGoesAway)
{
    // Made on the heap so that it can be destroyed in mid-test while the confinement still refers
    // to it.
    auto *transient = new QWindow;
    transient->show();
    CursorConfinement &confinement = CursorConfinement::instance();
    confinement.confine(QRect(20, 20, 100, 100), transient);
    delete transient;
    EXPECT_FALSE(confinement.isActive());
}

} // namespace
