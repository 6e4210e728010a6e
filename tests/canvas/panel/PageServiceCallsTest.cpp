// The quote pages' calls to the service host against a loopback HTTP peer:
// the get_params URLs byte for byte, the answers opened in the browser or a
// web pop-up, the daily notice once per day for the whole process however
// many pages are shown and hidden, guests, and a web page's login request.
#include "canvas/panel/PageServiceCalls.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWebView>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "QuoteServicesFixture.h"
#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/manager/DataManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/PostMicroBlogging.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "peers/HttpPeer.h"
#include "support/ModalGuard.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/view/loginview/LoginView.h"

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using canvas::panel::PageServiceCalls;
using canvas::popview::WebView;
using kxpeer::HttpPeer;
using kxtest::waitUntil;

const char kSalt[] = "abcdefghijkl"; // twelve characters

// toHex gives lower-case digits; the signature in the URL is compared byte for byte and carries
// upper-case ones.
QByteArray sha1(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().toUpper();
}

// Puts a real GlobalPanel between two loopback peers: m_web plays the service host, m_other some
// other web host. The application's services and dialogs are replaced by lambdas that record into
// the members below, so a test calls a page's slot and then reads what reached the peers, the
// browser or the dialog runner.
class PageServiceCallsTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser("Trader", "secret"));
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
        ui::manager::PathManager::getInstance().setUserContext(m_user.get());
        ASSERT_TRUE(m_web.start());
        ASSERT_TRUE(m_other.start());
        m_web.setAnswer("/call.html", HttpPeer::pageAnswer("<p>call</p>"));
        m_other.setAnswer("/call.html", HttpPeer::pageAnswer("<p>other</p>"));
        // Both origins are on the allow list, so where the login test sees the two hosts treated
        // differently, the list is not the reason.
        canvas::popview::WebAllowList allowed;
        allowed.addOrigin(m_web.url("/").toString());
        allowed.addOrigin(m_other.url("/").toString());
        canvas::popview::WebAllowList::setShared(allowed);
        GlobalPanel::setDisplayUserSource([] { return QStringLiteral("Trader"); });
        setAccount("Trader");
        // Stands in for running a dialog modally, so no test blocks on one. A login dialog has its
        // fields copied before its deletion is scheduled; any other dialog just raises m_boxes,
        // which is how a test tells a message from a login.
        BasePanel::setDialogRunner([this](canvas::popview::PopView *dialog) {
            if (auto *login = qobject_cast<ui::view::loginview::LoginView *>(dialog)) {
                m_loginAccount = login->accountBox()->currentText();
                m_loginPassword = login->passwordEdit()->text();
                ++m_logins;
            } else {
                ++m_boxes;
            }
            dialog->deleteLater();
            return 0;
        });
        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        m_panel->layout();
        m_host = kxtest::showInHost(m_panel);
        m_panel->onDailyData(0, 0, {});
        ASSERT_TRUE(m_panel->currentPage());
    }

    void TearDown() override
    {
        // The window goes before the panel it shows. The deferred deletions, such as those of
        // dialogs the runner has seen, are then carried out while the services and managers are
        // still in place.
        m_host.reset();
        m_panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The services and the dialog runner are static and their lambdas capture this fixture, so
        // they have to be dropped before it is destroyed. The same goes for the raw pointers to
        // the user and the data manager below.
        PageServiceCalls::setServices({});
        PageServiceCalls::setNoticeIntervals(PageServiceCalls::kFirstNoticeMs,
                                             PageServiceCalls::kNoticePeriodMs);
        BasePanel::setDialogRunner(nullptr);
        GlobalPanel::setDisplayUserSource(nullptr);
        canvas::popview::WebAllowList::setShared(canvas::popview::WebAllowList());
        canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        QuoteServicesTest::TearDown();
    }

    // Replaces the whole set of services, so a test can change the account halfway, as the guest
    // check does. The account is captured by value, while the host settings are built anew at each
    // call.
    void setAccount(const QString &account)
    {
        PageServiceCalls::Services services;
        services.http = [this] { return &m_http; };
        services.account = [account] { return account; };
        services.hosts = [this] {
            ui::manager::ServiceHostSettings hosts;
            hosts.webHost = m_web.url(QByteArray()).toString();
            hosts.paramsSalt = kSalt;
            return hosts;
        };
        services.openBrowser = [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        };
        PageServiceCalls::setServices(services);
    }

    // Keeps repeats, in the order the peer received them; use distinctParamsPaths where a repeated
    // get must not matter.
    std::vector<QByteArray> paramsPaths() const
    {
        std::vector<QByteArray> out;
        for (const HttpPeer::Request &request : m_web.requests())
            if (request.path.startsWith("/soft/new/get_params"))
                out.push_back(request.path);
        return out;
    }
    // Each address asked for, once, in order.
    std::vector<QByteArray> distinctParamsPaths() const
    {
        // unique drops only neighbours that are equal, hence the sort. The order is by bytes, not
        // by code: "1&" comes first, then "11&", "2&", "8&" and "9&", since '&' sorts before the
        // digits.
        std::vector<QByteArray> out = paramsPaths();
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Sets one reply for get_params whatever code is asked for, and it holds until the next call.
    // The argument is the XML placed inside the hash element, so a test has to set it before it
    // calls the slot.
    void answer(const QByteArray &hash)
    {
        m_web.setAnswer("/soft/new/get_params",
                        HttpPeer::xmlAnswer("<root><hash>" + hash + "</hash></root>"));
    }

    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    HttpPeer m_web;
    HttpPeer m_other;
    ui::manager::KxHttpMgr m_http;
    QList<QUrl> m_opened;
    std::shared_ptr<GlobalPanel> m_panel;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
    QString m_loginAccount;
    QString m_loginPassword;
    int m_logins = 0;
    int m_boxes = 0;
};

