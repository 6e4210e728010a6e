#include "ui/view/loginview/LoginView.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "LoginDialogs.h"
#include "LoginServices.h"
#include "canvas/EditCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/LoginManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPageFile.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/ImageManager.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "kxlib/GbkCodec.h"
#include "peers/PeerCodec.h"
#include "platform/LocalServerGuard.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"

namespace {

using kxtest::LoginRecorder;
using kxtest::openDialog;
using ui::manager::Manager;
using ui::view::loginview::LoginView;
namespace pubdef = ui::pubdef;

class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(kxtest::LoginServices::instance().start()); }
    // The services' threads end before the application object goes.
    void TearDown() override
    {
        Manager::release();
        // The skin's pictures go while the application object still exists.
        canvas::manager::ImageManager::instance().clear();
        kxtest::LoginServices::destroy();
    }
};
const testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new Environment);

QString statusLine(const QString &text)
{
    return QString::fromUtf8("快速登录-") + QString::fromUtf8(text.toUtf8());
}

QString savedPassword(const QString &account)
{
    for (const ui::manager::LoginUserInfo &user :
         Manager::instance()->configRegistry()->loginList()->getUsers()) {
        if (user.name == account)
            return user.password;
    }
    return "<none>";
}

// Runs the dialog, the test's own modal run; one its test has not ended
// within the one bound for an event is finished with timedOut, so that a
// test never hangs in it.
int execWithin(LoginView *view, int timedOut)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, view, [view, timedOut] { view->done(timedOut); });
    guard.start(kxtest::kEventTimeoutMs);
    const kxtest::ModalGuard::Expected modal(LoginView::staticMetaObject, 1);
    return view->exec();
}

// While it lives, closes the next modal dialog of the given type as soon as
// it runs, keeping its title; that dialog is the test's (ModalGuard), any
// other fails the test.
template<typename Dialog> class NextModalCloser
{
public:
    NextModalCloser(QString *seen, int result)
        : m_expected(Dialog::staticMetaObject, 1)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, seen, result] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (seen)
                *seen = dialog->windowTitle() + "|" + QString::number(dialog->isVisible());
            m_timer.stop();
            dialog->done(result);
        });
        m_timer.start(10);
    }
    NextModalCloser(const NextModalCloser &) = delete;
    NextModalCloser &operator=(const NextModalCloser &) = delete;

private:
    const kxtest::ModalGuard::Expected m_expected;
    QTimer m_timer;
};

