/*
 * Drives the web pop-up against two local HTTP servers, one on the allow-list and one off it, and
 * checks what a page may do through its script object ClientWin. A test usually hands its steps to
 * whileModal, which loads a page, runs the steps inside the pop-up's modal loop and closes it
 * afterwards. The steps act as the page by evaluating script and then look at the view, the log or
 * the recorded desktop URLs. The shared allow-list and the desktop's URL handlers are global, so
 * the fixture sets them before a test and resets them after it. The last tests cover the URL
 * filter and the registry of keyed views without a page.
 */
#include "canvas/popview/WebView.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include "CanvasFixtures.h"
#include "canvas/popview/BubbleView.h"
#include "canvas/popview/WebAccessManager.h"
#include "canvas/popview/WebAllowList.h"
#include "peers/HttpPeer.h"
#include "support/CapturingAppender.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/TimerOrder.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::popview::WebAllowList;
using canvas::popview::WebView;
using kxpeer::HttpPeer;

// Registered while the statics are initialised, because googletest wants its environments before
// the tests run; googletest also owns and deletes the object.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Schemes diverted to the recorder during a test. Those the pop-up must refuse are here too, so
// that a wrongly opened address is recorded and fails the check instead of starting a program.
const char *const kUrlSchemes[] = {"http", "https", "file", "javascript", "kx"};

// Records the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    // Has to remain a slot named "open": QDesktopServices finds it by that name, given as text in
    // SetUp.
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// What sigLogin carried.
struct Logins : std::vector<std::pair<std::string, std::string>>
{
    // The connection captures this object's address, so a Logins must stay where it was built for
    // as long as the view can emit.
    explicit Logins(WebView *view)
    {
        QObject::connect(view, &WebView::sigLogin,
                         [this](const std::string &account, const std::string &password) {
                             emplace_back(account, password);
                         });
    }
};

QUrl blankPage()
{
    return QUrl::fromLocalFile(ui::manager::PathManager::getInstance().webBackgroundPath());
}