TEST_F(PageServiceCallsTest, GetParamsUrlsAreByteExact)
{
    // A failed status opens nothing, so the calls below leave just their URLs behind.
    answer("<status>fail</status>");
    auto page = m_panel->currentPage();
    page->setVisible(true);
    // The number beside each call is the call_url code expected from it. Six calls give five
    // addresses, because the title and the last navigation share code 1.
    page->slotTitle(); // 1
    page->slotNavigation(0, 2); // 2
    page->slotCoins(0); // 8
    page->slotCoins(1); // 9
    page->slotLayout(); // 11
    page->slotNavigation(0, 3); // 1
    // The HTTP manager shares the get of an address while it is under way;
    // the last call's address, the first's, goes again only when the first
    // get was answered before it, however slow the machine.
    ASSERT_TRUE(waitUntil([&] { return distinctParamsPaths().size() == 5; }));
    const QByteArray prefix = "/soft/new/get_params?result_format=xml&login_account=trader&call_url=";
    // The account "Trader" is expected in lower case, both in the address and in the signed text.
    // The code is not part of what is signed, so all five addresses end in the same signature.
    const QByteArray signature = "&sha1=" + sha1(QByteArray("trader") + kSalt);
    std::vector<QByteArray> expected;
    for (const char *code : {"1", "2", "8", "9", "11"})
        expected.push_back(prefix + code + signature);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(distinctParamsPaths(), expected);
    // At most one get for each of the six calls: five when the repeated address was shared, six
    // when it went out again.
    EXPECT_LE(paramsPaths().size(), 6u);

    // A guest is asked to log in instead.
    setAccount("anonymous~00aabbccddee");
    page->slotCoins(1);
    // m_boxes rises for dialogs other than LoginView, so this is the message with the guest text
    // and not the login dialog itself. The list of addresses must stay as it was.
    EXPECT_TRUE(waitUntil([&] { return m_boxes == 1; }));
    EXPECT_EQ(distinctParamsPaths(), expected);
    EXPECT_EQ(page->lastGuestText(), QString::fromUtf8("请用注册帐号登录"));
    EXPECT_EQ(m_boxes, 1);
}

