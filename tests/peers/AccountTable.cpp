/*
 * Parses text lines into account entries and checks logins against them, comparing SHA-1 digests
 * as upper-case hex.
 */
#include "peers/AccountTable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

namespace kxpeer {

void AccountTable::add(const QByteArray &account, const QByteArray &password, bool blocked)
{
    Entry entry;
    entry.passwordSha1 = QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex().toUpper();
    entry.blocked = blocked;
    // The key is upper-cased here and in check(), so lookups ignore case; a repeated account
    // replaces the earlier entry.
    m_accounts[account.toUpper()] = entry;
}

bool AccountTable::load(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && loadText(file.readAll());
}

// Stops at the first malformed line, leaving the entries added before it in the table.
bool AccountTable::loadText(const QByteArray &text)
{
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() collapses runs of spaces and tabs, so split() yields no empty fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2)
            add(fields[0], fields[1]);
        else if (fields.size() == 3 && fields[2] == "blocked")
            add(fields[0], fields[1], true);
        else
            return false;
    }
    return true;
}

qint32 AccountTable::check(const QByteArray &account, const QByteArray &passwordSha1) const
{
    const auto found = m_accounts.find(account.toUpper());
    if (found == m_accounts.end())
        return kAccepted;
    if (found->second.passwordSha1 != passwordSha1.toUpper())
        return kWrongPassword;
    // Blocking shows only after the digest matches; a wrong password on a blocked account gives
    // kWrongPassword.
    return found->second.blocked ? kBlocked : kAccepted;
}

} // namespace kxpeer
