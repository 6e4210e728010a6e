/*
 * Carries a login from the user's first key press or the start-up countdown to a working quote
 * session. The triggers all end in login(), which checks the account name, takes the guard, sets
 * the proxy, puts the user on trial and only then sends the start message. Progress comes back
 * through recvMsg(), which tells this dialog's own login from others by the serial and drives the
 * title, the bar and the controls. The flags for asked, running, accepted and inside login()
 * decide together whether another start is allowed. The account links take a separate path: a
 * process-wide relay, then a signal, then slotHttpContent().
 */
#include "ui/view/loginview/LoginView.h"

#include <array>
#include <functional>

#include <boost/format.hpp>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QScopedValueRollback>

#include "canvas/BarCanvas.h"
#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/HashReply.h"
#include "canvas/manager/LoginManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/WebView.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/LogWriter.h"
#include "platform/AdapterAddress.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/ServiceHostSettings.h"
#include "ui/manager/ServiceQuery.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"
#include "ui/manager/VersionInfo.h"
#include "ui/view/loginview/AccountGuard.h"
#include "ui/view/loginview/LoginSetting.h"
#include "ui/view/loginview/Updater.h"

namespace ui {
namespace view {
namespace loginview {

namespace {

// Shared by all dialogs and read again on each tick, not copied at construction, so a change also
// reaches a countdown that is already running.
int g_countdownMs = LoginView::kCountdownMs;

// Matched as a prefix, not as a whole name: "anonymous" and "anonymous~001A2B3C4D5E" both count as
// the anonymous user.
const char kAnonymous[] = "anonymous";
const char kDefaultAnonymousPassword[] = "90617253";
// Put in front of the account to form the guard's name, so the account "abc" is guarded as
// "kxclientabc".
const char kGuardPrefix[] = "kxclient";
constexpr int kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// The fallback is used when the services, the registry or the global settings are not there, and
// also when the key holds nothing but blanks, because the value is trimmed before the test.
QString setting(const char *key, const char *fallback)
{
    manager::Manager *services = manager::Manager::instance();
    const manager::KxConfigGlobal *global
        = services && services->configRegistry() ? services->configRegistry()->global() : nullptr;
    const QString value = global ? global->getValue(LoginView::kSection, key).trimmed() : QString();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// The login message; LOGIN_SERIAL comes back with a new serial.
int32_t sendLogin(void *sender, int32_t secondId, int32_t serial = 0)
{
    // The message lives on this stack frame, so a serial can only come back if it is written into
    // wParam before sendMsg returns. Callers that ask for something other than a serial ignore the
    // result.
    pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, secondId, sender, serial);
    manager::Manager::instance()->msgCenter()->sendMsg(&msg);
    return msg.wParam;
}

// A negative imageId gives a button without an image of its own, which the text links on the right
// use; the other buttons pass an image id.
std::shared_ptr<canvas::button::Button> textButton(int imageId, const QString &text, int fontId, int flags)
{
    auto button
        = imageId < 0 ? canvas::button::createButton(-1, -1, -1) : canvas::button::createButton(imageId);
    button->setText(text, false);
    button->setFontId(fontId);
    button->setTextFlags(flags);
    return button;
}

// The HTTP manager answers later, from its own threads, and the dialog that
// asked may be gone by then (an accepted login deletes it): requests go
// through this relay, which lives to the end of the process and hands each
// answer on the GUI thread to the dialog that asked last, while it exists.
class ServiceReplyRelay : public manager::IHttpReceive
{
public:
    static ServiceReplyRelay &instance()
    {
        // Allocated once and never deleted, so no destructor at process exit can take the relay
        // away under an answer that is still on its way.
        static auto *relay = new ServiceReplyRelay;
        return *relay;
    }

    // The target is set before the request goes out, so an early answer already finds it. Answers
    // are not matched to requests: one asked by an earlier dialog goes to whichever dialog asked
    // last.
    void request(const QString &url, LoginView *view)
    {
        m_target = view;
        manager::Manager::instance()->httpMgr()->request(url, this);
    }

    void recvHttpData(QUrl url, QString body) override
    {
        // The url and the body are captured by value, because the call runs later on another
        // thread, after these parameters are gone.
        post([url, body](LoginView *view) { view->recvHttpData(url, body); });
    }

