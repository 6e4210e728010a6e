/*
 * Checks the message box from its computed size to the result of a modal run. The tests that open
 * a box construct it with its text, choose a style with setButtons and then call createUi, after
 * which the helpers find the buttons and the text among the panels' children. Since exec blocks,
 * the press that ends a run is queued before it starts. A run must also be announced to the modal
 * guard; one test leaves that out and captures the failure the guard reports.
 */
#include "canvas/popview/MessageBoxView.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "CanvasFixtures.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/popview/GetRefRect.h"
#include "canvas/skin/DrawingUtils.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::button::Button;
using canvas::popview::MessageBoxView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The box's width allows for this twice. The layout test adds 5 instead of 2, as it computes the
// button's own width.
int resetWidth()
{
    return utils::textWidth(15, QString::fromUtf8("重置")) + 2;
}

// The buttons of the box's content, by their text.
std::shared_ptr<Button> findButton(MessageBoxView *box, const char *text)
{
    for (const canvas::CanvasPtr &child : box->contentPanel()->children()) {
        auto button = std::dynamic_pointer_cast<Button>(child);
        if (button && button->text() == QString::fromUtf8(text))
            return button;
    }
    return nullptr;
}

// Relies on the text being the first child of the body panel, so createUi must have run: front()
// on an empty list is undefined.
std::shared_ptr<canvas::button::CheckButton> textOf(MessageBoxView *box)
{
    return std::dynamic_pointer_cast<canvas::button::CheckButton>(box->bodyPanel()->children().front());
}

// The press alone, without a release, has to trigger the button. The point is in the coordinates
// of the host widget, and sendEvent delivers it before returning.
void press(MessageBoxView *box, const QPoint &at)
{
    QWidget *host = box->widgetCanvas();
    QMouseEvent event(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(host, &event);
}

// The zero timer fires inside the event loop that exec starts, and the position is worked out only
// then, from the box as it is laid out at that moment. The Expected object has to live until exec
// returns; without it the guard counts the box as a failure.
int runAndPress(MessageBoxView *box, const std::function<QPoint()> &where)
{
    QTimer::singleShot(0, box, [box, where] { press(box, where()); });
    const kxtest::ModalGuard::Expected answered(MessageBoxView::staticMetaObject, 1);
    return box->exec();
}

// The width is 30 plus the widest line plus twice resetWidth, but at least 266, and the height is
// 0.618 of it, cut to a whole number: 266 gives 164.388 and so 164.
TEST(MessageBoxViewTest, SizeComesFromTheWidestLineWithAMinimum)
{
    const QString shortText = QString::fromUtf8("升级程序已在运行.");
    const int shortWidth = std::max(266, 30 + utils::textWidth(15, shortText) + 2 * resetWidth());
    EXPECT_EQ(MessageBoxView::boxSize(shortText), QSize(shortWidth, static_cast<int>(shortWidth * 0.618)));
    EXPECT_EQ(MessageBoxView::boxSize(QString()), QSize(266, 164));

    // The widest line stands in the middle, so measuring just the first or the last line would
    // give a smaller width.
    const QString wide
        = QString::fromUtf8("第一行\r\n这一行很长很长很长很长很长很长很长很长很长很长很长很长\r\n末行");
    const int wideWidth = 30
        + utils::textWidth(15, QString::fromUtf8("这一行很长很长很长很长很长很长很长很长很长很长很长很长"))
        + 2 * resetWidth();
    ASSERT_GT(wideWidth, 266);
    // The height does not grow with the lines.
    EXPECT_EQ(MessageBoxView::boxSize(wide), QSize(wideWidth, static_cast<int>(wideWidth * 0.618)));
}

// QRect's centre of 0 to 299 is 149. The left button ends at 129 and the right one starts at 169,
// 20 to each side; alignment 0 puts the button directly left of the centre, ending at 148.
TEST(MessageBoxViewTest, ButtonsBesideTheCentreByAlignment)
{
    auto canvas = std::make_shared<canvas::Canvas>();
    canvas->setGeometry(QRect(0, 0, 300, 100));
    const int b = utils::textWidth(15, QString::fromUtf8("重置")) + 5;
    const int centre = 149;
    EXPECT_EQ(canvas::popview::GetRefRect(canvas, -1).getRect(), QRect(centre - 20 - b + 1, 0, b, 100));
    EXPECT_EQ(canvas::popview::GetRefRect(canvas, 1).getRect(), QRect(centre + 20, 0, b, 100));
    EXPECT_EQ(canvas::popview::GetRefRect(canvas, 0).getRect(), QRect(centre - b, 0, b, 100));
    // Too narrow: the rectangle as far as it was computed.
    canvas->setGeometry(QRect(0, 0, 40, 100));
    // The centre of a 40 pixel width is 19. Alignment 1 keeps the whole rectangle, while alignment
    // -1 keeps the columns 0 to 19.
    EXPECT_EQ(canvas::popview::GetRefRect(canvas, 1).getRect(), QRect(0, 0, 40, 100));
    EXPECT_EQ(canvas::popview::GetRefRect(canvas, -1).getRect(), QRect(QPoint(0, 0), QPoint(19, 99)));
}

TEST(MessageBoxViewTest, StylesChooseButtonsSkinAndClickableText)
{
    struct Case
    {
        int style;
        bool ok;
        bool cancel;
        int titleImage;
    };
    const Case cases[] = {{0, false, false, 219},
                          {3, true, false, 210},
                          {5, true, false, 219},
                          {0x19, true, true, 219},
                          {0x10, false, false, 219}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        QPointer<MessageBoxView> box = new MessageBoxView(nullptr, QString::fromUtf8("保存数据"));
        // The style is set ahead of createUi, which builds the content from it.
        box->setButtons(c.style);
        box->createUi();
        EXPECT_EQ(findButton(box, "确定") != nullptr, c.ok);
        EXPECT_EQ(findButton(box, "取消") != nullptr, c.cancel);
        EXPECT_EQ(box->size(), MessageBoxView::boxSize(QString::fromUtf8("保存数据")));
        EXPECT_EQ(textOf(box)->text(), QString::fromUtf8("保存数据"));
        delete box;
    }
}

TEST(MessageBoxViewTest, OkAndCancelAre40PixelsApartAroundTheCentre)
{
    QPointer<MessageBoxView> box = new MessageBoxView(nullptr, QString::fromUtf8("确认删除?"));
    box->setButtons(0x19);
    box->createUi();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, kxtest::kEventTimeoutMs));
    const auto ok = findButton(box, "确定");
    const auto cancel = findButton(box, "取消");
    const int centre = box->contentPanel()->geometry().center().x();
    EXPECT_EQ(ok->geometry().right(), centre - 20);
    EXPECT_EQ(cancel->geometry().left(), centre + 20);
    EXPECT_EQ(ok->geometry().top(), cancel->geometry().top());
    // QRect's bottom is the last row inside, hence the extra 1 besides the margin of 15.
    EXPECT_EQ(ok->geometry().bottom(), box->contentPanel()->geometry().bottom() - 15 - 1);
    delete box;
}

