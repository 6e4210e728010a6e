// The service host's notice page, shown by the page's notice button, then
// asked for again by a service call of the page (its corner's coin): the
// same keyed web pop-up, already shown, runs modally. Under a window manager
// with a person's pointer through the X server, a click on the main window
// does not reach it while the run lasts, and the window manager's close ends
// the run. A guest's click on the page's title asks once to log in.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebView>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "MainPanelHost.h"
#include "QuoteServicesFixture.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/manager/DataManager.h"
#include "canvas/button/Button.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/panel/ServiceNotices.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WindowGate.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "peers/HttpPeer.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/PathManager.h"

namespace {

using canvas::panel::GlobalPanel;
using canvas::panel::PageServiceCalls;
using canvas::panel::ServiceNotices;
using canvas::popview::WebView;
using kxpeer::HttpPeer;
using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

const char kAccount[] = "trader";
const char kNoticeKey[] = "paopao";

// The presses a widget gets (a second one soon at the same place comes as a
// double click), as its own handlers would.
class PressCount : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

// Where the program saw the pointer last.
class PointerWatch : public QObject
{
public:
    QPoint lastMove {-1, -1};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            lastMove = static_cast<QMouseEvent *>(event)->globalPos();
        return false;
    }
};

// The main panel of a logged-in user in a shown main window, its notices and
// service calls against a loopback service host.
class WebPopupModalTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser(kAccount, "secret"));
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
        ui::manager::PathManager::getInstance().setUserContext(m_user.get());
        ASSERT_TRUE(m_web.start());
        m_web.setAnswer("/notice.html",
                        HttpPeer::pageAnswer("<script>function refresh_paopao() { }</script><p>notice</p>"));
        m_web.setAnswer("/call.html", HttpPeer::pageAnswer("<p>call</p>"));
        m_web.setAnswer(
            "/soft/get_token",
            HttpPeer::xmlAnswer("<root><hash><status>success</status><token>T1</token><title>notice</title>"
                                "<call_url>"
                                + m_web.url("/notice.html").toEncoded() + "</call_url></hash></root>"));
        // The page's service call answers with the notice's key.
        m_web.setAnswer("/soft/new/get_params",
                        HttpPeer::xmlAnswer("<root><hash><status>success</status><call-url>"
                                            + m_web.url("/call.html").toEncoded() + "</call-url><call-key>"
                                            + kNoticeKey + "</call-key></hash></root>"));
        canvas::popview::WebAllowList allowed;
        allowed.addOrigin(m_web.url("/").toString());
        canvas::popview::WebAllowList::setShared(allowed);
        GlobalPanel::setDisplayUserSource([] { return QString::fromLatin1(kAccount); });

        PageServiceCalls::Services calls;
        calls.http = [this] { return &m_http; };
        calls.account = [] { return QString::fromLatin1(kAccount); };
        calls.hosts = [this] { return hosts(); };
        calls.openBrowser = [](const QUrl &) { return true; };
        PageServiceCalls::setServices(calls);

        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        ServiceNotices::Services notices;
        notices.http = [this] { return &m_http; };
        notices.account = [] { return QString::fromLatin1(kAccount); };
        notices.password = [] { return QStringLiteral("secret"); };
        notices.quoteWorking = [] { return true; };
        notices.hosts = [this] { return hosts(); };
        notices.openBrowser = [](const QUrl &) { return true; };
        m_panel->serviceNotices().setServices(notices);
        m_panel->serviceNotices().setIntervals(1000000, 1000000, 1000000);
        m_panel->layout();
        m_host = kxtest::showInHost(m_panel);
        m_host->move(40, 40);
        m_panel->onDailyData(0, 0, {});
        ASSERT_TRUE(m_panel->currentPage());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), kxtest::kEventTimeoutMs));
        m_host->installEventFilter(&m_hostPresses);
        qApp->installEventFilter(&m_pointer);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&m_pointer);
        m_host.reset();
        m_panel.reset();
        WebView::remove(QString::fromLatin1(kNoticeKey));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServiceNotices::setPaopaoRequested(false);
        PageServiceCalls::setServices({});
        GlobalPanel::setDisplayUserSource(nullptr);
        canvas::popview::WebAllowList::setShared(canvas::popview::WebAllowList());
        canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        QuoteServicesTest::TearDown();
    }

    ui::manager::ServiceHostSettings hosts() const
    {
        ui::manager::ServiceHostSettings hosts;
        hosts.webHost = m_web.url(QByteArray()).toString();
        hosts.blogHost = m_web.url(QByteArray()).toString();
        hosts.paramsSalt = "abcdefghijkl";
        hosts.urlSalt = "urlsalt";
        hosts.tokenSalt = "tks";
        return hosts;
    }

    // A click as a hand gives it: the pointer comes from beside the point,
    // seen there by the program, so that Qt takes no click for the second
    // of a double click, however soon after one at the same place.
    void click(const QPoint &at)
    {
        const QPoint beside = at + QPoint(0, -12);
        DesktopEnvironment::input().moveTo(beside);
        EXPECT_TRUE(waitUntil([&] { return m_pointer.lastMove == beside; }))
            << "the program did not see the pointer beside the point";
        DesktopEnvironment::input().click(at);
    }
    void click(const canvas::Canvas &canvas) { click(kxtest::globalCentre(canvas)); }

    // The page's corner, with its coin.
    static void cornerOf(canvas::panel::BasePanel &page, std::shared_ptr<canvas::index::CrestCorn> &corner)
    {
        for (const canvas::CanvasPtr &child : page.canvas::Canvas::children())
            if (auto found = std::dynamic_pointer_cast<canvas::index::CrestCorn>(child))
                corner = found;
        ASSERT_TRUE(corner);
        ASSERT_FALSE(corner->children().empty());
    }

    // The notice button clicked once: the notice page fetched, hidden.
    void fetchTheNotice(canvas::panel::BasePanel &page, QPointer<WebView> &notice)
    {
        click(*page.noticeButton());
        ASSERT_TRUE(waitUntil([] {
            WebView *web = WebView::find(QString::fromLatin1(kNoticeKey));
            return web && web->mainView()->url().path() == "/notice.html" && !web->placeholderShown();
        }));
        notice = WebView::find(QString::fromLatin1(kNoticeKey));
    }

    // A point of the main window that no pop-up covers.
    QPoint bareMainWindow(const QWidget &popup) const
    {
        const QRect main(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
        for (const QPoint &at : {main.topLeft() + QPoint(200, 120), main.bottomRight() - QPoint(200, 120),
                                 main.topLeft() + QPoint(20, 300), main.topRight() + QPoint(-20, 300)})
            if (!popup.frameGeometry().contains(at))
                return at;
        return QPoint();
    }

    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    HttpPeer m_web;
    ui::manager::KxHttpMgr m_http;
    std::shared_ptr<GlobalPanel> m_panel;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
    PressCount m_hostPresses;
    PointerWatch m_pointer;
};

