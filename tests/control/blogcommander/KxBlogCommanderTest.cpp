#include "control/blogcommander/KxBlogCommander.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QThread>

#include "BlogRecordChecks.h"
#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/blogcommander/KxBlogRecords.h"
#include "kxlib/KxThreadPool.h"
#include "net/KxNetTiming.h"
#include "net/NetTestSupport.h"
#include "peers/BlogPeer.h"
#include "support/CapturingAppender.h"

using client2::control::blogcommander::KxBlogCommander;
using client2::control::blogcommander::KxBlogData;
using client2::control::blogcommander::tagKxBlogPicture;
using kxpeer::BlogPeer;
using kxpeer::PeerElement;
using kxtest::waitUntil;

// Receives replies through a connection made by signature text, as the
// user interface does.
class ReplyReceiver : public QObject
{
    Q_OBJECT

public:
    std::vector<QSharedPointer<KxBlogData>> replies;
    std::vector<QThread *> threads;

public slots:
    // Qt compares signature texts, so the parameter type has to be spelt here just as in the
    // signal and in the SIGNAL and SLOT macros. The thread is kept to show where the slot ran.
    void onBlogResponse(QSharedPointer<KxBlogData> data)
    {
        replies.push_back(data);
        threads.push_back(QThread::currentThread());
    }
};

namespace {

// Gives each test its own peer, threads and commander. The vectors need no lock: they are filled
// by lambdas tied to m_context, which lives in the test's thread, so the client thread only posts
// events. The threads are declared first and so are destroyed last, after the peer and the objects
// that receive signals.
class BlogCommanderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.start());
        client2::net::KxNetTiming timing;
        timing.releaseWaitMs = 100;
        m_commander = new KxBlogCommander(log4cxx::Logger::getRootLogger());
        m_commander->setTiming(timing);
        m_commander->asyncInit(m_network.get(), m_clientThread.get());
        // moveToThread has to be called from the thread the object lives in, which is still the
        // test's thread here.
        m_commander->moveToThread(m_clientThread.get());
        QObject::connect(m_commander, &KxBlogCommander::sigBlogResponse, &m_context,
                         [this](QSharedPointer<KxBlogData> data) { m_replies.push_back(data); });
        m_signals.hook(m_commander, &KxBlogCommander::sigConnectionEstablish, "established");
        m_signals.hook(m_commander, &KxBlogCommander::sigConnectionClose, "closed");
        QObject::connect(m_commander, &KxBlogCommander::sigHappenError, &m_context,
                         [this](QAbstractSocket::SocketError error) { m_errors.push_back(error); });
    }

    void TearDown() override
    {
        // The commander has no parent and lives in the client thread, so it is handed over for
        // deletion rather than deleted here. It goes first, while its threads still run; draining
        // them afterwards lets them finish what the deletion posted.
        EXPECT_TRUE(kxtest::destroyLater(m_commander));
        kxtest::drainThreads({m_clientThread.get(), m_network.get()});
    }

    // Returns once both sides know of the connection, because the client can report it before the
    // peer has counted it. A failed ASSERT ends only this function, not the test that called it.
    void login()
    {
        m_commander->syncLogin("127.0.0.1", m_peer.port(), "user", "secret", 0x020000);
        ASSERT_TRUE(m_signals.waitFor("established"));
        ASSERT_TRUE(waitUntil([&] { return m_peer.frames().openConnections() == 1; }));
    }

    // Answers the path with the document the way the service does: the
    // path first, then the document, compressed and masked.
    void answer(const QByteArray &path, const QByteArray &document)
    {
        m_peer.setAnswerFor(path,
                            {kxpeer::blogReplyPayload(kxpeer::withUrlPrefix(path, document)), true, true});
    }

    // A reply to a last request, so that everything answered before it has
    // arrived too: one connection and one thread keep the order.
    void waitForLastReply(int seq)
    {
        // The number must differ from those the test has used before, or the wait could end on an
        // earlier reply. The extra reply stays in m_replies, so seqs() lists it at the end.
        answer("/last", kxpeer::replyDocument({}, {{"interface_name", "last"}}));
        m_commander->asyncRequestBlog("/last", seq);
        ASSERT_TRUE(waitUntil([&] { return !m_replies.empty() && m_replies.back()->seq == seq; }));
    }

    std::vector<int> seqs() const
    {
        std::vector<int> out;
        for (const auto &reply : m_replies)
            out.push_back(reply->seq);
        return out;
    }

    kxtest::RunningThread m_network {"blog network"};
    kxtest::RunningThread m_clientThread {"blog client"};
    BlogPeer m_peer;
    QObject m_context;
    kxtest::SignalCounter m_signals;
    std::vector<QSharedPointer<KxBlogData>> m_replies;
    std::vector<QAbstractSocket::SocketError> m_errors;
    KxBlogCommander *m_commander = nullptr;
};