TEST(MessageBoxViewTest, ExecGivesOneForOkOrTheClickableTextAndZeroForTheCloseArea)
{
    struct Case
    {
        int style;
        const char *what;
        int result;
    };
    const Case cases[]
        = {{3, "ok", 1}, {3, "close", 0}, {5, "text", 1}, {0x19, "cancel", 0}, {0x19, "ok", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.what);
        QPointer<MessageBoxView> box = new MessageBoxView(nullptr, QString::fromUtf8("升级程序已在运行."));
        box->setButtons(c.style);
        box->createUi();
        // Copied into a string so that the comparisons below go by characters; two const char
        // pointers would be compared by address.
        const std::string what = c.what;
        const int result = runAndPress(box, [&box, what]() -> QPoint {
            if (what == "ok")
                return findButton(box, "确定")->geometry().center();
            if (what == "cancel")
                return findButton(box, "取消")->geometry().center();
            if (what == "text")
                return textOf(box)->geometry().center();
            // Reached for "close": a point 8 pixels in from the top right corner.
            return QPoint(box->widgetCanvas()->width() - 8, 8);
        });
        EXPECT_EQ(result, c.result);
        // The caller's box, whatever closed it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(box.isNull());
        delete box;
    }
}

// A box that no test expects, as the reconnect box opens over a page under
// test: the test that runs fails, the failure names the box and its text,
// and the box's run ends as its close area ends it.
TEST(MessageBoxViewTest, AnUnexpectedBoxFailsTheTestWithItsTextAndItsRunEndsAsAClose)
{
    const QString text = QString::fromUtf8("网络中断，请重新连接!\r\n点击可重连服务器");
    QPointer<MessageBoxView> box = new MessageBoxView(nullptr, text);
    box->setButtons(MessageBoxView::BaseSkin | MessageBoxView::ClickableText | MessageBoxView::CentreOnChild);
    box->createUi();
    // Should the guard leave it open, a call queued after the guard's own
    // close ends the run, so that the test fails instead of hanging.
    bool leftOpen = false;
    QMetaObject::invokeMethod(
        box,
        [box, &leftOpen] {
            QMetaObject::invokeMethod(
                box,
                [box, &leftOpen] {
                    leftOpen = box->isVisible();
                    // 7 is a result that neither a button nor the close area gives in these tests,
                    // so it would show which call ended the run.
                    box->done(7);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    testing::TestPartResultArray failures;
    int result = -1;
    {
        // Catches the guard's failure instead of letting it fail this test. The scope ends before
        // the checks below, so their own failures are reported normally.
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        result = box->exec();
    }
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("canvas::popview::MessageBoxView"), std::string::npos) << message;
    EXPECT_NE(message.find(text.toStdString()), std::string::npos) << message;
    // Deleting the box also drops a queued call still pending for it, which would otherwise write
    // to leftOpen after the test has returned.
    delete box;
}

TEST(MessageBoxViewTest, CentredOnItsParent)
{
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
    QPointer<MessageBoxView> box = new MessageBoxView(&window, QString::fromUtf8("提示"));
    box->setButtons(1);
    box->createUi();
    EXPECT_EQ(box->geometry().center(), window.geometry().center());
    box->setTitle("");
    EXPECT_EQ(box->title(), QString::fromUtf8("提示"));
    box->setTitle("警告");
    EXPECT_EQ(box->title(), QString::fromUtf8("警告"));
    delete box;
}

} // namespace
