/*
 * Checks the list of login accounts, whose passwords are held in plain text in memory and
 * enciphered in users/login_user.xml. Tests fill a list through updateUser(), save it and read it
 * with a second object, so nothing can come from the first one's memory. Others write the file by
 * hand to cover versions, bad values and a changed key. The log is captured as well, because
 * passwords must not show up there either.
 */
#include "ui/manager/KxConfigLoginList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "cipher/AESCrypt.h"
#include "kxlib/Base64Codec.h"
#include "support/CapturingAppender.h"
#include "support/TempDir.h"

namespace {

using ui::manager::KxConfigLoginList;
using ui::manager::LoginUserInfo;

// "secret" enciphered under the built-in pass phrase, as files of earlier
// installations hold it.
const char kSecretUnderBuiltInKey[] = "d3Hc1UsO9juM6hL/xz9DAI==";

// Takes the password in plain text; enciphering happens only when the list is saved.
LoginUserInfo account(const QString &name, const QString &password, int type, int checked)
{
    LoginUserInfo user;
    user.name = name;
    user.password = password;
    user.type = type;
    user.checked = checked;
    return user;
}

class KxConfigLoginListTest : public kxtest::TempDirTest
{
protected:
    // The users directory has to be made here, after the base has set up the temporary one,
    // because save() does not create it. The test of a failed write relies on that by removing the
    // directory.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(filePath("users")));
    }

    QString dataDir() const { return dirPath() + "/"; }
    QString listFile() const { return filePath("users/login_user.xml"); }

    // name=password of every entry.
    static QStringList passwords(const KxConfigLoginList &list)
    {
        QStringList out;
        for (const LoginUserInfo &user : list.getUsers())
            out << user.name + "=" + user.password;
        return out;
    }
};

TEST_F(KxConfigLoginListTest, PasswordsSurviveASaveAndALoadWithoutShowingInTheFile)
{
    KxConfigLoginList list(dataDir());
    EXPECT_EQ(list.flags(), 1);
    list.updateUser(account("alice", "secret", 1, 0));
    list.updateUser(account("nopw", "", 0, 0));
    list.updateUser(account("张三", "密码123", 2, 1));
    // Capturing starts before save() and lasts through the later load(), so the loop at the end
    // covers messages from both directions.
    kxtest::LogCapture log;
    ASSERT_TRUE(list.save());
    // Only the owner may read and write the file.
    EXPECT_EQ(kxtest::fileMode(listFile()), 0600u);

    const QByteArray bytes = kxtest::readFile(listFile());
    EXPECT_EQ(bytes.indexOf("secret"), -1);
    // The file is compared as bytes, so the Chinese password has to be searched for in UTF-8.
    EXPECT_EQ(bytes.indexOf(QString("密码123").toUtf8()), -1);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), QString("users"));
    EXPECT_EQ(root.attribute("version"), QString("1.0"));
    const QDomElement first = root.firstChildElement("user");
    EXPECT_EQ(first.attribute("name"), QString("alice"));
    EXPECT_EQ(first.attribute("type"), QString("1"));
    EXPECT_EQ(first.attribute("checked"), QString("0"));
    // The built-in key by default: files of earlier installations still read.
    EXPECT_EQ(first.attribute("password"), QString(kSecretUnderBuiltInKey));
    // An empty password is stored as empty text rather than as enciphered nothing. The comparison
    // also holds if the attribute is absent, since a null QString equals an empty one.
    EXPECT_EQ(first.nextSiblingElement("user").attribute("password"), QString());
    // A parsed document does not tell the order of attributes or the indentation, so the start of
    // the raw file is compared too.
    EXPECT_TRUE(bytes.startsWith("<users version=\"1.0\">\n    <user name=\"alice\" type=\"1\" checked=\"0\" "
                                 "password=\""))
        << bytes.toStdString();

    KxConfigLoginList again(dataDir());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(passwords(again), (QStringList {"alice=secret", "nopw=", "张三=密码123"}));
    EXPECT_EQ(again.getUsers().at(2).checked, 1);
    EXPECT_EQ(again.getUsers().at(2).type, 2);

    for (const auto &event : log.events()) {
        EXPECT_EQ(event.message.find("secret"), std::string::npos) << event.message;
        EXPECT_EQ(event.message.find(QString("密码123").toStdString()), std::string::npos) << event.message;
    }
}