TEST(LoginView, AcceptedLoginsReachWorkingAndStoreTheAccount)
{
    const struct
    {
        const char *account;
        const char *password;
        bool remember;
        const char *stored; // the password kept in the login list
    } cases[] = {
        {"anonymous", nullptr, true, nullptr},
        {"trader", "secret", true, "secret"},
        {"trader", "secret", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        const QString password = c.password ? QString::fromUtf8(c.password) : LoginView::anonymousPassword();
        QPointer<LoginView> view = openDialog(QString::fromUtf8(c.account), password, c.remember);
        EXPECT_EQ(view->passwordEdit()->text(), password);
        QSignalSpy changed(view.data(), &LoginView::sigChangeUser);
        view->loginLater();
        EXPECT_EQ(execWithin(view, 0), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);
        const QString account = QString::fromUtf8(c.account);
        if (c.stored)
            EXPECT_EQ(savedPassword(account), QString::fromUtf8(c.stored));
        EXPECT_EQ(Manager::instance()->userContext()->getUserName(), LoginView::toLoginAccount(account));
        // The accepted dialog goes by itself.
        ASSERT_TRUE(kxtest::waitUntil([&view] { return view.isNull(); }));
    }
}

// The login the program makes for the user (the reconnect box's, with the
// password the session holds) leaves the password kept for the account as
// it was, whatever the check shows: none stays none, a kept one stays.
TEST(LoginView, TheProgramsLoginKeepsThePasswordTheAccountHadKept)
{
    const struct
    {
        const char *kept; // trader's password in the login list before
        bool remember;
    } cases[] = {
        {"", true},
        {"secret", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kept);
        canvas::manager::LoginManager::getInstance().addAccount("trader", QString::fromUtf8(c.kept));
        QPointer<LoginView> view = openDialog("trader", "secret", c.remember);
        view->loginLater(LoginView::LoginBy::Program);
        EXPECT_EQ(execWithin(view, 0), 1);
        EXPECT_EQ(Manager::instance()->userContext()->getUserName(), "trader");
        EXPECT_EQ(savedPassword("trader"), QString::fromUtf8(c.kept));
        ASSERT_TRUE(kxtest::waitUntil([&view] { return view.isNull(); }));
    }
}

TEST(LoginView, AnAccountLoggedInElsewhereHereIsRefusedBeforeAnythingIsSent)
{
    platform::LocalServerGuard other;
    ASSERT_TRUE(other.listen("kxclientguarded"));
    LoginRecorder recorder;
    QPointer<LoginView> view = openDialog("guarded", "pw", true);
    view->show();
    QString seen;
    const NextModalCloser<canvas::popview::MessageBoxView> closer(&seen, 1);
    view->slotLogin(0);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_EQ(recorder.count(pubdef::LOGIN_DISCONNECT), 0);
    EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 0);
    EXPECT_TRUE(view->controlsEnabled());
    view->slotCloseLogin();
}

TEST(LoginView, AnAccountTheUserContextRefusesIsReported)
{
    QPointer<LoginView> view = openDialog("../escape", "pw", true);
    view->show();
    LoginRecorder recorder;
    view->slotLogin(0);
    EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 0);
    EXPECT_TRUE(view->statusText().startsWith(QString::fromUtf8("快速登录-")));
    EXPECT_NE(view->statusText(), QString::fromUtf8("快速登录-"));
    EXPECT_TRUE(view->controlsEnabled());
    view->slotCloseLogin();
}

TEST(LoginView, TheStartupCountdownLogsInUnlessAPressCancelsIt)
{
    {
        // A countdown of a tenth of a second, pressed before the event loop
        // ran: had it gone on, its tick that finds the span over would fire
        // before a timer of the span and two ticks started after the press.
        struct CountdownRestorer
        {
            ~CountdownRestorer() { LoginView::setCountdownMs(LoginView::kCountdownMs); }
        } restorer;
        LoginView::setCountdownMs(100);
        LoginView view(true, nullptr);
        view.autoLoginCheck()->setChecked(true, false);
        view.show();
        ASSERT_TRUE(view.isCountingDown());
        bool handled = false;
        view.slotMousePress(nullptr, handled);
        EXPECT_FALSE(view.isCountingDown());
        EXPECT_EQ(view.loginButton()->text(), QString::fromUtf8("登录"));
        LoginRecorder recorder;
        EXPECT_TRUE(kxtest::runTimersDueWithin(100 + 2 * LoginView::kCountdownTickMs));
        EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 0);
    }
    QPointer<LoginView> view = new LoginView(true, nullptr);
    view->accountBox()->setEditText("anonymous");
    view->autoLoginCheck()->setChecked(true, false);
    std::vector<QString> texts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (view && (texts.empty() || texts.back() != view->loginButton()->text()))
            texts.push_back(view->loginButton()->text());
    });
    watch.start(5);
    EXPECT_EQ(execWithin(view, 0), 1);
    watch.stop();
    const std::vector<QString> expected = {QString::fromUtf8("登录"), QString::fromUtf8("  登录(2)"),
                                           QString::fromUtf8("  登录(1)"), QString::fromUtf8("登录")};
    EXPECT_EQ(texts, expected);
}

