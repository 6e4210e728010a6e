/*
 * Drives the micro-blog manager against two loopback peers: a speed-test peer that names the
 * server's address and a blog peer that records requests and plays back prepared answers. A login
 * message starts the chain of probe, connection, profile request and head picture. Answers come
 * back to BlogRecorder, some during the call and some later from the network, so the tests either
 * check at once or wait for a condition. The exact request texts matter, since they show which
 * identity was sent and how often.
 */
#include "ui/manager/KxBlogDataMgr.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTcpServer>

#include "QuoteServicesFixture.h"
#include "peers/BlogPeer.h"
#include "peers/SpeedPeer.h"
#include "support/CapturingAppender.h"
#include "ui/manager/IBlogReceive.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/StockEntry.h"

namespace {

using client2::control::blogcommander::KxBlogData;
using kxpeer::BlogPeer;
using kxpeer::PeerElement;
using kxpeer::SpeedPeer;
using ui::manager::KxBlogDataMgr;
namespace pubdef = ui::pubdef;

// The same name goes into the profile, the prepared picture answer and the expected request, so
// the three agree.
const char kHeadPicture[] = "heads/u57_180.png";
// The identity sent while the server has not yet given a user id. It has to match the user set in
// SetUp(); the & of the password is escaped as %26, or it would start a new parameter.
const QByteArray kFirstAuth = "user_id=0&auth=1&username=trader&pwd=s%26cret&nu=1&agent=2";

// What a requester was given, in order; a null answer is recorded as such.
class BlogRecorder : public ui::manager::IBlogReceive
{
public:
    // Both callbacks record into this one type; the flag picture tells them apart, and the pointer
    // that does not apply stays empty.
    struct Call
    {
        int id;
        bool picture;
        bool null;
        QSharedPointer<KxBlogData> data;
        QSharedPointer<QImage> image;
    };

    void recvBlogData(int id, QSharedPointer<KxBlogData> data) override
    {
        calls.push_back({id, false, data.isNull(), data, {}});
    }
    void recvBlogPicture(int id, QString, QSharedPointer<QImage> image) override
    {
        calls.push_back({id, true, image.isNull(), {}, image});
    }
    std::vector<Call> calls;
};

// The callers pass the same path here as they register the answer under, because the path is put
// in front of the document.
BlogPeer::Answer reply(const QByteArray &path, const std::vector<PeerElement> &items,
                       const std::vector<std::pair<QByteArray, QByteArray>> &root)
{
    return {kxpeer::blogReplyPayload(kxpeer::withUrlPrefix(path, kxpeer::replyDocument(items, root))), true,
            true};
}

// PNG is lossless, so the saved picture can later be compared with the exact color.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The controller's micro-blog commander against the loopback micro-blog
// peer, whose address a speed-test peer names to the probe.
class BlogDataMgrTest : public kxtest::QuoteServicesTest
{
protected:
    // The order matters: the peers must be listening before their ports are read, and the answers
    // must be in place before the manager exists.
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        ASSERT_TRUE(m_blog.start());
        ASSERT_TRUE(m_speed.start());
        // The blog peer's port reaches the manager only through this answer, so a connection
        // proves that the probe was used.
        m_speed.setAnswer("t1", "t2", "127.0.0.1", m_blog.port());
        ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("微博"), m_speed.port()));
        ASSERT_TRUE(m_user->setUser("trader", "s&cret"));

        QImage head(4, 3, QImage::Format_RGB32);
        head.fill(QColor(200, 10, 20));
        m_headPng = pngBytes(head);
        PeerElement profile = kxpeer::profileItem(1);
        // Only the picture name is replaced; the rest of the profile record stays as the helper
        // built it.
        for (auto &attribute : profile.attributes) {
            if (attribute.first == "head_180")
                attribute.second = kHeadPicture;
        }
        // This answer is matched by path whatever the query, while the picture below is matched by
        // its whole text.
        m_blog.setAnswerForPath(
            "/profile", reply("/profile", {profile}, {{"interface_name", "profile"}, {"user_id", "57"}}));
        m_blog.setAnswerFor(
            QByteArray("/file/?filename=") + kHeadPicture,
            {kxpeer::pictureReplyPayload(kxpeer::pictureDocument(kHeadPicture, "image/png"), m_headPng),
             false, false});

        m_mgr.reset(new KxBlogDataMgr(m_controller, nullptr, links()));
        KxBlogDataMgr::Settings settings;
        // Short, so that tests which lose the connection do not have to wait long for the next
        // one.
        settings.reconnectDelayMs = 50;
        m_mgr->setSettings(settings);
    }

    void TearDown() override
    {
        // The manager was built on the fixture's controller and links, so it has to go before the
        // base class tears down.
        m_mgr.reset();
        QuoteServicesTest::TearDown();
    }

    // The quote login is complete.
    void loginCompleted()
    {
        // Supplies just an address for the message, which is sent and finished with inside this
        // function.
        int quoteDataMgr = 0;
        pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, pubdef::LOGIN_BLOG_RECONNECT, &quoteDataMgr);
        m_center->sendMsg(&msg);
    }

    // Connected, and the profile has named the user.
    void connect()
    {
        loginCompleted();
        // Being connected is not enough: the id arrives later, with the profile's answer, and
        // until then requests carry the full identity. Tests that expect user_id=57 in a text rely
        // on this wait.
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isConnected() && m_mgr->userId() == 57; }));
    }

    // The texts of the requests of that type the peer received, in order.
    std::vector<QByteArray> texts(quint16 type = 1) const
    {
        // Type 1 holds the ordinary requests and posts, type 2 the picture requests.
        std::vector<QByteArray> out;
        for (const BlogPeer::Request &request : m_blog.requests()) {
            if (request.type == type)
                out.push_back(request.text);
        }
        return out;
    }
    int countOf(const QByteArray &text) const
    {
        // Whole texts are compared, so a request with another identity or query does not count.
        int n = 0;
        for (const QByteArray &sent : texts())
            n += sent == text;
        return n;
    }
    bool waitForText(const QByteArray &text, int count = 1) const
    {
        // Passes with more than the wanted number as well; where a text must have been sent
        // exactly once, the tests check countOf() themselves.
        return kxtest::waitUntil([&] { return countOf(text) >= count; });
    }

    BlogPeer m_blog;
    SpeedPeer m_speed;
    QByteArray m_headPng;
    std::unique_ptr<KxBlogDataMgr> m_mgr;
};