// deleteLater only posts an event, and processEvents called outside a running loop may leave that
// event in the queue. It is therefore sent explicitly first; processEvents then handles whatever
// the deletions posted.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class WebViewTest : public testing::Test
{
protected:
    // The servers are started once and shared by the suite, so an answer that one test sets stays
    // in place for the tests after it.
    static void SetUpTestSuite()
    {
        s_service = new HttpPeer;
        s_other = new HttpPeer;
        ASSERT_TRUE(s_service->start());
        ASSERT_TRUE(s_other->start());
        // Pages of the service.
        s_service->setAnswer("/plain.html", HttpPeer::pageAnswer("<p>service</p>"));
        s_service->setAnswer("/second.html", HttpPeer::pageAnswer("<p>second</p>"));
        // The page calls ClientWin from an inline script, so this works only if the object is in
        // place before the page's own scripts run.
        s_service->setAnswer(
            "/resize.html",
            HttpPeer::pageAnswer("<script>ClientWin.message(1, \"title=A&size=400,300\");</script>"));
        // The button fills the whole page, so a click at the centre of the view hits it at any
        // pop-up size.
        s_service->setAnswer(
            "/login.html",
            HttpPeer::pageAnswer("<button style=\"position:fixed;left:0;top:0;width:100%;height:100%\""
                                 " onclick=\"ClientWin.message(3, 'abc')\">login</button>"));
        // Both functions note their calls in got, which lets a test read back what was called, in
        // which order and with what type of argument.
        s_service->setAnswer("/paopao.html",
                             HttpPeer::pageAnswer("<script>var got = [];"
                                                  "function read_paopao(id) { got.push(id); }"
                                                  "function refresh_paopao() { got.push('refresh'); }"
                                                  "</script>"));
        // The same page at another origin.
        s_other->setAnswer("/plain.html", HttpPeer::pageAnswer("<p>elsewhere</p>"));
        // The same call as on the service's page: if a page of this origin were given the bridge,
        // it would show in the pop-up's title and size.
        s_other->setAnswer(
            "/resize.html",
            HttpPeer::pageAnswer("<script>ClientWin.message(1, \"title=A&size=400,300\");</script>"));
        // The address asked for is on the allow-list and only the target is not, so the target has
        // to be judged as well.
        s_service->setRedirect("/away", s_other->url("/plain.html").toEncoded());
    }
    static void TearDownTestSuite()
    {
        delete s_service;
        delete s_other;
    }

    void SetUp() override
    {
        for (const char *scheme : kUrlSchemes)
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
        // The second server is left out, which is what makes its pages foreign to the pop-up.
        WebAllowList list;
        list.addOrigin(s_service->url("/").toString());
        // Nobody listens on port 1 of the loopback: a page that fails.
        list.addOrigin(QStringLiteral("http://127.0.0.1:1"));
        // Must come before a test loads anything, since a load is judged by the shared list.
        WebAllowList::setShared(list);
        m_anchor.setGeometry(20, 20, 700, 500);
        m_anchor.show();
        // A fixed pointer position inside the anchor, so that a test does not start from wherever
        // the pointer was left.
        QCursor::setPos(300, 250);
    }
    void TearDown() override
    {
        // The handlers apply to the whole process and m_recorder lives only as long as this test,
        // so each one set in SetUp is taken back.
        for (const char *scheme : kUrlSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        WebAllowList::setShared(WebAllowList());
        // Views waiting for deletion go now, while the anchor and the recorder still exist.
        processDeferredDeletes();
    }

    // Loads the URL into the view and runs the steps inside the pop-up's
    // modal loop, once it runs; the pop-up is closed after them if the steps
    // left it open. False when the modal loop never ran.
    static bool whileModal(WebView *view, const QUrl &url, const std::function<void()> &steps,
                           QWidget *anchor, QSize size = QSize(500, 400))
    {
        const kxtest::ModalGuard::Expected modal(WebView::staticMetaObject, 1);
        // The steps may close the pop-up and so lead to its deletion; the guard then turns null
        // instead of dangling.
        QPointer<WebView> guard(view);
        bool ran = false;
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        // The timer waits for this very view to be the active modal widget, so the steps do not
        // run while it is still loading or while another dialog is on top.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !guard || QApplication::activeModalWidget() != guard)
                return;
            ran = true;
            // Stopped before the steps because they run event loops of their own, for example in
            // waitUntil, in which the timer would fire again.
            poll.stop();
            steps();
            // An ASSERT that fails inside the steps leaves only the steps, so this close still
            // ends the modal loop and the test can go on.
            if (guard && guard->isVisible())
                guard->close();
        });
        // Started before the load, since a modal loop gives this function no further turn until
        // the pop-up closes.
        poll.start();
        view->load(url.toString(), size, anchor, 0);
        // The modal loop runs inside this wait and returns to it when the
        // pop-up closes.
        QElapsedTimer clock;
        clock.start();
        // The 10 seconds limit only the wait for the modal loop to begin. Since ran is set inside
        // that loop, the condition is not looked at again until the steps are over and the pop-up
        // has closed.
        while (!ran && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        done = ran;
        return done;
    }

    // Runs the script in the page's main frame and returns when it has finished, so the effect of
    // a bridge call can be checked on the next line.
    static QVariant evaluate(WebView *view, const QString &script)
    {
        return view->mainView()->page()->mainFrame()->evaluateJavaScript(script);
    }
    // The address alone is not enough, since the main view can have its new URL while the
    // placeholder still covers it. A view whose load was refused has no main view, hence the first
    // test.
    static bool pageLoaded(WebView *view, const QUrl &url)
    {
        return view->mainView() && view->mainView()->url() == url && !view->placeholderShown();
    }

    static HttpPeer *s_service;
    static HttpPeer *s_other;
    UrlRecorder m_recorder;
    QWidget m_anchor;
};

HttpPeer *WebViewTest::s_service = nullptr;
HttpPeer *WebViewTest::s_other = nullptr;

