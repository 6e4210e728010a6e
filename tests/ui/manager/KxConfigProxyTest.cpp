/*
 * Runs KxConfigProxy against a real users/proxy.xml in a temporary directory. The tests write the
 * file by hand and check what load() makes of it, or fill a ProxyInfo, save() it and compare the
 * bytes and the file mode. dataDir() and proxyFile() have to point into the same directory, since
 * the object gets only the former and the test touches the file through the latter.
 */
#include "ui/manager/KxConfigProxy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/CapturingAppender.h"
#include "support/TempDir.h"

namespace {

using ui::manager::KxConfigProxy;
using ui::manager::ProxyInfo;

class KxConfigProxyTest : public kxtest::TempDirTest
{
protected:
    QString dataDir() const { return dirPath() + "/"; }
    QString proxyFile() const { return filePath("users/proxy.xml"); }
};

TEST_F(KxConfigProxyTest, ReadsTheAttributesWithTheirDefaults)
{
    KxConfigProxy proxy(dataDir());
    EXPECT_EQ(proxy.flags(), 1);
    ASSERT_TRUE(kxtest::writeFile(proxyFile(), "<proxy addr=\"proxy.local\"/>"));
    ASSERT_TRUE(proxy.load());
    ProxyInfo info = proxy.getProxyInfo();
    EXPECT_EQ(info.addr, QString("proxy.local"));
    EXPECT_FALSE(info.useProxy);
    EXPECT_EQ(info.type, 0);
    EXPECT_TRUE(info.port.isEmpty());

    // The 5 counts as true for useproxy, while abc is no number and leaves validate false. The
    // type 7 is kept as given, and the escaped ampersand in the password comes back as a plain
    // one.
    ASSERT_TRUE(kxtest::writeFile(proxyFile(),
                                  "<proxy useproxy=\"5\" type=\"7\" addr=\"10.0.0.1\" port=\"8080\" "
                                  "validate=\"abc\" user=\"张三\" password=\"p&amp;w\"/>"));
    ASSERT_TRUE(proxy.load());
    info = proxy.getProxyInfo();
    EXPECT_TRUE(info.useProxy);
    EXPECT_EQ(info.type, 7);
    EXPECT_EQ(info.port, QString("8080"));
    EXPECT_FALSE(info.validate);
    EXPECT_EQ(info.user, QString("张三"));
    EXPECT_EQ(info.password, QString("p&w"));

    // No proxy element: false, the record stays.
    ASSERT_TRUE(kxtest::writeFile(proxyFile(), "<settings/>"));
    EXPECT_FALSE(proxy.load());
    EXPECT_EQ(proxy.getProxyInfo().addr, QString("10.0.0.1"));
}

TEST_F(KxConfigProxyTest, SavesTheNormalFormForTheOwnerOnly)
{
    ASSERT_TRUE(QDir().mkpath(filePath("users")));
    ASSERT_TRUE(kxtest::writeFile(proxyFile(), "old"));
    // The old file starts out readable by group and others, so the 0600 checked below shows that
    // save() narrows the rights instead of inheriting them.
    ASSERT_TRUE(QFile::setPermissions(proxyFile(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    KxConfigProxy proxy(dataDir());
    ProxyInfo info;
    info.useProxy = true;
    info.type = 6;
    info.addr = "10.0.0.1";
    info.port = "1080";
    info.validate = true;
    info.user = "u";
    info.password = "p\"w";
    EXPECT_TRUE(proxy.setProxyInfo(info));
    ASSERT_TRUE(proxy.save());
    EXPECT_EQ(
        kxtest::readFile(proxyFile()),
        QByteArray(
            "<proxy useproxy=\"1\" type=\"6\" addr=\"10.0.0.1\" port=\"1080\" validate=\"1\" user=\"u\" "
            "password=\"p&quot;w\"/>\n"));
    EXPECT_EQ(kxtest::fileMode(proxyFile()), 0600u);

    // A fresh object has nothing of the saved record, so what it returns can only have come from
    // the file.
    KxConfigProxy again(dataDir());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.getProxyInfo().password, QString("p\"w"));
    EXPECT_TRUE(again.getProxyInfo().validate);
}

TEST_F(KxConfigProxyTest, MissingFilesAndFailedWritesAreReported)
{
    kxtest::LogCapture log;
    KxConfigProxy proxy(dataDir());
    EXPECT_FALSE(proxy.load());
    EXPECT_TRUE(log.contains("proxy.xml cannot be read"));
    ProxyInfo info;
    // A distinctive password lets the loop below search every captured message for it: the failed
    // save has to be logged without the password.
    info.password = "hidden-proxy-secret";
    proxy.setProxyInfo(info);
    // No users directory yet.
    EXPECT_FALSE(proxy.save());
    EXPECT_TRUE(log.contains("proxy.xml could not be written"));
    for (const auto &event : log.events())
        EXPECT_EQ(event.message.find("hidden-proxy-secret"), std::string::npos) << event.message;
}

} // namespace