TEST_F(BlogDataMgrTest, AfterTheLoginItProbesConnectsFetchesTheProfileAndSavesTheHeadPicture)
{
    // Capturing starts before the login so that the whole chain is covered by the log check at the
    // end.
    kxtest::LogCapture capture;
    loginCompleted();
    const QString iconPath = dataDir() + "users/trader/blog_head_icon.png";
    // The saved file is the last link of the chain, so the probe, the connection and both requests
    // can be checked without further waiting.
    ASSERT_TRUE(kxtest::waitUntil([&] { return QFile::exists(iconPath); }));

    // The probe asked for the micro-blog service.
    ASSERT_FALSE(m_speed.addressRequests().empty());
    EXPECT_EQ(m_speed.addressRequests()[0].name, QByteArray("kxblog"));
    // The profile went with the login; the picture by its name alone.
    EXPECT_EQ(texts(1), std::vector<QByteArray> {"/profile?" + kFirstAuth});
    EXPECT_EQ(texts(2), std::vector<QByteArray> {QByteArray("/file/?filename=") + kHeadPicture});
    const QImage saved(iconPath);
    // The size is asserted first, because reading a pixel outside the picture gives no valid
    // color.
    ASSERT_EQ(saved.size(), QSize(4, 3));
    EXPECT_EQ(saved.pixelColor(2, 1), QColor(200, 10, 20));

    // The server named the user: from now on the id alone.
    EXPECT_EQ(m_mgr->userId(), 57);
    BlogRecorder receiver;
    int id = 0;
    m_blog.setAnswerForPath("/a", reply("/a", {}, {{"interface_name", "a"}}));
    m_mgr->requestBlog("/a", &id, &receiver, KxBlogDataMgr::Network);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !receiver.calls.empty(); }));
    EXPECT_EQ(receiver.calls[0].id, id);
    EXPECT_FALSE(receiver.calls[0].null);
    EXPECT_EQ(texts(1).back(), QByteArray("/a?user_id=57&agent=2"));

    // Neither the request texts nor the password were logged.
    for (const kxtest::CapturedEvent &event : capture.events()) {
        // The password is looked for both as typed and as escaped in the request.
        for (const char *secret : {"s&cret", "s%26cret", "/profile", "filename"})
            EXPECT_EQ(event.message.find(secret), std::string::npos) << event.message;
    }
}

