#include "canvas/popview/BubbleView.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "canvas/button/Button.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::BubbleView;

// A main window of 600 x 400 at (100, 100) and bubbles over it.
class BubbleViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BubbleView::resetExponentCounter();
        BubbleView::setStepInterval(1000000); // steps only when the test asks
        m_window.setGeometry(100, 100, 600, 400);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window, kxtest::kEventTimeoutMs));
    }
    void TearDown() override { BubbleView::setStepInterval(BubbleView::kStepMs); }

    QRect area() const { return QRect(m_window.mapToGlobal(QPoint(0, 0)), m_window.size()); }

    // A bubble of the type with its top-left corner at the point.
    QPointer<BubbleView> bubbleAt(const QPoint &topLeft, const std::string &type = "7")
    {
        QPointer<BubbleView> bubble(new BubbleView(&m_window));
        const QSize size = bubble->setRecord({{"type", type}, {"id", "42"}});
        bubble->setGeometry(QRect(topLeft, size));
        bubble->setStartPosition(topLeft);
        bubble->seed(7);
        bubble->show();
        return bubble;
    }

    QWidget m_window;
};

TEST_F(BubbleViewTest, ExponentsImagesAndTips)
{
    std::vector<double> exponents;
    for (int k = 0; k < 12; ++k) {
        BubbleView bubble(&m_window);
        bubble.setRecord({{"type", "7"}});
        exponents.push_back(bubble.exponent());
    }
    EXPECT_EQ(exponents,
              (std::vector<double> {0.1, 0.99, 0.78, 0.55, 0.3, 0.69, 0.88, 0.5, 0.6, 0.8, 0.45, 0.1}));

    struct Case
    {
        const char *type; // null: no type
        int image;
        bool sized;
    };
    const Case cases[]
        = {{"7", 0, true}, {"1", 10, true}, {"9", 13, true}, {nullptr, 0, true}, {"99", -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type ? c.type : "none");
        BubbleView bubble(&m_window);
        BubbleView::Record record {{"tip", "新消息"}};
        if (c.type)
            record["type"] = c.type;
        const QSize size = bubble.setRecord(record);
        EXPECT_EQ(bubble.imageId(), c.image);
        EXPECT_EQ(size.isValid() && !size.isEmpty(), c.sized);
        EXPECT_EQ(bubble.button()->tip(), c.sized ? QString::fromUtf8("新消息") : QString());
    }
    BubbleView plain(&m_window);
    plain.setRecord({{"type", "7"}});
    EXPECT_TRUE(plain.button()->tip().isEmpty());
}

TEST_F(BubbleViewTest, DriftsRightAndUpAndPausesOnMinusOne)
{
    const QRect r = area();
    QPointer<BubbleView> bubble = bubbleAt(QPoint(r.left() + 100, r.bottom() - 100));
    ASSERT_TRUE(bubble);
    const QPoint start = bubble->shownPosition();

    // A step with dx -1 is a pause, whatever its strength.
    EXPECT_TRUE(bubble->step(-1, 99));
    EXPECT_EQ(bubble->shownPosition(), start);
    // dx 1, strength 80: f = 2^0.1 x 0.2, dy = height / distance x f.
    EXPECT_TRUE(bubble->step(1, 80));
    const int distance = r.right() - start.x();
    const int dy = int(double(r.height()) / distance * std::pow(2.0, 0.1) * 80 / 400.0);
    EXPECT_EQ(bubble->shownPosition(), start + QPoint(1, -dy));
    EXPECT_EQ(bubble->pos(), bubble->shownPosition());

    // Seeded random steps: never left, never down, until it leaves.
    QPoint last = bubble->shownPosition();
    for (int i = 0; i < 20000 && bubble && bubble->isVisible(); ++i) {
        bubble->slotBubbleMove();
        if (!bubble->isVisible())
            break;
        EXPECT_GE(bubble->shownPosition().x(), last.x());
        EXPECT_LE(bubble->shownPosition().y(), last.y());
        last = bubble->shownPosition();
    }
    ASSERT_TRUE(bubble);
    EXPECT_FALSE(bubble->isVisible());
    // Closed bubbles go, once the loop has run what their close posted.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bubble.isNull();
    }));
}

TEST_F(BubbleViewTest, ClosesWhenItLeavesTheWindowOrReachesItsRightEdge)
{
    const QRect r = area();
    // Just below the top edge: one step up and it is out.
    QPointer<BubbleView> top = bubbleAt(QPoint(r.right() - 3, r.top()));
    const int height = top->height();
    top->setStartPosition(QPoint(r.right() - 3, r.top() - height + 1));
    EXPECT_FALSE(top->step(1, 99));
    EXPECT_FALSE(top->isVisible());

    // At the right edge the step cannot be computed: the bubble closes.
    QPointer<BubbleView> edge = bubbleAt(QPoint(r.right(), r.top() + 50));
    EXPECT_FALSE(edge->step(1, 99));
    EXPECT_FALSE(edge->isVisible());
    QPointer<BubbleView> past = bubbleAt(QPoint(r.right() + 20, r.top() + 50));
    EXPECT_FALSE(past->step(0, 10));

    // The drift runs by itself on its timer.
    BubbleView::setStepInterval(1);
    QPointer<BubbleView> moving = bubbleAt(QPoint(r.right() - 40, r.top() + 30));
    EXPECT_TRUE(kxtest::waitUntil([&] { return !moving; }));
}

TEST_F(BubbleViewTest, ShowingDoesNotTakeTheActivation)
{
    // The offscreen platform activates every window it shows.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        GTEST_SKIP() << "needs a window system";
    m_window.activateWindow();
    if (!kxtest::waitUntil([&] { return m_window.isActiveWindow(); }, 1000))
        GTEST_SKIP() << "the platform activates no window";
    QPointer<BubbleView> bubble = bubbleAt(area().center());
    QTest::qWait(50);
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(m_window.isActiveWindow());
}

} // namespace