// One row of the table. name serves as the reply's interface_name, as part of the request path and
// as the test's name; check is called once for each expected item.
struct RecordCase
{
    const char *name;
    PeerElement container;
    QByteArray itemName; // the container's own name when it is the item
    kxtest::RecordCheck check;
};

// gtest finds this by name and prints the row as its name instead of as raw bytes.
void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

PeerElement container(const char *name, std::vector<PeerElement> items)
{
    PeerElement element(name);
    for (const PeerElement &item : items)
        element.add(item);
    return element;
}

std::vector<RecordCase> recordCases()
{
    using namespace kxpeer;
    using namespace kxtest;
    // Item numbers run from 1 to 43 without a repeat. Rows such as post_detail or tips have an
    // itemName equal to the container's name, since the element under the root is the record
    // itself. A new row needs a name of letters, digits and underscores that no other row has,
    // because gtest builds the test name from it.
    return {
        {"posts", container("posts", {postItem(1), postItem(2)}), "post", checkPost},
        {"post_detail", postDetailItem(3), "post_detail", checkPostDetail},
        {"comments", container("comments", {commentItem(4, 0), commentItem(5, 3), commentItem(6, -1)}),
         "comment", checkComment},
        {"users", container("users", {userItem(7), userItem(8)}), "user", checkUser},
        {"user_detail", profileItem(9), "user_detail", checkProfile},
        {"invitation_users", container("invitation_users", {profileItem(10), profileItem(11)}), "user_detail",
         checkProfile},
        {"recommended_users", container("recommended_users", {profileItem(12)}), "user_detail", checkProfile},
        {"guess_users", container("guess_users", {likeUserItem(13, 2, 5), likeUserItem(14, 0, 0)}),
         "guess_user", checkLikeUser},
        {"letters", container("letters", {letterItem(15), letterItem(16)}), "letter", checkLetter},
        {"letter_groups", container("letter_groups", {letterGroupItem(17)}), "letter_group",
         checkLetterGroup},
        {"stocks", container("stocks", {stockItem(18, "stock"), stockItem(19, "stock")}), "stock",
         checkStock},
        {"stock_detail", stockItem(20, "stock_detail"), "stock_detail", checkStock},
        {"topics", container("topics", {topicItem(21, "topic"), topicItem(22, "topic")}), "topic",
         checkTopic},
        {"topic_detail", topicItem(23, "topic_detail"), "topic_detail", checkTopic},
        {"user_setting_info", userSettingItem(24), "user_setting_info", checkUserSetting},
        {"tips", tipsItem(25), "tips", checkUserTip},
        {"parsed_content", shortUrlItem(26), "parsed_content", checkShortUrl},
        {"rss", container("rss", {newsChannelItem(27), newsChannelItem(28)}), "channel", checkNewsChannel},
        {"rss_posts", container("rss_posts", {newsInfoItem(29), newsInfoItem(30)}), "rss_post",
         checkNewsInfo},
        {"news_contents", container("news_contents", {newsContentItem(31, "titx"), newsContentItem(32, "")}),
         "news_content", checkNewsContent},
        {"rss_comments", container("rss_comments", {newsCommentItem(33), newsCommentItem(34)}), "rss_comment",
         checkNewsComment},
        {"rss_shares", container("rss_shares", {newsShareItem(35), newsShareItem(36)}), "rss_share",
         checkNewsShare},
        {"group_id", newsStringItem("g-\xE5\x88\x86\xE7\xBB\x84-37"), "group_id", checkNewsString},
        {"movements",
         container(
             "movements",
             {movementItem(38, "0"), movementItem(39, "2"), movementItem(40, "4"), movementItem(41, "1")}),
         "movement", checkMovement},
        {"rss_personal_info", personalInfoItem(42), "rss_personal_info", checkPersonalInfo},
        {"feed_groups", subscribeGroupsItem(43, 3, 2, 2), "feed_groups", checkSubscribeGroup},
    };
}

