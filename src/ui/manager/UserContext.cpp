#include "ui/manager/UserContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kxlib/KxLogger.h"
#include "kxlib/RamFiles.h"

namespace ui {
namespace manager {

using client2::kxlib::KxLogger;

UserContext::UserContext(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

bool UserContext::isValidAccountName(const QString &account)
{
    if (account.toUtf8().size() > kMaxAccountBytes)
        return false;
    if (account.contains(QLatin1Char('/')) || account.contains(QLatin1Char('\\'))
        || account.contains(QLatin1String("..")))
        return false;
    for (const QChar c : account) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool UserContext::setUser(const QString &account, const QString &password)
{
    if (!isValidAccountName(account)) {
        // The account is never logged: it may be anything the user typed.
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Login refused: the account name cannot name a user directory");
        return false;
    }
    m_account = account;
    m_password = password;
    m_userPath = m_dataDir + QLatin1String("users/") + account + QLatin1Char('/');
    m_userRamPath = QLatin1String("/users/") + account + QLatin1Char('/');
    QDir().mkpath(m_userPath);
    client2::kxlib::ramMkdir(m_userRamPath);
    copyDefaultConfigs();
    return true;
}

void UserContext::copyDefaultConfigs()
{
    // Every login starts from the installed defaults; the server's copies of
    // the user's files are written over them later.
    const QDir configDir(m_dataDir + QLatin1String("config/"));
    const QFileInfoList files = configDir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        file.close();
        client2::kxlib::ramWriteFile(m_userRamPath + info.fileName(), bytes);
    }
}

void UserContext::setSyncFlag(const QString &path, bool flag)
{
    m_syncFlags.insert(path.toLower(), flag);
}

bool UserContext::syncFlag(const QString &path) const
{
    return m_syncFlags.value(path.toLower(), false);
}

} // namespace manager
} // namespace ui
