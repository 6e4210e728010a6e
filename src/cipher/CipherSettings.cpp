/*
 * Holds one process-wide pass phrase and lets an ini file replace its default. loadCipherSettings
 * reads the value and hands it to setPackagePassphrase; packagePassphrase returns a copy, so a
 * later change does not reach a caller that already fetched it. Both sides lock the same mutex,
 * and mutex and string are built on first use.
 */
#include "cipher/CipherSettings.h"

#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace net {
namespace tool {

const char kDefaultPackagePassphrase[] = "amber, quilt";

namespace {

const char kSettingsFile[] = "client.ini";
const char kPassphraseKey[] = "cipher/packagePassphrase";

std::mutex &settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared string, so hold settingsMutex() for as long as it is used.
std::string &currentPassphrase()
{
    static std::string passphrase(kDefaultPackagePassphrase);
    return passphrase;
}

} // namespace

bool loadCipherSettings(const QString &configDir)
{
    const QString path = QDir(configDir).filePath(QString::fromLatin1(kSettingsFile));
    if (!QFileInfo::exists(path))
        return false;
    // The value holds a comma: written quoted, it reads back as one text rather than a list.
    const QSettings settings(path, QSettings::IniFormat);
    const QString value = settings.value(QString::fromLatin1(kPassphraseKey)).toString();
    if (value.isEmpty())
        return false;
    setPackagePassphrase(value.toStdString());
    return true;
}

void setPackagePassphrase(const std::string &passphrase)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    currentPassphrase() = passphrase.empty() ? std::string(kDefaultPackagePassphrase) : passphrase;
}

std::string packagePassphrase()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return currentPassphrase();
}

} // namespace tool
} // namespace net
