#pragma once

// What the login dialog tests share: the login messages sent, and a dialog
// opened as the pages open it.
#include <algorithm>
#include <vector>

#include <QComboBox>
#include <QPointer>
#include <QString>

#include "canvas/EditCanvas.h"
#include "canvas/button/CheckButton.h"
#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "support/TimerOrder.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/view/loginview/LoginView.h"

namespace kxtest {

// The login messages the dialogs send.
class LoginRecorder : public ui::pubdef::IMsgReceive
{
public:
    LoginRecorder()
    {
        ui::manager::Manager::instance()->msgCenter()->registerReceiver(nullptr, this, ui::pubdef::MSG_LOGIN,
                                                                        -1, true);
    }
    ~LoginRecorder() { ui::manager::Manager::instance()->msgCenter()->unregisterReceiver(this); }
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override
    {
        secondIds.push_back(msg->secondId);
        return false;
    }
    int count(int secondId) const { return int(std::count(secondIds.begin(), secondIds.end(), secondId)); }
    std::vector<int> secondIds;
};

// The logins the client hands to its quote connection. It asks them in its
// own thread, at once, so a login that runs when some step ends (a logout's,
// say) is counted by the time that step has ended.
class CommanderLogins
{
public:
    CommanderLogins()
    {
        QObject::connect(ui::manager::Manager::instance()->controller()->getQuoteCommander().data(),
                         &client2::control::quote::QuoteCommander::sigLoginQuoter, &m_context,
                         [this] { ++count; });
    }
    int count = 0;

private:
    QObject m_context;
};

// A dialog as the quote pages open it, with account and password typed.
inline QPointer<ui::view::loginview::LoginView> openDialog(const QString &account, const QString &password,
                                                           bool remember)
{
    QPointer<ui::view::loginview::LoginView> view = new ui::view::loginview::LoginView(false, nullptr);
    view->setGeometry(QRect(QPoint(100, 100), ui::view::loginview::LoginView::defaultSize()));
    view->accountBox()->setEditText(account);
    view->passwordEdit()->setText(password);
    view->rememberCheck()->setChecked(remember, false);
    return view;
}

} // namespace kxtest
