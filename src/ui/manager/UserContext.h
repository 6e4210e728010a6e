#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace ui {
namespace manager {

// Who is logged in and where that user's files live: on disk under the data
// directory and in the in-memory file system.
class UserContext
{
public:
    // The longest account accepted, in UTF-8 bytes.
    static constexpr int kMaxAccountBytes = 64;

    // dataDir ends with "/".
    explicit UserContext(const QString &dataDir);

    // The account becomes a directory name on disk and in memory: no
    // separators, no "..", no control characters, at most 64 bytes.
    static bool isValidAccountName(const QString &account);

    // Stores the account and password, makes the user's directories and
    // copies every file of the installed config/ folder into the in-memory
    // one. An account that isValidAccountName refuses is logged and changes
    // nothing; the result is false then. The user is kept at once (see
    // tryUser for a login that may not work), and the configuration objects
    // are that user's (getConfigRamPath).
    bool setUser(const QString &account, const QString &password);
    void copyDefaultConfigs();

    // A login starts for the account: it becomes the user here as with
    // setUser, but on trial: the user before it stays known until the login
    // works (keepUser) or not (dropUser). A second login before either keeps
    // the same user to go back to.
    bool tryUser(const QString &account, const QString &password);
    // The login of the user on trial worked: that user stays.
    void keepUser();
    // The login of the user on trial was refused or withdrawn: the user kept
    // before comes back with their paths. A login of the same account had
    // copied the defaults over that user's in-memory files: they come back as
    // they were when it started. Another account's login left them alone,
    // and what was saved there since (getConfigRamPath) stays. False when no
    // user was on trial.
    bool dropUser();
    bool isUserOnTrial() const { return m_onTrial; }
    // getUserPath of the user whose login worked last: while another is on
    // trial, the one to go back to (empty before any).
    QString getKeptUserPath() const;

    QString getUserName() const { return m_account; }
    QString getPassword() const { return m_password; }
    // dataDir + "users/" + account + "/".
    QString getUserPath() const { return m_userPath; }
    // "/users/" + account + "/" in the in-memory file system.
    QString getUserRamPath() const { return m_userRamPath; }
    // Where the configuration objects in memory belong: the in-memory folder
    // of the user whose configuration they were loaded for. While another
    // login is on trial they stay the user's before it until that login's
    // configuration is installed (followConfig); a save meanwhile goes to
    // their own user's folder. Empty before any.
    QString getConfigRamPath() const { return m_configRamPath; }
    // The configuration objects are about to be loaded for the current user.
    void followConfig() { m_configRamPath = m_userRamPath; }
    QString getServerName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }

    // Marks of the in-memory files that go back to the server; the path's
    // case does not matter.
    void setSyncFlag(const QString &path, bool flag);
    bool syncFlag(const QString &path) const;

private:
    void applyUser(const QString &account, const QString &password);
    static QString ramPathOf(const QString &account);

    const QString m_dataDir;
    QString m_account;
    QString m_password;
    QString m_userPath;
    QString m_userRamPath;
    QString m_serverName;
    QMap<QString, bool> m_syncFlags;
    QString m_configRamPath;
    // While a user is on trial: the user before and, once a login of the
    // same account copies the defaults over them, that user's in-memory
    // files by path.
    bool m_onTrial = false;
    bool m_keptFilesTaken = false;
    QString m_keptAccount;
    QString m_keptPassword;
    QString m_keptUserPath;
    QString m_keptUserRamPath;
    QMap<QString, QByteArray> m_keptRamFiles;
};

} // namespace manager
} // namespace ui