TEST_F(BlogDataMgrTest, AProfileWithoutAUserRecordAsksForNoPicture)
{
    // The reply still names user 57 at its root, so connect() succeeds, but its only item is a
    // list of posts and there is no record to take a picture name from.
    PeerElement posts("posts");
    posts.add(kxpeer::postItem(2));
    m_blog.setAnswerForPath("/profile",
                            reply("/profile", {posts}, {{"interface_name", "profile"}, {"user_id", "57"}}));
    connect();
    // Once nothing is pending, a missing picture request means it was not made, not that it is
    // still to come.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->pendingCount() == 0; }));
    EXPECT_TRUE(texts(2).empty());
    EXPECT_FALSE(QFile::exists(dataDir() + "users/trader/blog_head_icon.png"));
}

TEST_F(BlogDataMgrTest, RequestsMadeWhileUnconnectedGoOnceTheConnectionIsUp)
{
    PeerElement posts("posts");
    posts.add(kxpeer::postItem(3));
    m_blog.setAnswerForPath("/news", reply("/news", {posts}, {{"interface_name", "news"}}));
    m_blog.setAnswerForPath("/subscribe_stock", reply("/subscribe_stock", {}, {{"interface_name", "ok"}}));
    BlogRecorder receiver;
    int dataId = 0;
    int postId = 0;
    // Without a connection the call still hands out an id and keeps the request; both show up in
    // pendingCount() below.
    m_mgr->requestBlog("/news?page=1", &dataId, &receiver, KxBlogDataMgr::Network);
    m_mgr->postData("/subscribe_stock?stock_val=SH600000", "", &postId, &receiver);
    EXPECT_GT(postId, dataId);
    EXPECT_EQ(m_mgr->pendingCount(), 2);

    connect();
    ASSERT_TRUE(kxtest::waitUntil([&] { return receiver.calls.size() == 2; }));
    // The answers arrive in the order in which the requests were made.
    EXPECT_EQ(receiver.calls[0].id, dataId);
    EXPECT_EQ(receiver.calls[0].data->items.size(), 1);
    EXPECT_EQ(receiver.calls[1].id, postId);
    // The path already has a query, so the identity is joined with & and not with a second
    // question mark.
    EXPECT_EQ(countOf("/news?page=1&" + kFirstAuth), 1);
    // A post carries its own id and agent, then the identity.
    EXPECT_EQ(countOf("/subscribe_stock?stock_val=SH600000&user_id=0&agent=2&" + kFirstAuth), 1);
}

TEST_F(BlogDataMgrTest, APostWhoseAnswerWasLostIsGivenUpWhileReadsAreSentAgain)
{
    connect();
    // The server takes both and answers neither.
    BlogRecorder receiver;
    int postId = 0;
    int readId = 0;
    // No answer is prepared for either path, so both stay open until the connection is closed.
    m_mgr->postData("/post", "text", &postId, &receiver);
    m_mgr->requestBlog("/unanswered", &readId, &receiver, KxBlogDataMgr::Network);
    ASSERT_TRUE(waitForText("/unanswered?user_id=57&agent=2"));
    // Both must have reached the peer before the connection closes; otherwise this would test
    // requests still waiting to be sent.
    ASSERT_TRUE(waitForText("/post?user_id=57&agent=2&user_id=57&agent=2"));

    m_blog.frames().closeConnection();
    // The post's requester learns it is given up; the reconnection follows.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !receiver.calls.empty(); }));
    EXPECT_EQ(receiver.calls[0].id, postId);
    EXPECT_TRUE(receiver.calls[0].null);
    // The second copy of the read comes from the manager itself, after it has reconnected.
    ASSERT_TRUE(waitForText("/unanswered?user_id=57&agent=2", 2));
    EXPECT_TRUE(m_mgr->isConnected());
    EXPECT_EQ(m_blog.frames().connectionCount(), 2);
    // Two probes for two connections: the address is asked for again and the old one is not simply
    // reused.
    EXPECT_EQ(m_speed.addressRequests().size(), 2u);

    m_blog.setAnswerForPath("/unanswered", reply("/unanswered", {}, {{"interface_name", "late"}}));
    int lastId = 0;
    m_mgr->requestBlog("/unanswered", &lastId, &receiver, KxBlogDataMgr::Network);
    ASSERT_TRUE(kxtest::waitUntil([&] { return receiver.calls.size() == 2; }));
    EXPECT_EQ(receiver.calls[1].id, lastId);
    // Sending a post again could publish it twice, so its count must stay at 1 even after the
    // reconnection.
    EXPECT_EQ(countOf("/post?user_id=57&agent=2&user_id=57&agent=2"), 1);
}