TEST_F(WebViewTest, AllowedPageRetitlesAndResizesThePopupInsideItsAnchor)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    QSignalSpy dims(view.data(), &WebView::sigFocusChild);
    // The pop-up is asked to open at 500 x 400, the default of whileModal, and the page's own
    // message then makes it 400 x 300.
    const bool modal = whileModal(
        view, s_service->url("/resize.html"),
        [&] {
            EXPECT_EQ(view->title(), QStringLiteral("A"));
            EXPECT_EQ(view->size(), QSize(400, 300));
            // The pop-up is a window with global coordinates, so the anchor's rectangle is mapped
            // to the screen before the two are compared.
            const QRect anchor(m_anchor.mapToGlobal(QPoint(0, 0)), m_anchor.size());
            EXPECT_TRUE(anchor.contains(view->geometry()))
                << qPrintable(QString("%1,%2").arg(view->x()).arg(view->y()));
            // The page has replaced the placeholder.
            EXPECT_FALSE(view->placeholderShown());
            EXPECT_TRUE(view->mainView()->isVisible());
            EXPECT_FALSE(view->placeholderView()->isVisible());
            // Code 0 closes.
            evaluate(view, QStringLiteral("ClientWin.message(0, '')"));
            EXPECT_FALSE(view->isVisible());
        },
        &m_anchor);
    EXPECT_TRUE(modal);
    ASSERT_GE(dims.size(), 1);
    EXPECT_EQ(dims.first().first().toInt(), 1);
    // An unkeyed view deletes itself once closed; the pointer turns null when that posted deletion
    // is delivered.
    processDeferredDeletes();
    EXPECT_TRUE(view.isNull());
}

TEST_F(WebViewTest, LoginNeedsAnAccountNameThatCanNameAUser)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    Logins logins(view);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            // The last name passes two levels of escaping: the C++ text a\\\\b reaches the script
            // as a\\b, which its string literal reads as a\b. Names holding either kind of path
            // separator are refused and leave the pop-up open.
            for (const char *refused : {"../../etc", "a/b", "a\\\\b"}) {
                SCOPED_TRACE(refused);
                evaluate(view, QStringLiteral("ClientWin.message(3, '%1')").arg(QString::fromUtf8(refused)));
                EXPECT_EQ(logins.size(), 0);
                EXPECT_TRUE(view->isVisible());
            }
            evaluate(view, QStringLiteral("ClientWin.message(3, 'abc')"));
            EXPECT_FALSE(view->isVisible());
        },
        &m_anchor);
    // Only the accepted name is reported. The page passes no password, so the second value is
    // empty.
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.front(), Logins::value_type("abc", ""));
}