// Opened again over a working session, as the pages open it: Esc, typed
// where the dialog's keys arrive, closes it unaccepted and the session goes
// on untouched.
TEST(LoginView, EscClosesTheDialogOverAWorkingSessionWithoutALogin)
{
    QPointer<LoginView> first = openDialog("trader", "secret", true);
    first->loginLater();
    ASSERT_EQ(execWithin(first, 7), 1);
    ASSERT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);

    LoginRecorder recorder;
    QPointer<LoginView> view = openDialog("trader", "secret", true);
    bool typed = false;
    QTimer::singleShot(50, view.data(), [&] {
        QWidget *target = QApplication::focusWidget();
        if (!target || !view->isAncestorOf(target)) {
            // The user clicks into the password first.
            view->passwordEdit()->setFocus();
            target = view->passwordEdit();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        typed = true;
    });
    EXPECT_EQ(execWithin(view, 7), 0);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(recorder.secondIds.empty());
    EXPECT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);
    // Run by the test, it stays the test's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->isVisible());
    delete view.data();
}

// Opens URLs handed to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};

TEST(LoginView, ServicePagesFollowTheReplyOfGetParams)
{
    kxpeer::HttpPeer &web = kxtest::LoginServices::instance().web();
    canvas::popview::WebAllowList allow;
    allow.addOrigin(web.url("/").toString());
    canvas::popview::WebAllowList::setShared(allow);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");

    const QByteArray pageUrl = web.url("/pages/register").toString().toUtf8();
    kxpeer::HttpPeer::Answer answer;
    answer.body = "<root><hash><status>success</status><call-url>" + pageUrl
        + "</call-url><call-key>reg</call-key><title>注册</title><hide>0</hide>"
          "<size>640,480</size></hash></root>";
    web.setAnswer("/soft/new/get_params", answer);

    QPointer<LoginView> view = openDialog("Trader", "secret", true);
    // The page runs modally once it has loaded.
    const NextModalCloser<canvas::popview::WebView> closer(nullptr, 0);
    view->slotNewAccount(0);
    ASSERT_TRUE(kxtest::waitUntil([] { return canvas::popview::WebView::find("reg") != nullptr; }));
    canvas::popview::WebView *page = canvas::popview::WebView::find("reg");
    EXPECT_TRUE(page->isKeyed());
    EXPECT_EQ(page->title(), QString::fromUtf8("注册"));
    QUrlQuery query;
    for (const kxpeer::HttpPeer::Request &request : web.requests()) {
        if (request.path.startsWith("/soft/new/get_params?"))
            query = QUrlQuery(QUrl(QString::fromUtf8(request.path)));
    }
    EXPECT_EQ(query.queryItemValue("login_account"), "trader");
    EXPECT_EQ(query.queryItemValue("call_url"), "5");
    const QByteArray sha1
        = QCryptographicHash::hash(("Trader" + LoginView::serviceSalt()).toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .toUpper();
    EXPECT_EQ(query.queryItemValue("sha1"), QString::fromLatin1(sha1));
    EXPECT_EQ(query.queryItemValue("result_format"), "xml");

    // open_ie=1 goes to the desktop's browser; the answer for a lost
    // password is another URL, as the HTTP manager keeps each URL's answer.
    answer.body = "<root><hash><status>success</status><call-url>" + pageUrl
        + "?open_ie=1</call-url><call-key>pw</call-key></hash></root>";
    web.setAnswer("/soft/new/get_params", answer);
    view->slotFindPass(0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !catcher.urls.empty(); }));
    EXPECT_EQ(catcher.urls[0].toString().toUtf8(), pageUrl + "?open_ie=1");
    EXPECT_EQ(canvas::popview::WebView::find("pw"), nullptr);
    QDesktopServices::unsetUrlHandler("http");
    canvas::popview::WebView::remove("reg");

    // A request that fails says so in the title line.
    kxpeer::HttpPeer::Answer failure;
    failure.status = 500;
    failure.reason = "Internal Server Error";
    web.setAnswer("/soft/new/get_params", failure);
    view->accountBox()->setEditText("other");
    view->slotNewAccount(0);
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return view->statusText() == QString::fromUtf8("快速登录-网络异常，请检查本地网络"); }));
    view->slotCloseLogin();
}

