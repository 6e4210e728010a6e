// The login dialog runs one login at a time, however a second start comes.
#include "ui/view/loginview/LoginView.h"

#include <functional>

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "LoginDialogs.h"
#include "canvas/WidgetCanvas.h"
#include "support/SignalWaiter.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"

namespace {

using kxtest::LoginRecorder;
using kxtest::openDialog;
using ui::manager::Manager;
using ui::view::loginview::LoginView;
namespace pubdef = ui::pubdef;

// Started again while the dialog's login runs: the keypad Enter reaches the
// dialog's own key handler with the edits off; the buttons' and edits'
// entries and the pages' auto-login are tried too. The first login goes on
// and closes the dialog; no second one is asked, and the account stays.
TEST(LoginView, ASecondStartWhileItsLoginRunsIsIgnoredWhicheverWayItComes)
{
    const struct
    {
        const char *what;
        std::function<void(LoginView &)> start;
    } ways[] = {
        {"keypad Enter",
         [](LoginView &view) { QTest::keyClick(view.widgetCanvas(), Qt::Key_Enter, Qt::KeypadModifier); }},
        {"登录", [](LoginView &view) { view.slotLogin(0); }},
        {"匿名登陆", [](LoginView &view) { view.slotAnonymousLogin(0); }},
        {"Return in an edit", [](LoginView &view) { view.slotLineEditReturned(); }},
        {"the pages' auto-login", [](LoginView &view) { view.loginLater(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        QPointer<LoginView> view = openDialog("trader", "secret", true);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
        LoginRecorder recorder;
        kxtest::CommanderLogins logins;
        view->slotLogin(0);
        ASSERT_EQ(recorder.count(pubdef::LOGIN_START), 1);
        way.start(*view);
        EXPECT_EQ(view->accountBox()->currentText(), "trader");
        ASSERT_TRUE(kxtest::waitUntil([&] { return view.isNull() || !view->isVisible(); }))
            << view->statusText().toStdString();
        // What the second way left posted has run too.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 1);
        EXPECT_EQ(logins.count, 1);
        EXPECT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);
        EXPECT_EQ(Manager::instance()->userContext()->getUserName(), "trader");
        EXPECT_FALSE(Manager::instance()->userContext()->isUserOnTrial());
        ASSERT_TRUE(kxtest::waitUntil([&] { return view.isNull(); }));
    }
}

} // namespace