TEST_F(WebViewTest, AViewRemovedWhileItsPageAsksForALoginStaysUntilThePagesCallHasReturned)
{
    // A service page's click asks for a login; the login dialog runs
    // modally under the page's script call, and a notice reply removes the
    // keyed view meanwhile.
    QPointer<WebView> view = WebView::instance(QStringLiteral("service"));
    // setParent without flags would turn the window into an embedded child of the anchor; passing
    // the present flags keeps it a pop-up.
    view->setParent(&m_anchor, view->windowFlags());
    bool aliveAfterLogin = false;
    bool loginRan = false;
    QObject::connect(view.data(), &WebView::sigLogin, [&](const std::string &, const std::string &) {
        QDialog login;
        // The reply comes while the dialog is open; the dialog's loop
        // delivers what the removal posted (its release pass, and what that
        // posts in turn) before the user answers it.
        QTimer::singleShot(0, &login, [&login] {
            WebView::remove(QStringLiteral("service"));
            QMetaObject::invokeMethod(
                &login,
                [&login] {
                    QMetaObject::invokeMethod(
                        &login, [&login] { login.done(0); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
        const kxtest::ModalGuard::Expected run(QDialog::staticMetaObject, 1);
        login.exec();
        loginRan = true;
        // Read while the page's script call is still on the stack: the view must have outlived the
        // removal up to here.
        aliveAfterLogin = !view.isNull();
    });
    whileModal(
        view, s_service->url("/login.html"),
        [&] {
            // A real mouse event, so that the login request comes out of the page's own click
            // handling and not out of evaluate.
            QWebView *page = view->mainView();
            QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        },
        &m_anchor);
    EXPECT_TRUE(loginRan);
    EXPECT_TRUE(aliveAfterLogin);
    // With the call returned, the removal has to finish. Deletions are delivered on each try,
    // because the release may take more than one pass.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        processDeferredDeletes();
        return view.isNull();
    }));
}

TEST_F(WebViewTest, NavigationKeepsTheBridgeOnAllowedPagesAndReusesTheViews)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    QSignalSpy dims(view.data(), &WebView::sigFocusChild);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            QWebView *main = view->mainView();
            QWebView *placeholder = view->placeholderView();
            // A navigation of the page's own.
            evaluate(view, QStringLiteral("location.href = '/second.html'"));
            ASSERT_TRUE(kxtest::waitUntil([&] { return main->url() == s_service->url("/second.html"); }));
            // The URL can change before the new body is parsed, so the text is awaited separately;
            // the script allows for a document that has no body yet.
            ASSERT_TRUE(kxtest::waitUntil([&] {
                return evaluate(view, QStringLiteral("document.body ? document.body.textContent : ''"))
                           .toString()
                    == QStringLiteral("second");
            }));
            // A navigation gives the frame a new window object, so the bridge has to be put in
            // again for the second page.
            EXPECT_EQ(evaluate(view, QStringLiteral("typeof ClientWin")).toString(),
                      QStringLiteral("object"));

            // A load into the open pop-up: the placeholder again until the
            // page is there, in the same views, and no second modal run.
            view->load(s_service->url("/resize.html").toString(), QSize(300, 200), &m_anchor, 0);
            EXPECT_TRUE(view->placeholderShown());
            EXPECT_TRUE(view->mainView()->isHidden());
            EXPECT_FALSE(view->placeholderView()->isHidden());
            EXPECT_EQ(view->placeholderView()->url(), blankPage());
            ASSERT_TRUE(kxtest::waitUntil([&] { return pageLoaded(view, s_service->url("/resize.html")); }));
            EXPECT_EQ(view->mainView(), main);
            EXPECT_EQ(view->placeholderView(), placeholder);
            EXPECT_EQ(view->title(), QStringLiteral("A"));
            EXPECT_EQ(evaluate(view, QStringLiteral("typeof ClientWin")).toString(),
                      QStringLiteral("object"));
            EXPECT_TRUE(view->isVisible());
        },
        &m_anchor);
    // Of all the signals only those with argument 1 are counted: two loads into one open pop-up
    // must give a single one.
    int dimmed = 0;
    for (const auto &arguments : dims)
        dimmed += arguments.first().toInt() == 1 ? 1 : 0;
    EXPECT_EQ(dimmed, 1);
}