TEST(LoginView, AnAnswerForADialogThatIsGoneReachesNobody)
{
    kxpeer::HttpPeer &web = kxtest::LoginServices::instance().web();
    kxpeer::HttpPeer::Answer answer;
    answer.delayMs = 300;
    answer.body = "<root><hash><status>success</status><call-url>"
        + web.url("/pages/late").toString().toUtf8() + "</call-url><call-key>late</call-key></hash></root>";
    web.setAnswer("/soft/new/get_params", answer);
    QPointer<LoginView> view = openDialog("late", "pw", true);
    view->slotNewAccount(0);
    delete view.data();
    kxtest::waitUntil([] { return false; }, 800);
    EXPECT_EQ(canvas::popview::WebView::find("late"), nullptr);
}

// Logs in as the account through a dialog, as a page opens it.
void logInAs(const char *account, const char *password)
{
    QPointer<LoginView> view = openDialog(QString::fromUtf8(account), QString::fromUtf8(password), false);
    view->loginLater();
    ASSERT_EQ(execWithin(view, 0), 1);
    ASSERT_TRUE(kxtest::waitUntil([&view] { return view.isNull(); }));
}

// A name no user can have, typed while another account works: refused
// before anything is sent, and the working account keeps its session and
// its one-login guard.
TEST(LoginView, AnInvalidNameInAReloginChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(logInAs("trader", "secret"));
    ASSERT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);
    ASSERT_TRUE(platform::isLocalServerRunning("kxclienttrader"));
    for (const char *name : {"a/b", "..", "a\nb"}) {
        SCOPED_TRACE(name);
        LoginRecorder recorder;
        kxtest::CommanderLogins logins;
        QPointer<LoginView> view = openDialog(QString::fromUtf8(name), "pw", true);
        view->show();
        view->slotLogin(0);
        EXPECT_EQ(view->statusText(), statusLine(QString::fromUtf8("帐号名无效，请重新输入")));
        EXPECT_TRUE(view->controlsEnabled());
        EXPECT_EQ(recorder.count(pubdef::LOGIN_DISCONNECT), 0);
        EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 0);
        view->slotCloseLogin();
        delete view.data();
        // Nothing reaches the connection, neither then nor from what the
        // dialog left posted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(logins.count, 0);
        EXPECT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), 1);
        EXPECT_EQ(Manager::instance()->userContext()->getUserName(), "trader");
        EXPECT_TRUE(platform::isLocalServerRunning("kxclienttrader"));
    }
}