TEST_F(WebPopupModalTest, TheNoticePopUpRunByAServiceCallKeepsTheMainWindowFromClicks)
{
    const std::shared_ptr<canvas::panel::BasePanel> page = m_panel->currentPage();
    std::shared_ptr<canvas::index::CrestCorn> corner;
    ASSERT_NO_FATAL_FAILURE(cornerOf(*page, corner));

    // The notice button, clicked once, fetches the notice page hidden.
    QPointer<WebView> notice;
    ASSERT_NO_FATAL_FAILURE(fetchTheNotice(*page, notice));

    // Inside each run of the answer's page (its event loop, from a timer),
    // once the pop-up is on the screen (mapped by the window manager):
    // a click on the main window beside the pop-up, then the window
    // manager's close, as a task bar asks it. The program takes them in that
    // order, so the run ends after the click has had its chance.
    constexpr int kRuns = 2;
    const kxtest::ModalGuard::Expected modals(WebView::staticMetaObject, kRuns);
    const int outerLoops = QThread::currentThread()->loopLevel();
    int runs = 0;
    // The run the coin asked for last.
    int asked = 0;
    QPoint bare;
    int pressesBefore = -1;
    bool closed = false;
    bool answering = false;
    // How long a run of the pop-up has gone on unanswered, or not ended by
    // its answer: past the bound it fails with what held it and is closed,
    // rather than waited on until the program's time runs out.
    QElapsedTimer unanswered;
    QTimer inside;
    QObject::connect(&inside, &QTimer::timeout, [&] {
        if (answering || !notice || QThread::currentThread()->loopLevel() <= outerLoops
            || !notice->isVisible()) {
            unanswered.invalidate();
            return;
        }
        const QString path = notice->mainView()->url().path();
        const bool exposed = notice->windowHandle() && notice->windowHandle()->isExposed();
        // Each run the coin asked for, once: the close waits for the window
        // manager, under this timer again.
        if (runs < asked && path == "/call.html" && exposed) {
            answering = true;
            ++runs;
            pressesBefore = m_hostPresses.presses;
            bare = bareMainWindow(*notice);
            if (!bare.isNull())
                DesktopEnvironment::input().click(bare);
            closed = kxtest::WindowManager::close(std::uint32_t(notice->winId()));
            // Not left waiting for an answer nobody gives.
            if (!closed)
                notice->close();
            answering = false;
            return;
        }
        if (!unanswered.isValid())
            unanswered.start();
        if (!unanswered.hasExpired(kxtest::kEventTimeoutMs))
            return;
        ADD_FAILURE() << "a modal run of the pop-up went on unanswered: its page " << path.toStdString()
                      << (exposed ? ", exposed" : ", not exposed") << ", " << runs << " of " << asked
                      << " runs answered";
        unanswered.invalidate();
        notice->close();
    });
    inside.start(20);

    // Closed by the window manager, the pop-up comes back the next time.
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Once more, the notice button shows it, modeless, and loads its
        // page again: the service call's page is asked for once that load
        // is over, or the notice's would end after it.
        QSignalSpy loaded(notice->mainView(), &QWebView::loadFinished);
        click(*page->noticeButton());
        ASSERT_TRUE(waitUntil([&] { return notice && notice->isVisible() && !loaded.isEmpty(); }));
        ASSERT_FALSE(notice->isModal());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.data(), kxtest::kEventTimeoutMs));

        // The coin in the page's corner: the service host answers with the
        // notice's key, and the pop-up, shown, runs the answer's page
        // modally until the close above.
        asked = run;
        click(*corner->children().front());
        ASSERT_TRUE(waitUntil([&] {
            return runs == run && QThread::currentThread()->loopLevel() == outerLoops && notice
                && !notice->isVisible();
        })) << "the service call's run of the pop-up did not come or did not end";
        EXPECT_EQ(notice->mainView()->url().path(), "/call.html");
        ASSERT_FALSE(bare.isNull()) << "the pop-up covers the main window";
        EXPECT_TRUE(closed) << "the window manager did not close the pop-up";
        EXPECT_EQ(m_hostPresses.presses, pressesBefore)
            << "a click reached the main window under the modal pop-up";

        // Its run over, the main window takes the same click.
        const int before = m_hostPresses.presses;
        click(bare);
        EXPECT_TRUE(waitUntil([&] { return m_hostPresses.presses > before; }));
    }
}