TEST_F(WebViewTest, PagesOfAnotherOriginGetNoBridge)
{
    // Asked for directly: nothing opens, nothing is fetched.
    {
        kxtest::LogCapture log;
        QPointer<WebView> view = new WebView(false, &m_anchor);
        view->load(s_other->url("/resize.html").toString(), QSize(400, 300), &m_anchor, 0);
        // Lets timers due within 100 ms run first, so the checks below do not pass merely because
        // nothing has had time to happen.
        EXPECT_TRUE(kxtest::runTimersDueWithin(100));
        EXPECT_EQ(view->mainView(), nullptr);
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(log.matching("not on the allow-list").size(), 1u);
        // This pop-up never opened and so never closes, which is what would otherwise delete it.
        delete view;
    }
    // Reached from an allowed page: a navigation there, by script or by a
    // redirect, goes to the desktop's browser and the pop-up keeps its page;
    // the same page inside a frame has no bridge and cannot reach the main
    // frame's.
    s_other->setAnswer(
        "/framed.html",
        HttpPeer::pageAnswer("<script>var outcome = [];"
                             "try { ClientWin.message(3, 'abc'); } catch (e) { outcome.push('none'); }"
                             "try { parent.ClientWin.message(3, 'abc'); } catch (e) {"
                             " outcome.push('blocked'); }"
                             "document.title = outcome.join(',');</script>"));
    s_service->setAnswer("/frame.html",
                         HttpPeer::pageAnswer("<iframe id=\"f\" src=\""
                                              + s_other->url("/framed.html").toEncoded() + "\"></iframe>"));
    QPointer<WebView> view = new WebView(false, &m_anchor);
    Logins logins(view);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            const QUrl foreign = s_other->url("/resize.html");
            evaluate(view, QStringLiteral("location.href = '%1'").arg(foreign.toString()));
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.urls.size() == 1; }));
            EXPECT_EQ(m_recorder.urls.last(), foreign);

            // The first address is on the service and allowed; the refusal has to come at the
            // redirect, and the desktop is given the target, not /away.
            evaluate(view, QStringLiteral("location.href = '/away'"));
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_recorder.urls.size() == 2; }));
            EXPECT_EQ(m_recorder.urls.last(), s_other->url("/plain.html"));
            EXPECT_EQ(view->mainView()->url(), s_service->url("/plain.html"));
            EXPECT_EQ(evaluate(view, QStringLiteral("typeof ClientWin")).toString(),
                      QStringLiteral("object"));
            // Has to stand before the step to /frame.html, whose frame does fetch from the second
            // server.
            EXPECT_TRUE(s_other->requests().empty());

            evaluate(view, QStringLiteral("location.href = '/frame.html'"));
            QWebFrame *main = view->mainView()->page()->mainFrame();
            // The frame sets its title only after both attempts, so a title that is not empty
            // means that the outcome is complete.
            ASSERT_TRUE(kxtest::waitUntil([&] {
                return main->childFrames().size() == 1 && !main->childFrames().first()->title().isEmpty();
            }));
            // "none" says that the bare name ClientWin failed in the frame, "blocked" that the way
            // through the parent did. A call that got through would leave its word out and also
            // add an entry to logins.
            EXPECT_EQ(main->childFrames().first()->title(), QStringLiteral("none,blocked"));
            EXPECT_TRUE(view->isVisible());
        },
        &m_anchor);
    EXPECT_TRUE(logins.empty());
}

TEST_F(WebViewTest, CallsFromAPageNoLongerAllowedDoNothing)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    Logins logins(view);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            ASSERT_EQ(evaluate(view, QStringLiteral("typeof ClientWin")).toString(),
                      QStringLiteral("object"));
            // The list is emptied while the page is open, so this holds only if the page's origin
            // is judged at each call and not just at the load.
            WebAllowList::setShared(WebAllowList());
            kxtest::LogCapture log;
            // One script sends a title, a login and a close; had any of them been obeyed, the
            // title, logins or the visibility would show it.
            evaluate(view,
                     QStringLiteral("ClientWin.message(1, 'title=B'); ClientWin.message(3, 'abc');"
                                    "ClientWin.message(0, '')"));
            EXPECT_TRUE(view->isVisible());
            EXPECT_NE(view->title(), QStringLiteral("B"));
            // The server's port is not fixed here, so the text is matched only up to the colon
            // before it.
            EXPECT_EQ(log.matching("code 3 from http://127.0.0.1:").size(), 1u);

            // A new window object of a page off the list gets no bridge.
            evaluate(view, QStringLiteral("delete window.ClientWin"));
            // Called directly, as no new page is loaded here; with the list empty it must leave
            // the name undefined.
            view->slotJava();
            EXPECT_EQ(evaluate(view, QStringLiteral("typeof ClientWin")).toString(),
                      QStringLiteral("undefined"));
        },
        &m_anchor);
    EXPECT_EQ(logins.size(), 0);
}