TEST_F(BlogDataMgrTest, TheModesChooseBetweenMemoryAndTheServer)
{
    connect();
    m_blog.setAnswerForPath("/a", reply("/a", {}, {{"interface_name", "a"}}));
    BlogRecorder receiver;
    int id = 0;
    // Nothing in memory: mode 0 answers null at once and sends nothing.
    m_mgr->requestBlog("/a", &id, &receiver, KxBlogDataMgr::MemoryOnly);
    // Checked without waiting, because an answer from memory has to arrive before requestBlog()
    // returns.
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_TRUE(receiver.calls[0].null);
    EXPECT_EQ(receiver.calls[0].id, id);

    m_mgr->requestBlog("/a", &id, &receiver, KxBlogDataMgr::MemoryElseNetwork);
    ASSERT_TRUE(kxtest::waitUntil([&] { return receiver.calls.size() == 2; }));
    // Kept to compare pointers: the same object means memory, another object means a new answer
    // from the server.
    const QSharedPointer<KxBlogData> first = receiver.calls[1].data;
    ASSERT_TRUE(first);
    EXPECT_EQ(countOf("/a?user_id=57&agent=2"), 1);

    // In memory now: mode 2 answers from there at once.
    m_mgr->requestBlog("/a", &id, &receiver, KxBlogDataMgr::MemoryElseNetwork);
    ASSERT_EQ(receiver.calls.size(), 3u);
    EXPECT_EQ(receiver.calls[2].data, first);
    // Mode 3: memory at once, then the server's answer to the same id.
    m_mgr->requestBlog("/a", &id, &receiver, KxBlogDataMgr::MemoryThenNetwork);
    ASSERT_EQ(receiver.calls.size(), 4u);
    EXPECT_EQ(receiver.calls[3].data, first);
    ASSERT_TRUE(kxtest::waitUntil([&] { return receiver.calls.size() == 5; }));
    EXPECT_EQ(receiver.calls[4].id, id);
    EXPECT_NE(receiver.calls[4].data, first);
    // Two, not three: the first miss and mode 3 went to the server, while the hit in mode 2 sent
    // nothing.
    EXPECT_EQ(countOf("/a?user_id=57&agent=2"), 2);
    // No id holder: nothing at all.
    m_mgr->requestBlog("/a", nullptr, &receiver, KxBlogDataMgr::MemoryElseNetwork);
    EXPECT_EQ(receiver.calls.size(), 5u);
}

TEST_F(BlogDataMgrTest, SoManyUnansweredRequestsOnConnectingAreGivenUpAndTheirRequestersTold)
{
    m_blog.setAnswerForPath("/many", reply("/many", {}, {{"interface_name", "many"}}));
    // No reconnection between the rounds.
    KxBlogDataMgr::Settings settings;
    settings.reconnectDelayMs = 60000;
    m_mgr->setSettings(settings);
    // 29 and 30 lie on either side of the limit. The order matters too: in the second round
    // nothing is sent, not even the profile request, so connect() relies on the user id left by
    // the first round.
    for (const int count : {29, 30}) {
        SCOPED_TRACE(count);
        m_blog.frames().clearRecords();
        BlogRecorder receiver;
        for (int i = 0; i < count; ++i) {
            int id = 0;
            m_mgr->requestBlog("/many?i=" + QString::number(i), &id, &receiver, KxBlogDataMgr::Network);
        }
        connect();
        ASSERT_TRUE(kxtest::waitUntil([&] { return int(receiver.calls.size()) == count; }));
        int answered = 0;
        for (const BlogRecorder::Call &call : receiver.calls)
            answered += call.null ? 0 : 1;
        // It is all or nothing: 29 requests are all answered, and 30 are all told null, with none
        // of them sent.
        EXPECT_EQ(answered, count < 30 ? count : 0);
        EXPECT_TRUE(kxtest::waitUntil([&] { return m_mgr->pendingCount() == 0; }));
        // The extra text in the first round is the profile request; in the second the peer
        // receives nothing.
        EXPECT_EQ(texts().size(), std::size_t(count < 30 ? count + 1 : 0));
        m_blog.frames().closeConnection();
        // The next round must queue its requests while unconnected, so the loss has to be noticed
        // first.
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isConnected(); }));
    }
}

