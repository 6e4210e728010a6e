// The main panel against two loopback HTTP peers standing for the service
// host and the micro-blog host: the URLs it sends byte for byte, the token
// and its notice page, the start-up and function-map pages, the message
// notice, the timeline bubbles and the poll cadence.
#include "canvas/panel/ServiceNotices.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/popview/BubbleView.h"
#include "canvas/popview/NoticeView.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "CanvasFixtures.h"
#include "QuoteServicesFixture.h"
#include "canvas/manager/DataManager.h"
#include "peers/HttpPeer.h"
#include "support/CapturingAppender.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"

namespace {

using canvas::panel::GlobalPanel;
using canvas::panel::ServiceNotices;
using canvas::popview::WebView;
using kxpeer::HttpPeer;
using kxtest::waitUntil;

const char kAccount[] = "Trader&Co=1";
const char kPassword[] = "secret";
const char kUrlSalt[] = "urlsalt_x";
const char kTokenSalt[] = "tks";

QByteArray sha1(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().toUpper();
}

QByteArray inAnHour()
{
    return QLocale::c()
               .toString(QDateTime::currentDateTimeUtc().addSecs(3600),
                         QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
               .toLatin1()
        + " GMT";
}

// The services of the quote data as the program has them, not logged in: the
// quote connection's state is the test's.
class ServiceNoticesTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser(QString::fromUtf8(kAccount), kPassword));
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
        ui::manager::PathManager::getInstance().setUserContext(m_user.get());
        ASSERT_TRUE(m_web.start());
        ASSERT_TRUE(m_blog.start());
        m_blog.setAnswer("/paopao.html",
                         HttpPeer::pageAnswer("<script>var got = [];"
                                              "function refresh_paopao() { got.push('refresh'); }</script>"));
        m_web.setAnswer("/plain.html", HttpPeer::pageAnswer("<p>service</p>"));
        canvas::popview::WebAllowList allowed;
        allowed.addOrigin(m_web.url("/").toString());
        allowed.addOrigin(m_blog.url("/").toString());
        canvas::popview::WebAllowList::setShared(allowed);
        canvas::popview::BubbleView::setStepInterval(1000000);
        GlobalPanel::setDisplayUserSource([] { return QString::fromUtf8(kAccount); });
    }

    void TearDown() override
    {
        m_panel.reset();
        m_host.reset();
        WebView::remove(QStringLiteral("paopao"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GlobalPanel::setDisplayUserSource(nullptr);
        canvas::popview::WebAllowList::setShared(canvas::popview::WebAllowList());
        canvas::popview::BubbleView::setStepInterval(canvas::popview::BubbleView::kStepMs);
        ServiceNotices::setPaopaoRequested(false);
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
        // The quick search follows the panel's message centre, which goes now.
        canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        QuoteServicesTest::TearDown();
    }

    // The panel laid out in a shown host, its first page shown; every
    // interval long unless given.
    void showPanel(int checkMs = 1000000, int staleMs = 1000000, int pollMs = 1000000)
    {
        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        ServiceNotices::Services services;
        services.http = [this] { return &m_http; };
        services.account = [] { return QString::fromUtf8(kAccount); };
        services.password = [] { return QString::fromUtf8(kPassword); };
        services.quoteWorking = [this] { return m_working; };
        services.hosts = [this] {
            ui::manager::ServiceHostSettings hosts;
            hosts.webHost = m_web.url(QByteArray()).toString();
            hosts.blogHost = m_blog.url(QByteArray()).toString();
            hosts.urlSalt = kUrlSalt;
            hosts.tokenSalt = kTokenSalt;
            return hosts;
        };
        services.openBrowser = [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        };
        notices().setServices(services);
        notices().setIntervals(checkMs, staleMs, pollMs);
        m_panel->layout();
        m_host.reset(new canvas::WidgetCanvas);
        m_host->setGeometry(40, 40, 1024, 700);
        m_host->canvas()->setContent(m_panel);
        m_host->canvas()->setVisible(true);
        m_host->show();
        m_panel->onDailyData(0, 0, {});
        ASSERT_TRUE(m_panel->currentPage());
    }

    ServiceNotices &notices() { return m_panel->serviceNotices(); }

    // The paths (with their queries) the peer was asked for, that begin so.
    static std::vector<QByteArray> paths(const HttpPeer &peer, const QByteArray &start)
    {
        std::vector<QByteArray> out;
        for (const HttpPeer::Request &request : peer.requests()) {
            if (request.path.startsWith(start))
                out.push_back(request.path);
        }
        return out;
    }

    // The token reply, answered and taken.
    void takeToken(const QByteArray &token, const QByteArray &more = QByteArray())
    {
        m_blog.setAnswer("/soft/get_token",
                         HttpPeer::xmlAnswer("<root><hash><status>success</status><token>" + token
                                             + "</token>" + more + "</hash></root>"));
        m_working = true;
        m_panel->slotNono(0);
        ASSERT_TRUE(waitUntil([&] { return notices().token() == token.toStdString(); }));
    }

    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    HttpPeer m_web;
    HttpPeer m_blog;
    ui::manager::KxHttpMgr m_http;
    bool m_working = false;
    QList<QUrl> m_opened;
    std::shared_ptr<GlobalPanel> m_panel;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
};

TEST_F(ServiceNoticesTest, RequestUrlsAreByteExactAndEncodeEveryValue)
{
    m_web.setAnswer("/soft/client/get_url",
                    HttpPeer::xmlAnswer("<root><hash><status>fail</status></hash></root>"));
    m_blog.setAnswer("/soft/get_token",
                     HttpPeer::xmlAnswer("<root><hash><status>success</status><token>a=1&amp;b</token>"
                                         "</hash></root>"));
    m_blog.setAnswer("/soft/friends_timeline", HttpPeer::xmlAnswer("<root/>"));
    showPanel();
    // Without a quote connection only get_url goes out: the start-up one,
    // without direct show, a moment after the layout.
    ASSERT_TRUE(waitUntil([&] { return paths(m_web, "/soft/client/get_url").size() == 1; }));
    m_panel->slotNono(12);
    m_panel->slotNono(0);
    m_panel->slotNono(2);
    m_panel->slotNono(1);
    ASSERT_TRUE(waitUntil([&] { return paths(m_web, "/soft/client/get_url").size() == 2; }));
    QTest::qWait(100);
    EXPECT_TRUE(m_blog.requests().empty());

    // The account's "&" and "=" stay inside its value; the digests are over
    // the lower-cased account as it is.
    const QByteArray account = "trader%26co%3D1";
    const QByteArray password = sha1(kPassword);
    const QByteArray getUrl = "/soft/client/get_url?&login_account=" + account + "&sha1="
        + sha1(QByteArray("trader&co=1") + kUrlSalt) + "&sha1_password=" + password + "&direct_show=";
    EXPECT_EQ(paths(m_web, "/soft/client/get_url"),
              (std::vector<QByteArray> {getUrl + "0&result_format=xml&soft=new",
                                        getUrl + "1&result_format=xml&soft=new"}));

    // With the connection working: no timeline without a token, then the
    // token and the timeline with it.
    m_working = true;
    m_panel->slotNono(2);
    m_panel->slotNono(7);
    QTest::qWait(100);
    EXPECT_TRUE(m_blog.requests().empty());
    m_panel->slotNono(0);
    ASSERT_TRUE(waitUntil([&] { return notices().token() == "a=1&b"; }));
    m_panel->slotNono(2);
    ASSERT_TRUE(waitUntil([&] { return paths(m_blog, "/soft/friends_timeline").size() == 1; }));
    EXPECT_EQ(paths(m_blog, "/soft/get_token"),
              (std::vector<QByteArray> {"/soft/get_token?&kx_account=" + account
                                        + "&sha1=" + sha1(QByteArray("trader&co=1") + kTokenSalt)
                                        + "&sha1_password=" + password + "&result_format=xml"}));
    EXPECT_EQ(paths(m_blog, "/soft/friends_timeline"),
              (std::vector<QByteArray> {"/soft/friends_timeline?&token=a%3D1%26b&result_format=xml"}));
    EXPECT_TRUE(paths(m_web, "/soft/get_token").empty());
}

TEST_F(ServiceNoticesTest, AnswersComeQueuedAndStrangeOnesChangeNothing)
{
    showPanel();
    // A token kept by the HTTP manager until an hour from now.
    m_blog.setAnswer("/soft/get_token",
                     HttpPeer::xmlAnswer(
                         "<root><hash><status>success</status><token>T1</token></hash></root>", inAnHour()));
    m_working = true;
    m_panel->slotNono(0);
    ASSERT_TRUE(waitUntil([&] { return notices().token() == "T1"; }));

    // Asked again, the answer comes from memory while the request is being
    // made: it reaches the panel afterwards, never inside the call.
    bool inside = false;
    int during = 0;
    int answers = 0;
    QObject::connect(m_panel.get(), &GlobalPanel::sigHttpContent, [&] {
        during += inside ? 1 : 0;
        ++answers;
    });
    inside = true;
    m_panel->slotNono(0);
    inside = false;
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    EXPECT_EQ(during, 0);
    EXPECT_EQ(paths(m_blog, "/soft/get_token").size(), 1u);

    // A reply of a URL never sent is no token reply.
    kxtest::LogCapture log;
    const QUrl stranger("http://127.0.0.1:1/soft/other?x=1");
    m_panel->recvHttpData(stranger, "<root><hash><status>success</status><token>EVIL</token></hash></root>");
    EXPECT_TRUE(waitUntil([&] { return !log.matching("never sent").empty(); }));
    EXPECT_EQ(notices().token(), "T1");
    EXPECT_EQ(log.matching("never sent").size(), 1u);

    // A failed request (the service host knows no get_url here) is logged
    // without its query: no account, no digest.
    m_panel->slotNono(12);
    ASSERT_TRUE(waitUntil([&] { return !log.matching("Service request failed").empty(); }));
    for (const kxtest::CapturedEvent &event : log.events()) {
        SCOPED_TRACE(event.message);
        EXPECT_EQ(event.message.find("sha1"), std::string::npos);
        EXPECT_EQ(event.message.find(sha1(kPassword).toStdString()), std::string::npos);
        EXPECT_EQ(event.message.find("trader"), std::string::npos);
    }
    EXPECT_NE(log.matching("Service request failed")[0].message.find("/soft/client/get_url"),
              std::string::npos);
    EXPECT_EQ(notices().token(), "T1");
}

TEST_F(ServiceNoticesTest, TokenReplyPreloadsTheNoticePageThatTheNoticeButtonShows)
{
    const QUrl noticePage = m_blog.url("/paopao.html");
    showPanel();
    takeToken("T2", "<title>泡泡</title><call_url>" + noticePage.toEncoded() + "</call_url>");

    // Loaded, hidden, and not popping up once its page is in.
    QPointer<WebView> preloaded = WebView::find(QStringLiteral("paopao"));
    ASSERT_TRUE(preloaded);
    ASSERT_TRUE(waitUntil(
        [&] { return preloaded->mainView()->url() == noticePage && !preloaded->placeholderShown(); }));
    QTest::qWait(100);
    EXPECT_FALSE(preloaded->isVisible());
    EXPECT_EQ(preloaded->title(), QString::fromUtf8("泡泡"));

    // The page's notice button shows it and asks it to refresh.
    emit m_panel->currentPage()->noticeButton()->sigClicked(0);
    EXPECT_TRUE(ServiceNotices::paopaoRequested());
    EXPECT_EQ(WebView::find(QStringLiteral("paopao")), preloaded.data());
    EXPECT_TRUE(preloaded->isVisible());
    EXPECT_TRUE(notices().pollPending());
    ASSERT_TRUE(waitUntil([&] {
        return preloaded->mainView()->page()->mainFrame()->evaluateJavaScript("got.join()").toString()
            == QStringLiteral("refresh");
    }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A login: the next token reply brings a fresh, hidden page.
    m_panel->slotChangeUser();
    EXPECT_FALSE(ServiceNotices::paopaoRequested());
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !preloaded && WebView::find(QStringLiteral("paopao"));
    }));
    EXPECT_FALSE(WebView::find(QStringLiteral("paopao"))->isVisible());

    // open_ie=1: the browser, and no pop-up.
    WebView::remove(QStringLiteral("paopao"));
    const QByteArray inBrowser = m_blog.url("/paopao.html?open_ie=1").toEncoded();
    m_blog.setAnswer("/soft/get_token",
                     HttpPeer::xmlAnswer("<root><hash><status>suc</status><token>T3</token><call_url>"
                                         + inBrowser + "</call_url></hash></root>"));
    m_panel->slotChangeUser();
    ASSERT_TRUE(waitUntil([&] { return notices().token() == "T3"; }));
    EXPECT_EQ(m_opened, QList<QUrl> {QUrl(QString::fromLatin1(inBrowser))});
    EXPECT_EQ(WebView::find(QStringLiteral("paopao")), nullptr);
}