class BlogRecordKindTest : public BlogCommanderTest, public testing::WithParamInterface<RecordCase>
{
};

TEST_P(BlogRecordKindTest, OneRequestGivesOneReplyWhoseItemsAreTheDocumentsRecords)
{
    const RecordCase &c = GetParam();
    login();
    const QByteArray path = QByteArray("/weibo/") + c.name + "?page=1";
    answer(path, kxpeer::replyDocument({c.container}, {{"interface_name", c.name}, {"success", "1"}}));
    m_commander->asyncRequestBlog(path.toStdString(), 42);
    waitForLastReply(43);

    ASSERT_EQ(seqs(), (std::vector<int> {42, 43}));
    const KxBlogData &reply = *m_replies[0];
    EXPECT_EQ(reply.interface_name, QString::fromLatin1(c.name));
    EXPECT_EQ(reply.success, 1);
    std::vector<const PeerElement *> items;
    // For a lone element the container is the one expected item; otherwise its children of that
    // name are, in document order.
    if (c.itemName == c.container.name)
        items.push_back(&c.container);
    else
        items = c.container.childrenNamed(c.itemName);
    ASSERT_EQ(reply.items.size(), int(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        c.check(reply.items[int(i)].data(), *items[i]);
    }
    // The request went out as the path alone.
    const auto requests = m_peer.requests();
    ASSERT_FALSE(requests.empty());
    // requests[0] is the request under test; the one from waitForLastReply comes after it.
    EXPECT_EQ(requests[0].requestId, 42u);
    EXPECT_EQ(requests[0].type, 1);
    EXPECT_TRUE(requests[0].readable);
    EXPECT_EQ(requests[0].text, path);
}

// Without this function the cases would be named by index; with it a failure names the record
// kind.
INSTANTIATE_TEST_SUITE_P(AllKinds, BlogRecordKindTest, testing::ValuesIn(recordCases()),
                         [](const testing::TestParamInfo<RecordCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(BlogCommanderTest, APictureRequestYieldsTheExactBytes)
{
    login();
    QByteArray picture = QByteArray::fromHex("89504E470D0A1A0A");
    // Adds each byte value once, 264 bytes in all. Zero bytes and line ends among them would be
    // lost or changed if the picture were handled as text on its way.
    for (int i = 0; i < 256; ++i)
        picture += char(i);
    m_peer.setAnswerFor(
        "pics/a.png",
        {kxpeer::pictureReplyPayload(kxpeer::pictureDocument("a.png", "image/png"), picture), false, false});
    m_commander->asyncRequestPicture("pics/a.png", 9);
    waitForLastReply(10);

    ASSERT_EQ(seqs(), (std::vector<int> {9, 10}));
    const KxBlogData &reply = *m_replies[0];
    EXPECT_EQ(reply.interface_name, QStringLiteral("picture"));
    ASSERT_EQ(reply.items.size(), 1);
    const auto *record = dynamic_cast<const tagKxBlogPicture *>(reply.items[0].data());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, QStringLiteral("a.png"));
    EXPECT_EQ(record->content_type, QStringLiteral("image/png"));
    EXPECT_EQ(record->picture, picture);

    const auto requests = m_peer.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].type, 2);
    EXPECT_EQ(requests[0].flags, 0);
    EXPECT_TRUE(requests[0].readable);
    EXPECT_EQ(requests[0].text, QByteArray("pics/a.png"));
}