TEST_F(PageServiceCallsTest, AnswersOpenTheBrowserOrAWebPopUp)
{
    // The web pop-ups that run modally; the closer below ends each.
    const kxtest::ModalGuard::Expected modals(WebView::staticMetaObject);
    auto page = m_panel->currentPage();
    const QByteArray call = m_web.url("/call.html").toString().toUtf8();
    // open_ie: the system browser, no pop-up.
    answer("<status>success</status><call-url>" + call + "?open_ie=1</call-url><call-key>k1</call-key>");
    page->slotCoins(1);
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    EXPECT_EQ(m_opened.front().toString().toUtf8(), call + "?open_ie=1");
    // The answer carried a key as well, yet the open_ie address keeps it from being registered as
    // a pop-up.
    EXPECT_EQ(WebView::find("k1"), nullptr);

    // Every pop-up that runs modally is noted (with whether it is keyed)
    // and closed.
    std::vector<std::pair<WebView *, bool>> modal;
    // A modal pop-up runs its own event loop inside the slot's work, so the test cannot go on to
    // close it; the timer fires within that loop. isKeyed is read before close, since the object
    // need not outlive it. Later checks therefore compare the noted pointer or flag and do not
    // call through it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *web = qobject_cast<WebView *>(QApplication::activeModalWidget())) {
            modal.emplace_back(web, web->isKeyed());
            web->close();
        }
    });
    closer.start(10);

    // A keyed pop-up, found again by its key.
    answer("<status>success</status><call-url>" + call
           + "</call-url><call-key>k2</call-key><title>T</title>");
    page->slotCoins(0);
    ASSERT_TRUE(waitUntil([&] { return modal.size() == 1; }));
    WebView *keyed = WebView::find("k2");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(modal[0], std::make_pair(keyed, true));
    EXPECT_EQ(keyed->title(), "T");
    // The same answer again: the pop-up registered under k2 is run a second time, so the noted
    // pointer has to be the same one.
    page->slotCoins(0);
    ASSERT_TRUE(waitUntil([&] { return modal.size() == 2; }));
    EXPECT_EQ(modal[1].first, keyed);

    // hide -1: not registered, so the next answer makes another.
    answer("<status>success</status><call-url>" + call + "</call-url><call-key>k3</call-key><hide>-1</hide>");
    page->slotNavigation(0, 2);
    ASSERT_TRUE(waitUntil([&] { return modal.size() == 3; }));
    EXPECT_FALSE(modal[2].second);
    EXPECT_EQ(WebView::find("k3"), nullptr);
    // Carries out any deletion still pending from the pop-up just closed, so that the second call
    // starts without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->slotNavigation(0, 2);
    ASSERT_TRUE(waitUntil([&] { return modal.size() == 4; }));
    EXPECT_FALSE(modal[3].second);
    EXPECT_EQ(WebView::find("k3"), nullptr);

    // Neither a failure nor an address that is no web page opens anything.
    answer("<status>success</status><call-url>file:///etc/passwd</call-url><call-key>k4</call-key>");
    // The status says success here, so it is the file address alone that must stop the pop-up.
    page->slotCoins(0);
    // That nothing happens cannot be waited for, so a fixed time is given: 300 ms is about thirty
    // ticks of the closer, enough to note a pop-up had one opened.
    QTest::qWait(300);
    answer("<status>fail</status><call-url>" + call + "</call-url><call-key>k5</call-key>");
    page->slotCoins(1);
    QTest::qWait(300);
    EXPECT_EQ(modal.size(), 4u);
    EXPECT_EQ(WebView::find("k4"), nullptr);
    EXPECT_EQ(WebView::find("k5"), nullptr);
    EXPECT_EQ(m_opened.size(), 1);
    // The key registry is static and would carry k2 over into the next test.
    WebView::remove("k2");
}

