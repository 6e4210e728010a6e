/*
 * Tests KxHttpMgr end to end against a local HttpPeer: sharing one GET between simultaneous asks,
 * serving bodies from memory until they expire, passing failures on, asking again after a time
 * limit, and decoding bodies and HTTP dates. A test sets the peer's answer for a path, calls
 * requestUrl() with an HttpRecorder and waits for its calls; getsOf() then tells how many GETs
 * reached the peer. Fetched bodies arrive on a pool thread and those from memory on the asking
 * thread inside the call, so the recorder locks its list and notes the thread.
 */
#include "ui/manager/KxHttpMgr.h"

#include <functional>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>

#include "peers/HttpPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/KxHttpRequest.h"

namespace {

using kxpeer::HttpPeer;
using ui::manager::KxHttpMgr;
using ui::manager::KxHttpRequest;

// Every answer a receiver got, from whichever thread it came.
class HttpRecorder : public ui::manager::IHttpReceive
{
public:
    struct Call
    {
        QUrl url;
        QString body;
        bool failed = false;
        int error = 0;
        QThread *thread = nullptr;
    };

    void recvHttpData(QUrl url, QString body) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({url, body, false, 0, QThread::currentThread()});
    }
    void recvHttpError(QUrl url, int error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({url, QString(), true, error, QThread::currentThread()});
    }
    // Hands out a copy made under the lock, so a test can walk it while pool threads go on adding
    // calls.
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::size_t count() const { return calls().size(); }
    bool waitFor(std::size_t n) const
    {
        return kxtest::waitUntil([&] { return count() >= n; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

QByteArray httpDate(const QDateTime &when)
{
    // The C locale gives English day and month names on a machine set to another language, and
    // toUTC() makes the appended GMT true.
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
        + " GMT";
}

HttpPeer::Answer answer(const QByteArray &body, const QByteArray &expires = QByteArray(), int delayMs = 0)
{
    HttpPeer::Answer out;
    out.body = body;
    // A null array means no Expires header at all; an empty but non-null one would still add the
    // header.
    if (!expires.isNull())
        out.headers.append({"Expires", expires});
    out.delayMs = delayMs;
    return out;
}

class HttpMgrTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.start()); }

    int getsOf(const QByteArray &path) const
    {
        int n = 0;
        for (const HttpPeer::Request &request : m_peer.requests())
            n += request.method == "GET" && request.path == path;
        return n;
    }

    // Members are destroyed in reverse order, so the manager goes first while the peer still
    // exists.
    HttpPeer m_peer;
    KxHttpMgr m_mgr;
};

TEST_F(HttpMgrTest, AsksOfOneUrlWhileItsGetIsUnderWayShareOneGetAndAreServedInOrder)
{
    // The 200 ms delay keeps the first GET open until the second ask has been made; without it
    // that ask might find nothing to join.
    m_peer.setAnswer("/page", answer("<p>ok</p>", QByteArray(), 200));
    HttpRecorder first;
    HttpRecorder second;
    const QUrl url = m_peer.url("/page");
    ASSERT_EQ(m_mgr.requestUrl(url, &first), 0);
    ASSERT_EQ(m_mgr.request(url.toString(), &second), 0);
    ASSERT_TRUE(second.waitFor(1));
    ASSERT_TRUE(first.waitFor(1));

    EXPECT_EQ(getsOf("/page"), 1);
    for (const HttpRecorder *receiver : {&first, &second}) {
        const HttpRecorder::Call call = receiver->calls().at(0);
        EXPECT_FALSE(call.failed);
        EXPECT_EQ(call.url, url);
        EXPECT_EQ(call.body, QStringLiteral("<p>ok</p>"));
        // A fetched body comes on a thread of the manager's pool.
        EXPECT_NE(call.thread, QThread::currentThread());
    }
    // Each ask is served once.
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(second.count(), 1u);
}

// Run under two zones: the expiry is an instant, whatever the machine's zone.
TEST_F(HttpMgrTest, ABodyIsServedFromMemoryUntilTheInstantItsExpiresHeaderNames)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case
    {
        const char *name;
        QByteArray expires; // null: no header
        bool fromMemory;
    };
    // The hour-wide cases catch a GMT date read as local time: at UTC+8 an expiry an hour ahead
    // would look seven hours old, and at UTC-5 one an hour past would look four hours ahead.
    const Case cases[] = {
        {"three days ahead", httpDate(now.addDays(3)), true},
        {"an hour ahead", httpDate(now.addSecs(3600)), true},
        {"two minutes ahead", httpDate(now.addSecs(120)), true},
        {"two minutes ago", httpDate(now.addSecs(-120)), false},
        {"an hour ago", httpDate(now.addSecs(-3600)), false},
        {"nine hours ago", httpDate(now.addSecs(-9 * 3600)), false},
        {"three days ago", httpDate(now.addDays(-3)), false},
        {"no header", QByteArray(), false},
        {"zero", "0", false},
        {"not a date", "tomorrow", false},
        {"a date without its zone", httpDate(now.addDays(3)).replace(" GMT", ""), false},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, so neither a kept body nor a GET count carries over
        // from the case before.
        const QByteArray path = "/expiry/" + QByteArray::number(index++);
        m_peer.setAnswer(path, answer("body of " + path, c.expires));
        HttpRecorder receiver;
        ASSERT_EQ(m_mgr.requestUrl(m_peer.url(path), &receiver), 0);
        ASSERT_TRUE(receiver.waitFor(1));
        // Pins the count at one GET, so that the next ask leaves it at 1 when served from memory
        // or takes it to 2 when fetched.
        ASSERT_EQ(getsOf(path), 1);

        ASSERT_EQ(m_mgr.requestUrl(m_peer.url(path), &receiver), 0);
        if (c.fromMemory) {
            // At once, on the asking thread, without a GET.
            ASSERT_EQ(receiver.count(), 2u);
            EXPECT_EQ(receiver.calls()[1].body, QString::fromLatin1("body of " + path));
            EXPECT_EQ(receiver.calls()[1].thread, QThread::currentThread());
            EXPECT_EQ(getsOf(path), 1);
        } else {
            ASSERT_TRUE(receiver.waitFor(2));
            EXPECT_EQ(getsOf(path), 2);
        }
    }
}

