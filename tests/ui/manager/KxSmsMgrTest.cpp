/*
 * Checks how KxSmsMgr turns a phone number and a text into an HTTP GET and reports the outcome to
 * a receiver. The fixture writes client.ini into a temporary directory, loads it through a
 * registry and points the host setting at a loopback peer that gives canned answers and keeps the
 * requests it got. A typical test sets an answer, calls sendSms, waits on a recorder for the
 * callback, then compares the raw request path and the accepted flag. Two outcomes are kept apart:
 * -1 with no callback when nothing can be sent, and 0 followed by a callback with false when the
 * exchange fails.
 */
#include "ui/manager/KxSmsMgr.h"

#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTextCodec>
#include <QThread>
#include <QUrlQuery>

#include "peers/HttpPeer.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/ISmsReceive.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/UserContext.h"

namespace {

using kxpeer::HttpPeer;
using ui::manager::KxSmsMgr;

const char kGatewayPath[] = "/sms/sendSMS.jsp";
// These three must equal what the manager uses when [sms] names only a host. The first test spells
// the same values out in its expected path, so both places change together.
const char kRegcode[] = "QWPN-TRV-3728-KLMDSA";
const char kPassword[] = "5fadb65ad87545980b528689916850f2";
const char kKey[] = "7be1f09c3d4a6285e0b9c71f4d2a8e63";

// The mutex lets a callback arrive on another thread while the test polls. Tests keep recorders on
// the stack and pass their address, so a test waits for the callback before the recorder goes out
// of scope.
class SmsRecorder : public ui::manager::ISmsReceive
{
public:
    void recvSmsResult(QUrl url, bool accepted) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.emplace_back(url, accepted);
    }
    // Returns a copy made under the lock, so callers can index it without holding the mutex.
    std::vector<std::pair<QUrl, bool>> results() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    // Takes no lock itself: results() locks on every poll, and std::mutex is not recursive. The
    // count is a lower bound, so a test for exactly one callback must also compare the size.
    bool waitFor(std::size_t n) const
    {
        return kxtest::waitUntil([&] { return results().size() >= n; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<QUrl, bool>> m_results;
};

HttpPeer::Answer gatewayAnswer(const QByteArray &body, int status = 200)
{
    HttpPeer::Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// The gateway as an HTTP route of the loopback peer, named in client.ini.
class SmsMgrTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The port is written into client.ini below, so the peer has to be listening first.
        ASSERT_TRUE(m_peer.start());
        m_user.reset(new ui::manager::UserContext(dataDir()));
        m_registry.reset(new ui::manager::ConfigRegistry(dataDir(), m_user.get()));
        setSettings("[sms]\nhost=127.0.0.1:" + QByteArray::number(m_peer.port()) + "\n");
        ui::manager::ServiceLinks links;
        // The manager reaches the registry through this callable. Tests reload settings after the
        // manager is built and expect the next sendSms to follow them.
        links.configRegistry = [this] { return m_registry.get(); };
        m_mgr.reset(new KxSmsMgr(links));
    }

    QString dataDir() const { return dirPath() + "/"; }

    // Replaces the whole file, so a key left out of ini is gone rather than kept from the previous
    // settings.
    void setSettings(const QByteArray &ini)
    {
        ASSERT_TRUE(kxtest::writeFile(dataDir() + "config/client.ini", ini));
        m_registry->global()->load();
    }

    std::vector<HttpPeer::Request> gatewayRequests() const
    {
        std::vector<HttpPeer::Request> out;
        for (const HttpPeer::Request &request : m_peer.requests()) {
            // The recorded path includes the query, hence a prefix match instead of equality.
            if (request.path.startsWith(kGatewayPath))
                out.push_back(request);
        }
        return out;
    }

    // Members are destroyed in reverse order: the manager goes before the registry it looks up,
    // and the registry before the user context it was given as a raw pointer.
    HttpPeer m_peer;
    std::unique_ptr<ui::manager::UserContext> m_user;
    std::unique_ptr<ui::manager::ConfigRegistry> m_registry;
    std::unique_ptr<KxSmsMgr> m_mgr;
};

TEST_F(SmsMgrTest, TheGatewayGetsItsItemsInOrderAndTheTextAsOneEncodedItem)
{
    kxtest::LogCapture capture;
    m_peer.setAnswer(kGatewayPath, gatewayAnswer("<response><result>0</result></response>"));
    SmsRecorder receiver;
    // Raw "&" and "=" would split the query into extra items, and a form decoder reads a raw "+"
    // as a space. So the space must travel as %20 and the plus as %2B.
    const QString text = QString::fromUtf8("你好&key=x. 1+1");
    ASSERT_EQ(m_mgr->sendSms("13800138000", text, &receiver), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_TRUE(receiver.results()[0].second);

    const auto requests = gatewayRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    // Written out by hand: the GB2312 bytes of 你好 are C4E3 BAC3. The URL
    // class sends "." unencoded, which the gateway reads the same.
    EXPECT_EQ(requests[0].path,
              QByteArray("/sms/sendSMS.jsp?regcode=QWPN-TRV-3728-KLMDSA"
                         "&pwd=5fadb65ad87545980b528689916850f2&phone=13800138000"
                         "&CONTNET=%C4%E3%BA%C3%26key%3Dx.%201%2B1"
                         "&extnum=null&level=1&schtime=null&reportflag=1&url=null&smstype=0"
                         "&key=7be1f09c3d4a6285e0b9c71f4d2a8e63"));
    // Read back as the gateway reads it: one key, and the whole text.
    const QUrlQuery query(QUrl::fromEncoded(requests[0].path));
    // An unescaped "&key=x." in the text would show up here as a second value.
    EXPECT_EQ(query.allQueryItemValues("key"), QStringList {kKey});
    // FullyEncoded keeps the percent escapes, so the GB2312 bytes come through intact for the
    // codec instead of being decoded as UTF-8.
    const QByteArray content
        = QByteArray::fromPercentEncoding(query.queryItemValue("CONTNET", QUrl::FullyEncoded).toLatin1());
    EXPECT_EQ(QTextCodec::codecForName("GB2312")->toUnicode(content), text);
    EXPECT_EQ(receiver.results()[0].first,
              QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(m_peer.port()) + requests[0].path));

    // Neither the gateway's address nor a credential reaches the log.
    for (const kxtest::CapturedEvent &event : capture.events()) {
        for (const char *secret : {kPassword, kKey, kRegcode, "sendSMS", "13800138000"})
            EXPECT_EQ(event.message.find(secret), std::string::npos) << event.message;
    }
}

TEST_F(SmsMgrTest, TheAccountAndTheSchemeComeFromTheSettings)
{
    setSettings("[sms]\nhost=127.0.0.1:" + QByteArray::number(m_peer.port())
                + "\ndir=gw\nregcode=AAAA-BBB-1111-CCCCCC\npwd=p&w=d\nkey=0123\n");
    m_peer.setAnswer("/gw/sendSMS.jsp", gatewayAnswer("<response><result>0</result></response>"));
    SmsRecorder receiver;
    ASSERT_EQ(m_mgr->sendSms("+8613800138000", "hi", &receiver), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    // Uses the unfiltered list, because gatewayRequests() would drop a path under /gw.
    const auto requests = m_peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path,
              QByteArray("/gw/sendSMS.jsp?regcode=AAAA-BBB-1111-CCCCCC&pwd=p%26w%3Dd"
                         "&phone=%2B8613800138000&CONTNET=hi&extnum=null&level=1"
                         "&schtime=null&reportflag=1&url=null&smstype=0&key=0123"));

    // The URL builder is static, so the https form can be checked without a TLS server. The first
    // check also pins that https is off by default.
    KxSmsMgr::Gateway gateway;
    gateway.host = "sms.example.test";
    gateway.directory = "sms";
    EXPECT_EQ(KxSmsMgr::buildGatewayUrl(gateway, "1", "a").scheme(), QStringLiteral("http"));
    gateway.https = true;
    const QUrl secure = KxSmsMgr::buildGatewayUrl(gateway, "1", "a");
    EXPECT_EQ(secure.scheme(), QStringLiteral("https"));
    EXPECT_EQ(secure.host(), QStringLiteral("sms.example.test"));
    EXPECT_EQ(secure.path(), QStringLiteral("/sms/sendSMS.jsp"));
}

TEST_F(SmsMgrTest, EqualMessagesAreEachSentAndAnswered)
{
    HttpPeer::Answer slow = gatewayAnswer("<response><result>0</result></response>");
    // The delay keeps the first request open while the second is sent, so merging equal pending
    // messages would show as one request or a missing callback.
    slow.delayMs = 200;
    m_peer.setAnswer(kGatewayPath, slow);
    SmsRecorder first;
    SmsRecorder second;
    ASSERT_EQ(m_mgr->sendSms("13800138000", "same", &first), 0);
    ASSERT_EQ(m_mgr->sendSms("13800138000", "same", &second), 0);
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(gatewayRequests().size(), 2u);
    EXPECT_EQ(first.results().size(), 1u);
    EXPECT_EQ(second.results().size(), 1u);
}

TEST_F(SmsMgrTest, OnlyAnExplicitResultZeroIsAcceptance)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        bool accepted;
    };
    // "abc" and the empty element matter because a number conversion with an unchecked failure
    // also yields 0. With the closing marker first, separate searches for the two markers would
    // find an end before the start. The last row shows that a good body does not outweigh status
    // 500.
    const Case cases[] = {
        {"0", "<response><result>0</result></response>", 200, true},
        {"0 among blanks", "<?xml version=\"1.0\"?>\n<response><result> 0 </result></response>\n", 200, true},
        {"1", "<response><result>1</result></response>", 200, false},
        {"12", "<response><result>12</result></response>", 200, false},
        {"abc", "<response><result>abc</result></response>", 200, false},
        {"empty", "<response><result></result></response>", 200, false},
        {"no result element", "<response><error>0</error></response>", 200, false},
        {"closing marker first", "</result></response><response><result>0", 200, false},
        {"error status", "<response><result>0</result></response>", 500, false},
    };
    // The same message every time: each is sent, none is served from memory.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.setAnswer(kGatewayPath, gatewayAnswer(c.body, c.status));
        SmsRecorder receiver;
        // The peer keeps requests across iterations, so each case is measured as a difference from
        // the count before its own send.
        const std::size_t before = gatewayRequests().size();
        ASSERT_EQ(m_mgr->sendSms("13800138000", "hello", &receiver), 0);
        ASSERT_TRUE(receiver.waitFor(1));
        EXPECT_EQ(receiver.results()[0].second, c.accepted);
        EXPECT_EQ(gatewayRequests().size(), before + 1);
    }
}

