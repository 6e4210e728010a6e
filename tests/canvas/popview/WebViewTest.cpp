#include "canvas/popview/WebView.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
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
#include "canvas/popview/WebAllowList.h"
#include "peers/HttpPeer.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"
#include "ui/manager/WindowUtils.h"

namespace {

using canvas::popview::WebAllowList;
using canvas::popview::WebView;
using kxpeer::HttpPeer;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

const char *const kUrlSchemes[] = {"http", "https", "file", "javascript", "kx"};

// Records the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

HttpPeer::Answer page(const QByteArray &body)
{
    HttpPeer::Answer answer;
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    answer.body
        = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
    return answer;
}

void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class WebViewTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_service = new HttpPeer;
        s_other = new HttpPeer;
        ASSERT_TRUE(s_service->start());
        ASSERT_TRUE(s_other->start());
        // Pages of the service.
        s_service->setAnswer("/plain.html", page("<p>service</p>"));
        s_service->setAnswer("/second.html", page("<p>second</p>"));
        s_service->setAnswer("/resize.html",
                             page("<script>ClientWin.message(1, \"title=A&size=400,300\");</script>"));
        s_service->setAnswer("/paopao.html",
                             page("<script>var got = [];"
                                  "function read_paopao(id) { got.push(id); }"
                                  "function refresh_paopao() { got.push('refresh'); }"
                                  "</script>"));
        // The same page at another origin.
        s_other->setAnswer("/plain.html", page("<p>elsewhere</p>"));
        s_other->setAnswer("/resize.html",
                           page("<script>ClientWin.message(1, \"title=A&size=400,300\");</script>"));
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
        WebAllowList list;
        list.addOrigin(s_service->url("/").toString());
        // Nobody listens on port 1 of the loopback: a page that fails.
        list.addOrigin(QStringLiteral("http://127.0.0.1:1"));
        WebAllowList::setShared(list);
        m_anchor.setGeometry(20, 20, 700, 500);
        m_anchor.show();
        QCursor::setPos(300, 250);
    }
    void TearDown() override
    {
        for (const char *scheme : kUrlSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        WebAllowList::setShared(WebAllowList());
        processDeferredDeletes();
    }

    // Loads the URL into the view and runs the steps inside the pop-up's
    // modal loop, once it runs; the pop-up is closed after them if the steps
    // left it open. False when the modal loop never ran.
    static bool whileModal(WebView *view, const QUrl &url, const std::function<void()> &steps,
                           QWidget *anchor, QSize size = QSize(500, 400))
    {
        QPointer<WebView> guard(view);
        bool ran = false;
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !guard || QApplication::activeModalWidget() != guard)
                return;
            ran = true;
            poll.stop();
            steps();
            if (guard && guard->isVisible())
                guard->close();
        });
        poll.start();
        view->load(url.toString(), size, anchor, 0);
        // The modal loop runs inside this wait and returns to it when the
        // pop-up closes.
        QElapsedTimer clock;
        clock.start();
        while (!ran && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        done = ran;
        return done;
    }

    static QVariant evaluate(WebView *view, const QString &script)
    {
        return view->mainView()->page()->mainFrame()->evaluateJavaScript(script);
    }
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
    const bool modal = whileModal(
        view, s_service->url("/resize.html"),
        [&] {
            EXPECT_EQ(view->title(), QStringLiteral("A"));
            EXPECT_EQ(view->size(), QSize(400, 300));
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
    processDeferredDeletes();
    EXPECT_TRUE(view.isNull());
}

} // namespace

#include "WebViewTest.moc"
