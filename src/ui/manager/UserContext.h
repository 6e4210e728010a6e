#pragma once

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
    // nothing; the result is false then.
    bool setUser(const QString &account, const QString &password);
    void copyDefaultConfigs();

    QString getUserName() const { return m_account; }
    QString getPassword() const { return m_password; }
    // dataDir + "users/" + account + "/".
    QString getUserPath() const { return m_userPath; }
    // "/users/" + account + "/" in the in-memory file system.
    QString getUserRamPath() const { return m_userRamPath; }
    QString getServerName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }

    // Marks of the in-memory files that go back to the server; the path's
    // case does not matter.
    void setSyncFlag(const QString &path, bool flag);
    bool syncFlag(const QString &path) const;

private:
    const QString m_dataDir;
    QString m_account;
    QString m_password;
    QString m_userPath;
    QString m_userRamPath;
    QString m_serverName;
    QMap<QString, bool> m_syncFlags;
};

} // namespace manager
} // namespace ui