TEST_F(WebViewTest, OpensOnlyWebAddressesInTheDesktopBrowser)
{
    struct
    {
        const char *text;
        const char *opened; // empty: refused
    } const cases[] = {
        {"https://www.example.com/a?b=1", "https://www.example.com/a?b=1"},
        {"http://www.example.com/b", "http://www.example.com/b"},
        {"www.example.com/c", "http://www.example.com/c"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"kx://open/something", ""},
    };
    QPointer<WebView> view = new WebView(false, &m_anchor);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            for (const auto &c : cases) {
                SCOPED_TRACE(c.text);
                // Emptied for each row, so that an address opened by an earlier row cannot stand
                // in for this one.
                m_recorder.urls.clear();
                evaluate(view, QStringLiteral("ClientWin.message(2, '%1')").arg(QString::fromUtf8(c.text)));
                if (*c.opened)
                    EXPECT_EQ(m_recorder.urls, QList<QUrl> {QUrl(QString::fromUtf8(c.opened))});
                else
                    EXPECT_TRUE(m_recorder.urls.isEmpty());
            }
        },
        &m_anchor);
}

TEST_F(WebViewTest, PagesReachNoLocalFileAndCannotDeleteTheBridge)
{
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("local.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(imagePath));
    // The page tries two things at once: it loads an image file that does exist, so an error can
    // only mean refusal, and it asks for the deletion of its own bridge object.
    s_service->setAnswer(
        "/local.html",
        HttpPeer::pageAnswer("<img src=\"" + QUrl::fromLocalFile(imagePath).toEncoded()
                             + "\" onload=\"state = 'read'\" onerror=\"state = 'refused'\">"
                               "<script>var state = 'waiting'; ClientWin.deleteLater();</script>"));
    QPointer<WebView> view = new WebView(false, &m_anchor);
    whileModal(
        view, s_service->url("/local.html"),
        [&] {
            ASSERT_TRUE(kxtest::waitUntil([&] {
                return evaluate(view, QStringLiteral("state")).toString() != QStringLiteral("waiting");
            }));
            EXPECT_EQ(evaluate(view, QStringLiteral("state")).toString(), QStringLiteral("refused"));
            // The page's deletion of the bridge was posted by now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Closing still works after the posted deletions were delivered, which shows that the
            // bridge outlived the page's request.
            evaluate(view, QStringLiteral("ClientWin.message(0, '')"));
            EXPECT_FALSE(view->isVisible());
        },
        &m_anchor);
    processDeferredDeletes();
    EXPECT_TRUE(view.isNull());
}

TEST_F(WebViewTest, SizesAPageAsksForStayUsable)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    whileModal(
        view, s_service->url("/plain.html"),
        [&] {
            const QSize before = view->size();
            // Malformed, zero, incomplete and negative sizes all leave the pop-up at the size it
            // had.
            for (const char *text : {"size=abc", "size=0,0", "size=400", "size=-1,300"}) {
                SCOPED_TRACE(text);
                evaluate(view, QStringLiteral("ClientWin.message(1, '%1')").arg(QString::fromUtf8(text)));
                EXPECT_EQ(view->size(), before);
            }
            // A size that is well formed but too large is cut down, not refused. The check needs a
            // desktop no larger than 5000 x 4000.
            evaluate(view, QStringLiteral("ClientWin.message(1, 'size=5000,4000')"));
            EXPECT_EQ(view->size(), utils::availableDesktopRect().size());
        },
        &m_anchor);
}

