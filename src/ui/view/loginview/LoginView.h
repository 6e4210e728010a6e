#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include "canvas/popview/PopView.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxConfigProxy.h"

class QComboBox;
class QMouseEvent;
class QProgressBar;

namespace canvas {
class BarCanvas;
class EditCanvas;
namespace button {
class Button;
class CheckButton;
} // namespace button
} // namespace canvas

namespace ui {
namespace manager {
class KxMsgCenterMgr;
}
namespace view {
namespace loginview {

// The modal login dialog: account, password, the remember and auto-login
// ticks, anonymous login, the settings and update buttons and the service
// links. It does not talk to the quote server: it sets the proxy, puts the
// account on trial in the user context, guards the account on this machine
// and asks the quote data manager through the message centre, then follows
// the quote status of its own login (the serial it took before asking)
// until the data flows (accepted) or the attempt ends (the reason in its
// title); it runs one login at a time. The states of another session (the
// one it was opened over, reconnecting) show in its title while its own
// login does not run, and never close it. The user's pages and sectors,
// and the account's guard, follow once the login works.
class LoginView : public canvas::popview::PopView, public pubdef::IMsgReceive, public manager::IHttpReceive
{
    Q_OBJECT

public:
    static constexpr int kRememberId = 30;
    static constexpr int kAutoLoginId = 31;
    static constexpr int kPasswordEditId = 33;
    static constexpr int kCountdownMs = 3000;
    static constexpr int kCountdownTickMs = 10;
    // The start-up countdown's span for dialogs opened afterwards (default
    // kCountdownMs): a test that logs in by hand keeps it from running out.
    static void setCountdownMs(int milliseconds);
    // The settings of client.ini that name the service and its secrets.
    static constexpr const char *kSection = "login";

    explicit LoginView(bool atStartup, QWidget *parent = nullptr);
    ~LoginView() override;

    static QSize defaultSize() { return QSize(457, 296); }

    // "anonymous~" and this machine's adapter address in 12 hex digits.
    static QString makeAnonymousAccount();
    static QString toLoginAccount(const QString &name);
    static QString toDisplayUser(const QString &name);
    static bool isAnonymousUser();
    static QString currentDisplayUser();
    // Settings of client.ini with their defaults: the service web host, the
    // salt of the service links, the anonymous password.
    static QString serviceWebHost();
    static QString serviceSalt();
    static QString anonymousPassword();
    // The get_params query for a new account (5) or a lost password (6).
    QString makeParamsUrl(int n) const;

    // Who asks for a login: the user (a key, the button, the link, the
    // start-up countdown left to run), whose ticks are kept for the next
    // dialog; or the program on the user's behalf (the reconnect box), which
    // changes neither the ticks nor the password kept for the account.
    enum class LoginBy { User, Program };
    void loginLater(LoginBy by = LoginBy::User);
    void loadSaveChecks(bool load);
    void fillUsers();
    void setStatusText(const QString &text);
    QString statusText() const;

    int titleHeight() override { return 36; }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override;
    // On the GUI thread: the service requests go through a relay that
    // outlives the dialog.
    void recvHttpData(QUrl url, QString body) override;
    void recvHttpError(QUrl url, int error) override;

    // For the tests and the screenshots.
    QComboBox *accountBox() const { return m_accountBox; }
    canvas::EditCanvas *passwordEdit() const { return m_passwordEdit; }
    QProgressBar *progressBar() const { return m_progress; }
    std::shared_ptr<canvas::button::Button> loginButton() const { return m_loginButton; }
    std::shared_ptr<canvas::button::CheckButton> rememberCheck() const { return m_rememberCheck; }
    std::shared_ptr<canvas::button::CheckButton> autoLoginCheck() const { return m_autoLoginCheck; }
    bool controlsEnabled() const;
    bool isCountingDown() const { return m_countdown.isActive(); }
    manager::ProxyInfo &proxyInfo() { return m_proxy; }

signals:
    void sigHttpContent(QUrl url, QString body);
    // This dialog's login works (status 128): the user may have changed.
    void sigChangeUser();

public slots:
    void slotLogin(int id);
    void slotSetting(int id);
    void slotUpdate(int id);
    void slotNewAccount(int id);
    void slotAnonymousLogin(int id);
    void slotFindPass(int id);
    void slotAutoLogin();
    void slotHttpContent(QUrl url, QString body);
    void slotCloseLogin();
    void slotCheckAutoLogin();
    void slotUserComboChanged(const QString &text);
    void slotLineEditReturned();
    void slotPreKeyDown(uint key, QString text, uint modifiers, bool &handled);
    void slotMousePress(QMouseEvent *event, bool &handled);
    // Ended without the login working (Esc, the close area, a newer login
    // dialog): the login it asked is withdrawn, whether or not the dialog
    // goes with it.
    void done(int result) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void createUi();
    void enableControls(bool enabled);
    void applyProxy(const manager::ProxyInfo &proxy);
    // False when the account is logged in by another process here.
    bool guardAccount(const QString &account);
    void stopCountdown();
    void login(LoginBy by);
    // A login of this dialog runs, is being asked, or has worked: no other
    // starts.
    bool loginTaken() const;
    void refuseAccountName();
    // The account of the login that works, into the login list.
    void rememberAccount();

    QComboBox *m_accountBox = nullptr;
    QVector<manager::LoginUserInfo> m_users;
    manager::ProxyInfo m_proxy;
    canvas::EditCanvas *m_passwordEdit = nullptr;
    std::shared_ptr<canvas::button::Button> m_loginButton;
    std::shared_ptr<canvas::button::Button> m_settingButton;
    std::shared_ptr<canvas::button::Button> m_updateButton;
    std::shared_ptr<canvas::button::Button> m_newAccountButton;
    std::shared_ptr<canvas::button::Button> m_findPassButton;
    std::shared_ptr<canvas::button::Button> m_anonymousButton;
    std::shared_ptr<canvas::button::CheckButton> m_rememberCheck;
    std::shared_ptr<canvas::button::CheckButton> m_autoLoginCheck;
    QProgressBar *m_progress = nullptr;
    std::shared_ptr<canvas::BarCanvas> m_titleBar;
    bool m_atStartup;
    QTimer m_countdown;
    QElapsedTimer m_countdownClock;
    bool m_accepted = false;
    // A login was asked from this dialog; its end unaccepted withdraws it.
    bool m_loginAsked = false;
    // That login has neither worked nor ended.
    bool m_loginRunning = false;
    // The serial of that login, which its states carry.
    int32_t m_loginSerial = 0;
    // Who asked for that login.
    LoginBy m_loginBy = LoginBy::User;
    // login() runs (its box may be open).
    bool m_inLogin = false;
    manager::KxMsgCenterMgr *m_msgCenter = nullptr;
    // The key the password edit is handling.
    int m_passwordKey = 0;
};

} // namespace loginview
} // namespace view
} // namespace ui