    void recvHttpError(QUrl url, int error) override
    {
        post([url, error](LoginView *view) { view->recvHttpError(url, error); });
    }

private:
    // The target is tested inside the queued call and not here: the dialog may be deleted between
    // the posting and the run, and the QPointer may only be read on the GUI thread.
    void post(std::function<void(LoginView *)> call)
    {
        QMetaObject::invokeMethod(
            qApp,
            [this, call] {
                if (m_target)
                    call(m_target);
            },
            Qt::QueuedConnection);
    }

    // Written and read on the GUI thread only.
    QPointer<LoginView> m_target;
};

} // namespace

// The order matters. createUi() makes the widgets that everything after it uses, and the user list
// and proxy are copied from the configuration before loadSaveChecks(true), whose fillUsers() reads
// m_users.
LoginView::LoginView(bool atStartup, QWidget *parent)
    : PopView(parent)
    , m_atStartup(atStartup)
{
    createUi();
    widgetCanvas()->canvas()->setVisible(true);
    m_progress->hide();

    manager::Manager *services = manager::Manager::instance();
    m_msgCenter = services->msgCenter();
    m_msgCenter->registerReceiver(this, this, pubdef::MSG_QUOTE, -1, true);
    m_msgCenter->registerReceiver(this, this, pubdef::MSG_USERCONFIG, -1, false);
    m_users = services->configRegistry()->loginList()->getUsers();
    m_proxy = services->configRegistry()->proxy()->getProxyInfo();

    connect(m_accountBox, &QComboBox::editTextChanged, this, &LoginView::slotUserComboChanged);
    // The edit reports the keypad Enter as a return too, and that key goes
    // on to the dialog's key handler, which logs in for it: one login per
    // key press.
    connect(m_passwordEdit, &canvas::EditCanvas::sigPreKeyDown, this,
            [this](uint key, QString, uint, bool &) { m_passwordKey = int(key); });
    // Return logs in here, while the keypad Enter is left to slotPreKeyDown(). The test relies on
    // the key having been recorded before returnPressed is emitted.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_passwordKey != Qt::Key_Enter)
            slotLineEditReturned();
    });
    loadSaveChecks(true);