// A click where the screen shows that point of the window, on the widget
// under it.
void clickAt(QWidget *window, const QPoint &global)
{
    QWidget *target = window->childAt(window->mapFromGlobal(global));
    if (!target)
        target = window;
    const QPoint at = target->mapFromGlobal(global);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// Esc typed where the dialog's keys arrive.
void typeEscape(LoginView *view)
{
    QWidget *target = QApplication::focusWidget();
    // Nothing inside holds the focus: the key goes to the window.
    if (!target || (target != view && !view->isAncestorOf(target)))
        target = view;
    QTest::keyClick(target, Qt::Key_Escape);
}

// The logins the local market received for the account (as sent, in upper
// case).
int loginsReceivedFor(const QByteArray &account)
{
    int count = 0;
    for (const kxpeer::QuotePeer::Request &request :
         kxtest::LoginServices::instance().market().quote().requestsOfType(0x0001)) {
        kxpeer::PeerReader reader(request.plain);
        QByteArray user;
        count += request.decoded && reader.text(user) && user == account ? 1 : 0;
    }
    return count;
}

// 登录 pressed for another account over a working session, and the dialog
// closed at once, by Esc where its keys arrive or by its close area: the
// login that waits for the logout never runs, not even once the fallback has
// passed; the session stays logged out.
TEST(LoginView, ClosingTheDialogWithdrawsTheLoginWaitingForTheLogout)
{
    auto *quotes = dynamic_cast<ui::manager::KxQuoteDataMgrImp *>(Manager::instance()->quoteDataMgr());
    ASSERT_TRUE(quotes);
    // The fallback short, and back to its default for the tests after.
    struct FallbackRestorer
    {
        ui::manager::KxQuoteDataMgrImp *quotes;
        ~FallbackRestorer() { quotes->setLogoutWaitMs(ui::manager::KxQuoteDataMgrImp::kLogoutWaitMs); }
    } restorer {quotes};
    quotes->setLogoutWaitMs(300);
    const QByteArray other = LoginView::makeAnonymousAccount().toUpper().toLatin1();
    const struct
    {
        const char *how;
        std::function<void(LoginView *)> close;
    } closes[] = {
        {"Esc", typeEscape},
        {"the close area",
         [](LoginView *view) { clickAt(view, view->mapToGlobal(QPoint(view->width() - 13, 12))); }},
    };
    for (const auto &c : closes) {
        SCOPED_TRACE(c.how);
        ASSERT_NO_FATAL_FAILURE(logInAs("trader", "secret"));
        const int before = loginsReceivedFor(other);

        kxtest::CommanderLogins logins;
        QPointer<LoginView> view = openDialog("anonymous", LoginView::anonymousPassword(), false);
        bool closed = false;
        QTimer::singleShot(50, view.data(), [&] {
            clickAt(view, view->loginButton()->globalRect().center());
            EXPECT_TRUE(quotes->isLoggingOut());
            c.close(view);
            closed = true;
        });
        EXPECT_EQ(execWithin(view, 7), 0);
        EXPECT_TRUE(closed);

        // The logout ends, at the latest with the fallback; the login that
        // waited for it would be handed to the connection as it ends.
        EXPECT_TRUE(kxtest::waitUntil([&] { return !quotes->isLoggingOut(); }));
        EXPECT_EQ(logins.count, 0);
        EXPECT_EQ(loginsReceivedFor(other), before);
        EXPECT_EQ(Manager::instance()->quoteDataMgr()->isWorking(), -1);
        delete view.data();
    }
}

// Return and the keypad Enter typed in the password field start one login
// each, whatever the dialog's own key handling does with the key.
TEST(LoginView, ReturnOrKeypadEnterInThePasswordStartsOneLogin)
{
    const struct
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[]
        = {{"Return", Qt::Key_Return, Qt::NoModifier}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        QPointer<LoginView> view = openDialog("trader", "wrong", true);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
        view->activateWindow();
        view->passwordEdit()->setFocus();
        LoginRecorder recorder;
        kxtest::CommanderLogins logins;
        QTest::keyClick(view->passwordEdit(), k.key, k.modifiers);
        EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 1);
        const QString refused = statusLine(QString::fromUtf8("帐号或密码错误，请重新输入"));
        EXPECT_TRUE(kxtest::waitUntil([&] { return view->statusText() == refused; }))
            << view->statusText().toStdString();
        // The one login has ended, and no other was asked meanwhile.
        EXPECT_EQ(recorder.count(pubdef::LOGIN_START), 1);
        EXPECT_EQ(logins.count, 1);
        view->slotCloseLogin();
        delete view.data();
    }
}

// A user's pages and sectors in the test's data folder, by login account.
QString userFileOf(const QString &loginAccount)
{
    return kxtest::LoginServices::instance().dataDir() + "users/" + loginAccount + "/index_user.xml";
}

