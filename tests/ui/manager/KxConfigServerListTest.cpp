/*
 * Covers the two files behind KxConfigServerList: the installed groups in config/servers.xml and
 * the user's ticked servers in users/checkedservers.xml. The tests put XML in place through
 * putServers() and putChecked(), load it and read the groups back as ServerItem lists, or set the
 * ticks, save and compare what was written. The installed list and the ticks can be loaded and
 * saved separately, while load() covers both and returns true even when neither file exists.
 */
#include "ui/manager/KxConfigServerList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "support/CapturingAppender.h"
#include "support/TempDir.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::KxConfigServerList;
using ui::manager::ServerItem;

class KxConfigServerListTest : public kxtest::TempDirTest
{
protected:
    QString dataDir() const { return dirPath() + "/"; }
    void putServers(const QByteArray &bytes)
    {
        // A failed assertion leaves only this helper, with the test marked as failed; the calling
        // test body runs on.
        ASSERT_TRUE(kxtest::writeFile(filePath("config/servers.xml"), bytes));
    }
    void putChecked(const QByteArray &bytes)
    {
        ASSERT_TRUE(kxtest::writeFile(filePath("users/checkedservers.xml"), bytes));
    }

    static QStringList names(const QVector<ServerItem> &servers)
    {
        QStringList out;
        for (const ServerItem &server : servers)
            out << server.name;
        return out;
    }
};

