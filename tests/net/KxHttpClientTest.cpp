/*
 * Runs KxHttpClient on its own thread against a local HttpPeer and records its signals in one
 * list, so that their order can be checked along with their content. A request ends with exactly
 * one response or error; a response is preceded by an expiry signal, an error is not. Tests set
 * the peer's answers, hand over requests, call waitForEnds with the number of ends expected so far
 * and then read the list. The redirect rules are also checked directly through checkRedirect,
 * without any request.
 */
#include "net/KxHttpClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include "NetTestSupport.h"
#include "peers/HttpPeer.h"

using client2::net::KxHttpClient;
using kxpeer::HttpPeer;
using kxtest::waitUntil;

namespace {

// One signal of the client, in the order they came.
struct Event
{
    // Response and Error end a request, Expires does not. The error field has a meaning only for
    // Error, where bytes stays empty.
    enum Kind { Expires, Response, Error } kind;
    QByteArray bytes;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

class HttpClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.start());
        m_client = new KxHttpClient(m_thread.get());
        // The context object lives in the test thread, so signals emitted in the client's thread
        // are queued and handled here. The event list is thus touched by one thread and needs no
        // lock.
        QObject::connect(m_client, &KxHttpClient::sigGetExpireTime, &m_context, [this](QByteArray value) {
            m_events.push_back({Event::Expires, value});
        });
        QObject::connect(m_client, &KxHttpClient::sigResponse, &m_context, [this](QByteArray body) {
            m_events.push_back({Event::Response, body});
        });
        QObject::connect(m_client, &KxHttpClient::sigError, &m_context,
                         [this](QNetworkReply::NetworkError error) {
                             m_events.push_back({Event::Error, QByteArray(), error});
                         });
    }
    void TearDown() override { EXPECT_TRUE(kxtest::destroyLater(m_client)); }

    // Waits until count requests have ended (a response or an error), then
    // until the client's thread has run what it was handed and its signals
    // have come here, so that a stray signal of the same ends would show.
    void waitForEnds(int count)
    {
        // The count is a total over the event list, not the number of new ends, so a second
        // request in the same test waits for 2. A failed ASSERT leaves this helper only; the tests
        // therefore check the list size themselves.
        ASSERT_TRUE(waitUntil([&] { return ends() >= count; }));
        kxtest::drainThreads({m_thread.get()});
        // Runs the handlers of signals that were queued by the time the client's thread had been
        // drained; without it a surplus end could still be waiting in the event queue and go
        // unseen.
        QCoreApplication::processEvents();
        EXPECT_EQ(ends(), count);
    }
    int ends() const
    {
        int n = 0;
        for (const Event &e : m_events)
            n += e.kind != Event::Expires;
        return n;
    }

    static HttpPeer::Answer ok(const QByteArray &body, HttpPeer::Headers headers = {}, int delayMs = 0)
    {
        HttpPeer::Answer answer;
        answer.body = body;
        answer.headers = headers;
        answer.delayMs = delayMs;
        return answer;
    }

    kxtest::RunningThread m_thread {"http"};
    HttpPeer m_peer;
    QObject m_context;
    std::vector<Event> m_events;
    KxHttpClient *m_client = nullptr;
};

