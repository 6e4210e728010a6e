#pragma once

#include <QString>
#include <QVector>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

// One account used on this installation.
struct LoginUserInfo
{
    QString name;
    // In clear in memory only; enciphered in the file.
    QString password;
    // The kind of login, as the login dialog defines it.
    int type = 0;
    // 1 for the account used last, which the dialog preselects.
    int checked = 0;
};

// "users/login_user.xml" under the data directory: the accounts with their
// enciphered passwords. Read at start-up; the login manager saves it.
//
// The passwords' key and IV come from the pass phrase "loginPassphrase" of
// the [cipher] section of config/client.ini; without it, from the built-in
// package pass phrase, which the files were always written with.
class KxConfigLoginList : public virtual KxConfigBase
{
public:
    // dataDir ends with "/".
    explicit KxConfigLoginList(const QString &dataDir);
    ~KxConfigLoginList() override;

    // False when the file is missing or damaged, or is of a version other
    // than "1.0"; the list is then kept.
    bool load() override;
    // Readable by the owner only. The write's result.
    bool save() override;

    QVector<LoginUserInfo> getUsers() const { return m_users; }
    // Replaces the entry of the same name (or appends it) and clears the
    // mark of every other entry. Does not save.
    bool updateUser(const LoginUserInfo &user);

private:
    const QString m_dataDir;
    QVector<LoginUserInfo> m_users;
};

} // namespace manager
} // namespace ui