TEST_F(KxConfigServerListTest, PortsAreUnsignedAndOutOfRangeServersAreRefused)
{
    // 32768 and 65535 lie above the signed 16-bit range and have to come back unchanged, while 0
    // and 65536 sit just outside the accepted 1 to 65535.
    const struct
    {
        const char *port;
        bool accepted;
        quint16 value;
    } cases[] = {{"1", true, 1},  {"1703", true, 1703}, {"32768", true, 32768}, {"65535", true, 65535},
                 {"0", false, 0}, {"65536", false, 0},  {"abc", false, 0},      {"-1", false, 0},
                 {"", false, 0},  {"70000", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        // The 7 is a marker: a refused text has to leave the caller's value alone, so it must
        // still be 7 afterwards.
        quint16 port = 7;
        EXPECT_EQ(KxConfigServerList::parsePort(c.port, port), c.accepted);
        EXPECT_EQ(port, c.accepted ? c.value : quint16(7));
    }

    // Three of the seven agents have a port that parsePort() refuses. The other four keep their
    // file order, which makes the indexes below low 0, high 1, mid 2 and default 3.
    putServers("<servers><free>"
               "<agent name=\"low\" ip=\"10.0.0.1\" port=\"1\"/>"
               "<agent name=\"high\" ip=\"10.0.0.2\" port=\"65535\"/>"
               "<agent name=\"zero\" ip=\"10.0.0.3\" port=\"0\"/>"
               "<agent name=\"over\" ip=\"10.0.0.4\" port=\"65536\"/>"
               "<agent name=\"text\" ip=\"10.0.0.5\" port=\"abc\"/>"
               "<agent name=\"mid\" ip=\"10.0.0.6\" port=\"40000\"/>"
               "<agent name=\"default\" ip=\"10.0.0.7\"/>"
               "</free></servers>");
    kxtest::LogCapture log;
    KxConfigServerList list(dataDir());
    EXPECT_EQ(list.flags(), 1);
    ASSERT_TRUE(list.loadServers());
    const QVector<ServerItem> free = list.getServers("free");
    EXPECT_EQ(names(free), (QStringList {"low", "high", "mid", "default"}));
    EXPECT_EQ(free[1].port, 65535);
    EXPECT_EQ(free[2].port, 40000);
    // A missing port attribute means 1703, unlike an empty port text, which parsePort() refuses.
    EXPECT_EQ(free[3].port, 1703);
    EXPECT_TRUE(log.contains("server \"zero\" of group \"free\" skipped: port \"0\""));
    EXPECT_TRUE(log.contains("server \"text\" of group \"free\" skipped: port \"abc\""));
    EXPECT_TRUE(log.contains("server \"over\""));
}

TEST_F(KxConfigServerListTest, ReadsGroupsAgentsAndTicks)
{
    // In the free group the element called other is passed over, yet an agent without attributes
    // still counts as a server, which gives the size of 3 below.
    putServers("<servers>\n"
               "  <!-- installed servers -->\n"
               "  <free>\n"
               "    <agent name=\"甲\" ip=\"1.1.1.1\" port=\"7709\" checked=\"2\"/>\n"
               "    <agent name=\"乙\" ip=\"1.1.1.2\" checked=\"abc\"/>\n"
               "    <other name=\"不算\"/>\n"
               "    <agent/>\n"
               "  </free>\n"
               "  <update><agent name=\"old\"/></update>\n"
               "  <update><agent name=\"u\" ip=\"2.2.2.2\" port=\"9611\"/></update>\n"
               "  <empty/>\n"
               "</servers>\n");
    KxConfigServerList list(dataDir());
    ASSERT_TRUE(list.load());

    const QVector<ServerItem> free = list.getServers("free");
    ASSERT_EQ(free.size(), 3);
    // The file has no title, so the name fills it.
    EXPECT_EQ(free[0].title, QString("甲"));
    EXPECT_EQ(free[0].group, QString("free"));
    EXPECT_EQ(free[0].ip, QString("1.1.1.1"));
    EXPECT_EQ(free[0].port, 7709);
    // A checked value of 2 counts as ticked; abc is no number and counts as unticked.
    EXPECT_TRUE(free[0].checked);
    EXPECT_EQ(free[0].speed, -1);
    EXPECT_FALSE(free[1].checked);
    EXPECT_FALSE(free[2].checked);
    EXPECT_TRUE(free[2].name.isEmpty());
    // The later element of a group name wins; a comment is no group.
    EXPECT_EQ(names(list.getServers("update")), QStringList {"u"});
    EXPECT_TRUE(list.getServers("empty").isEmpty());
    EXPECT_TRUE(list.getServers("absent").isEmpty());

    list.saveServers();
    QDomDocument written;
    ASSERT_TRUE(written.setContent(kxtest::readFile(filePath("config/servers.xml"))));
    // Free, update and empty make 3. The XML comment is not written back, the doubled update
    // appears once, and asking getServers() for absent did not add that group, unlike
    // getCheckedServers().
    EXPECT_EQ(written.documentElement().childNodes().size(), 3);
}

TEST_F(KxConfigServerListTest, TicksRoundTripThroughTheirOwnFile)
{
    putChecked("<servers><free><agent name=\"x\"/></free><!-- c --></servers>");
    KxConfigServerList list(dataDir());
    ASSERT_TRUE(list.load());
    EXPECT_EQ(names(list.getCheckedServers("free")), QStringList {"x"});

    // The title, speed and reply address get values of their own to show that they stay out of the
    // file: after reloading, the title equals the name, the speed is -1 and the reply address is
    // empty.
    ServerItem ticked;
    ticked.title = "shown";
    ticked.name = "甲";
    ticked.ip = "1.1.1.1";
    ticked.port = 40000;
    ticked.checked = true;
    ticked.speed = 12;
    ticked.replyAddress = "9.9.9.9";
    list.setCheckedServers("free", {ticked});
    // Asking for a group nobody ticked adds it, so it is written empty.
    EXPECT_TRUE(list.getCheckedServers("update").isEmpty());
    ASSERT_TRUE(list.saveCheckedServers());
    EXPECT_EQ(kxtest::readFile(filePath("users/checkedservers.xml")),
              QByteArray("<servers>\n"
                         "    <free>\n"
                         "        <agent name=\"甲\" ip=\"1.1.1.1\" port=\"40000\" checked=\"1\"/>\n"
                         "    </free>\n"
                         "    <update/>\n"
                         "</servers>\n"));

    KxConfigServerList again(dataDir());
    ASSERT_TRUE(again.loadCheckedServers());
    const QVector<ServerItem> free = again.getCheckedServers("free");
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].title, QString("甲"));
    EXPECT_EQ(free[0].name, QString("甲"));
    EXPECT_EQ(free[0].port, 40000);
    EXPECT_TRUE(free[0].checked);
    EXPECT_EQ(free[0].speed, -1);
    EXPECT_TRUE(free[0].replyAddress.isEmpty());
}

