#pragma once

#include <map>
#include <vector>

#include <QString>

#include "canvas/manager/UserPage.h"
#include "ui/manager/ISave.h"

namespace ui {
namespace manager {
class KxConfigBase;
class KxConfigLoginList;
} // namespace manager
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
    // The same, and every settings file of the login not written yet (see
    // saveSettings); a file not written goes into *failures, to be written
    // again from there.
    void save(ui::manager::SaveFailures *failures) override;
    // The user's name for what the file holds.
    static constexpr const char *kSavedWhat = "登录设置";
    static constexpr const char *kLoginListWhat = "登录帐号列表";
    static constexpr const char *kProxyWhat = "代理设置";

    // Puts the account first in the login list (name and password; the
    // other fields keep the list's defaults) and saves the list as
    // saveSettings does.
    void addAccount(const QString &account, const QString &password);
    // The password the login list keeps for the account; empty when it
    // keeps none (or has no such account).
    QString storedPassword(const QString &account) const;

    // Writes a settings file that a login changes (the login list, the
    // proxy), what in the user's words, file under the data folder. One that
    // cannot be written now is kept, logged, and written again at each save
    // of the user's data (the end's among them, which tells what still
    // fails and retries it as every other file).
    void saveSettings(ui::manager::KxConfigBase *settings, const char *what, const QString &file);

    const std::map<int, UserPage> &pages() const { return m_pages; }
    QString path() const { return m_path; }

private:
    struct Settings
    {
        ui::manager::KxConfigBase *settings;
        const char *what;
        QString path;
    };

    // The page with the lowest id.
    UserPage &page();
    ui::manager::KxConfigLoginList *loginList() const;
    // The file of the values, retried on its own.
    void savePages(ui::manager::SaveFailures *failures);
    // Writes the settings again; true when written, else kept in m_unsaved
    // and, given failures, told there with a retry.
    bool writeSettings(const Settings &settings, ui::manager::SaveFailures *failures);

    QString m_path;
    ui::manager::KxConfigLoginList *m_loginList;
    std::map<int, UserPage> m_pages;
    // The settings files that could not be written, each once.
    std::vector<Settings> m_unsaved;
};

} // namespace manager
} // namespace canvas