TEST_F(BlogCommanderTest, SentDataReachesTheServiceAndItsReplyComesBack)
{
    login();
    const QByteArray blog = "content=\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA7\xE6\xB6\xA8&stock=SH600000";
    const QByteArray picture(3000, '\x5A');
    answer("/soft/post", kxpeer::replyDocument({container("posts", {kxpeer::postItem(50)})}));
    // The negative number makes the round trip: it leaves as the unsigned 32-bit word 0xFFFFFFFB,
    // which is 4294967296 - 5, and comes back as seq -5.
    m_commander->asyncSendBlog("/soft/post", blog, picture, -5);
    waitForLastReply(1);

    ASSERT_EQ(seqs(), (std::vector<int> {-5, 1}));
    ASSERT_EQ(m_replies[0]->items.size(), 1);
    kxtest::checkPost(m_replies[0]->items[0].data(), kxpeer::postItem(50));
    const auto requests = m_peer.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].requestId, 0xFFFFFFFBu);
    EXPECT_EQ(requests[0].flags, 0x08);
    EXPECT_TRUE(requests[0].readable);
    EXPECT_EQ(requests[0].text, QByteArray("/soft/post"));
    EXPECT_EQ(requests[0].first, blog);
    EXPECT_EQ(requests[0].second, picture);
}

TEST_F(BlogCommanderTest, RepliesThatCannotBeReadEmitNothingAndTheNextWorks)
{
    kxtest::LogCapture capture;
    login();
    answer("/malformed", "<data><posts></data>");
    answer("/not-data", "<result success=\"1\"/>");
    QByteArray lying = kxpeer::pictureReplyPayload(kxpeer::pictureDocument("x", "image/png"), "PIC");
    // The payload ends with a 4-byte length and the 3 bytes PIC, so size - 7 is the length's
    // highest byte: 00 00 00 03 becomes 7F 00 00 03.
    lying[lying.size() - 7] = 0x7F; // the picture length now reaches far past the payload
    m_peer.setAnswerFor("pics/lying.png", {lying, false, false});
    // 11 bytes are one too few for the header of two words and a length.
    m_peer.setAnswerFor("/short", {QByteArray(11, '\0'), false, true});

    m_commander->asyncRequestBlog("/malformed", 11);
    m_commander->asyncRequestBlog("/not-data", 12);
    m_commander->asyncRequestPicture("pics/lying.png", 13);
    m_commander->asyncRequestBlog("/short", 14);
    // A type the commander does not know.
    ASSERT_TRUE(waitUntil([&] { return m_peer.requests().size() == 4; }));
    // Sent without a request, under number 15 and type 3. Waiting for the four requests first
    // keeps the peer from sending this before they have arrived.
    m_peer.frames().send(BlogPeer::answerFrame(15, 3, {kxpeer::blogReplyPayload("<data/>"), false, false}));
    // The answer to the connection's keep-alive, every few seconds of a
    // session: dropped without a line.
    m_peer.frames().send(BlogPeer::answerFrame(0, 0x1006, {QByteArray(4, '\0'), false, false}));
    waitForLastReply(16);

    // Only the last request gives a reply. It comes over the same connection, so a dropped reply
    // leaves the connection usable.
    EXPECT_EQ(seqs(), (std::vector<int> {16}));
    EXPECT_TRUE(capture.contains("Blog reply 11 dropped: not well-formed XML"));
    EXPECT_TRUE(capture.contains("Blog reply 12 dropped: root element <result>, not <data>"));
    EXPECT_TRUE(capture.contains("Picture reply 13 dropped: picture payload of"));
    EXPECT_TRUE(capture.contains("Blog reply 14 dropped: payload of 11 bytes"));
    EXPECT_TRUE(capture.contains("Blog reply 15 of type 3 dropped"));
    // 4102 is 0x1006, the type of the keep-alive answer.
    EXPECT_FALSE(capture.contains("of type 4102"));
}

