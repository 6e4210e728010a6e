/*
 * Drives the name dialog through its combo box and its three ways out. Names, where a test has
 * them, are set before createUi, and the combo is read after it. The modal test queues its input
 * before exec blocks, then checks the result and that the dialog and its text outlived the loop.
 * Each test deletes its own view.
 */
#include "canvas/popview/ReNameView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "CanvasFixtures.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/skin/DrawingUtils.h"
#include "support/ModalGuard.h"

namespace {

using canvas::popview::ReNameView;

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of it, hence no delete.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Finds the button by its label among the direct children of the content panel; null when none
// carries that text.
std::shared_ptr<canvas::button::Button> okButton(ReNameView *view)
{
    for (const canvas::CanvasPtr &child : view->contentPanel()->children()) {
        auto button = std::dynamic_pointer_cast<canvas::button::Button>(child);
        if (button && button->text() == QString::fromUtf8("确定"))
            return button;
    }
    return nullptr;
}

TEST(ReNameViewTest, WithoutNamesTheComboOffersTheGivenText)
{
    QPointer<ReNameView> view
        = new ReNameView(nullptr, QString::fromUtf8("请输入名称"), QString::fromUtf8("自选板块1"));
    view->createUi();
    ASSERT_NE(view->combo(), nullptr);
    EXPECT_EQ(view->combo()->count(), 1);
    EXPECT_EQ(view->combo()->itemText(0), QString::fromUtf8("自选板块1"));
    EXPECT_TRUE(view->combo()->isEditable());
    EXPECT_EQ(view->currentIndex(), 0);
    EXPECT_EQ(view->currentText(), "自选板块1");
    // At least 256 wide, 0.618 of that high.
    const QSize size = view->size();
    EXPECT_GE(size.width(), 256);
    // The cast cuts the fraction off: a width of 256 gives 158.208, so a height of 158.
    EXPECT_EQ(size.height(), static_cast<int>(size.width() * 0.618));
    EXPECT_EQ(size, ReNameView::dialogSize());
    delete view;
}

TEST(ReNameViewTest, NamesAreOfferedInOrderWithTheirIndex)
{
    QPointer<ReNameView> view = new ReNameView(nullptr, QString::fromUtf8("重名名板块"), QString());
    view->setNames({"科技", "医药", "消费"});
    view->createUi();
    ASSERT_EQ(view->combo()->count(), 3);
    EXPECT_EQ(view->combo()->itemText(2), QString::fromUtf8("消费"));
    EXPECT_EQ(view->combo()->itemData(2).toInt(), 2);
    delete view;
}

TEST(ReNameViewTest, ReturnAndOkConfirmTheCloseButtonDoesNot)
{
    // Three modal runs are announced, one exec for each way in the loop.
    const kxtest::ModalGuard::Expected modals(ReNameView::staticMetaObject, 3);
    for (const char *how : {"return", "ok", "close"}) {
        SCOPED_TRACE(how);
        QPointer<ReNameView> view = new ReNameView(nullptr, QString::fromUtf8("请输入名称"), QString());
        view->setNames({"科技"});
        view->createUi();
        // A std::string makes the comparisons in the lambda go by content instead of by pointer.
        const std::string way = how;
        // exec blocks, so the input is queued first and fires once its event loop runs. With the
        // view as context, the call is dropped if the view is gone.
        QTimer::singleShot(0, view, [view, way] {
            view->combo()->setEditText(QString::fromUtf8("新能源"));
            QWidget *host = view->widgetCanvas();
            if (way == "return") {
                QTest::keyClick(view->combo()->lineEdit(), Qt::Key_Return);
                return;
            }
            // The close press lands 8 pixels in from the right edge and 8 down from the top.
            const QPoint at
                = way == "ok" ? okButton(view)->geometry().center() : QPoint(host->width() - 8, 8);
            QMouseEvent press(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(host, &press);
        });
        const int result = view->exec();
        EXPECT_EQ(result, way == "close" ? 0 : 1);
        // The caller's dialog: still there after the event loop ran, to be
        // read, asked again or deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(view.isNull());
        EXPECT_EQ(view->currentText(), "新能源");
        delete view;
    }
}

} // namespace