TEST_F(HttpClientTest, ASuccessfulAnswerSignalsItsExpiryThenItsBody)
{
    m_peer.setAnswer("/params", ok("<params/>", {{"Expires", "Wed, 21 Oct 2015 07:28:00 GMT"}}));
    m_peer.setAnswer("/plain", ok("no expiry"));
    m_client->getURL(QNetworkRequest(m_peer.url("/params")));
    waitForEnds(1);
    m_client->getURL(QNetworkRequest(m_peer.url("/plain")));
    waitForEnds(2);

    // Two events for each request: the expiry is signalled even when the answer has no such
    // header, with an empty value.
    ASSERT_EQ(m_events.size(), 4u);
    EXPECT_EQ(m_events[0].kind, Event::Expires);
    EXPECT_EQ(m_events[0].bytes, QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"));
    EXPECT_EQ(m_events[1].kind, Event::Response);
    EXPECT_EQ(m_events[1].bytes, QByteArray("<params/>"));
    EXPECT_EQ(m_events[2].kind, Event::Expires);
    EXPECT_TRUE(m_events[2].bytes.isEmpty());
    EXPECT_EQ(m_events[3].kind, Event::Response);
    EXPECT_EQ(m_events[3].bytes, QByteArray("no expiry"));
}

TEST_F(HttpClientTest, ARelativeRedirectIsFollowedWithTheAddressAlone)
{
    // The target is relative and replaces the last path segment, so /dir/old leads to
    // /dir/new?x=1. The answer is registered under the path without the query.
    m_peer.setRedirect("/dir/old", "new?x=1");
    m_peer.setAnswer("/dir/new", ok("moved here", {{"Expires", "soon"}}));
    QNetworkRequest request(m_peer.url("/dir/old"));
    request.setRawHeader("X-Token", "t0k3n");
    m_client->getURL(request);
    waitForEnds(1);

    // The redirect itself produces no event; the expiry and the body both come from the final
    // answer. The header value is passed on as raw text, so it need not be a date.
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[0].bytes, QByteArray("soon"));
    EXPECT_EQ(m_events[1].kind, Event::Response);
    EXPECT_EQ(m_events[1].bytes, QByteArray("moved here"));
    const auto requests = m_peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, QByteArray("/dir/old"));
    EXPECT_EQ(requests[0].header("X-Token"), QByteArray("t0k3n"));
    EXPECT_EQ(requests[1].method, QByteArray("GET"));
    EXPECT_EQ(requests[1].path, QByteArray("/dir/new?x=1"));
    // The second request is built from the new address alone, so headers set by the caller, such
    // as a token, do not travel to the redirect target.
    EXPECT_TRUE(requests[1].header("X-Token").isEmpty());
}

TEST_F(HttpClientTest, ARedirectLoopEndsAfterTenRedirects)
{
    m_peer.setRedirect("/loop", "/loop");
    m_client->getURL(QNetworkRequest(m_peer.url("/loop")));
    waitForEnds(1);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].kind, Event::Error);
    EXPECT_EQ(m_events[0].error, QNetworkReply::TooManyRedirectsError);
    // The first request and ten redirects.
    EXPECT_EQ(m_peer.requests().size(), 11u);
}

TEST_F(HttpClientTest, FailuresAreReportedAsErrorsNeverAsContent)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // Port 0 lets the system choose a free port. The probe stops listening when the block
        // ends, so connecting to that port is refused.
        closedPort = probe.serverPort();
    }
    HttpPeer::Answer notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    notFound.body = "<html>error page</html>";
    m_peer.setAnswer("/missing", notFound);
    HttpPeer::Answer broken = notFound;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    m_peer.setAnswer("/broken", broken);
    m_peer.setRedirect("/to-file", "file:///etc/hostname");
    // A 302 without a target: there is nothing to follow, yet the status is no success, so its
    // body must not be delivered as content.
    HttpPeer::Answer nowhere;
    nowhere.status = 302;
    nowhere.reason = "Found";
    nowhere.body = "redirect without a target";
    m_peer.setAnswer("/nowhere", nowhere);

    struct Case
    {
        const char *name;
        QUrl url;
        QNetworkReply::NetworkError error;
    };
    const Case cases[] = {
        {"404", m_peer.url("/missing"), QNetworkReply::ContentNotFoundError},
        {"500", m_peer.url("/broken"), QNetworkReply::InternalServerError},
        {"connection refused", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)),
         QNetworkReply::ConnectionRefusedError},
        {"redirect to a local file", m_peer.url("/to-file"), QNetworkReply::ProtocolUnknownError},
        {"redirect status without a target", m_peer.url("/nowhere"), QNetworkReply::UnknownContentError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the list restarts the count, which is why each case waits for 1. The previous
        // case has been drained by then, so none of its signals can land in this one.
        m_events.clear();
        m_client->getURL(QNetworkRequest(c.url));
        waitForEnds(1);
        // One event in all: neither an expiry nor the error page's body may come along with the
        // error.
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].kind, Event::Error);
        EXPECT_EQ(m_events[0].error, c.error);
    }
}