TEST_F(KxConfigServerListTest, MissingDamagedAndUnwritableFiles)
{
    kxtest::LogCapture log;
    KxConfigServerList list(dataDir());
    // load() returns true although neither file exists; loadServers() reports the same missing
    // servers.xml with false.
    EXPECT_TRUE(list.load());
    EXPECT_FALSE(list.loadServers());
    EXPECT_TRUE(log.contains("servers.xml cannot be read"));
    EXPECT_TRUE(list.getServers("free").isEmpty());

    putServers("<servers><free><agent name=\"a\"/></free></servers>");
    ASSERT_TRUE(list.loadServers());
    putServers("<servers><free>");
    EXPECT_FALSE(list.loadServers());
    EXPECT_TRUE(log.contains("servers.xml is damaged"));
    // Another root counts as read and leaves the list.
    putServers("<list><free/></list>");
    EXPECT_TRUE(list.loadServers());
    // Server a is still the one from the last good file, so neither the damaged file nor the one
    // with another root emptied the list.
    EXPECT_EQ(names(list.getServers("free")), QStringList {"a"});

    // "users" taken by a plain file: no folder can be made, and both saves
    // report the failure.
    log.clear();
    ASSERT_TRUE(kxtest::writeFile(filePath("users"), "not a folder"));
    list.setCheckedServers("free", list.getServers("free"));
    EXPECT_FALSE(list.saveCheckedServers());
    EXPECT_TRUE(log.contains("checkedservers.xml could not be written"));
    EXPECT_FALSE(list.save());
}

// A fresh installation has no "users/" folder before the first login; the
// ticks are saved all the same.
TEST_F(KxConfigServerListTest, TicksAreSavedBeforeTheFirstLogin)
{
    // Guards the starting point: were the folder there already, the save below would not show that
    // it gets created.
    ASSERT_FALSE(QDir(filePath("users")).exists());
    KxConfigServerList list(dataDir());
    ServerItem ticked;
    ticked.name = "local";
    ticked.ip = "127.0.0.1";
    ticked.checked = true;
    list.setCheckedServers("free", {ticked});
    EXPECT_TRUE(list.save());

    KxConfigServerList again(dataDir());
    ASSERT_TRUE(again.loadCheckedServers());
    EXPECT_EQ(names(again.getCheckedServers("free")), QStringList {"local"});
}

TEST_F(KxConfigServerListTest, TheInstalledListServesTheLocalServers)
{
    // QFile::copy() makes no folders, so the target folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(filePath("config")));
    ASSERT_TRUE(QFile::copy(KX_RUNTIME_DIR "/config/servers.xml", filePath("config/servers.xml")));
    KxConfigServerList list(dataDir());
    ASSERT_TRUE(list.loadServers());
    const QVector<ServerItem> free = list.getServers("free");
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].ip, QString("127.0.0.1"));
    EXPECT_EQ(free[0].port, 9610);
    EXPECT_TRUE(free[0].checked);
    const QVector<ServerItem> update = list.getServers("update");
    ASSERT_EQ(update.size(), 1);
    EXPECT_EQ(update[0].ip, QString("127.0.0.1"));

    // The installed file is in the form the client writes.
    const QByteArray installed = kxtest::readFile(filePath("config/servers.xml"));
    // Byte equality ties the installed file to the writer: changing its indentation or attribute
    // order by hand, or changing the output format without updating that file, fails here.
    ASSERT_TRUE(list.saveServers());
    EXPECT_EQ(kxtest::readFile(filePath("config/servers.xml")), installed);
}

} // namespace