TEST_F(SmsMgrTest, AMessageThatCannotGoIsRefusedAndNothingIsSent)
{
    SmsRecorder receiver;
    // Characters the gateway's code page lacks: sending the rest would
    // report a message accepted that the phone never shows.
    EXPECT_EQ(m_mgr->sendSms("13800138000", QString::fromUtf8("表情😀"), &receiver), -1);
    EXPECT_EQ(m_mgr->sendSms("13800138000", "hello", nullptr), -1);
    // The directory is still set but the host is gone, which alone must cause the refusal.
    setSettings("[sms]\ndir=sms\n");
    EXPECT_EQ(m_mgr->sendSms("13800138000", "hello", &receiver), -1);
    // An absence cannot be waited for, so this pause gives a stray request or callback time to
    // show up.
    QThread::msleep(50);
    EXPECT_TRUE(m_peer.requests().empty());
    EXPECT_TRUE(receiver.results().empty());
}

TEST_F(SmsMgrTest, AnUnreachableGatewayIsARefusal)
{
    // The peer would still report acceptance, so a manager that kept using the earlier host would
    // fail the last check.
    m_peer.setAnswer(kGatewayPath, gatewayAnswer("<response><result>0</result></response>"));
    // Listening on port 0 lets the system pick a free port, and closing leaves it with no
    // listener. The number is read before close(), since a closed QTcpServer reports port 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    setSettings("[sms]\nhost=127.0.0.1:" + QByteArray::number(port) + "\n");
    SmsRecorder receiver;
    // The call still returns 0, as the connection failure is known only later and arrives through
    // the callback.
    ASSERT_EQ(m_mgr->sendSms("13800138000", "hello", &receiver), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_FALSE(receiver.results()[0].second);
}

} // namespace