TEST_F(BlogDataMgrTest, AServerFixedInTheSettingsWinsWhenItIsHostAndPort)
{
    // The probe names a server that is not there.
    QTcpServer closed;
    // Listening on port 0 obtains a free port; once the socket is closed again, a connection to
    // that port is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    m_speed.setAnswer("t1", "t2", "127.0.0.1", closed.serverPort());
    closed.close();
    const QByteArray blog = "127.0.0.1:" + QByteArray::number(m_blog.port());
    struct Case
    {
        const char *name;
        QByteArray value;
        bool connects;
    };
    // The connecting case comes last, because the others require that there is no connection.
    const Case cases[] = {
        {"no colon", "127.0.0.1", false},
        {"two colons", blog + ":1", false},
        {"host and port", blog, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSettings("[kxblog]\nserver=" + c.value + "\n");
        const std::size_t probes = m_speed.addressRequests().size();
        loginCompleted();
        if (c.connects) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_mgr->isConnected(); }));
        } else {
            // Nothing to connect to: the choice starts again.
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_speed.addressRequests().size() >= probes + 2; }));
            EXPECT_FALSE(m_mgr->isConnected());
        }
    }
}

TEST_F(BlogDataMgrTest, AnotherUserStartsWithoutTheIdAndAnswersOfTheLast)
{
    connect();
    BlogRecorder receiver;
    int id = 0;
    m_mgr->requestBlog("/profile?", &id, &receiver, KxBlogDataMgr::MemoryOnly);
    // The profile fetched on connecting is in memory under this path. Without this check, the null
    // after the change of user would prove nothing.
    ASSERT_FALSE(receiver.calls.at(0).null);

    ASSERT_TRUE(m_user->setUser("other", "pw"));
    // Setting the user alone is not what is tested here; the new login follows, and the id and the
    // answers are gone as soon as the message has been handled.
    loginCompleted();
    EXPECT_EQ(m_mgr->userId(), 0);
    m_mgr->requestBlog("/profile?", &id, &receiver, KxBlogDataMgr::MemoryOnly);
    EXPECT_TRUE(receiver.calls.at(1).null);
    // The new user is back to the full identity with the new name and password, as before a first
    // profile.
    EXPECT_EQ(m_mgr->buildAuthUrl("/x"), QString("/x?user_id=0&auth=1&username=other&pwd=pw&nu=1&agent=2"));
}

TEST_F(BlogDataMgrTest, TheWatchListIsPostedThroughTheManager)
{
    m_blog.setAnswerForPath("/subscribe_stock", reply("/subscribe_stock", {}, {{"interface_name", "ok"}}));
    m_registry->selfSector()->setBlogPoster(m_mgr.get());
    // Connecting first makes the id known, so both posts below carry 57 and no password.
    connect();
    EXPECT_TRUE(m_registry->selfSector()->subscribeStock(ui::manager::StockEntry("SH", "600000")));
    // The identity appears twice, once from building the post and once from sending it.
    ASSERT_TRUE(waitForText("/subscribe_stock?stock_val=SH600000&user_id=57&agent=2&user_id=57&agent=2"));
    m_registry->selfSector()->unsubscribeStock(ui::manager::StockEntry("SZ", "000001"));
    ASSERT_TRUE(waitForText("/unsubscribe_stock?stock_val=SZ000001&user_id=57&agent=2&user_id=57&agent=2"));
}

TEST(BlogPaths, PathsArePrintedBackByTheUrlClass)
{
    struct Case
    {
        const char *path;
        const char *normalised;
    };
    // An empty query keeps its question mark and a path without one gets none, so "/profile?" and
    // "/profile" stay different texts. Characters outside ASCII and spaces are percent-encoded as
    // UTF-8.
    const Case cases[] = {
        {"/profile?", "/profile?"},
        {"/a", "/a"},
        {"/a?b=1", "/a?b=1"},
        {"/话题 x", "/%E8%AF%9D%E9%A2%98%20x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KxBlogDataMgr::normalizePath(QString::fromUtf8(c.path)), QString(c.normalised)) << c.path;
}

} // namespace