TEST_F(ServiceNoticesTest, GetUrlRepliesOpenTheBrowserOrPopUpsAndShowTheMessageNotice)
{
    // The web pop-ups that run modally; the closer below ends each.
    const kxtest::ModalGuard::Expected modals(WebView::staticMetaObject);
    showPanel();
    ASSERT_TRUE(waitUntil([&] { return paths(m_web, "/soft/client/get_url").size() == 1; }));
    // Every pop-up that runs modally is noted and closed.
    std::vector<QPointer<WebView>> modal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *web = qobject_cast<WebView *>(QApplication::activeModalWidget())) {
            modal.emplace_back(web);
            web->close();
        }
    });
    closer.start(10);
    auto reply = [&](const QByteArray &fields) {
        const std::size_t before = paths(m_web, "/soft/client/get_url").size();
        m_web.setAnswer(
            "/soft/client/get_url",
            HttpPeer::xmlAnswer("<root><hash><status>success</status>" + fields + "</hash></root>"));
        m_panel->slotNono(12);
        ASSERT_TRUE(waitUntil([&] { return paths(m_web, "/soft/client/get_url").size() == before + 1; }));
    };
    const QByteArray plain = m_web.url("/plain.html").toEncoded();

    // open_ie=1 in "url": "call-url" goes to the browser.
    reply("<url>" + plain
          + "?open_ie=1</url><call-url>https://example.com/call</call-url><call-key>b</call-key>");
    // The request reached the server; its answer comes when it comes.
    ASSERT_TRUE(waitUntil([&] { return !m_opened.isEmpty(); })) << "the browser was not asked";
    EXPECT_EQ(m_opened, QList<QUrl> {QUrl("https://example.com/call")});
    EXPECT_EQ(WebView::find(QStringLiteral("b")), nullptr);

    // Kept under its key: the same pop-up again. hide -1: a new one each time.
    struct Case
    {
        const char *key;
        const char *hide;
        bool registered;
        bool samePopup;
    };
    for (const Case &c : {Case {"kept", "0", true, true}, Case {"gone", "-1", false, false}}) {
        SCOPED_TRACE(c.key);
        modal.clear();
        const QByteArray fields = "<url>" + plain + "</url><call-key>" + c.key + "</call-key><hide>" + c.hide
            + "</hide><title>T</title><size>420,300</size>";
        reply(fields);
        ASSERT_TRUE(waitUntil([&] { return modal.size() == 1; }));
        QPointer<WebView> first = modal[0];
        EXPECT_EQ(WebView::find(QString::fromLatin1(c.key)) != nullptr, c.registered);
        reply(fields + "<x>again</x>");
        ASSERT_TRUE(waitUntil([&] { return modal.size() == 2; }));
        EXPECT_EQ(modal[1] == first && first, c.samePopup);
    }
    WebView::remove(QStringLiteral("kept"));
    modal.clear();

    // A message notice, with or without a page: at the panel's bottom-right.
    m_web.setAnswer(
        "/soft/client/get_url",
        HttpPeer::xmlAnswer(
            "<root><hash><status>fail</status><msg-info>第一段#XJFCD#第二段</msg-info>"
            "<msg-size>320,200</msg-size><msg-url>https://example.com/more</msg-url></hash></root>"));
    m_panel->slotRequestAuguest();
    ASSERT_TRUE(waitUntil([&] { return notices().noticeView() && notices().noticeView()->isVisible(); }));
    canvas::popview::NoticeView *notice = notices().noticeView();
    EXPECT_EQ(notice->geometry().size(), QSize(320, 200));
    EXPECT_EQ(notice->geometry().bottomRight(), m_panel->globalRect().bottomRight());
    EXPECT_EQ(notice->bar()->lines().at(0).text, QString::fromUtf8("小贴士"));
    EXPECT_TRUE(modal.empty());
    // Closed as the window manager closes it (its close event, as a task
    // bar's close), it goes, not when the next notice comes.
    const QPointer<canvas::popview::NoticeView> closed(notice);
    notice->close();
    kxtest::processReleases();
    EXPECT_TRUE(closed.isNull());
}

