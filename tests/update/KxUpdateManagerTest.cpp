/*
 * Checks how the update manager reads its server list, what it logs about a list it cannot use,
 * and how an update starts from the result. The parsing tests call the static reader on small XML
 * files and look at the endpoints and the captured log lines. The others build a manager over a
 * client directory, which reads the list during construction, and then call startClient(). With no
 * server that call ends the update with an exit code; otherwise it creates a client for the first
 * endpoint.
 */
#include "update/KxUpdateManager.h"

#include <gtest/gtest.h>

#include "peers/update/UpdatePeer.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "update/KxUpdateClient2.h"
#include "update/UpdateLog.h"
#include "UpdateTestSupport.h"

namespace {

using namespace client2::update;

class KxUpdateManagerTest : public kxtest::TempDirTest
{
protected:
    QString clientDirectory() const { return dirPath() + "/client/"; }

    std::unique_ptr<KxUpdateManager> makeManager(const QString &showFlag = "false")
    {
        return std::make_unique<KxUpdateManager>(log4cxx::Logger::getLogger(kUpdateLoggerName), "/u/kxupdate",
                                                 "123", showFlag, clientDirectory(), dirPath() + "/install",
                                                 nullptr, m_test.context);
    }

    // Captures what is written to the update logger, the same one the tests pass to the manager
    // and to readServerList().
    kxtest::LogCapture m_log {{kUpdateLoggerName}};
    kxtest::TestUpdateContext m_test;
};

TEST_F(KxUpdateManagerTest, ReadsTheAgentsOfUpdateGroupsDirectlyUnderServers)
{
    struct Case
    {
        const char *what;
        const char *xml;
        std::vector<std::pair<const char *, int>> expected;
    };
    // An agent counts only if its parent is an element spelled exactly "update" that sits directly
    // under "servers"; "servers" itself need not be the root. A missing or non-numeric port keeps
    // the agent with port 0, while a number above 65535 drops it. A malformed document yields
    // nothing, even for agents that precede the error.
    const Case cases[] = {
        {"two agents in file order",
         "<servers><free><agent ip='10.0.0.1' port='1'/></free>"
         "<update><agent ip='10.0.0.2' port='7710' name='a'/><other/><agent ip='h.example' "
         "port='7711'/></update>"
         "</servers>",
         {{"10.0.0.2", 7710}, {"h.example", 7711}}},
        {"nested one level deeper",
         "<servers><group><update><agent ip='1.1.1.1' port='1'/></update></group></servers>",
         {}},
        {"other letter case", "<servers><Update><agent ip='1.1.1.1' port='1'/></Update></servers>", {}},
        {"quote group only", "<servers><free><agent ip='1.1.1.1' port='1'/></free></servers>", {}},
        {"port missing or no number",
         "<servers><update><agent ip='a' port='x7'/><agent ip='b'/><agent ip='c' "
         "port='65535'/></update></servers>",
         {{"a", 0}, {"b", 0}, {"c", 65535}}},
        {"port beyond 16 bits is not used",
         "<servers><update><agent ip='a' port='70000'/><agent ip='b' port='99999999999'/>"
         "<agent ip='c' port='80'/></update></servers>",
         {{"c", 80}}},
        {"several groups and lists in document order",
         "<root><servers><update><agent ip='a' port='1'/></update><update><agent ip='b' port='2'/></update>"
         "</servers><servers><update><agent ip='c' port='3'/></update></servers></root>",
         {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"malformed", "<servers><update><agent ip='a' port='1'/></update>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kxtest::writeFile(filePath("servers.xml"), c.xml));
        const std::vector<KxEndpoint> endpoints = KxUpdateManager::readServerList(
            filePath("servers.xml"), log4cxx::Logger::getLogger(kUpdateLoggerName));
        // Stops the test on a difference in size, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(endpoints.size(), c.expected.size());
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            EXPECT_EQ(endpoints[i].ip, QString(c.expected[i].first));
            EXPECT_EQ(endpoints[i].port, c.expected[i].second);
        }
    }
    // The log is not cleared between cases, so this counts over all of them: 70000 and 99999999999
    // give one line each, while "x7" and the missing port give none.
    EXPECT_EQ(m_log.matching("invalid port").size(), 2u);
    // A missing file together with a null logger has to give an empty list too.
    EXPECT_TRUE(KxUpdateManager::readServerList(filePath("none.xml"), nullptr).empty());
}

TEST_F(KxUpdateManagerTest, AListWithoutServersSaysWhatIsWrongWithIt)
{
    struct Case
    {
        const char *what;
        const char *xml; // nullptr: no file
        const char *reason;
    };
    // Three reasons are told apart: no file, a file that is not well-formed XML, and a sound file
    // without a usable agent. An empty file belongs to the second kind, because XML requires a
    // root element.
    const Case cases[] = {
        {"missing", nullptr, "not found"},
        {"damaged", "<servers><update><agent ip='a' port='1'/></update>", "is damaged: "},
        {"empty file", "", "is damaged: "},
        {"another root", "<list><update><agent ip='a' port='1'/></update></list>", "names no update server"},
        {"no update group", "<servers><free><agent ip='a' port='1'/></free></servers>",
         "names no update server"},
        {"no agent", "<servers><update/></servers>", "names no update server"},
        {"only unusable ports", "<servers><update><agent ip='a' port='70000'/></update></servers>",
         "names no update server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that exactly one line can be demanded below.
        m_log.clear();
        // Removes the file of the previous case; otherwise "missing" would depend on its place in
        // the table.
        QFile::remove(filePath("servers.xml"));
        if (c.xml) {
            ASSERT_TRUE(kxtest::writeFile(filePath("servers.xml"), c.xml));
        }
        EXPECT_TRUE(KxUpdateManager::readServerList(filePath("servers.xml"),
                                                    log4cxx::Logger::getLogger(kUpdateLoggerName))
                        .empty());
        const std::vector<kxtest::CapturedEvent> lines = m_log.matching("Server list ");
        ASSERT_EQ(lines.size(), 1u);
        const std::string &line = lines[0].message;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The line has to name the file as well, so that a reader of the log knows which list is
        // meant.
        EXPECT_NE(line.find(filePath("servers.xml").toStdString()), std::string::npos) << line;
    }
    // A usable list says nothing.
    m_log.clear();
    ASSERT_TRUE(kxtest::writeFile(filePath("servers.xml"),
                                  "<servers><update><agent ip='a' port='1'/></update></servers>"));
    EXPECT_EQ(KxUpdateManager::readServerList(filePath("servers.xml"),
                                              log4cxx::Logger::getLogger(kUpdateLoggerName))
                  .size(),
              1u);
    EXPECT_TRUE(m_log.matching("Server list ").empty());
}

TEST_F(KxUpdateManagerTest, EmptyServerListEndsTheUpdate)
{
    for (const char *showFlag : {"true", "false"}) {
        SCOPED_TRACE(showFlag);
        // The recorders belong to the fixture and survive the loop, so they are emptied to let
        // each round expect exactly one exit code.
        m_test.exitCodes->clear();
        m_test.prompter->informed.clear();
        auto manager = makeManager(showFlag);
        manager->startClient();
        EXPECT_FALSE(manager->client());
        // Read directly after startClient() without waiting: with an empty list the end is
        // reported within the call.
        EXPECT_EQ(*m_test.exitCodes, std::vector<int>({kExitConnectFailed}));
        EXPECT_TRUE(m_log.contains("服务器列表为空!"));
        // The user is informed only when the show flag is "true"; with "false" the exit code and
        // the log are the only signs of the failure.
        EXPECT_EQ(m_test.prompter->informed.size(), QString(showFlag) == "true" ? 1 : 0);
    }
}

TEST_F(KxUpdateManagerTest, ClientConnectsToTheFirstServer)
{
    kxpeer::UpdatePeer first;
    kxpeer::UpdatePeer second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    first.setSilent(true);
    // Written before makeManager(), since the endpoints are already there before startClient().
    // Both servers share one address and are told apart by port.
    ASSERT_TRUE(kxtest::writeServerList(
        clientDirectory(),
        {{"127.0.0.1", QString::number(first.port())}, {"127.0.0.1", QString::number(second.port())}}));
    auto manager = makeManager();
    ASSERT_EQ(manager->endpoints().size(), 2u);
    manager->startClient();
    ASSERT_TRUE(manager->client());
    // The connection is made while events are processed, so it is waited for. Only after that does
    // a count of 0 at the second server mean anything.
    ASSERT_TRUE(kxtest::waitUntil([&first] { return first.frames().connectionCount() == 1; }));
    EXPECT_EQ(second.frames().connectionCount(), 0);
}

} // namespace