// The program's end asks (its box up, the window gate shut) when the
// answer of a service call the page made before comes: it runs the notice
// pop-up, shown already, again. That run ends at once as a cancel: no loop
// runs on a pop-up the gate would keep hidden, where nobody could see or
// close it and the end's box could never return. The pop-up stays shown
// with the answer's page, and the box takes its Esc through the X server.
TEST_F(WebPopupModalTest, AServiceAnswerWhileTheEndAsksLeavesTheEndsBoxAnswerable)
{
    const std::shared_ptr<canvas::panel::BasePanel> page = m_panel->currentPage();
    std::shared_ptr<canvas::index::CrestCorn> corner;
    ASSERT_NO_FATAL_FAILURE(cornerOf(*page, corner));

    // The notice, fetched hidden by a first click, shown modeless by a second.
    QPointer<WebView> notice;
    ASSERT_NO_FATAL_FAILURE(fetchTheNotice(*page, notice));
    QSignalSpy loaded(notice->mainView(), &QWebView::loadFinished);
    click(*page->noticeButton());
    ASSERT_TRUE(waitUntil([&] { return notice && notice->isVisible() && !loaded.isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.data(), kxtest::kEventTimeoutMs));

    // The coin's service call goes out; its answer waits at the host.
    const QByteArray call = "/soft/new/get_params";
    HttpPeer::Answer held = HttpPeer::xmlAnswer(
        "<root><hash><status>success</status><call-url>" + m_web.url("/call.html").toEncoded()
        + "</call-url><call-key>" + kNoticeKey + "</call-key></hash></root>");
    held.held = true;
    m_web.setAnswer(call, held);
    click(*corner->children().front());
    ASSERT_TRUE(waitUntil([&] {
        for (const HttpPeer::Request &request : m_web.requests())
            if (request.path.startsWith(call))
                return true;
        return false;
    }));

    // A run of the notice that a loop keeps going out of sight fails, and is
    // ended so that the box can return: hidden, the dialog's end would not
    // end its loop, so it is shown first, past the gate.
    int runsOutOfSight = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (notice && notice->testAttribute(Qt::WA_ShowModal) && !notice->isVisible()) {
            ++runsOutOfSight;
            canvas::WindowGate::open();
            notice->show();
            notice->done(QDialog::Rejected);
        }
    });
    watch.start(20);

    QSignalSpy finished(notice.data(), &QDialog::finished);
    canvas::WindowGate::shut();
    QPointer<canvas::popview::MessageBoxView> box
        = new canvas::popview::MessageBoxView(m_host.get(), QString::fromUtf8("下列数据未能保存"));
    canvas::WindowGate::admit(box);
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk
                    | canvas::popview::MessageBoxView::ButtonCancel);
    box->createUi();
    bool answerLoaded = false;
    kxtest::ModalAnswerer answerer;
    answerer.start({[&](canvas::popview::PopView &asking) {
        // The answer comes while the box asks; its page loads into the
        // notice, whose run then comes and ends.
        m_web.release(call);
        answerLoaded = waitUntil([&] {
            return !notice || (notice->mainView()->url().path() == "/call.html" && !finished.isEmpty());
        });
        kxtest::pressEscape(asking);
    }});
    const int answer = box->exec();
    delete box.data();
    canvas::WindowGate::open();
    watch.stop();

    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_TRUE(answerLoaded) << "the service call's answer did not run the notice";
    EXPECT_EQ(runsOutOfSight, 0) << "the notice ran modally where nobody could see it";
    ASSERT_TRUE(notice);
    ASSERT_FALSE(finished.isEmpty());
    EXPECT_EQ(finished.last().at(0).toInt(), int(QDialog::Rejected));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->mainView()->url().path(), "/call.html");
}

