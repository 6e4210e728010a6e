#include "ui/manager/UserContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kxlib/KxLogger.h"
#include "kxlib/RamFiles.h"

namespace ui {
namespace manager {

using client2::kxlib::KxLogger;

namespace {

bool acceptsAccount(const QString &account)
{
    if (UserContext::isValidAccountName(account))
        return true;
    // The account is never logged: it may be anything the user typed.
    KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                              "Login refused: the account name cannot name a user directory");
    return false;
}

} // namespace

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
    if (!acceptsAccount(account))
        return false;
    applyUser(account, password);
    keepUser();
    followConfig();
    m_loginDropped = false;
    return true;
}

bool UserContext::tryUser(const QString &account, const QString &password)
{
    if (!acceptsAccount(account))
        return false;
    if (!m_onTrial) {
        m_keptAccount = m_account;
        m_keptPassword = m_password;
        m_keptUserPath = m_userPath;
        m_keptUserRamPath = m_userRamPath;
        m_keptFilesRamPath = m_userRamPath;
        m_onTrial = true;
    }
    // The defaults go over this account's folder below: when it is the kept
    // user's, that user's files move aside first, and the objects still
    // loaded for that user save there, not into the trial's files.
    if (!m_keptUserRamPath.isEmpty() && m_keptFilesRamPath == m_keptUserRamPath
        && ramPathOf(account) == m_keptUserRamPath) {
        // One per such trial in the process: nothing of an earlier one
        // comes back.
        static int asides = 0;
        const QString aside = QStringLiteral("/kept/%1").arg(++asides) + m_keptUserRamPath;
        copyRamFiles(m_keptUserRamPath, aside);
        m_keptFilesRamPath = aside;
        if (m_configRamPath == m_keptUserRamPath)
            m_configRamPath = aside;
    }
    applyUser(account, password);
    m_loginDropped = false;
    return true;
}

void UserContext::keepUser()
{
    const bool wasOnTrial = m_onTrial;
    // Objects of the same account that stayed aside through its trial are
    // the kept user's own again.
    if (wasOnTrial && m_keptFilesRamPath != m_keptUserRamPath && m_configRamPath == m_keptFilesRamPath)
        m_configRamPath = m_keptUserRamPath;
    forgetKeptUser();
    if (wasOnTrial && m_keptListener)
        m_keptListener();
}

bool UserContext::dropUser()
{
    if (!m_onTrial)
        return false;
    // No directory is made and no default copied: the user had them.
    m_account = m_keptAccount;
    m_password = m_keptPassword;
    m_userPath = m_keptUserPath;
    m_userRamPath = m_keptUserRamPath;
    if (m_keptFilesRamPath != m_keptUserRamPath) {
        copyRamFiles(m_keptFilesRamPath, m_userRamPath);
        if (m_configRamPath == m_keptFilesRamPath)
            m_configRamPath = m_userRamPath;
    }
    // Loaded for the login that did not work, the objects are no one's,
    // even where their folder has the user's name (the same account).
    m_configDropped = m_configOfTrial;
    m_loginDropped = true;
    forgetKeptUser();
    return true;
}

void UserContext::followConfig()
{
    m_configRamPath = m_userRamPath;
    m_configOfTrial = m_onTrial;
    m_configDropped = false;
}

void UserContext::forgetKeptUser()
{
    m_onTrial = false;
    m_configOfTrial = false;
    m_keptAccount.clear();
    m_keptPassword.clear();
    m_keptUserPath.clear();
    m_keptUserRamPath.clear();
    m_keptFilesRamPath.clear();
}

QString UserContext::getKeptUserPath() const
{
    return m_onTrial ? m_keptUserPath : m_userPath;
}

QString UserContext::getKeptUserName() const
{
    return m_onTrial ? m_keptAccount : m_account;
}

QString UserContext::getKeptUserRamPath() const
{
    return m_onTrial ? m_keptUserRamPath : m_userRamPath;
}

QString UserContext::getKeptFilesRamPath() const
{
    return m_onTrial ? m_keptFilesRamPath : m_userRamPath;
}

void UserContext::applyUser(const QString &account, const QString &password)
{
    m_account = account;
    m_password = password;
    m_userPath = m_dataDir + QLatin1String("users/") + account + QLatin1Char('/');
    m_userRamPath = ramPathOf(account);
    QDir().mkpath(m_userPath);
    client2::kxlib::ramMkdir(m_userRamPath);
    copyDefaultConfigs();
}

void UserContext::copyRamFiles(const QString &from, const QString &to)
{
    client2::kxlib::ramMkdir(to);
    for (const QString &path : client2::kxlib::ramListFiles(from)) {
        QByteArray bytes;
        if (client2::kxlib::ramReadFile(path, bytes))
            client2::kxlib::ramWriteFile(to + path.mid(from.size()), bytes);
    }
}

QString UserContext::ramPathOf(const QString &account)
{
    return QLatin1String("/users/") + account + QLatin1Char('/');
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
