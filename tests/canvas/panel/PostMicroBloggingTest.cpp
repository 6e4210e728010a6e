// The micro-blog post view: its length cut as a table, and its posts through
// the real micro-blog data manager against the loopback micro-blog peer,
// with the local market's names for a stock pick.
#include "canvas/panel/PostMicroBlogging.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextEdit>

#include "CanvasFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/button/Button.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/popview/ThumbnailsView.h"
#include "peers/BlogPeer.h"
#include "peers/SpeedPeer.h"
#include "ui/manager/KxBlogDataMgr.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/PathManager.h"

namespace {

using canvas::popview::PostMicroBlogging;
using kxpeer::BlogPeer;
using kxtest::waitUntil;
using ui::manager::KxBlogDataMgr;

// Registered during static initialisation, so that googletest sets the runtime up before the first
// test; googletest owns the object and deletes it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The status line's texts, which the tests use to tell the stages of a post apart: waiting for a
// connection, on its way, accepted, or lost with the connection.
const char kSending[] = "正在发送微博...";
const char kWaiting[] = "等待连接微博服务器...";
const char kSent[] = "发送成功";
const char kDropped[] = "连接中断，微博可能未发出";

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

// Runs cutToLimit without a view, so the rule for what is dropped from a text that is too long can
// be read off a table. The cursor is part of the result, because characters removed before it move
// it back.
TEST(PostMicroBloggingCutTest, AtMostWhatLiesBeforeTheCursorGoesThenTheEnd)
{
    const QString a139 = repeated('a', 139);
    struct Case
    {
        const char *name;
        QString text;
        int cursor;
        QString expected;
        int expectedCursor;
    };
    // In "pasted near the start" 142 characters are 2 over with the cursor at 3: "yz" goes and the
    // cursor ends at 1. In "longer than before the cursor" 144 are 4 over but just 3 lie before
    // the cursor: "xyz" goes, then one "q" from the end, and the cursor is at 0. A cursor of 400
    // in 145 characters counts as 145, so five go and it ends at 140.
    const Case cases[] = {
        {"within the limit", repeated('a', 140), 7, repeated('a', 140), 7},
        {"typed mid-text", repeated('a', 70) + "X" + repeated('b', 70), 71,
         repeated('a', 70) + repeated('b', 70), 70},
        {"pasted at the end", repeated('a', 130) + repeated('p', 20), 150,
         repeated('a', 130) + repeated('p', 10), 140},
        // A stock pick or a screenshot text is set whole: the cursor is at 0.
        {"set whole, cursor 0", repeated('a', 100) + repeated('z', 60), 0,
         repeated('a', 100) + repeated('z', 40), 0},
        {"pasted near the start", "xyz" + a139, 3, "x" + a139, 1},
        // More over than before the cursor: all of that, then the end.
        {"longer than before the cursor", "xyz" + a139 + "qq", 3, a139 + "q", 0},
        {"cursor past the end", repeated('a', 145), 400, repeated('a', 140), 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PostMicroBlogging::Cut cut = PostMicroBlogging::cutToLimit(c.text, c.cursor);
        EXPECT_EQ(cut.text, c.expected);
        EXPECT_EQ(cut.cursor, c.expectedCursor);
        EXPECT_LE(cut.text.size(), PostMicroBlogging::kMaxLength);
    }
}

// Encoded in memory, so that the very bytes written as the screenshot file can later be compared
// with the bytes the peer received.
QByteArray pngBytes(QColor color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the peer's reply to one path: the name and value pairs become the root of the document,
// and the path is put in front of it.
BlogPeer::Answer answer(const QByteArray &path, const std::vector<std::pair<QByteArray, QByteArray>> &root)
{
    return {kxpeer::blogReplyPayload(kxpeer::withUrlPrefix(path, kxpeer::replyDocument({}, root))), true,
            true};
}

// The real commanders: the market for names, the micro-blog peer (named by
// a speed-test peer) for posts.
class PostMicroBloggingTest : public kxtest::MarketSessionTest
{
protected:
    void SetUp() override
    {
        MarketSessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before its members are used.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_blog.start());
        ASSERT_TRUE(m_speed.start());
        // The way to the micro-blog peer has two steps: servers.xml names the speed-test peer's
        // port, and that peer's answer names the micro-blog peer's. Both must be started first,
        // since their ports go into these texts.
        m_speed.setAnswer("t1", "t2", "127.0.0.1", m_blog.port());
        const QString servers
            = QString::fromUtf8("<servers><free>"
                                "<agent name=\"微博\" ip=\"127.0.0.1\" port=\"%1\" checked=\"1\"/>"
                                "</free></servers>")
                  .arg(m_speed.port());
        ASSERT_TRUE(kxtest::writeFile(dataDir() + "config/servers.xml", servers.toUtf8()));
        m_registry->serverList()->load();
        m_blog.setAnswerForPath("/profile",
                                answer("/profile", {{"interface_name", "profile"}, {"user_id", "57"}}));

        ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
        paths.setUserContext(m_user.get());

        m_mgr2.reset(new KxBlogDataMgr(m_controller, nullptr, links()));
        KxBlogDataMgr::Settings settings;
        // A short delay, so that the test that drops the connection sees the manager connect again
        // within its wait.
        settings.reconnectDelayMs = 50;
        m_mgr2->setSettings(settings);
        m_view.reset(new PostMicroBlogging(nullptr, QString::fromUtf8("发送微博"), m_mgr2.get()));
        m_view->buildUi();
        m_view->show();
    }

    void TearDown() override
    {
        // The data manager goes first: it holds the view as the receiver of
        // posts still open.
        m_mgr2.reset();
        m_view.reset();
        // The path manager keeps a pointer to the user, so it is cleared before the base fixture
        // is torn down.
        ui::manager::PathManager::getInstance().setUserContext(nullptr);
        MarketSessionTest::TearDown();
    }

    // Asks for the connection through the message centre, as a login does, then waits for the user
    // id as well: 57 comes from the /profile answer set in SetUp, so the identity is known before
    // a test posts.
    void connectBlog()
    {
        ui::pubdef::MsgCenterBaseData msg(ui::pubdef::MSG_LOGIN, ui::pubdef::LOGIN_BLOG_RECONNECT, this);
        m_center->sendMsg(&msg);
        ASSERT_TRUE(waitUntil([&] { return m_mgr2->isConnected() && m_mgr2->userId() == 57; }));
    }

    // A screenshot taken by the overlay and handed back.
    void takeScreenshot(const QByteArray &png)
    {
        // The file has to be in place first: slotComplete is given a result and a rectangle but no
        // path, so the view finds the picture by itself.
        const QString path = ui::manager::PathManager::getInstance().newImagePath(1);
        ASSERT_TRUE(kxtest::writeFile(path, png));
        m_view->slotComplete(true, QRect(0, 0, 10, 10));
        ASSERT_TRUE(m_view->hasVisibleThumbnail());
    }

    // The peer also records other requests, such as the profile one, so posts are picked out by
    // their path.
    std::vector<BlogPeer::Request> posts() const
    {
        std::vector<BlogPeer::Request> out;
        for (const BlogPeer::Request &request : m_blog.requests()) {
            if (request.text.startsWith(PostMicroBlogging::kPostPath))
                out.push_back(request);
        }
        return out;
    }
    // The path with the items the view chose, before the identity.
    static QByteArray postItems(const BlogPeer::Request &request)
    {
        return request.text.left(request.text.indexOf("&user_id="));
    }
    QString status() const { return m_view->statusLabel()->text(); }
    void setText(const QString &text) { m_view->textEdit()->setPlainText(text); }
    QString text() const { return m_view->textEdit()->toPlainText(); }
    // The first button is the bubble box; the kinds follow from index 1 in the order of
    // postKinds(). With {3, 6, 9, 1, 4, 8, 7}, button 4 is kind 1 and button 7 is kind 7.
    void clickBubbleBox() { click(m_view->kindButtons().front()); }
    static void click(const std::shared_ptr<canvas::button::Button> &button)
    {
        button->leftPress(Qt::LeftButton, button->geometry().center());
    }

    BlogPeer m_blog;
    kxpeer::SpeedPeer m_speed;
    std::unique_ptr<KxBlogDataMgr> m_mgr2;
    std::unique_ptr<PostMicroBlogging> m_view;
};

TEST_F(PostMicroBloggingTest, PostsTheKindThePictureAndTheTextAndReportsTheAnswer)
{
    connectBlog();
    const QByteArray png = pngBytes(QColor(10, 200, 30));
    const QString post = QString::fromUtf8("大盘今天 looks fine ✓");
    struct Case
    {
        const char *name;
        bool bubble;
        bool picture;
        // What the view itself puts into the path. With the box off the type item is left out
        // altogether, while has_picture is there either way.
        QByteArray items;
    };
    const Case cases[] = {
        {"box on, thumbnail", true, true, "/soft/share_weibo?result_format=xml&type=7&has_picture=1"},
        {"box on, none", true, false, "/soft/share_weibo?result_format=xml&type=7&has_picture=0"},
        {"box off, thumbnail", false, true, "/soft/share_weibo?result_format=xml&has_picture=1"},
        {"box off, none", false, false, "/soft/share_weibo?result_format=xml&has_picture=0"},
    };
    m_blog.setAnswerForPath(
        PostMicroBlogging::kPostPath,
        answer(PostMicroBlogging::kPostPath, {{"interface_name", "share"}, {"success", "1"}}));
    // "分享与评论", whatever an earlier view stored.
    click(m_view->kindButtons()[7]);
    ASSERT_EQ(m_view->bubbleKind(), 7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The box keeps its state from the case before, and at first from what was stored, so it
        // is clicked only when it differs from what the case needs.
        if (m_view->sendBubble() != c.bubble)
            clickBubbleBox();
        ASSERT_EQ(m_view->sendBubble(), c.bubble);
        if (c.picture)
            takeScreenshot(png);
        setText(post);
        const std::size_t before = posts().size();
        m_view->slotSendbloging(0);
        EXPECT_EQ(status(), QString::fromUtf8(kSending));
        // A post id of 0 means that no post is open. The view returns to it on success as well as
        // on failure, so the status text has to tell which it was.
        ASSERT_TRUE(waitUntil([&] { return m_view->postId() == 0; }));
        ASSERT_EQ(posts().size(), before + 1);
        const BlogPeer::Request sent = posts().back();
        EXPECT_EQ(postItems(sent), c.items);
        // The first attachment is the text in UTF-8, the second the picture's bytes, empty when
        // there is none.
        EXPECT_EQ(sent.first, post.toUtf8());
        EXPECT_EQ(sent.second, c.picture ? png : QByteArray());
        // Sent: the text and the picture go.
        EXPECT_EQ(status(), QString::fromUtf8(kSent));
        // The cases build on this: one without a picture follows one with a picture and takes no
        // step to remove it.
        EXPECT_TRUE(text().isEmpty());
        EXPECT_FALSE(m_view->hasVisibleThumbnail());
    }
}

TEST_F(PostMicroBloggingTest, AFailureKeepsTextAndPictureAndSaysWhy)
{
    connectBlog();
    m_blog.setAnswerForPath(PostMicroBlogging::kPostPath,
                            answer(PostMicroBlogging::kPostPath,
                                   {{"interface_name", "share"}, {"success", "0"}, {"error", "内容重复"}}));
    takeScreenshot(pngBytes(Qt::blue));
    setText("again");
    m_view->slotSendbloging(0);
    // Send waits while the post is on its way.
    m_view->slotSendbloging(0);
    // The second call above must have been ignored, not queued; the single post counted further
    // down shows it.
    ASSERT_TRUE(waitUntil([&] { return m_view->postId() == 0; }));
    EXPECT_EQ(status(), QString::fromUtf8("发送失败：内容重复"));
    EXPECT_EQ(text(), QString("again"));
    EXPECT_TRUE(m_view->hasVisibleThumbnail());
    // Leaves time for a second post to reach the peer, had one been sent.
    QTest::qWait(100);
    EXPECT_EQ(posts().size(), 1u);

    // An unreadable screenshot file: nothing is sent, and the user is told.
    QFile::remove(ui::manager::PathManager::getInstance().newImagePath(0));
    // After the failure the view still holds its thumbnail, but the file behind it is gone, so the
    // send has to give up while reading it. The id is 0 at once, without a wait, and the status
    // names the screenshot.
    m_view->slotSendbloging(0);
    EXPECT_EQ(m_view->postId(), 0);
    EXPECT_NE(status(), QString::fromUtf8(kSending));
    EXPECT_TRUE(status().contains(QString::fromUtf8("截图")));
    EXPECT_EQ(text(), QString("again"));
    QTest::qWait(100);
    EXPECT_EQ(posts().size(), 1u);
}

// Once the peer has taken a post, a lost connection leaves open whether it was published, so
// sending it again could publish it twice. The text stays in the view and the user decides.
TEST_F(PostMicroBloggingTest, APostWhoseConnectionDropsIsNotSentAgain)
{
    // Made offline, it waits; once connected it is on its way, and the peer
    // takes it without answering.
    setText("lost");
    m_view->slotSendbloging(0);
    EXPECT_EQ(status(), QString::fromUtf8(kWaiting));
    connectBlog();
    // No answer was set for the post path, so the post stays open after the peer has recorded it;
    // that is the moment at which the connection is cut.
    ASSERT_TRUE(waitUntil([&] { return posts().size() == 1; }));
    EXPECT_EQ(status(), QString::fromUtf8(kSending));
    m_blog.frames().closeConnection();
    ASSERT_TRUE(waitUntil([&] { return m_view->postId() == 0; }));
    EXPECT_EQ(status(), QString::fromUtf8(kDropped));
    EXPECT_EQ(text(), QString("lost"));
    // A repeated post could only go out over a new connection, so the second one is awaited before
    // looking for it.
    ASSERT_TRUE(waitUntil([&] { return m_mgr2->isConnected() && m_blog.frames().connectionCount() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(PostMicroBloggingTest, APostMadeOfflineIsSentOnceOnConnecting)
{
    m_blog.setAnswerForPath(
        PostMicroBlogging::kPostPath,
        answer(PostMicroBlogging::kPostPath, {{"interface_name", "share"}, {"success", "1"}}));
    setText("offline");
    m_view->slotSendbloging(0);
    // The id is already set while the post waits for a connection, and this is what makes the
    // second send below do nothing.
    EXPECT_NE(m_view->postId(), 0);
    EXPECT_EQ(status(), QString::fromUtf8(kWaiting));
    m_view->slotSendbloging(0);
    connectBlog();
    ASSERT_TRUE(waitUntil([&] { return m_view->postId() == 0; }));
    EXPECT_EQ(status(), QString::fromUtf8(kSent));
    QTest::qWait(100);
    // The two sends and the connection made afterwards must come to one post, not one for each.
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0].first, QByteArray("offline"));
}

TEST_F(PostMicroBloggingTest, TheTextStaysWithinTheLimitAndTheCounterFollows)
{
    // The title bar's second line shows how many characters are left: 140 less the length, so 100
    // characters leave 40.
    const auto counter = [&] { return m_view->titleBar()->lines().at(1).text; };
    EXPECT_EQ(counter(), QString("140"));
    setText(repeated('a', 100));
    EXPECT_EQ(counter(), QString("40"));

    // Typing the 141st character mid-text: it goes, the cursor stays.
    setText(repeated('a', 70) + repeated('b', 70));
    // setPlainText leaves the cursor at 0, where the cut would come from the end. At 70 the typed
    // X makes 141 characters with the cursor at 71, so the X itself is what goes.
    QTextCursor cursor = m_view->textEdit()->textCursor();
    cursor.setPosition(70);
    m_view->textEdit()->setTextCursor(cursor);
    QTest::keyClicks(m_view->textEdit(), "X");
    EXPECT_EQ(text(), repeated('a', 70) + repeated('b', 70));
    EXPECT_EQ(m_view->textEdit()->textCursor().position(), 70);
    EXPECT_EQ(counter(), QString("0"));

    // A screenshot's text set whole: cut from the end.
    setText(repeated('a', 130) + repeated('z', 30));
    EXPECT_EQ(text(), repeated('a', 130) + repeated('z', 10));
    EXPECT_EQ(counter(), QString("0"));

    // A stock pick appends "<name> SH(600000) 看涨." with the recommend kind.
    login();
    setText("hello ");
    // Choosing kind 9 also puts the stock search into pick mode; the signal emitted below then
    // plays the user's pick.
    m_view->slotSelected(9);
    EXPECT_EQ(m_view->bubbleKind(), 9);
    ASSERT_TRUE(canvas::popview::KeySmartMgr::getInstance().isPickMode());
    emit canvas::popview::KeySmartMgr::getInstance().sigSelCodeChange(0, "SH", "600000");
    QString name;
    // The expected name comes from the peer's own market data, which holds it in GBK, and must
    // match what the view looked up from its code.
    for (const kxpeer::SyntheticStock &stock : m_peer->market().stocks("SH")) {
        if (stock.code == "600000")
            name = QTextCodec::codecForName("GBK")->toUnicode(stock.name.c_str());
    }
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(text(), "hello " + name + QString::fromUtf8(" SH(600000) 看涨."));
    canvas::popview::KeySmartMgr::getInstance().hide();

    // The bearish kind says so; a pick past the limit is cut from the end.
    m_view->slotSelected(8);
    setText(repeated('a', 135));
    emit canvas::popview::KeySmartMgr::getInstance().sigSelCodeChange(0, "SH", "600000");
    // Of the picked stock's text just five characters fit after the 135; the typed part stays
    // because the cut is made at the end.
    EXPECT_EQ(text().size(), 140);
    EXPECT_TRUE(text().startsWith(repeated('a', 135)));
    EXPECT_EQ(counter(), QString("0"));
    canvas::popview::KeySmartMgr::getInstance().hide();
    // With the text emptied the whole phrase fits, so its bearish ending can be read.
    setText(QString());
    m_view->slotSelCodeChange(0, "SH", "600000");
    EXPECT_TRUE(text().endsWith(QString::fromUtf8(" SH(600000) 看跌.")));
    canvas::popview::KeySmartMgr::getInstance().hide();
}

TEST_F(PostMicroBloggingTest, TheKindsAndTheBubbleBoxAreStoredForTheNextView)
{
    EXPECT_EQ(PostMicroBlogging::postKinds(), (std::vector<int> {3, 6, 9, 1, 4, 8, 7}));
    // One kind checked at a time.
    click(m_view->kindButtons()[4]);
    EXPECT_EQ(m_view->bubbleKind(), 1);
    // Starts at 1 because button 0 is the bubble box, which is switched independently of the
    // kinds.
    for (std::size_t i = 1; i < m_view->kindButtons().size(); ++i)
        EXPECT_EQ(m_view->kindButtons()[i]->isChecked(), i == 4) << i;
    // The starting state depends on what an earlier view stored, so the test compares with it and
    // assumes neither on nor off.
    const bool before = m_view->sendBubble();
    clickBubbleBox();
    EXPECT_EQ(m_view->sendBubble(), !before);

    // Built while the first view is still open, so the choices must have been stored at the click
    // and not when a view closes.
    PostMicroBlogging next(nullptr, QString(), m_mgr2.get());
    next.buildUi();
    EXPECT_EQ(next.bubbleKind(), 1);
    EXPECT_EQ(next.sendBubble(), !before);
    EXPECT_EQ(next.kindButtons()[0]->isChecked(), !before);
    EXPECT_TRUE(next.kindButtons()[4]->isChecked());
}

} // namespace