TEST_F(WebViewTest, ServerValuesReachPageFunctionsAsNumbersOnly)
{
    EXPECT_EQ(WebView::scriptCall(QStringLiteral("read_paopao"), 42), QStringLiteral("read_paopao(42)"));
    EXPECT_EQ(WebView::scriptCall(QStringLiteral("read_paopao"), -7), QStringLiteral("read_paopao(-7)"));
    // A name has to be a plain identifier; otherwise the result is an empty script, so no text
    // beyond a function name and a number gets into the page.
    for (const char *name : {"", "alert(1);x", "a b", "1abc", "x.y", "f()"})
        EXPECT_TRUE(WebView::scriptCall(QString::fromUtf8(name), 1).isEmpty()) << name;

    QPointer<WebView> view = new WebView(false, &m_anchor);
    // A short delay, so that the waits below end soon.
    view->setEvaluateDelay(1);
    whileModal(
        view, s_service->url("/paopao.html"),
        [&] {
            // The return value tells whether the call was accepted. The second name carries script
            // of its own and is refused, so only 1234 may arrive.
            EXPECT_TRUE(view->evaluateCallLater(QStringLiteral("read_paopao"), 1234));
            EXPECT_FALSE(view->evaluateCallLater(QStringLiteral("read_paopao(1);refresh_paopao"), 1));
            // Waiting for the first call before asking for the second fixes their order in got.
            ASSERT_TRUE(kxtest::waitUntil([&] { return evaluate(view, "got.length").toInt() == 1; }));
            view->evaluateLater(QStringLiteral("refresh_paopao()"));
            ASSERT_TRUE(kxtest::waitUntil([&] { return evaluate(view, "got.length").toInt() == 2; }));
            // 1234 stands without quotes in the JSON, so the page received a number and not a
            // string.
            EXPECT_EQ(evaluate(view, "JSON.stringify(got)").toString(), QStringLiteral("[1234,\"refresh\"]"));
        },
        &m_anchor);
}

// A click on a timeline bubble asks the notice page to read the entry; an
// id that is no decimal number runs nothing.
TEST_F(WebViewTest, BubbleClickReadsTheEntryOnTheNoticePage)
{
    QPointer<WebView> view = new WebView(true, &m_anchor);
    // The bubble below is given only the anchor, not this view, so it has to find the page through
    // the key.
    view->registerKey(QStringLiteral("paopao"));
    view->setEvaluateDelay(1);
    whileModal(
        view, s_service->url("/paopao.html"),
        [&] {
            auto click = [&](const canvas::popview::BubbleView::Record &record) {
                canvas::popview::BubbleView bubble(&m_anchor);
                bubble.setRecord(record);
                bubble.slotClickLink(0);
            };
            // The first id is no number and must not reach the page, so the one entry awaited next
            // has to be 42 from the second click.
            click({{"type", "7"}, {"id", "1);x"}});
            click({{"type", "7"}, {"id", "42"}});
            ASSERT_TRUE(kxtest::waitUntil([&] { return evaluate(view, "got.length").toInt() == 1; }));
            // A record without an id still calls the page, but with no number; the entry comes out
            // as null in the JSON, which is also how JSON writes undefined.
            click({{"type", "7"}});
            ASSERT_TRUE(kxtest::waitUntil([&] { return evaluate(view, "got.length").toInt() == 2; }));
            EXPECT_EQ(evaluate(view, "JSON.stringify(got)").toString(), QStringLiteral("[42,null]"));
        },
        &m_anchor);
    // A keyed view outlives its closing, so it is taken out of the registry by hand.
    WebView::remove(QStringLiteral("paopao"));
}

TEST_F(WebViewTest, APageFailingBeforeItShowedClosesThePopup)
{
    QPointer<WebView> view = new WebView(false, &m_anchor);
    // Loaded without whileModal, since there are no steps to run: the failed load itself has to
    // get rid of the pop-up.
    view->load(QStringLiteral("http://127.0.0.1:1/nothing.html"), QSize(400, 300), &m_anchor, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        processDeferredDeletes();
        return view.isNull();
    }));
}

TEST_F(WebViewTest, AKeyedViewIsShownAgainWhenLoadedAfterClosing)
{
    WebView *view = WebView::instance(QStringLiteral("account"));
    view->setParent(&m_anchor, view->windowFlags());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // True in the second round as well means that the closed view went through a full modal
        // run again.
        EXPECT_TRUE(whileModal(
            view, s_service->url("/plain.html"),
            [&] { evaluate(view, QStringLiteral("ClientWin.message(0, '')")); }, &m_anchor));
        // Delivered before the lookup, so that a view wrongly marked for deletion on closing would
        // be gone by now.
        processDeferredDeletes();
        ASSERT_EQ(WebView::find(QStringLiteral("account")), view);
        EXPECT_FALSE(view->isVisible());
    }
    WebView::remove(QStringLiteral("account"));
}