TEST_F(BlogCommanderTest, ADocumentNestedTenThousandDeepIsRefusedWithoutACrash)
{
    kxtest::LogCapture capture;
    login();
    const QByteArray deep = kxpeer::nestedGroupsDocument(10000);
    m_peer.setAnswerFor("/feed_groups", {kxpeer::blogReplyPayload(deep), true, true});
    m_peer.setAnswerFor("/feed_groups/40",
                        {kxpeer::blogReplyPayload(kxpeer::nestedGroupsDocument(40)), true, true});
    m_commander->asyncRequestBlog("/feed_groups", 20);
    m_commander->asyncRequestBlog("/feed_groups/40", 21);
    waitForLastReply(22);

    EXPECT_EQ(seqs(), (std::vector<int> {22}));
    // Two different guards are at work. 10000 levels fail the depth check made before parsing; 40
    // pass it, but the item itself is refused, and with it the whole reply instead of a reply with
    // fewer items.
    EXPECT_TRUE(capture.contains("Blog reply 20 dropped: elements nested deeper than 64 levels"));
    EXPECT_TRUE(capture.contains("Blog reply 21 dropped: item <feed_groups> refused"));
}

TEST_F(BlogCommanderTest, RepliesAreEmittedInTheCommandersThreadAndReachReceiversBySignature)
{
    ReplyReceiver receiver;
    ASSERT_TRUE(QObject::connect(m_commander, SIGNAL(sigBlogResponse(QSharedPointer<KxBlogData>)), &receiver,
                                 SLOT(onBlogResponse(QSharedPointer<KxBlogData>))));
    // Written in the commander's thread and read in the test's, hence atomic. The direct
    // connection runs the lambda in the thread that emits, which is what it has to record.
    std::atomic<QThread *> emittedIn(nullptr);
    QObject::connect(
        m_commander, &KxBlogCommander::sigBlogResponse, m_commander,
        [&emittedIn](QSharedPointer<KxBlogData>) { emittedIn = QThread::currentThread(); },
        Qt::DirectConnection);
    login();
    waitForLastReply(3);

    // The receiver has its own queued event, which may still be waiting when m_replies already has
    // the reply.
    ASSERT_TRUE(waitUntil([&] { return receiver.replies.size() == 1; }));
    // Equal QSharedPointers point to the same object, so the reply is shared by its receivers and
    // not copied.
    EXPECT_EQ(receiver.replies[0], m_replies[0]);
    EXPECT_EQ(receiver.threads[0], QThread::currentThread());
    EXPECT_EQ(emittedIn.load(), m_clientThread.get());
}