TEST_F(ServiceNoticesTest, TimelineEntriesRaiseOneBubbleEachAtTheNoticeButton)
{
    showPanel();
    takeToken("T4");
    m_blog.setAnswer("/soft/friends_timeline",
                     HttpPeer::xmlAnswer("<root><record><id>7</id><type>7</type><tip>甲</tip></record>"
                                         "<record><id>8</id><type>1</type></record>"
                                         "<record><id>7</id><type>7</type></record>"
                                         "<record><id>9</id><type>99</type></record></root>"));
    QWidget *window = m_host.get();
    auto bubbles = [&] {
        std::vector<canvas::popview::BubbleView *> out;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *bubble = qobject_cast<canvas::popview::BubbleView *>(widget);
            if (bubble && bubble->parentWidget() == window && bubble->isVisible())
                out.push_back(bubble);
        }
        return out;
    };
    m_panel->slotInspectionsBubble();
    ASSERT_TRUE(waitUntil([&] { return notices().bubblesRaised() == 2; }));
    const QRect button = m_panel->currentPage()->noticeButton()->globalRect();
    for (canvas::popview::BubbleView *bubble : bubbles()) {
        EXPECT_EQ(bubble->geometry().bottomLeft(), button.topRight());
        EXPECT_EQ(bubble->shownPosition(), bubble->geometry().topLeft());
    }
    EXPECT_EQ(bubbles().size(), 2u);
    EXPECT_TRUE(notices().pollPending());
    // Closed as the window manager closes it, a bubble goes at once, not at
    // the end of its drift.
    const QPointer<canvas::popview::BubbleView> closed(bubbles().front());
    closed->close();
    kxtest::processReleases();
    EXPECT_TRUE(closed.isNull());

    // The same reply again raises none.
    const std::size_t polls = paths(m_blog, "/soft/friends_timeline").size();
    m_panel->slotInspectionsBubble();
    ASSERT_TRUE(waitUntil([&] { return paths(m_blog, "/soft/friends_timeline").size() == polls + 1; }));
    QTest::qWait(100);
    EXPECT_EQ(notices().bubblesRaised(), 2);
    for (canvas::popview::BubbleView *bubble : bubbles())
        delete bubble;
}