    // The timer only sets how often the countdown is looked at. The time itself comes from the
    // elapsed clock, so late or lost ticks do not make the countdown longer.
    if (m_atStartup) {
        connect(&m_countdown, &QTimer::timeout, this, &LoginView::slotCheckAutoLogin);
        m_countdown.start(kCountdownTickMs);
        m_countdownClock.restart();
    }
}

LoginView::~LoginView()
{
    // Through the centre itself: after the services' release, asking the
    // Manager would start them again.
    m_msgCenter->unregisterReceiver(this);
}

// Each byte becomes two upper-case hex digits with a leading zero where needed, so the length is
// fixed: bytes 00 1A 2B 3C 4D 5E give "anonymous~001A2B3C4D5E". The array starts zeroed, so no
// byte is ever read uninitialised.
QString LoginView::makeAnonymousAccount()
{
    std::array<unsigned char, 6> address {};
    platform::firstAdapterAddress(address);
    QString hex;
    for (unsigned char byte : address)
        hex += QString("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return QString::fromLatin1(kAnonymous) + "~" + hex;
}

// Turns what the account box shows into what is logged in. An anonymous name is rebuilt from this
// machine's adapter, whatever followed the prefix before; other names pass unchanged.
QString LoginView::toLoginAccount(const QString &name)
{
    return name.startsWith(QLatin1String(kAnonymous)) ? makeAnonymousAccount() : name;
}

// The reverse direction, for display: the part after the prefix is dropped, so all stored
// anonymous accounts look the same in the box.
QString LoginView::toDisplayUser(const QString &name)
{
    return name.startsWith(QLatin1String(kAnonymous)) ? QString::fromLatin1(kAnonymous) : name;
}

// Asks the user context, not the account box, so it tells about the user in force and not about a
// name being typed.
bool LoginView::isAnonymousUser()
{
    return manager::Manager::instance()->userContext()->getUserName().startsWith(QLatin1String(kAnonymous));
}

QString LoginView::currentDisplayUser()
{
    return toDisplayUser(manager::Manager::instance()->userContext()->getUserName());
}

QString LoginView::serviceWebHost()
{
    return manager::ServiceHostSettings::current().webHost;
}

QString LoginView::serviceSalt()
{
    return manager::ServiceHostSettings::current().paramsSalt;
}

QString LoginView::anonymousPassword()
{
    return setting("anonymousPassword", kDefaultAnonymousPassword);
}

// Uses the box's text without toLoginAccount(), so an anonymous user is sent as the name shown and
// not with the adapter address.
QString LoginView::makeParamsUrl(int n) const
{
    const QString account = m_accountBox->currentText();
    QString url = serviceWebHost() + "/soft/new/get_params?result_format=xml";
    url = utils::appendQueryParam(url, QStringLiteral("login_account"), account.toLower());
    url = utils::appendQueryParam(url, QStringLiteral("call_url"), QString::number(n));
    return utils::appendQueryParam(url, QStringLiteral("sha1"), utils::serviceDigest(account, serviceSalt()));
}

// Called once, from the constructor. The widgets it makes are used without null checks in the rest
// of the class, so nothing may run before it that touches them.
void LoginView::createUi()
{
    setWindowIcon(canvas::manager::ImageManager::instance().icon(183));
    setWindowTitle(utils::getProductTitle() + "(" + utils::getEditionName() + tr("版)"));
    // The dialog listens to its own signal: recvHttpData() only emits, and the page is opened in
    // the slot. slotCloseLogin() cuts this link together with the others.
    connect(this, &LoginView::sigHttpContent, this, &LoginView::slotHttpContent);
    connect(widgetCanvas()->canvas().get(), &canvas::GlobalCanvasView::sigPreKeyDown, this,
            &LoginView::slotPreKeyDown);
    connect(widgetCanvas(), &canvas::WidgetCanvas::sigMousePress, this, &LoginView::slotMousePress);

    setMargins(0, 0, 0, 0);
    widgetCanvas()->canvas()->setFontId(18);
    m_contentPanel->setFontId(18);

    auto root = m_contentPanel;
    m_titleBar = canvas::createBarCanvas();
    m_titleBar->setFontId(18);
    m_titleBar->setMovable(true);
    m_titleBar->setActions({});
    m_titleBar->setText(QString::fromUtf8("快速登录"), 1, 0, kLeftCentred);
    root->addItem(canvas::LayoutItem(m_titleBar, 2, {0, 35, 25, 1, 30, 0}));
    connect(m_titleBar.get(), &canvas::TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(m_titleBar.get(), &canvas::TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    auto content = std::make_shared<canvas::PanelCanvas>();
    content->setFontId(18);
    root->addItem(canvas::LayoutItem(content, 4, {0, 0, 10, 47, 18, 12}));

    // A button with neither image nor text, only an area to click. It is not kept in a member, so
    // enableControls() does not reach it and the dialog can be closed while a login runs.
    auto closeArea = canvas::button::createButton(-1, -1, -1);
    root->addItem(canvas::LayoutItem(closeArea, 2, {25, 25, 0, 0, 1, 0}));
    connect(closeArea.get(), &canvas::button::Button::sigClicked, this, &PopView::slotClicked);

    const QFont &font20 = canvas::manager::FontManager::instance().font(20);
    m_accountBox = new QComboBox;
    m_accountBox->setEditable(true);
    m_accountBox->setFont(font20);
    m_accountBox->lineEdit()->setPlaceholderText(tr("name@example.com"));
    auto accountHolder = std::make_shared<canvas::SimpleCanvasEx>();
    accountHolder->setBackgroundImage(175, QRect(0, 0, 0, 0));
    content->addItem(canvas::LayoutItem(accountHolder, 0, {259, 47, 69, 19, 0, 0}));
    accountHolder->setSubWidget(m_accountBox, QSize(249, 35));
    m_accountBox->show();

    m_passwordEdit = new canvas::EditCanvas;
    m_passwordEdit->setPlaceholderText(QString::fromUtf8("密码"));
    m_passwordEdit->setId(kPasswordEditId);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setFont(font20);
    addParamEdit(m_passwordEdit);
    auto passwordHolder = std::make_shared<canvas::SimpleCanvasEx>();
    passwordHolder->setBackgroundImage(175, QRect(0, 0, 0, 0));
    content->addItem(canvas::LayoutItem(passwordHolder, 0, {259, 47, 69, 73, 0, 0}));
    passwordHolder->setSubWidget(m_passwordEdit, QSize(248, 35));
    m_passwordEdit->show();

    const int centred = canvas::button::Button::kDefaultTextFlags;
    m_settingButton = textButton(182, QString::fromUtf8("设置"), 20, centred);
    root->addItem(canvas::LayoutItem(m_settingButton, 0, {110, 42, 18, 240, 0, 0}));
    connect(m_settingButton.get(), &canvas::button::Button::sigClicked, this, &LoginView::slotSetting);
    m_updateButton = textButton(182, QString::fromUtf8("升级"), 20, centred);
    root->addItem(canvas::LayoutItem(m_updateButton, 0, {110, 42, 139, 240, 0, 0}));
    connect(m_updateButton.get(), &canvas::button::Button::sigClicked, this, &LoginView::slotUpdate);
    m_loginButton = textButton(156, QString::fromUtf8("登录"), 20, centred);
    root->addItem(canvas::LayoutItem(m_loginButton, 0, {110, 42, 312, 240, 0, 0}));
    connect(m_loginButton.get(), &canvas::button::Button::sigClicked, this, &LoginView::slotLogin);

    // The id is more than a label: loadSaveChecks() uses it as the key under which the tick is
    // read and saved, so changing an id loses the saved choice.
    auto makeCheck = [&](const char *text, int id, int left) {
        auto check = std::make_shared<canvas::button::CheckButton>(163, 174, -1);
        check->setId(id);
        check->setText(QString::fromUtf8(text), false);
        check->setFontId(19);
        check->setStretch(false);
        root->addItem(canvas::LayoutItem(check, 0, {110, 20, left, 177, 0, 0}));
        connect(check.get(), &canvas::button::Button::sigClicked, this, &PopView::slotCheck);
        return check;
    };
    m_rememberCheck = makeCheck("记住密码", kRememberId, 76);
    m_autoLoginCheck = makeCheck("自动登录", kAutoLoginId, 232);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setStyleSheet("QProgressBar{border:2px solid rgb(183,183,183); text-align:center;}"
                              "QProgressBar::chunk{background-color:rgb(105,205,245)}");
    auto progressHolder = std::make_shared<canvas::SimpleCanvasEx>();
    root->addItem(canvas::LayoutItem(progressHolder, 1, {0, 13, 76, 213, 56, 0}));
    progressHolder->setSubWidget(m_progress, QSize());

    const int leftFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    m_anonymousButton = textButton(-1, QString::fromUtf8("匿名登陆"), 19, leftFlags);
    root->addItem(canvas::LayoutItem(m_anonymousButton, 0, {92, 20, 344, 72, 0, 0}));
    connect(m_anonymousButton.get(), &canvas::button::Button::sigClicked, this,
            &LoginView::slotAnonymousLogin);
    m_newAccountButton = textButton(-1, QString::fromUtf8("注册新账号"), 21, leftFlags);
    root->addItem(canvas::LayoutItem(m_newAccountButton, 0, {92, 20, 344, 105, 0, 0}));
    connect(m_newAccountButton.get(), &canvas::button::Button::sigClicked, this, &LoginView::slotNewAccount);
    m_findPassButton = textButton(-1, QString::fromUtf8("找回密码"), 21, leftFlags);
    root->addItem(canvas::LayoutItem(m_findPassButton, 0, {92, 20, 344, 138, 0, 0}));
    connect(m_findPassButton.get(), &canvas::button::Button::sigClicked, this, &LoginView::slotFindPass);
}

// Returns at once; the login starts when the event loop runs, so it can be asked before exec().
// The timer is bound to this dialog and dies with it. The countdown is stopped first, or it could
// follow with a login of its own in the user's name.
void LoginView::loginLater(LoginBy by)
{
    QTimer::singleShot(3, this, [this, by] {
        stopCountdown();
        login(by);
    });
}

// With load true it fills the account box and sets the ticks from LoginManager; with false it
// hands the ticks back. The false direction does not save by itself: login() calls save() right
// after it.
void LoginView::loadSaveChecks(bool load)
{
    if (load)
        fillUsers();
    canvas::manager::LoginManager &logins = canvas::manager::LoginManager::getInstance();
    for (const auto &check : {m_rememberCheck, m_autoLoginCheck}) {
        if (load) {
            // No saved value counts as ticked, so both ticks start on for a first run. A saved "0"
            // clears the tick, and so does text that is not a number, since toInt() gives 0 for
            // it.
            QString value = logins.value(check->id());
            if (value.isEmpty())
                value = "1";
            check->setChecked(value.toInt() != 0, true);
        } else {
            logins.setValue(check->id(), check->isChecked() ? "1" : "0");
        }
    }
}

// Starts from the anonymous account and lets each checked, non-anonymous user replace it, so the
// last one in the list wins: with a checked, b unchecked and c checked, the box shows c. An empty
// list leaves the anonymous account.
void LoginView::fillUsers()
{
    QString defaultAccount = makeAnonymousAccount();
    // clear() and addItem() can change the edit text, and each change would run
    // slotUserComboChanged(). The signals stay blocked until the final text is set, and the slot
    // is then called once by hand.
    m_accountBox->blockSignals(true);
    m_accountBox->clear();
    for (int i = 0; i < m_users.size(); ++i) {
        m_accountBox->addItem(toDisplayUser(m_users[i].name), i);
        if (m_users[i].checked == 1 && !m_users[i].name.startsWith(QLatin1String(kAnonymous)))
            defaultAccount = m_users[i].name;
    }
    m_accountBox->setEditText(toDisplayUser(defaultAccount));
    m_accountBox->blockSignals(false);
    slotUserComboChanged(toDisplayUser(defaultAccount));
}

// Clears the password first, so one kept for the previous name never stays beside a new name. A
// stored password is filled in only on an exact match of the name; if two entries share a name,
// the later one wins.
void LoginView::slotUserComboChanged(const QString &text)
{
    m_passwordEdit->clear();
    for (const manager::LoginUserInfo &user : m_users) {
        if (user.name == text)
            m_passwordEdit->setText(user.password);
    }
    // Comes after the search so that the configured anonymous password replaces whatever a stored
    // entry gave.
    if (toDisplayUser(text) == QLatin1String(kAnonymous))
        m_passwordEdit->setText(anonymousPassword());
    if (m_accountBox->currentText().isEmpty())
        m_passwordEdit->clear();
}

void LoginView::setStatusText(const QString &text)
{
    m_titleBar->setText(QString::fromUtf8("快速登录-") + text, 1, 0, kLeftCentred);
    m_titleBar->update();
}

// Returns the title as shown, with the prefix that setStatusText() puts before the text, or an
// empty string when the title has no lines.
QString LoginView::statusText() const
{
    return m_titleBar->lines().empty() ? QString() : m_titleBar->lines().front().text;
}

// Looks at three controls only; enableControls() switches them together with the rest, so they
// stand for all of them.
bool LoginView::controlsEnabled() const
{
    return m_loginButton->isEnabled() && m_accountBox->isEnabled() && m_passwordEdit->isEnabled();
}

// Each way out of login() that does not start a login must call this with true again, directly or
// through refuseAccountName(), or the dialog stays locked.
void LoginView::enableControls(bool enabled)
{
    for (const auto &button : {m_loginButton, m_settingButton, m_updateButton, m_newAccountButton,
                               m_findPassButton, m_anonymousButton})
        button->setEnabled(enabled);
    m_rememberCheck->setEnabled(enabled);
    m_autoLoginCheck->setEnabled(enabled);
    m_passwordEdit->setEnabled(enabled);
    m_accountBox->setEnabled(enabled);
    widgetCanvas()->canvas()->update();
}

// Sets the proxy for the whole application, not just for the login. Type 6 means SOCKS5 and 7
// means HTTP; another type, or the proxy switched off, gives no proxy.
void LoginView::applyProxy(const manager::ProxyInfo &proxy)
{
    QNetworkProxy::ProxyType type = QNetworkProxy::NoProxy;
    if (proxy.useProxy && proxy.type == 6)
        type = QNetworkProxy::Socks5Proxy;
    else if (proxy.useProxy && proxy.type == 7)
        type = QNetworkProxy::HttpProxy;
    bool ok = false;
    // Text that is not a number from 0 to 65535 fails to convert: "1080" gives 1080, while "70000"
    // or an empty field gives port 0.
    const quint16 port = proxy.port.toUShort(&ok);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(type, proxy.addr, ok ? port : 0, proxy.user, proxy.password));
}

// A name taken here is held until drop(), when the login is refused, ends or is withdrawn, or
// until keep(), when it works. Each new way out of a login needs one of the two.
bool LoginView::guardAccount(const QString &account)
{
    // Held beside the working account's until the login works.
    return AccountGuard::instance().tryName(QString::fromLatin1(kGuardPrefix) + account);
}

void LoginView::login(LoginBy by)
{
    // One login at a time. The keypad Enter, the countdown or a login asked
    // later reach here while this dialog's own login runs, or while its box
    // below is open; a second start would hide the first one's end from it.
    if (loginTaken())
        return;
    // Put back on every return. It covers the time before m_loginRunning is set, including the
    // event loop of the message box below, in which key presses still arrive.
    const QScopedValueRollback<bool> inLogin(m_inLogin, true);
    // The user's ticks hold whichever way the user logs in; the next dialog
    // (the reconnect box's among them) starts from them.
    if (by == LoginBy::User) {
        loadSaveChecks(false);
        canvas::manager::LoginManager::getInstance().save();
    }
    m_progress->setValue(m_progress->minimum());
    m_progress->show();
    enableControls(false);

    // The guard comes before the logout: a refused second login of an
    // account must not cut the connection that works.
    const QString account = toLoginAccount(m_accountBox->currentText());
    // A name no user can have changes nothing: the working session and its
    // guard stay.
    if (!manager::UserContext::isValidAccountName(account)) {
        refuseAccountName();
        return;
    }
    if (!guardAccount(account)) {
        // The QPointer turns null if the box is destroyed while exec() runs, and deleting a null
        // pointer does nothing, so the box is not deleted twice.
        QPointer<canvas::popview::MessageBoxView> box = new canvas::popview::MessageBoxView(
            this,
            toDisplayUser(m_accountBox->currentText()) + QString::fromUtf8(" 已经登陆, 请换个帐号登陆."));
        box->setButtons(canvas::popview::MessageBoxView::ButtonOk
                        | canvas::popview::MessageBoxView::ClickableText);
        box->createUi();
        box->exec();
        delete box.data();
        enableControls(true);
        return;
    }

    manager::Manager *services = manager::Manager::instance();
    if (services->quoteDataMgr()->isWorking() == 1)
        sendLogin(this, pubdef::LOGIN_DISCONNECT);

    // Set before the login is started, so that its connections go through the proxy. m_proxy may
    // have been changed in the settings pop-up since the last attempt.
    applyProxy(m_proxy);
    // On trial until the server accepts it: a refused or withdrawn login
    // leaves the previous user's context, pages and sectors as they were.
    if (!services->userContext()->tryUser(account, m_passwordEdit->text())) {
        // The guard was taken above for this account, and refuseAccountName() does not release it,
        // so it has to be dropped here.
        AccountGuard::instance().drop();
        refuseAccountName();
        return;
    }
    setStatusText(tr("正在选择服务器..."));
    // These flags are set before the start message because the login can end inside that call.
    // recvMsg() then clears m_loginRunning; setting it afterwards would leave it true, and
    // loginTaken() would refuse every later login.
    m_loginAsked = true;
    m_loginRunning = true;
    m_loginBy = by;
    // Known before the start: with no server to try, the login ends inside
    // its own start.
    m_loginSerial = sendLogin(this, pubdef::LOGIN_SERIAL);
    sendLogin(this, pubdef::LOGIN_START, m_loginSerial);
}

// Runs when the login works, long after login() returned, so it relies on m_loginBy from that time
// and on the account box, which was disabled meanwhile. For a user's login the typed password is
// kept if the tick is set, and an empty one is stored if not.
void LoginView::rememberAccount()
{
    canvas::manager::LoginManager &logins = canvas::manager::LoginManager::getInstance();
    const QString account = m_accountBox->currentText();
    // A login the program made for the user keeps the password the account
    // had kept, or none: a password the user did not choose to keep (one
    // held only in the session's memory) never reaches the disk, whatever
    // the ticks were left at.
    QString password;
    if (m_loginBy == LoginBy::Program)
        password = logins.storedPassword(account);
    else if (m_rememberCheck->isChecked())
        password = m_passwordEdit->text();
    logins.addAccount(account, password);
}

// Three flags, for three stretches of time: m_inLogin while login() is on the stack,
// m_loginRunning until the server's answer, m_accepted from then until the dialog is gone.
bool LoginView::loginTaken() const
{
    return m_loginRunning || m_inLogin || m_accepted;
}

void LoginView::refuseAccountName()
{
    setStatusText(tr("帐号名无效，请重新输入"));
    m_progress->setValue(m_progress->minimum());
    enableControls(true);
}

void LoginView::slotLogin(int)
{
    slotLineEditReturned();
}

// The common way in for the login button, Return, the keypad Enter and the anonymous link. The
// countdown is stopped first so that it cannot fire during the login.
void LoginView::slotLineEditReturned()
{
    stopCountdown();
    login(LoginBy::User);
}

void LoginView::slotAnonymousLogin(int)
{
    // Not over the account of a login under way.
    if (loginTaken())
        return;
    // A change of the text runs slotUserComboChanged(), which fills in the anonymous password
    // before the login on the next line reads it.
    m_accountBox->setEditText(QString::fromLatin1(kAnonymous));
    slotLineEditReturned();
}

void LoginView::slotSetting(int)
{
    // The pop-up edits m_proxy in place through this pointer, which stays valid because exec()
    // returns before the dialog goes on. The change applies from the next login() and reaches the
    // configuration only when that login works.
    QPointer<LoginSetting> setting = new LoginSetting(&m_proxy, nullptr);
    connect(setting.data(), &PopView::sigFocusChild, widgetCanvas(), &canvas::WidgetCanvas::slotFocusChild);
    setting->dimParent();
    QRect rect(QCursor::pos(), LoginSetting::defaultSize());
    utils::moveRectInside(QRect(mapToGlobal(QPoint(0, 0)), size()), rect);
    setting->setGeometry(rect);
    setting->exec();
    delete setting.data();
}

void LoginView::slotUpdate(int)
{
    startUpdater("true", this);
}

// Only asks for the page's address; the page opens when the answer reaches slotHttpContent(). The
// number passed is all that sets this request apart from slotFindPass().
void LoginView::slotNewAccount(int)
{
    ServiceReplyRelay::instance().request(makeParamsUrl(5), this);
}

void LoginView::slotFindPass(int)
{
    ServiceReplyRelay::instance().request(makeParamsUrl(6), this);
}

void LoginView::recvHttpData(QUrl url, QString body)
{
    emit sigHttpContent(url, body);
}

void LoginView::recvHttpError(QUrl, int error)
{
    client2::kxlib::kStdFileLog.info(boost::format("Service page request failed, error %1%") % error);
    setStatusText(tr("网络异常，请检查本地网络"));
}

// Handles the answers to both account links. A reply whose status is not "success" is dropped
// without a message.
void LoginView::slotHttpContent(QUrl, QString body)
{
    canvas::manager::HashReply reply;
    reply.fromXml(body);
    if (reply.value("status") != "success")
        return;
    const QString callUrl = QString::fromStdString(reply.value("call-url"));
    // The service chooses the browser: open_ie=1 in the address sends the page to the system's
    // browser, and anything else opens it in a window of the program.
    if (QString::fromStdString(utils::getUrlParam(callUrl.toStdString(), "open_ie")).toInt() == 1) {
        utils::openUrlExternally(QUrl::fromUserInput(callUrl));
        return;
    }
    // The key names the window: a page whose key is already open is loaded into that window
    // instead of a second one.
    const QString key = QString::fromStdString(reply.value("call-key"));
    canvas::popview::WebView *web = canvas::popview::WebView::find(key);
    if (!web) {
        bool ok = false;
        const int hide = QString::fromStdString(reply.value("hide")).toInt(&ok);
        // The first argument is false only when the reply says "-1"; a missing field, text that is
        // not a number and any other number all give true.
        web = new canvas::popview::WebView(!ok || hide != -1, nullptr, Qt::WindowFlags(), true);
        web->registerKey(key);
    }
    // A reused window may be connected already from an earlier request. Disconnecting first keeps
    // a single connection, so the slot does not run twice per signal.
    disconnect(web, &PopView::sigFocusChild, widgetCanvas(), &canvas::WidgetCanvas::slotFocusChild);
    connect(web, &PopView::sigFocusChild, widgetCanvas(), &canvas::WidgetCanvas::slotFocusChild);
    web->setTitle(QString::fromStdString(reply.value("title")));
    web->load(callUrl, reply.sizeValue("size", QSize(800, 600)), this, 4);
}

// Cuts the connections from this dialog's signals before closing, so its listeners hear nothing of
// the end, then closes by the same slot as the close area.
void LoginView::slotCloseLogin()
{
    disconnect(this, nullptr, nullptr, nullptr);
    slotClicked(0);
}

void LoginView::stopCountdown()
{
    m_countdown.stop();
    m_atStartup = false;
    m_loginButton->setText(QString::fromUtf8("登录"), true);
}

void LoginView::setCountdownMs(int milliseconds)
{
    g_countdownMs = milliseconds;
}

// Runs on each tick. The m_atStartup test also ends countdowns that mousePressEvent() called off,
// since that handler clears the flag but leaves the timer running.
void LoginView::slotCheckAutoLogin()
{
    if (!m_atStartup) {
        m_countdown.stop();
        return;
    }
    // Whole seconds, rounded down. With 3000 ms the button shows 2 after the first tick and 1 from
    // 1001 ms on; at 2001 ms the 999 ms left give 0 and the countdown ends.
    const qint64 remaining = (g_countdownMs - m_countdownClock.elapsed()) / 1000;
    if (remaining <= 0) {
        slotAutoLogin();
        return;
    }
    m_loginButton->setText(QString::fromUtf8("  登录(%1)").arg(remaining), true);
}

// The flag is read into run before it is cleared, so the login happens at most once per start-up,
// and not at all after the user has stopped the countdown. Without the auto-login tick the
// countdown just ends.
void LoginView::slotAutoLogin()
{
    m_countdown.stop();
    m_loginButton->setText(QString::fromUtf8("登录"), true);
    const bool run = m_atStartup && m_autoLoginCheck->isChecked();
    m_atStartup = false;
    if (run)
        login(LoginBy::User);
}

// Qt::Key_Enter is the keypad key; the main Return key arrives through the password edit's
// returnPressed instead.
void LoginView::slotPreKeyDown(uint key, QString, uint, bool &handled)
{
    if (key == Qt::Key_Enter) {
        slotLineEditReturned();
        handled = true;
    }
}

void LoginView::slotMousePress(QMouseEvent *, bool &)
{
    stopCountdown();
}

void LoginView::mousePressEvent(QMouseEvent *event)
{
    m_atStartup = false;
    m_loginButton->setText(QString::fromUtf8("登录"), true);
    PopView::mousePressEvent(event);
}

// Accepted is left out because accept() also comes through here, and that login must stay. Esc and
// the close area end a login that is still on its way.
void LoginView::done(int result)
{
    // A login waiting for the old session's logout would otherwise run
    // later, with no dialog left to show how it went.
    if (result != Accepted && m_loginAsked) {
        // Cleared before the cancel message goes out, so a state that arrives during that call is
        // taken as foreign, and a second done() does not withdraw the login again.
        m_loginAsked = false;
        m_loginRunning = false;
        sendLogin(this, pubdef::LOGIN_CANCEL, m_loginSerial);
        AccountGuard::instance().drop();
    }
    PopView::done(result);
}

// Returns false on every path. Once m_accepted is set, quote messages are ignored, so a later
// state cannot change a dialog that is waiting to be released.
bool LoginView::recvMsg(pubdef::MsgCenterBaseData *msg)
{
    if (msg->id == pubdef::MSG_USERCONFIG) {
        if (msg->secondId == pubdef::USERCONFIG_INSTALLED)
            setStatusText(msg->text);
        return false;
    }
    if (msg->id != pubdef::MSG_QUOTE || m_accepted)
        return false;
    if (!m_loginAsked || msg->wParam != m_loginSerial) {
        // Another login's state: the session this dialog was opened over
        // reconnecting or ending. Told while this dialog's own login does
        // not run, never acted on: only its own login closes it.
        if (!m_loginRunning && !msg->text.isEmpty())
            setStatusText(msg->text);
        return false;
    }
    switch (msg->secondId) {
    case pubdef::QUOTE_WORKING: {
        manager::KxConfigProxy *proxy = manager::Manager::instance()->configRegistry()->proxy();
        proxy->setProxyInfo(m_proxy);
        // Not written now (a full disk), it is at the next save, or told.
        canvas::manager::LoginManager::getInstance().saveSettings(
            proxy, canvas::manager::LoginManager::kProxyWhat, QStringLiteral("users/proxy.xml"));
        m_progress->setValue(m_progress->maximum());
        // Set before the steps below, so that no message or key press they let through can start
        // another login or run this case twice.
        m_accepted = true;
        m_loginRunning = false;
        // The login works and its user is kept: the pages and sectors in
        // memory become this account's now, while nothing can change them
        // (what the previous user changed goes to the previous user's
        // file), and so does the one-login guard.
        canvas::manager::UserConfManager::getInstance();
        AccountGuard::instance().keep();
        rememberAccount();
        emit sigChangeUser();
        // Only queued here, because accept() and the rest of this call still work on the dialog.
        canvas::releaseLater(this);
        accept();
        break;
    }
    // The dialog stays open with the reason in its title, and the controls come back so the user
    // can try again.
    case pubdef::QUOTE_LOGGED_OUT:
        // The user before is back already; so is the guard.
        AccountGuard::instance().drop();
        m_loginRunning = false;
        setStatusText(msg->text);
        m_progress->setValue(m_progress->minimum());
        enableControls(true);
        break;
    default:
        if (msg->text == QString::fromUtf8(pubdef::kTextConnecting))
            enableControls(false);
        setStatusText(msg->text);
        // Each state covers half of the way left, since the number of states is not known: 0, 50,
        // 75, 87, 93, 96, 98, 99. Integer division stops it there, so 100 is shown only when the
        // login works.
        m_progress->setValue(m_progress->value() + (m_progress->maximum() - m_progress->value()) / 2);
        break;
    }
    return false;
}

} // namespace loginview
} // namespace view
} // namespace ui