TEST_F(BlogCommanderTest, ConnectionEventsArePassedOnAndALoginAgainReconnects)
{
    kxtest::LogCapture capture;
    login();
    m_peer.frames().closeConnection();
    ASSERT_TRUE(m_signals.waitFor("closed"));
    // The close is reported twice, as sigConnectionClose and as an error, so both have to be
    // awaited before the counts below mean anything.
    ASSERT_TRUE(waitUntil([&] { return !m_errors.empty(); }));
    EXPECT_EQ(m_errors[0], QAbstractSocket::RemoteHostClosedError);
    // No reconnection of its own: one armed by the close would have begun
    // once the threads have run what they were handed.
    kxtest::drainThreads({m_network.get(), m_clientThread.get()});
    EXPECT_TRUE(capture.matching("Reconnect to").empty());
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
    EXPECT_EQ(m_signals.count("established"), 1);

    // The same commander connects a second time, now with an empty user and password. waitFor is
    // given 2 because the count includes the first connection.
    m_commander->syncLogin("127.0.0.1", m_peer.port(), QString(), QString(), 0);
    ASSERT_TRUE(m_signals.waitFor("established", 2));
    // The client can see its connection before the peer has counted it.
    EXPECT_TRUE(waitUntil([&] { return m_peer.frames().connectionCount() == 2; }));
    waitForLastReply(4);

    // A port nobody listens on.
    m_peer.frames().stopListening();
    // Listening stops first, so that the port is already shut when the next login tries it. The
    // close adds the second error and the refused login the third.
    m_peer.frames().closeConnection();
    ASSERT_TRUE(m_signals.waitFor("closed", 2));
    ASSERT_TRUE(waitUntil([&] { return m_errors.size() == 2; }));
    m_commander->syncLogin("127.0.0.1", m_peer.port(), QString(), QString(), 0);
    ASSERT_TRUE(waitUntil([&] { return m_errors.size() == 3; }));
    EXPECT_EQ(m_errors[2], QAbstractSocket::ConnectionRefusedError);
}

// The controller creates the commander with itself as parent, starts it on
// the threads it reserves and hands it out.
TEST(BlogCommanderControllerTest, TheControllersCommanderRunsOnTheControllersThread)
{
    static const char *const kDefinitions
        = R"(<MarketData><DataTypes><DataType id="1" category="int" unit="1"/>
</DataTypes><Structs><Struct id="30" name="MarketStatus" granularity="0"><Fields>
<Field type="1" id="1">TradeDay</Field></Fields></Struct></Structs></MarketData>)";
    client2::control::KxControlModule::initControlModule(std::string(), kDefinitions);
    BlogPeer peer;
    ASSERT_TRUE(peer.start());

    auto *controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
    KxBlogCommander *commander = controller->getBlogCommander().data();
    ASSERT_NE(commander, nullptr);
    // As the parent, the controller owns the commander and deletes it with itself. A second call
    // gives the same object.
    EXPECT_EQ(commander->parent(), controller);
    EXPECT_EQ(controller->getBlogCommander().data(), commander);
    controller->start();
    EXPECT_NE(commander->thread(), QThread::currentThread());
    // Qt keeps a parent and its children in one thread, so start has to bring both to the same
    // one.
    EXPECT_EQ(commander->thread(), controller->thread());

    // context lives in the test's thread, so the lambdas run there and the locals need no lock.
    QObject context;
    std::vector<int> seqs;
    int established = 0;
    QObject::connect(commander, &KxBlogCommander::sigConnectionEstablish, &context, [&] { ++established; });
    QObject::connect(commander, &KxBlogCommander::sigBlogResponse, &context,
                     [&](QSharedPointer<KxBlogData> data) { seqs.push_back(data->seq); });
    peer.setAnswer({kxpeer::blogReplyPayload(kxpeer::replyDocument({})), true, true});
    commander->syncLogin("127.0.0.1", peer.port(), "user", "secret", 1);
    ASSERT_TRUE(waitUntil([&] { return established == 1; }));
    commander->asyncRequestBlog("/timeline", 42);
    ASSERT_TRUE(waitUntil([&] { return !seqs.empty(); }));
    EXPECT_EQ(seqs, std::vector<int> {42});

    EXPECT_TRUE(kxtest::destroyLater(controller));
    // The pool's threads end only with the program: what the deletion hands
    // on to them is done now.
    const auto pool = client2::control::threadPoolInstance();
    // The four threads are named one by one, in the pool's order, so a pool of another size needs
    // this list changed.
    kxtest::drainThreads({pool->threadAt(0), pool->threadAt(1), pool->threadAt(2), pool->threadAt(3)});
}

} // namespace

#include "KxBlogCommanderTest.moc"