// The user sectors a user file holds (the global page's "B00011").
std::string storedSectors(const QString &file)
{
    std::map<int, canvas::manager::UserPage> pages;
    EXPECT_TRUE(canvas::manager::readUserPages(file, pages));
    return pages[canvas::manager::UserPage::kGlobalPage].value("B00011");
}

// A user file with those sectors and, when given, a value of menu 7 on
// page 102.
void storeUserFile(const QString &file, const std::string &sectors, int pageMenuValue = -1)
{
    using canvas::manager::UserPage;
    std::map<int, UserPage> pages;
    pages[UserPage::kGlobalPage].setBelongto(UserPage::kGlobalPage);
    pages[UserPage::kGlobalPage].setValue("B00011", sectors);
    if (pageMenuValue >= 0) {
        pages[102].setBelongto(102);
        pages[102].setMenuValue(7, pageMenuValue);
    }
    ASSERT_TRUE(canvas::manager::writeUserPages(file, pages));
}

// 登录 pressed for another account over a working session: the sectors in
// memory stay the previous account's until the login works, then are the
// new account's at once, before anything can be changed, and what the new
// account makes goes to its own file, never to the previous account's.
TEST(LoginView, ALoginForAnotherAccountBringsItsOwnSectorsOnceItWorks)
{
    using canvas::manager::SectorManager;
    using canvas::manager::UserConfManager;
    using canvas::manager::UserPage;
    const struct User
    {
        QString account;
        QString password;
        std::string stored;
        std::vector<std::string> names;
    } trader {"trader", "secret", "M00001%交易者的%2%%SH%600000~S_SELF%最近浏览%2%%SH%600036", {"交易者的"}},
        anonymous {"anonymous",
                   LoginView::anonymousPassword(),
                   "M00001%游客甲%2%%SZ%000001~M00002%游客乙%2%",
                   {"游客甲", "游客乙"}};
    const auto fileOf = [](const User &user) { return userFileOf(LoginView::toLoginAccount(user.account)); };
    const auto storedIn = [&](const User &user) { return storedSectors(fileOf(user)); };
    // Written while another account's file is in use, as it is read at that
    // account's login.
    const auto store = [&](const User &user) { storeUserFile(fileOf(user), user.stored); };
    const auto logIn = [](const User &user, const std::function<void()> &pressed) {
        QPointer<LoginView> view = openDialog(user.account, user.password, false);
        QTimer::singleShot(50, view.data(), [&] {
            clickAt(view, view->loginButton()->globalRect().center());
            pressed();
        });
        ASSERT_EQ(execWithin(view, 0), 1);
        ASSERT_TRUE(kxtest::waitUntil([&view] { return view.isNull(); }));
    };

    ASSERT_NO_FATAL_FAILURE(logIn(anonymous, [] {}));
    ASSERT_NO_FATAL_FAILURE(store(trader));
    ASSERT_NO_FATAL_FAILURE(logIn(trader, [] {}));
    ASSERT_NO_FATAL_FAILURE(store(anonymous));
    // The pages are built on working, and the server's tree comes.
    UserConfManager::getInstance();
    SectorManager &sectors = SectorManager::getInstance();
    sectors.setCardImages({});
    sectors.loadSectors({{"B00011", utils::utf8ToGbk("自选"), {}, {}, 1}});
    ASSERT_EQ(sectors.userSectorNames(), trader.names);

    std::vector<std::string> namesAtPress;
    ASSERT_NO_FATAL_FAILURE(logIn(anonymous, [&] { namesAtPress = sectors.userSectorNames(); }));
    EXPECT_EQ(namesAtPress, trader.names);
    // Nothing but the login asked the configuration since.
    EXPECT_EQ(sectors.userSectorNames(), anonymous.names);
    EXPECT_EQ(storedIn(trader), trader.stored);

    // What the new account makes, written as a change is.
    ASSERT_TRUE(sectors.saveSector("M00003", "好名", {{"SH", "600000"}}, false));
    ASSERT_TRUE(UserConfManager::getInstance().saveFile());
    EXPECT_EQ(storedIn(anonymous), anonymous.stored + "~M00003%好名%2%%SH%600000");
    EXPECT_EQ(storedIn(trader), trader.stored);
}

