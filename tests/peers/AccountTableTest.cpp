/*
 * Checks AccountTable through its text loader: accounts, blocked flags and unlisted names go
 * through check, while malformed lines and an unreadable path must make loading fail.
 */
#include "peers/AccountTable.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

using kxpeer::AccountTable;

QByteArray sha1(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex().toUpper();
}

TEST(AccountTable, ChecksListedAccountsAndLetsOthersPass)
{
    AccountTable table;
    // Takes in a comment line, a blank line, and a line with leading, doubled and trailing spaces.
    // The names are lower case here but found in upper case below.
    ASSERT_TRUE(table.loadText("# accounts\ntrader secret\n\n  frozen  cold  blocked \n"));
    const struct
    {
        QByteArray account;
        QByteArray password;
        qint32 result;
    } cases[] = {
        {"TRADER", "secret", AccountTable::kAccepted},
        {"trader", "secret", AccountTable::kAccepted},
        {"TRADER", "wrong", AccountTable::kWrongPassword},
        {"FROZEN", "cold", AccountTable::kBlocked},
        {"FROZEN", "hot", AccountTable::kWrongPassword},
        {"ANONYMOUS~0A0B0C0D0E0F", "90617253", AccountTable::kAccepted},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.check(c.account, sha1(c.password)), c.result) << c.account.constData();
}

TEST(AccountTable, RefusesMalformedLines)
{
    // One field, a third field other than "blocked", and a fourth field after it must each be
    // refused.
    for (const QByteArray text :
         {QByteArray("lonely\n"), QByteArray("a b c\n"), QByteArray("a b blocked x\n")}) {
        AccountTable table;
        EXPECT_FALSE(table.loadText(text)) << text.constData();
    }
    AccountTable table;
    EXPECT_FALSE(table.load("/nonexistent/accounts.txt"));
    EXPECT_TRUE(table.isEmpty());
}

} // namespace