// A guest's click on the page's title (the greeting) asks once to log in:
// the bar lies in the page's title strip, which hands it the presses around
// it, and the press on the bar itself reaches its handler once.
TEST_F(WebPopupModalTest, AGuestsClickOnThePagesTitleAsksOnceToLogIn)
{
    PageServiceCalls::Services calls;
    calls.http = [this] { return &m_http; };
    calls.account = [] { return QStringLiteral("anonymous"); };
    calls.hosts = [this] { return hosts(); };
    calls.openBrowser = [](const QUrl &) { return true; };
    PageServiceCalls::setServices(calls);
    const std::shared_ptr<canvas::panel::BasePanel> page = m_panel->currentPage();
    std::shared_ptr<canvas::TitleCanvas> title;
    for (const canvas::CanvasPtr &child : page->canvas::Canvas::children()) {
        if (!title)
            title = std::dynamic_pointer_cast<canvas::TitleCanvas>(child);
    }
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->geometry().contains(title->titleRect().center()));
    QSignalSpy asked(title.get(), &canvas::TitleCanvas::sigTitle);
    kxtest::ModalAnswerer answerer;
    answerer.start({[&](canvas::popview::PopView &box) { kxtest::pressEscape(box); }});
    click(m_host->mapToGlobal(title->titleRect().center()));
    ASSERT_TRUE(waitUntil([&] { return answerer.answered() > 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(page->lastGuestText(), QString::fromUtf8("请用注册帐号登录"));
}

} // namespace