// 登录 pressed for another account over a working session, and that login
// does not work: withdrawn by Esc at once, or refused for a wrong password
// and then closed. The user, the pages and the sectors in memory stay the
// first account's throughout, the other account's file is left alone, and a
// sector made afterwards goes to the first account's file. The first
// account's session stays logged out.
TEST(LoginView, ALoginForAnotherAccountThatDoesNotWorkLeavesTheFirstAccountsPagesAndSectors)
{
    using canvas::manager::SectorManager;
    using canvas::manager::UserConfManager;
    using canvas::manager::UserPage;
    const struct User
    {
        QString account; // as logged in
        std::string stored;
        int menuValue; // of page 102, menu 7
        std::vector<std::string> names;
    } first {LoginView::makeAnonymousAccount(), "M00001%游客的%2%%SZ%000001", 3, {"游客的"}},
        other {"trader", "M00001%交易者甲%2%%SH%600000~M00002%交易者乙%2%", 9, {"交易者甲", "交易者乙"}};
    const auto fileOf = [](const User &user) { return userFileOf(user.account); };
    const auto storedIn = [&](const User &user) { return storedSectors(fileOf(user)); };
    // Written while the other account's file is in use.
    const auto store = [&](const User &user) { storeUserFile(fileOf(user), user.stored, user.menuValue); };
    SectorManager &sectors = SectorManager::getInstance();
    // What the program holds for the first account, the context included.
    const auto expectFirstAccounts = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Manager::instance()->userContext()->getUserName(), first.account);
        EXPECT_EQ(sectors.userSectorNames(), first.names);
        EXPECT_TRUE(sectors.stockList("M00002").empty());
        EXPECT_EQ(UserConfManager::getInstance().path(), fileOf(first));
        EXPECT_EQ(UserConfManager::getInstance().page(102).menuValue(7), first.menuValue);
        EXPECT_EQ(storedIn(other), other.stored);
    };

    const auto logInFirst = [] { logInAs("anonymous", LoginView::anonymousPassword().toUtf8().constData()); };

    ASSERT_NO_FATAL_FAILURE(logInAs("trader", "secret"));
    ASSERT_NO_FATAL_FAILURE(store(first));
    ASSERT_NO_FATAL_FAILURE(logInFirst());
    ASSERT_NO_FATAL_FAILURE(store(other));
    // The server's tree, when no earlier login brought it.
    sectors.setCardImages({});
    sectors.loadSectors({{"B00011", utils::utf8ToGbk("自选"), {}, {}, 1}});
    ASSERT_NO_FATAL_FAILURE(expectFirstAccounts("logged in"));

    const struct
    {
        const char *how;
        const char *password;
        bool refused;
    } cases[] = {{"withdrawn by Esc", "secret", false}, {"a wrong password, then Esc", "wrong", true}};
    const QString refusal = statusLine(QString::fromUtf8("帐号或密码错误，请重新输入"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        if (Manager::instance()->quoteDataMgr()->isWorking() != 1) {
            ASSERT_NO_FATAL_FAILURE(logInFirst());
        }
        QPointer<LoginView> view = openDialog(other.account, QString::fromUtf8(c.password), false);
        bool closed = false;
        QTimer::singleShot(50, view.data(), [&] {
            clickAt(view, view->loginButton()->globalRect().center());
            if (c.refused) {
                EXPECT_TRUE(kxtest::waitUntil([&] { return view->statusText() == refusal; }))
                    << view->statusText().toStdString();
                expectFirstAccounts("refused, the dialog open");
            }
            typeEscape(view);
            closed = true;
        });
        EXPECT_EQ(execWithin(view, 7), 0);
        EXPECT_TRUE(closed);
        auto *quotes = dynamic_cast<ui::manager::KxQuoteDataMgrImp *>(Manager::instance()->quoteDataMgr());
        ASSERT_TRUE(quotes);
        EXPECT_TRUE(kxtest::waitUntil([&] { return !quotes->isLoggingOut(); }));
        expectFirstAccounts("closed");
        EXPECT_EQ(quotes->isWorking(), -1);
        delete view.data();
    }

    // A sector made now, written as a change is.
    ASSERT_TRUE(sectors.saveSector("M00002", "新的", {{"SH", "600000"}}, false));
    ASSERT_TRUE(UserConfManager::getInstance().saveFile());
    EXPECT_EQ(storedIn(first), first.stored + "~M00002%新的%2%%SH%600000");
    EXPECT_EQ(storedIn(other), other.stored);
}