TEST_F(ServiceNoticesTest, PollCadenceFollowsRepliesAndTheCheckTimer)
{
    // Poll 50 ms after each reply; without replies, the 40 ms check finds
    // the last schedule older than 120 ms and polls again.
    showPanel(40, 120, 50);
    m_blog.setAnswer("/soft/friends_timeline", HttpPeer::xmlAnswer("<root/>"));
    takeToken("T5");
    auto polls = [&] { return paths(m_blog, "/soft/friends_timeline").size(); };
    // The polls are counted as they come, not in a time given: a loaded
    // machine brings them late, never early. Answered, one 50 ms after each
    // reply: five take at least four such pauses.
    QElapsedTimer clock;
    clock.start();
    const std::size_t first = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= first + 5; }));
    EXPECT_GE(clock.elapsed(), 4 * 50);

    // Unanswered polls come from the check timer alone, less often: at
    // least 120 ms apart. Counted from the first poll that failed.
    m_blog.setAnswer("/soft/friends_timeline", HttpPeer::Answer {500, "Error", {}, "", 0});
    const std::size_t switched = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() > switched + 1; }));
    clock.start();
    const std::size_t before = polls();
    ASSERT_TRUE(waitUntil([&] { return polls() >= before + 3; }));
    EXPECT_GE(clock.elapsed(), 2 * 120);

    // Without a quote connection nothing is sent, while the checks go on.
    m_working = false;
    QTest::qWait(100);
    const std::size_t stopped = polls();
    QTest::qWait(400);
    EXPECT_EQ(polls(), stopped);
}

} // namespace