TEST_F(HttpMgrTest, FailuresReachTheReceiversAndNothingOfThemIsKept)
{
    // An error page that would be fresh for a day.
    HttpPeer::Answer missing
        = answer("<h1>not found</h1>", httpDate(QDateTime::currentDateTimeUtc().addDays(1)));
    missing.status = 404;
    missing.reason = "Not Found";
    m_peer.setAnswer("/missing", missing);
    // Listening on port 0 lets the system pick a free port. It has to be read into the URL before
    // close(), after which nothing listens there and a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/refused").arg(closed.serverPort()));
    closed.close();

    struct Case
    {
        const char *name;
        QUrl url;
        int error;
    };
    const Case cases[] = {
        {"404", m_peer.url("/missing"), QNetworkReply::ContentNotFoundError},
        {"refused connection", refused, QNetworkReply::ConnectionRefusedError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRecorder first;
        HttpRecorder second;
        ASSERT_EQ(m_mgr.requestUrl(c.url, &first), 0);
        ASSERT_EQ(m_mgr.requestUrl(c.url, &second), 0);
        // Waiting for the second receiver is enough: receivers are served in the order they asked,
        // so the first has its call by then.
        ASSERT_TRUE(second.waitFor(1));
        for (const HttpRecorder *receiver : {&first, &second}) {
            ASSERT_EQ(receiver->count(), 1u);
            EXPECT_TRUE(receiver->calls()[0].failed);
            EXPECT_EQ(receiver->calls()[0].error, c.error);
            EXPECT_EQ(receiver->calls()[0].url, c.url);
        }
        // The next ask goes to the server again at once.
        HttpRecorder again;
        ASSERT_EQ(m_mgr.requestUrl(c.url, &again), 0);
        ASSERT_TRUE(again.waitFor(1));
        EXPECT_TRUE(again.calls()[0].failed);
    }
    // Two GETs for three asks: first and second shared one, and again caused the other.
    EXPECT_EQ(getsOf("/missing"), 2);

    // Once the page exists, its body comes; the error page never did.
    m_peer.setAnswer("/missing", answer("found now"));
    HttpRecorder receiver;
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/missing"), &receiver), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_FALSE(receiver.calls()[0].failed);
    EXPECT_EQ(receiver.calls()[0].body, QStringLiteral("found now"));
    // The third GET shows that the 404 page was not kept despite its Expires header a day ahead.
    EXPECT_EQ(getsOf("/missing"), 3);
}

TEST_F(HttpMgrTest, AGetLeftUnansweredPastTheLimitIsAskedAgain)
{
    // In rough times: the GET at 0 ms covers the first two asks, the third ask at 500 ms is past
    // the 400 ms limit and starts a second GET, and the answer at 1500 ms serves all three.
    m_mgr.setInFlightLimitMs(400);
    m_peer.setAnswer("/slow", answer("slow", QByteArray(), 1500));
    HttpRecorder receiver;
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/slow"), &receiver), 0);
    // Within the limit the GET under way answers.
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/slow"), &receiver), 0);
    QThread::msleep(500);
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/slow"), &receiver), 0);
    // The first answer serves everyone who waited.
    ASSERT_TRUE(receiver.waitFor(3));
    EXPECT_EQ(getsOf("/slow"), 2);

    // The limit counts from the GET, not from the URL's first ask.
    m_peer.setAnswer("/slow", answer("slow", QByteArray(), 200));
    HttpRecorder later;
    // Well over 400 ms have passed since the URL was first asked for, yet these two asks share one
    // GET, which takes the count from 2 to 3.
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/slow"), &later), 0);
    ASSERT_EQ(m_mgr.requestUrl(m_peer.url("/slow"), &later), 0);
    ASSERT_TRUE(later.waitFor(2));
    EXPECT_EQ(getsOf("/slow"), 3);
}

TEST_F(HttpMgrTest, NothingIsQueuedWithoutAReceiver)
{
    EXPECT_EQ(m_mgr.requestUrl(m_peer.url("/page"), nullptr), -1);
    // The pause gives a wrongly sent GET time to reach the peer before its list is checked.
    QThread::msleep(50);
    EXPECT_TRUE(m_peer.requests().empty());
}

TEST(HttpMgrDecoding, UtfEightWhenTheBodyIsElseTheSystemCodePage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // C4 opens a two-byte UTF-8 sequence, but E3 is no continuation byte, so the first case falls
    // back to GBK. The cut case holds two bytes of a three-byte sequence, which together form one
    // GBK character.
    const Case cases[] = {
        {"GBK", QByteArray::fromHex("c4e3bac3"), QString::fromUtf8("你好")},
        {"UTF-8", QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd"), QString::fromUtf8("你好")},
        {"ASCII", "plain text", QStringLiteral("plain text")},
        {"GBK with ASCII", "a=" + QByteArray::fromHex("d6d0cec4"), QString::fromUtf8("a=中文")},
        // A cut sequence is no UTF-8.
        {"cut UTF-8", QByteArray("\xe4\xbd"), QString::fromUtf8("浣")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KxHttpMgr::decodeBody(c.bytes), c.text);
    }
}

TEST(HttpDates, OnlyAnImfDateInGmtNamesAnInstant)
{
    struct Case
    {
        const char *text;
        QDateTime utc; // invalid: no date
    };
    // Apart from 0 and the empty text, the refused ones break the form by an impossible day or
    // hour, a missing, lower-case or numeric zone, a lower-case month, a one-digit day, the long
    // weekday form or an unknown weekday. Blanks around the date are accepted.
    const Case cases[] = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", QDateTime(QDate(2015, 10, 21), QTime(7, 28, 0), Qt::UTC)},
        {"Sun, 06 Nov 1994 08:49:37 GMT", QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC)},
        {"  Thu, 29 Feb 2024 23:59:59 GMT ", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC)},
        {"Fri, 30 Feb 2024 10:00:00 GMT", QDateTime()},
        {"Wed, 21 Oct 2015 07:28:00", QDateTime()},
        {"Wed, 21 Oct 2015 07:28:00 gmt", QDateTime()},
        {"Wed, 21 Oct 2015 07:28:00 +0800", QDateTime()},
        {"Wed, 21 oct 2015 07:28:00 GMT", QDateTime()},
        {"Wed, 21 Oct 2015 24:00:00 GMT", QDateTime()},
        {"Wed, 1 Oct 2015 07:28:00 GMT", QDateTime()},
        {"Wednesday, 21-Oct-15 07:28:00 GMT", QDateTime()},
        {"Xyz, 21 Oct 2015 07:28:00 GMT", QDateTime()},
        {"0", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = KxHttpRequest::parseHttpDate(c.text);
        EXPECT_EQ(parsed.isValid(), c.utc.isValid());
        if (c.utc.isValid()) {
            EXPECT_EQ(parsed.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch());
        }
    }
    const QDateTime expires(QDate(2015, 10, 21), QTime(7, 28, 0), Qt::UTC);
    // A body is fresh strictly before its expiry: one second earlier passes, the instant itself
    // does not, and an invalid expiry does not count as fresh.
    EXPECT_TRUE(KxHttpRequest::isFresh(expires, expires.addSecs(-1)));
    EXPECT_FALSE(KxHttpRequest::isFresh(expires, expires));
    EXPECT_FALSE(KxHttpRequest::isFresh(QDateTime(), expires));
}

} // namespace