// Runs after every test that needs a login.
TEST(LoginView, RefusedLoginsLeaveTheDialogOpenWithTheReason)
{
    const struct
    {
        const char *account;
        const char *password;
        bool reachable;
        const char *reason;
    } cases[] = {
        {"trader", "wrong", true, "帐号或密码错误，请重新输入"},
        {"frozen", "cold", true, "帐号被冻结，请联系客服"},
        // Last: the server stays closed for the rest of the program.
        {"trader", "secret", false, "网络异常，请检查本地网络"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        if (!c.reachable)
            kxtest::LoginServices::instance().closeServer();
        QPointer<LoginView> view = openDialog(c.account, c.password, true);
        view->show();
        view->slotLogin(0);
        EXPECT_FALSE(view->controlsEnabled());
        const QString expected = statusLine(QString::fromUtf8(c.reason));
        ASSERT_TRUE(kxtest::waitUntil([&] { return view->statusText() == expected; }))
            << view->statusText().toStdString();
        EXPECT_EQ(view->progressBar()->value(), 0);
        EXPECT_TRUE(view->controlsEnabled());
        EXPECT_FALSE(view->isHidden());
        view->slotCloseLogin();
        EXPECT_TRUE(view.isNull() || view->isHidden());
        delete view.data();
    }
}

TEST(LoginView, AnAccountCannotAddQueryParametersToGetParams)
{
    QPointer<LoginView> view = new LoginView(false, nullptr);
    const QString account = QString::fromUtf8("Trader&call_url=6#x 甲");
    view->accountBox()->setEditText(account);
    const QUrl url(view->makeParamsUrl(5));
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery query(url);
    EXPECT_EQ(query.allQueryItemValues("call_url"), QStringList {"5"});
    EXPECT_EQ(query.queryItemValue("login_account", QUrl::FullyDecoded), account.toLower());
    // Signed over the account as typed.
    const QByteArray sha1
        = QCryptographicHash::hash((account + LoginView::serviceSalt()).toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .toUpper();
    EXPECT_EQ(query.queryItemValue("sha1"), QString::fromLatin1(sha1));
    delete view.data();
}

TEST(LoginView, NamesAndDefaults)
{
    const QString anonymous = LoginView::makeAnonymousAccount();
    EXPECT_TRUE(anonymous.startsWith("anonymous~"));
    EXPECT_EQ(anonymous.size(), QString("anonymous~").size() + 12);
    EXPECT_EQ(LoginView::toLoginAccount("anonymous"), anonymous);
    EXPECT_EQ(LoginView::toLoginAccount("trader"), "trader");
    EXPECT_EQ(LoginView::toDisplayUser(anonymous), "anonymous");
    EXPECT_EQ(LoginView::toDisplayUser("Anonymous"), "Anonymous");
    EXPECT_EQ(LoginView::anonymousPassword(), "90617253");
    EXPECT_EQ(LoginView::serviceSalt().size(), 12);
}

} // namespace

#include "LoginViewTest.moc"
