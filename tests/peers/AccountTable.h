#pragma once

#include <map>

#include <QByteArray>
#include <QString>

namespace kxpeer {

// The accounts a quote peer checks logins against. A listed account must
// come with its password and must not be blocked; an account that is not
// listed passes, so anonymous logins still work. The results are the login
// answer codes the client names: 5 wrong account or password, 6 blocked.
class AccountTable
{
public:
    static constexpr qint32 kAccepted = 0;
    static constexpr qint32 kWrongPassword = 5;
    static constexpr qint32 kBlocked = 6;

    void add(const QByteArray &account, const QByteArray &password, bool blocked = false);
    // Lines "account password" or "account password blocked"; blank lines
    // and lines starting with "#" are skipped. False, with the table as far
    // as it was read, on a malformed line or an unreadable file.
    bool load(const QString &path);
    bool loadText(const QByteArray &text);
    bool isEmpty() const { return m_accounts.empty(); }

    // account as the client sends it (upper case), passwordSha1 the 40
    // hexadecimal digits of the password's SHA-1.
    qint32 check(const QByteArray &account, const QByteArray &passwordSha1) const;

private:
    struct Entry
    {
        QByteArray passwordSha1;
        bool blocked = false;
    };
    std::map<QByteArray, Entry> m_accounts;
};

} // namespace kxpeer
