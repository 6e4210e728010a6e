/*
 * Holds the list of login accounts and moves it between memory and an XML file in which the
 * passwords are enciphered. A password is turned into GBK bytes, enciphered and written as Base64
 * text; loading takes the same steps backwards. Both directions build their cipher from the pass
 * phrase found at that moment, so a file can be read back only under the pass phrase it was saved
 * with. Updating an account changes the list in memory alone, and a separate save writes it.
 */
#include "ui/manager/KxConfigLoginList.h"

#include <string>
#include <vector>

#include <QDomDocument>
#include <QFileInfo>
#include <QSettings>

#include "cipher/AESCrypt.h"
#include "cipher/CipherSettings.h"
#include "kxlib/Base64Codec.h"
#include "kxlib/GbkCodec.h"
#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "users/login_user.xml";
const char kVersion[] = "1.0";
const char kSettingsFile[] = "config/client.ini";
const char kPassphraseKey[] = "cipher/loginPassphrase";

// Read as the package pass phrase is read: a value with a comma is written
// quoted in the file. The default is the built-in pass phrase that saved
// passwords were always enciphered with.
std::string loginPassphrase(const QString &dataDir)
{
    const QString path = dataDir + QLatin1String(kSettingsFile);
    if (QFileInfo::exists(path)) {
        const QSettings settings(path, QSettings::IniFormat);
        const QString value = settings.value(QLatin1String(kPassphraseKey)).toString();
        // An empty value counts as not set and leads to the built-in pass phrase.
        if (!value.isEmpty())
            return value.toStdString();
    }
    return net::tool::kDefaultPackagePassphrase;
}

// Empty when the cipher gives nothing.
QString encipherPassword(net::tool::AESCrypt &cipher, const QString &password)
{
    const std::string plain = utils::toGbkString(password);
    const std::vector<unsigned char> sealed = cipher.encrypt(
        reinterpret_cast<const unsigned char *>(plain.data()), static_cast<int>(plain.size()));
    if (sealed.empty())
        return QString();
    // The cipher's output is arbitrary bytes, which an XML attribute cannot hold, hence the Base64
    // text. The '=' passed here has to match the one in decipherPassword.
    const std::string text = utils::base64EncodeText(std::string(sealed.begin(), sealed.end()), '=');
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Empty for a text that does not decode or decipher.
QString decipherPassword(net::tool::AESCrypt &cipher, const QString &text)
{
    const std::string sealed = utils::base64DecodeText(text.toLatin1().toStdString(), '=');
    const std::vector<unsigned char> plain = cipher.decrypt(
        reinterpret_cast<const unsigned char *>(sealed.data()), static_cast<int>(sealed.size()));
    if (plain.empty())
        return QString();
    return utils::fromGbkString(std::string(plain.begin(), plain.end()));
}

} // namespace

KxConfigLoginList::KxConfigLoginList(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

KxConfigLoginList::~KxConfigLoginList() = default;

// The checks come before the list is cleared, so a file that is refused leaves the accounts in
// memory as they were. A document without a "users" root also keeps them, but counts as success.
bool KxConfigLoginList::load()
{
    QDomDocument document;
    if (!readConfigDocument(m_dataDir + QLatin1String(kFileName), document))
        return false;
    const QDomElement root = document.firstChildElement(QStringLiteral("users"));
    if (root.isNull())
        return true;
    if (root.attribute(QStringLiteral("version")) != QLatin1String(kVersion))
        return false;

    // One cipher serves all the entries, so the settings file is read once per load.
    net::tool::AESCrypt cipher(loginPassphrase(m_dataDir));
    m_users.clear();
    for (QDomElement element = root.firstChildElement(QStringLiteral("user")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("user"))) {
        LoginUserInfo user;
        user.name = element.attribute(QStringLiteral("name"));
        user.type = intAttribute(element, QStringLiteral("type"));
        user.checked = intAttribute(element, QStringLiteral("checked"));
        // A password that cannot be deciphered becomes empty, while the account itself stays in
        // the list.
        user.password = decipherPassword(cipher, element.attribute(QStringLiteral("password")));
        m_users.append(user);
    }
    return true;
}

// Writes the whole list anew, with the version that load insists on.
bool KxConfigLoginList::save()
{
    net::tool::AESCrypt cipher(loginPassphrase(m_dataDir));
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QStringLiteral("users"));
    xml.writeAttribute(QStringLiteral("version"), QLatin1String(kVersion));
    for (const LoginUserInfo &user : m_users) {
        xml.writeStartElement(QStringLiteral("user"));
        xml.writeAttribute(QStringLiteral("name"), user.name);
        xml.writeAttribute(QStringLiteral("type"), QString::number(user.type));
        xml.writeAttribute(QStringLiteral("checked"), QString::number(user.checked));
        xml.writeAttribute(QStringLiteral("password"), encipherPassword(cipher, user.password));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The previous error is cleared before the writer may fill in a new one, so saveError() speaks
    // of this save only.
    return writeConfigFile(m_dataDir + QLatin1String(kFileName), writer.finish(), FileAccess::OwnerOnly,
                           freshSaveError());
}

bool KxConfigLoginList::updateUser(const LoginUserInfo &user)
{
    bool found = false;
    // The loop runs on after a match because the entries behind it must lose their mark too. With
    // A marked and B not, updating B with checked 1 leaves A at 0 and B at 1. Names are compared
    // exactly, including case.
    for (LoginUserInfo &entry : m_users) {
        if (entry.name == user.name) {
            entry = user;
            found = true;
        } else {
            entry.checked = 0;
        }
    }
    // A new account goes to the end; the loop has already cleared the marks of the others.
    if (!found)
        m_users.append(user);
    return true;
}

} // namespace manager
} // namespace ui