TEST_F(KxConfigLoginListTest, TheKeyComesFromTheSetting)
{
    ASSERT_TRUE(
        kxtest::writeFile(filePath("config/client.ini"),
                          "[cipher]\npackagePassphrase=\"amber, quilt\"\nloginPassphrase=\"other, key\"\n"));
    KxConfigLoginList list(dataDir());
    list.updateUser(account("alice", "secret", 1, 1));
    ASSERT_TRUE(list.save());
    QDomDocument document;
    ASSERT_TRUE(document.setContent(kxtest::readFile(listFile())));
    const QString sealed = document.documentElement().firstChildElement("user").attribute("password");
    EXPECT_FALSE(sealed.isEmpty());
    // A result equal to the constant would mean that the setting was ignored and the built-in key
    // used.
    EXPECT_NE(sealed, QString(kSecretUnderBuiltInKey));

    KxConfigLoginList again(dataDir());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(passwords(again), QStringList {"alice=secret"});

    // Under another key the password is lost, the account kept.
    ASSERT_TRUE(QFile::remove(filePath("config/client.ini")));
    // The same object has already loaded with the configured key. That the password is now empty
    // shows that the key is looked up at load time and not kept from construction.
    ASSERT_TRUE(again.load());
    EXPECT_EQ(passwords(again), QStringList {"alice="});
}

TEST_F(KxConfigLoginListTest, ReadsFilesOfEarlierInstallationsAndRefusesOtherVersions)
{
    // Earlier installations enciphered with the package cipher's key.
    const std::vector<unsigned char> sealed
        = net::tool::aesEncrypt(reinterpret_cast<const unsigned char *>("secret"), 6);
    // The length 6 leaves out the terminating zero of the literal, so just the letters are
    // enciphered. The match shows that the account list's default key and the package cipher's key
    // are the same.
    EXPECT_EQ(utils::base64EncodeText(std::string(sealed.begin(), sealed.end()), '='),
              std::string(kSecretUnderBuiltInKey));

    ASSERT_TRUE(kxtest::writeFile(listFile(),
                                  QByteArray("<users version=\"1.0\">"
                                             "<user name=\"a\" type=\"x\" checked=\"1\" password=\"")
                                      + kSecretUnderBuiltInKey
                                      + "\"/><user name=\"b\" password=\"!!not base64!!\"/>"
                                        "<other name=\"c\"/></users>"));
    KxConfigLoginList list(dataDir());
    ASSERT_TRUE(list.load());
    // A password that cannot be decoded becomes empty while its account stays, and the element
    // named other is not read as an account.
    EXPECT_EQ(passwords(list), (QStringList {"a=secret", "b="}));
    EXPECT_EQ(list.getUsers().at(0).type, 0);

    // No version, another version, a text that breaks off and an empty file are all refused. The
    // list from the last good load must stay whole, without the account z.
    for (const char *file :
         {"<users><user name=\"z\"/></users>", "<users version=\"2.0\"><user name=\"z\"/></users>",
          "<users version=\"1.0\"><user", ""}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(kxtest::writeFile(listFile(), file));
        EXPECT_FALSE(list.load());
        EXPECT_EQ(passwords(list), (QStringList {"a=secret", "b="}));
    }
    ASSERT_TRUE(kxtest::writeFile(listFile(), "<accounts/>"));
    // A root with another name is not an error, unlike a wrong version: load() returns true, but
    // the list keeps its two accounts.
    EXPECT_TRUE(list.load());
    EXPECT_EQ(list.getUsers().size(), 2);
}

// An update first takes the mark from the other accounts, whatever mark the new one brings. After
// a is updated it is the marked one; adding A with checked 0 then clears a too, so no account is
// marked at the end.
TEST_F(KxConfigLoginListTest, UpdatingMarksOnlyTheGivenAccount)
{
    KxConfigLoginList list(dataDir());
    list.updateUser(account("a", "1", 0, 1));
    list.updateUser(account("b", "2", 0, 1));
    EXPECT_EQ(list.getUsers().at(0).checked, 0);
    EXPECT_EQ(list.getUsers().at(1).checked, 1);
    // An existing name is replaced in place; the comparison is exact.
    list.updateUser(account("a", "new", 3, 1));
    list.updateUser(account("A", "x", 0, 0));
    EXPECT_EQ(passwords(list), (QStringList {"a=new", "b=2", "A=x"}));
    EXPECT_EQ(list.getUsers().at(0).checked, 0);
    EXPECT_EQ(list.getUsers().at(0).type, 3);
    EXPECT_EQ(list.getUsers().at(1).checked, 0);
}

TEST_F(KxConfigLoginListTest, AFailedWriteIsReportedWithoutThePassword)
{
    // With the directory gone the file cannot be created, which forces save() to fail.
    ASSERT_TRUE(QDir(filePath("users")).removeRecursively());
    kxtest::LogCapture log;
    KxConfigLoginList list(dataDir());
    list.updateUser(account("alice", "hidden-login-secret", 0, 1));
    EXPECT_FALSE(list.save());
    EXPECT_TRUE(log.contains("login_user.xml could not be written"));
    for (const auto &event : log.events())
        EXPECT_EQ(event.message.find("hidden-login-secret"), std::string::npos) << event.message;
}

} // namespace