TEST_F(PageServiceCallsTest, TheDailyNoticeComesOncePerDayWhateverThePagesDo)
{
    answer("<status>fail</status>");
    // A day of 400 ms, the first notice after 100 ms.
    PageServiceCalls::setNoticeIntervals(100, 400);
    QElapsedTimer clock;
    clock.start();
    // The argument pairs for showPage, seven different pages; the cached page count below has to
    // match their number.
    const std::vector<std::pair<int, int>> pages
        = {{200, 0}, {200, 1}, {200, 2}, {200, 3}, {100, 0}, {100, 1}, {100, 2}};
    // The pages come and go until three days have passed, however long a
    // loaded machine takes for them.
    while (PageServiceCalls::noticesSent() < 3 && !clock.hasExpired(kxtest::kEventTimeoutMs)) {
        for (const auto &p : pages) {
            // The time and count are looked at between rounds only, so all seven pages are shown
            // at least once. The wait lets timers and replies run; a round takes about 105 ms, so
            // pages change several times within one 400 ms day.
            m_panel->showPage(p.first, p.second);
            m_panel->setVisible(true);
            QTest::qWait(15);
        }
    }
    // No events are handled between this and reading the count, so the two belong to the same
    // moment.
    const int elapsed = int(clock.elapsed());
    // At 100, 500, 900 ms and later: once a day for the process, never more
    // often (a timer comes late, never early).
    const int sent = PageServiceCalls::noticesSent();
    EXPECT_GE(sent, 3);
    // One first notice, one for each full period since, and one to spare for rounding. With 950 ms
    // gone, (950 - 100) / 400 is 2, so up to 4 pass, where 3 are due at 100, 500 and 900.
    EXPECT_LE(sent, 1 + (elapsed - 100) / 400 + 1);
    EXPECT_EQ(m_panel->cachedPageCount(), 7u);
    // The count is kept on the sending side, so the request may still be on its way to the peer.
    // Code 11 is also what slotLayout sends, but this test does not call it; the closing '&' makes
    // the match exact.
    ASSERT_TRUE(waitUntil([&] {
        for (const QByteArray &path : paramsPaths())
            if (path.contains("call_url=11&"))
                return true;
        return false;
    }));
}

TEST_F(PageServiceCallsTest, TheNoticeIntervalsComeFromTheSettingsWhereTheyAreNumbers)
{
    answer("<status>fail</status>");
    struct Case
    {
        // The body of the [notice] section, and whether a notice is then expected after the short
        // delay.
        const char *lines;
        bool soon;
    };
    // Unset, empty, zero, negative or not a number: the day-long defaults.
    const Case cases[] = {{"firstMs=100\nperiodMs=400\n", true},
                          {"firstMs=100\n", true},
                          {"", false},
                          {"firstMs=\nperiodMs=\n", false},
                          {"firstMs=0\nperiodMs=0\n", false},
                          {"firstMs=-100\nperiodMs=abc\n", false}};
    for (const Case &one : cases) {
        SCOPED_TRACE(one.lines);
        // Back to the defaults, so that a case cannot pass or fail on the 100 ms left by the one
        // before. The later cases expect no notice after earlier ones sent some, so they rely on
        // the count starting afresh when intervals are set.
        PageServiceCalls::setNoticeIntervals(PageServiceCalls::kFirstNoticeMs,
                                             PageServiceCalls::kNoticePeriodMs);
        QTemporaryDir data;
        ASSERT_TRUE(QDir(data.path()).mkpath("config"));
        QFile ini(data.path() + "/config/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[notice]\n") + one.lines);
        // Closing flushes the text to disk, where load reads it by path.
        ini.close();
        ui::manager::KxConfigGlobal settings(data.path() + "/");
        ASSERT_TRUE(settings.load());
        PageServiceCalls::setNoticeIntervalsFrom(settings);
        // The notice 100 ms on is waited for; the day-long defaults send
        // none in the time the short delay would have taken.
        if (one.soon)
            EXPECT_TRUE(waitUntil([] { return PageServiceCalls::noticesSent() > 0; }));
        else
            QTest::qWait(300);
        EXPECT_EQ(PageServiceCalls::noticesSent() > 0, one.soon);
    }
}

