#pragma once

#include <map>

#include <QString>

#include "canvas/manager/UserPage.h"
#include "ui/manager/ISave.h"

namespace ui {
namespace manager {
class KxConfigLoginList;
}
} // namespace ui

namespace canvas {
namespace manager {

// The login dialogs' control states between runs, before anyone has logged
// in: numbered values of one page record in "users/login.xml" under the
// root. GUI thread only.
class LoginManager : public ISave
{
public:
    // Created at first use: registers with the path manager and loads the
    // file.
    static LoginManager &getInstance();

    // Loads the file at path. Accounts go to the configuration registry's
    // login list unless one is given.
    explicit LoginManager(const QString &path, ui::manager::KxConfigLoginList *loginList = nullptr);
    ~LoginManager() override;
    LoginManager(const LoginManager &) = delete;
    LoginManager &operator=(const LoginManager &) = delete;

    // The key of value n: "login_" followed by n.
    static std::string loginKey(int n);

    // A missing value is added empty.
    QString value(int n);
    void setValue(int n, const QString &text);
    void setDefaultValue(int n, const QString &text);

    // Replaces the file; the previous one stays when that fails.
    void save();
    // The same; a file not written goes into *failures, to be written again
    // from there.
    void save(ui::manager::SaveFailures *failures) override;
    // The user's name for what the file holds.
    static constexpr const char *kSavedWhat = "登录设置";

    // Puts the account first in the login list (name and password; the
    // other fields keep the list's defaults) and saves the list.
    void addAccount(const QString &account, const QString &password);

    const std::map<int, UserPage> &pages() const { return m_pages; }
    QString path() const { return m_path; }

private:
    // The page with the lowest id.
    UserPage &page();
    ui::manager::KxConfigLoginList *loginList() const;

    QString m_path;
    ui::manager::KxConfigLoginList *m_loginList;
    std::map<int, UserPage> m_pages;
};

} // namespace manager
} // namespace canvas