TEST(WebAccessManagerTest, LetsThroughWebAddressesOrTheOneLocalPage)
{
    // The two set-ups a pop-up needs: the first lets web addresses through and has no local page,
    // the second lets through its one local page and nothing from the web.
    const canvas::popview::WebAccessManager main(true, QUrl());
    const canvas::popview::WebAccessManager placeholder(false, blankPage());
    struct
    {
        QUrl url;
        bool main;
        bool placeholder;
    } const cases[] = {
        {QUrl("https://www.example.com/a.png"), true, false},
        {QUrl("http://127.0.0.1:8080/a.js"), true, false},
        {blankPage(), false, true},
        {QUrl::fromLocalFile(QStringLiteral("/etc/passwd")), false, false},
        {QUrl("qrc:/schemas/font.xml"), false, false},
        {QUrl("ftp://127.0.0.1/a"), false, false},
        {QUrl("data:text/html,<p>x</p>"), false, false},
    };
    // No address passes both filters, and another local file, a resource, an ftp or a data address
    // passes neither.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_EQ(main.permits(c.url), c.main);
        EXPECT_EQ(placeholder.permits(c.url), c.placeholder);
    }
}

TEST(WebViewRegistryTest, FindsOnlyViewsThatStillExist)
{
    WebView *first = WebView::instance(QStringLiteral("a"));
    EXPECT_EQ(WebView::instance(QStringLiteral("a")), first);
    EXPECT_TRUE(first->isKeyed());
    EXPECT_EQ(WebView::find(QStringLiteral("a")), first);
    EXPECT_EQ(WebView::find(QStringLiteral("b")), nullptr);

    QPointer<WebView> removed = first;
    // The entry goes at once, while the object itself is only marked for deletion; the two checks
    // below follow that order.
    WebView::remove(QStringLiteral("a"));
    EXPECT_EQ(WebView::find(QStringLiteral("a")), nullptr);
    processDeferredDeletes();
    EXPECT_TRUE(removed.isNull());

    // A keyed view that goes with its parent leaves no entry behind.
    auto parent = std::make_unique<QWidget>();
    auto *child = new WebView(true, parent.get());
    child->registerKey(QStringLiteral("child"));
    EXPECT_EQ(WebView::find(QStringLiteral("child")), child);
    // Here the child is destroyed directly, without remove(), so its destruction has to clear the
    // entry.
    parent.reset();
    EXPECT_EQ(WebView::find(QStringLiteral("child")), nullptr);

    // Unkeyed views are not entered.
    WebView unkeyed;
    // The view was built without the keyed flag, and registering a key does not make up for that.
    unkeyed.registerKey(QStringLiteral("unkeyed"));
    EXPECT_EQ(WebView::find(QStringLiteral("unkeyed")), nullptr);

    EXPECT_EQ(WebView::focusVisible(), nullptr);
    WebView *hidden = WebView::instance(QStringLiteral("1-hidden"));
    WebView *shown = WebView::instance(QStringLiteral("2-shown"));
    // Being registered is not enough: both views exist by now, but neither has been shown.
    EXPECT_EQ(WebView::focusVisible(), nullptr);
    shown->resize(300, 200);
    shown->show();
    EXPECT_EQ(WebView::focusVisible(), shown);
    hidden->show();
    // With both visible the expected view is 1-hidden, the first of the two in key order.
    EXPECT_EQ(WebView::focusVisible(), hidden);
    WebView::remove(QStringLiteral("1-hidden"));
    WebView::remove(QStringLiteral("2-shown"));
    // This test has no fixture to clean up after it, so the removed views are deleted here.
    processDeferredDeletes();
}

} // namespace

#include "WebViewTest.moc"