TEST_F(PageServiceCallsTest, AWebPageOfTheServiceHostOnlyFillsTheLoginDialog)
{
    // The web pop-ups that run modally; the closer below ends each.
    const kxtest::ModalGuard::Expected modals(WebView::staticMetaObject);
    auto page = m_panel->currentPage();
    // The names in the stored login list as they are at the time of the call; the list is empty
    // when there is no registry or no login list.
    const auto storedNames = [] {
        QStringList names;
        ui::manager::ConfigRegistry *registry = ui::manager::Manager::instance()->configRegistry();
        if (registry && registry->loginList())
            for (const auto &user : registry->loginList()->getUsers())
                names << user.name;
        return names;
    };
    // Opens a pop-up with a page of the given host and returns it. Finding the key is not enough:
    // the wait also needs the page's address to be in place, because the test is about which host
    // the page came from.
    const auto openFrom = [&](HttpPeer &host, const QByteArray &key) {
        answer("<status>success</status><call-url>" + host.url("/call.html").toString().toUtf8()
               + "</call-url><call-key>" + key + "</call-key>");
        page->slotCoins(0);
        EXPECT_TRUE(waitUntil([&] {
            WebView *web = WebView::find(QString::fromUtf8(key));
            return web && web->mainView()->url().path() == "/call.html";
        }));
        return WebView::find(QString::fromUtf8(key));
    };

    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Hiding ends the modal run but keeps the pop-up, which still has to emit its signal
        // below.
        if (auto *web = qobject_cast<WebView *>(QApplication::activeModalWidget()))
            web->hide();
    });
    closer.start(10);

    // From a pop-up of another host: nothing.
    WebView *other = openFrom(m_other, "o1");
    ASSERT_TRUE(other);
    emit other->sigLogin("mallory", "pw");
    // Checked straight after the signal, without a wait: the request is dealt with within the
    // emit. This host is on the allow list too, so being allowed is not enough to reach the login
    // dialog.
    EXPECT_EQ(m_logins, 0);

    // From the service host: the dialog, filled, and nothing stored yet.
    WebView *own = openFrom(m_web, "w1");
    ASSERT_TRUE(own);
    emit own->sigLogin("alice", "pw1");
    EXPECT_EQ(m_logins, 1);
    EXPECT_EQ(m_loginAccount, "alice");
    EXPECT_EQ(m_loginPassword, "pw1");
    // The runner returned without anyone confirming the dialog, so the name from the web page must
    // not have reached the login list.
    EXPECT_FALSE(storedNames().contains("alice"));
    WebView::remove("o1");
    WebView::remove("w1");
}

TEST_F(PageServiceCallsTest, TheShareKeyOpensOnePostWindowAndTheOverlay)
{
    auto page = m_panel->currentPage();
    QSignalSpy overlay(page.get(), &BasePanel::sigVis);
    // Two conditions have to hold before the overlay is asked for: the page is visible and the
    // argument is true. Each of the first two calls breaks one of them.
    page->setVisible(false);
    page->slotShare(true);
    EXPECT_EQ(overlay.count(), 0);
    page->setVisible(true);
    page->slotShare(false);
    EXPECT_EQ(overlay.count(), 0);
    page->slotShare(true);
    ASSERT_TRUE(BasePanel::postWindow());
    canvas::popview::PostMicroBlogging *post = BasePanel::postWindow();
    page->slotShare(true);
    // The window is shared by way of a static accessor, so the second press must find the first
    // one's window, while the overlay signal goes out for both presses.
    EXPECT_EQ(BasePanel::postWindow(), post);
    EXPECT_EQ(overlay.count(), 2);
    EXPECT_EQ(overlay.at(0).at(0).toBool(), true);
}

} // namespace
