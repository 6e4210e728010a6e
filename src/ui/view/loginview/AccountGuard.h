#pragma once

#include <QString>

namespace platform {
class LocalServerGuard;
}

namespace ui {
namespace view {
namespace loginview {

// The process's one-login-per-account guard: a named local server under the
// account's name, which another client's login of the same account finds.
// It follows the account whose login worked last: a login on trial holds its
// account's name beside that one until it works (the name kept before is
// then free) or ends without working (its own name is then free). So a
// refused or withdrawn login never leaves this process on an account's
// files without that account's name, nor holds a name it does not use.
// GUI thread only.
class AccountGuard
{
public:
    // The process's guard, kept to its end.
    static AccountGuard &instance();

    AccountGuard();
    ~AccountGuard();
    AccountGuard(const AccountGuard &) = delete;
    AccountGuard &operator=(const AccountGuard &) = delete;

    // A login of the named account starts: false, holding nothing new, when
    // another process holds the name. The kept name needs no second hold;
    // a name held for an earlier login on trial is given up for this one.
    bool tryName(const QString &name);
    // The login on trial worked: its name is the kept one.
    void keep();
    // The login on trial did not work: its name is given up.
    void drop();

    QString keptName() const;
    QString trialName() const;

private:
    platform::LocalServerGuard *m_kept;
    platform::LocalServerGuard *m_trial;
};

} // namespace loginview
} // namespace view
} // namespace ui