TEST_F(HttpClientTest, RedirectsAreCheckedBeforeTheyAreFollowed)
{
    const QUrl https("https://example.test/a/b?q=1");
    const QUrl http("http://example.test/a/b");
    struct Case
    {
        const char *name;
        QUrl current;
        QString target;
        // The number of redirects already followed. With 9 the tenth is still allowed, with 10 the
        // next is refused.
        int followed;
        QNetworkReply::NetworkError verdict;
        QString next;
    };
    // Only http and https targets pass, and https may not fall back to http, in whatever case the
    // scheme is written. A target starting with two slashes takes the scheme of the current
    // address, so from https it stays https and is allowed.
    const Case cases[] = {
        {"relative path", http, "c", 0, QNetworkReply::NoError, "http://example.test/a/c"},
        {"absolute path", https, "/root", 3, QNetworkReply::NoError, "https://example.test/root"},
        {"http to https", http, "https://other.test/", 9, QNetworkReply::NoError, "https://other.test/"},
        {"https to https", https, "https://other.test/x", 0, QNetworkReply::NoError, "https://other.test/x"},
        {"tenth redirect", http, "/next", 9, QNetworkReply::NoError, "http://example.test/next"},
        {"eleventh redirect", http, "/next", 10, QNetworkReply::TooManyRedirectsError, ""},
        {"https to http", https, "http://example.test/", 0, QNetworkReply::InsecureRedirectError, ""},
        {"https to HTTP", https, "HTTP://example.test/", 0, QNetworkReply::InsecureRedirectError, ""},
        {"scheme-relative from https", https, "//other.test/", 0, QNetworkReply::NoError,
         "https://other.test/"},
        {"file", http, "file:///etc/passwd", 0, QNetworkReply::ProtocolUnknownError, ""},
        {"ftp", https, "ftp://example.test/f", 0, QNetworkReply::ProtocolUnknownError, ""},
        {"data", http, "data:text/plain,hi", 0, QNetworkReply::ProtocolUnknownError, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with an address that no case expects, so a refusal has to empty it and an
        // accepted redirect has to overwrite it; a value left untouched fails either way.
        QUrl next("http://stale.test/");
        EXPECT_EQ(KxHttpClient::checkRedirect(c.current, QUrl(c.target), c.followed, next), c.verdict);
        EXPECT_EQ(next, QUrl(c.next));
    }
}

TEST_F(HttpClientTest, PostsCarryTheirBody)
{
    m_peer.setAnswer("/sms", ok("accepted"));
    QNetworkRequest request(m_peer.url("/sms"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    m_client->post(request, "to=13800000000&text=hi");
    waitForEnds(1);
    ASSERT_EQ(m_peer.requests().size(), 1u);
    EXPECT_EQ(m_peer.requests()[0].method, QByteArray("POST"));
    EXPECT_EQ(m_peer.requests()[0].body, QByteArray("to=13800000000&text=hi"));
    ASSERT_FALSE(m_events.empty());
    // The last event is the body, because the expiry comes before it.
    EXPECT_EQ(m_events.back().bytes, QByteArray("accepted"));
}

TEST_F(HttpClientTest, RequestsEndIndependentlyInTheOrderTheyFinish)
{
    // The first asked is answered only once the second has ended.
    HttpPeer::Answer slow = ok("slow");
    // The peer holds this answer back until release is called, so the order of the two ends does
    // not hang on timing.
    slow.held = true;
    m_peer.setAnswer("/slow", slow);
    m_peer.setAnswer("/fast", ok("fast"));
    m_client->getURL(QNetworkRequest(m_peer.url("/slow")));
    m_client->getURL(QNetworkRequest(m_peer.url("/fast")));
    // Only the second request can have ended here. The helper also checks that the count is
    // exactly 1, which shows that the held request has not ended early.
    waitForEnds(1);
    m_peer.release("/slow");
    waitForEnds(2);
    std::vector<QByteArray> bodies;
    for (const Event &e : m_events) {
        if (e.kind == Event::Response)
            bodies.push_back(e.bytes);
    }
    // The bodies come in the order of finishing, not of asking: a slow request does not block a
    // later one.
    EXPECT_EQ(bodies, (std::vector<QByteArray> {"fast", "slow"}));
}

} // namespace
