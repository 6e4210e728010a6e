/*
 * Runs one Manager from login to quitting against local peers for quotes, speed tests and the
 * micro-blog, and follows the traffic on both sides. The configuration files and peers are set up
 * before the Manager is created, and the receivers are registered before the login message is
 * sent, so that no step is missed. After that the work goes on asynchronously, and each stage
 * waits for a message or a request at a peer before its results are checked.
 */
#include "ui/manager/Manager.h"

#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "QuoteServicesFixture.h"
#include "RecordingConfig.h"
#include "kxlib/RamFiles.h"
#include "peers/BlogPeer.h"
#include "peers/MarketPeer.h"
#include "peers/SpeedPeer.h"
#include "support/TempDir.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

namespace {

using kxpeer::MarketPeer;
using kxpeer::SpeedPeer;
using ui::manager::Manager;
namespace pubdef = ui::pubdef;

// The whole way of a login through the Manager's services: the login
// dialog's message, the probe over three speed-test peers (one fast and
// unticked, one slow and ticked, one failing), the login at the quote peer,
// the user's files from the server, and their way back on quitting. One
// Manager per process.
TEST(ManagerLogin, LogsInThroughTheProbeInstallsTheUsersFilesAndSendsThePrivateOnesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataDir = dir.path() + "/";
    for (const char *name : {"DataDef.xml", "client.log4cxx"})
        ASSERT_TRUE(kxtest::writeFile(dataDir + "config/" + name,
                                      kxtest::readFile(QString(KX_RUNTIME_DIR "/config/") + name)));
    // The micro-blog server is fixed: the speed-test peers name the quote peer.
    kxpeer::BlogPeer blog;
    ASSERT_TRUE(blog.start());
    // Both transfers are switched on here: loading the user's files from the server at login and
    // saving them to it on quitting. The micro-blog port is known only once that peer has started,
    // so the file is written after it.
    ASSERT_TRUE(kxtest::writeFile(dataDir + "config/client.ini",
                                  "[client]\nload_config_from_server=1\nsave_config_to_server=1\n"
                                  "[kxblog]\nserver=127.0.0.1:"
                                      + QByteArray::number(blog.port()) + "\n"));

    MarketPeer quotes(std::make_shared<const kxpeer::SyntheticMarket>(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    // The suffix ":public" marks the second file. It is installed as shared.xml without the
    // suffix, and it is not sent back on quitting.
    quotes.setConfigFiles({{"private.xml", "PRIVATE-CONTENT"}, {"shared.xml:public", "SHARED"}});
    SpeedPeer fast(SpeedPeer::Mode::Answer);
    SpeedPeer slow(SpeedPeer::Mode::Answer);
    SpeedPeer failing(SpeedPeer::Mode::Close);
    // All three peers are given the quote peer's address, but the failing one closes the
    // connection instead of answering.
    for (SpeedPeer *peer : {&fast, &slow, &failing}) {
        ASSERT_TRUE(peer->start());
        peer->setAnswer("t1", "t2", "127.0.0.1", quotes.port());
    }
    // The delay lets the unticked peer answer first. If speed alone decided, the probe would pick
    // it, and the check of the server name below would fail.
    slow.setDelay(200);
    // The ports replace %1 to %3 in the order fast, slow, failing. Two agents are ticked, so a
    // tick alone does not settle the choice: the failing one has to drop out.
    const QString servers
        = QString::fromUtf8("<servers><free>"
                            "<agent name=\"快\" ip=\"127.0.0.1\" port=\"%1\" checked=\"0\"/>"
                            "<agent name=\"慢\" ip=\"127.0.0.1\" port=\"%2\" checked=\"1\"/>"
                            "<agent name=\"坏\" ip=\"127.0.0.1\" port=\"%3\" checked=\"1\"/>"
                            "</free></servers>")
              .arg(fast.port())
              .arg(slow.port())
              .arg(failing.port());
    ASSERT_TRUE(kxtest::writeFile(dataDir + "config/servers.xml", servers.toUtf8()));

    Manager *manager = Manager::instance({"kxterminal", dir.path()});
    ASSERT_NE(manager->quoteDataMgr(), nullptr);
    ASSERT_NE(manager->monitorMgr(), nullptr);
    std::vector<std::string> reloads;
    manager->configRegistry()->add(new kxtest::RecordingConfig("user", 2, reloads));
    kxtest::MsgRecorder recorder;
    for (const int id : {pubdef::MSG_QUOTE, pubdef::MSG_LOGIN, pubdef::MSG_USERCONFIG})
        manager->msgCenter()->registerReceiver(nullptr, &recorder, id, -1, false);

    // The login dialog sets the user and asks for the login.
    ASSERT_TRUE(manager->userContext()->setUser("trader", "secret"));
    // Only the address of this variable is used: it stands for the dialog as the sender of the
    // message.
    int loginDialog = 0;
    pubdef::MsgCenterBaseData login(pubdef::MSG_LOGIN, pubdef::LOGIN_START, &loginDialog);
    manager->msgCenter()->sendMsg(&login);
    // Drops what was recorded up to here, so that the list compared below starts after the login
    // request.
    recorder.seen.clear();
    ASSERT_TRUE(kxtest::waitUntil([&] { return recorder.count(pubdef::MSG_LOGIN, 4) == 1; }))
        << recorder.seen.size();

    // The list is compared whole, so a message that is missing, doubled or out of order fails the
    // test. The last pair is the login message on which the wait above ended.
    const std::vector<std::pair<int, int>> expected
        = {{1, 1},   {1, 2},   {1, 8},   {1, 16},  {0xE000, 1}, {1, 256},
           {1, 256}, {1, 256}, {1, 256}, {1, 128}, {1, 1024},   {5, 4}};
    EXPECT_EQ(recorder.ids(), expected);
    EXPECT_EQ(manager->quoteDataMgr()->isWorking(), 1);
    // The slow peer is chosen: it is the one agent that is both ticked and answering.
    EXPECT_EQ(manager->userContext()->getServerName(), QString::fromUtf8("慢"));

    // Both files are installed, the user configuration reloaded once.
    QByteArray content;
    ASSERT_TRUE(client2::kxlib::ramReadFile("/users/trader/private.xml", content));
    EXPECT_EQ(content, QByteArray("PRIVATE-CONTENT"));
    ASSERT_TRUE(client2::kxlib::ramReadFile("/users/trader/shared.xml", content));
    EXPECT_EQ(content, QByteArray("SHARED"));
    // Two files arrived but there is one entry: the reload follows the whole set and not each
    // file.
    EXPECT_EQ(reloads, std::vector<std::string> {"load user"});

    // The completed login connected the micro-blog data manager, which asked
    // for the profile; the watch list's changes reach the server through it.
    auto blogTexts = [&blog] {
        std::vector<QByteArray> out;
        for (const kxpeer::BlogPeer::Request &request : blog.requests()) {
            // Other request types are left out, so the counts and positions below refer to type 1
            // alone.
            if (request.type == 1)
                out.push_back(request.text);
        }
        return out;
    };
    ASSERT_TRUE(kxtest::waitUntil([&] { return !blogTexts().empty(); }));
    // Only the beginning is compared; whatever follows the password in the request is left open.
    EXPECT_TRUE(blogTexts()[0].startsWith("/profile?user_id=0&auth=1&username=trader&pwd=secret"));
    manager->configRegistry()->selfSector()->subscribeStock(ui::manager::StockEntry("SH", "600000"));
    // Exactly two means that subscribing one stock led to one further request. Market and code are
    // joined in it, SH and 600000 giving SH600000.
    ASSERT_TRUE(kxtest::waitUntil([&] { return blogTexts().size() == 2; }));
    EXPECT_TRUE(blogTexts()[1].startsWith("/subscribe_stock?stock_val=SH600000&user_id=0&agent=2&"));
    // The login and everything since went over a single connection to the quote peer.
    EXPECT_EQ(quotes.quote().frames().connectionCount(), 1);

    // Quitting sends the private file back, and nothing else.
    int mainWindow = 0;
    pubdef::MsgCenterBaseData quit(pubdef::MSG_SYSTEM, pubdef::SYSTEM_SAVE_AND_QUIT, &mainWindow);
    manager->msgCenter()->sendMsg(&quit);
    auto sentBack = [&quotes] {
        std::vector<MarketPeer::MonitorMessage> out;
        for (const MarketPeer::MonitorMessage &msg : quotes.monitorMessages()) {
            // The count comes first because at() throws for a message without field 2.
            if (msg.values.count(2) && msg.values.at(2) == "28")
                out.push_back(msg);
        }
        return out;
    };
    ASSERT_TRUE(kxtest::waitUntil([&] { return !sentBack().empty(); }));
    // A copy and not a reference: the vector returned by sentBack() is gone at the end of this
    // statement.
    const std::map<int, std::string> values = sentBack().at(0).values;
    EXPECT_EQ(values.at(13), "trader");
    EXPECT_EQ(values.at(12), "cHJpdmF0ZS54bWw@!");
    EXPECT_EQ(values.at(9), "UFJJVkFURS1DT05URU5U!");

    // Releases the Manager while the peers, the recorder and the temporary directory still exist,
    // since locals are destroyed only after this call.
    Manager::release();
}

} // namespace
