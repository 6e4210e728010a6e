#pragma once

#include <functional>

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
    // the same user to go back to. A login of the same account copies the
    // defaults over that user's in-memory folder: the files there move aside
    // first, and the configuration objects, still that user's, save there
    // (getConfigRamPath, getKeptFilesRamPath).
    bool tryUser(const QString &account, const QString &password);
    // The login of the user on trial worked: that user stays, and the
    // listener hears of it (the quote store moves to that user then).
    void keepUser();
    void setKeptListener(std::function<void()> listener) { m_keptListener = std::move(listener); }
    // The login of the user on trial was refused or withdrawn: the user kept
    // before comes back with their paths and in-memory files, as they were
    // when it started with what was saved there since (getConfigRamPath).
    // Objects loaded for the trial are then no one's (isConfigTheUsers).
    // False when no user was on trial.
    bool dropUser();
    bool isUserOnTrial() const { return m_onTrial; }
    // The last login ended without working (dropUser) and none has started
    // since: what its session still sends (a late configuration) is no
    // one's.
    bool isLoginDropped() const { return m_loginDropped; }
    // Of the user whose login worked last: while another is on trial, the
    // one to go back to (empty before any).
    QString getKeptUserPath() const;
    QString getKeptUserName() const;
    QString getKeptUserRamPath() const;
    // Where that user's in-memory files are now: their own folder, or the
    // one they were moved aside to by a trial of the same account.
    QString getKeptFilesRamPath() const;

    QString getUserName() const { return m_account; }
    QString getPassword() const { return m_password; }
    // dataDir + "users/" + account + "/".
    QString getUserPath() const { return m_userPath; }
    // "/users/" + account + "/" in the in-memory file system.
    QString getUserRamPath() const { return m_userRamPath; }
    // Where the configuration objects in memory save: the in-memory folder
    // of the user whose configuration they were loaded for. While another
    // login is on trial they stay the user's before it until that login's
    // configuration is installed (followConfig); a save meanwhile goes to
    // their own user's files (getKeptFilesRamPath). Empty before any.
    QString getConfigRamPath() const { return m_configRamPath; }
    // The objects were loaded for the current user: not for a login that
    // did not work, nor for another user.
    bool isConfigTheUsers() const { return !m_configDropped && m_configRamPath == m_userRamPath; }
    // The configuration objects are about to be loaded for the current user.
    void followConfig();
    QString getServerName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }

    // Marks of the in-memory files that go back to the server; the path's
    // case does not matter.
    void setSyncFlag(const QString &path, bool flag);
    bool syncFlag(const QString &path) const;

private:
    void applyUser(const QString &account, const QString &password);
    void forgetKeptUser();
    static void copyRamFiles(const QString &from, const QString &to);
    static QString ramPathOf(const QString &account);

    const QString m_dataDir;
    QString m_account;
    QString m_password;
    QString m_userPath;
    QString m_userRamPath;
    QString m_serverName;
    QMap<QString, bool> m_syncFlags;
    QString m_configRamPath;
    // The objects were loaded for the user on trial (m_configOfTrial), whose
    // login then did not work (m_configDropped).
    bool m_configOfTrial = false;
    bool m_configDropped = false;
    bool m_loginDropped = false;
    // While a user is on trial: the user before and, once a login of the
    // same account copies the defaults over them, the folder that user's
    // in-memory files were moved to.
    bool m_onTrial = false;
    QString m_keptAccount;
    QString m_keptPassword;
    QString m_keptUserPath;
    QString m_keptUserRamPath;
    QString m_keptFilesRamPath;
    std::function<void()> m_keptListener;
};

} // namespace manager
} // namespace ui
