/*
 * Holds numbered login texts in memory and writes them, along with other settings files, to disk.
 * Setting a value changes only the page record; a later save writes it. Settings files take
 * another path: addAccount changes the list and saveSettings writes it at once. A file that fails
 * stays in m_unsaved, which the save with a failure collection goes through again.
 */
#include "canvas/manager/LoginManager.h"

#include <algorithm>

#include <QDir>

#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserPageFile.h"
#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"

namespace canvas {
namespace manager {

LoginManager &LoginManager::getInstance()
{
    static LoginManager instance(ui::manager::PathManager::getInstance().loginListPath());
    // The static makes the registration happen once, after the instance exists; the comma
    // expression only supplies a value to initialise it with.
    static const bool registered = (ui::manager::PathManager::getInstance().registerSaver(&instance), true);
    (void)registered;
    return instance;
}

LoginManager::LoginManager(const QString &path, ui::manager::KxConfigLoginList *loginList)
    : m_path(path)
    , m_loginList(loginList)
{
    // When reading yields no page, one with id -1 is added so that the values have a place to go.
    readUserPages(m_path, m_pages);
    if (m_pages.empty())
        m_pages.emplace(-1, UserPage(-1));
}

LoginManager::~LoginManager() = default;

std::string LoginManager::loginKey(int n)
{
    return "login_" + intToText(n);
}

UserPage &LoginManager::page()
{
    if (m_pages.empty())
        m_pages.emplace(-1, UserPage(-1));
    // The map is ordered by id, so its first entry has the lowest one; with pages -1 and 3, the
    // values live in -1.
    return m_pages.begin()->second;
}

QString LoginManager::value(int n)
{
    UserPage &values = page();
    const std::string key = loginKey(n);
    // Reading therefore changes the page: a key asked for once is part of what the next save
    // writes.
    if (!values.hasValue(key))
        values.setValue(key, std::string());
    return QString::fromStdString(values.value(key));
}

void LoginManager::setValue(int n, const QString &text)
{
    page().setValue(loginKey(n), text.toStdString());
}

void LoginManager::setDefaultValue(int n, const QString &text)
{
    page().setDefaultValue(loginKey(n), text.toStdString());
}

void LoginManager::save()
{
    writeUserPages(m_path, m_pages);
}

// failures must not be null here, unlike in writeSettings, because savePages uses it unchecked.
void LoginManager::save(ui::manager::SaveFailures *failures)
{
    savePages(failures);
    // Loops over a copy because writeSettings erases from and appends to m_unsaved, which would
    // invalidate the iterators of a loop over the member.
    const std::vector<Settings> unsaved = m_unsaved;
    for (const Settings &settings : unsaved)
        writeSettings(settings, failures);
}

void LoginManager::savePages(ui::manager::SaveFailures *failures)
{
    client2::kxlib::FileWriteError error;
    if (!writeUserPages(m_path, m_pages, &error))
        failures->add(QString::fromUtf8(kSavedWhat), m_path, error,
                      [this](ui::manager::SaveFailures &again) { savePages(&again); });
}

void LoginManager::saveSettings(ui::manager::KxConfigBase *settings, const char *what, const QString &file)
{
    // The record keeps the bare pointers settings and what, so both must stay valid as long as the
    // file may be retried. The path serves the messages; the writing itself is left to the
    // settings object.
    const Settings written {
        settings, what,
        QDir::cleanPath(ui::manager::PathManager::getInstance().rootPath() + QLatin1Char('/') + file)};
    // No collection is passed, so a failure is only logged below; the entry already waits in
    // m_unsaved in both cases.
    if (writeSettings(written, nullptr))
        return;
    if (settings->saveError().inPlace)
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_ERROR,
            "%s written but not confirmed on the disk, written again at the next save: %s", what,
            written.path.toUtf8().constData());
    else
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                                  "%s not saved, written again at the next save: %s", what,
                                                  written.path.toUtf8().constData());
}

bool LoginManager::writeSettings(const Settings &settings, ui::manager::SaveFailures *failures)
{
    // Entries are matched by settings object, so saving the same object again replaces its text
    // and path and does not add a second entry.
    const auto same = [&](const Settings &kept) { return kept.settings == settings.settings; };
    // Erased before the attempt, so success leaves nothing behind and failure adds exactly one
    // entry. The argument must not refer to an element of m_unsaved, which this line may move or
    // destroy.
    m_unsaved.erase(std::remove_if(m_unsaved.begin(), m_unsaved.end(), same), m_unsaved.end());
    if (settings.settings->save())
        return true;
    m_unsaved.push_back(settings);
    if (failures)
        failures->add(
            QString::fromUtf8(settings.what), settings.path, settings.settings->saveError(),
            [this, settings](ui::manager::SaveFailures &again) { writeSettings(settings, &again); });
    return false;
}

ui::manager::KxConfigLoginList *LoginManager::loginList() const
{
    // A list given at construction wins over the registry's. The result can be null, which both
    // callers check.
    if (m_loginList)
        return m_loginList;
    ui::manager::ConfigRegistry *registry = ui::manager::Manager::instance()->configRegistry();
    return registry ? registry->loginList() : nullptr;
}

void LoginManager::addAccount(const QString &account, const QString &password)
{
    ui::manager::KxConfigLoginList *list = loginList();
    if (!list)
        return;
    ui::manager::LoginUserInfo user;
    user.name = account;
    user.password = password;
    list->updateUser(user);
    saveSettings(list, kLoginListWhat, QStringLiteral("users/login_user.xml"));
}

QString LoginManager::storedPassword(const QString &account) const
{
    const ui::manager::KxConfigLoginList *list = loginList();
    if (!list)
        return QString();
    for (const ui::manager::LoginUserInfo &user : list->getUsers()) {
        // The comparison is exact, including case, and the first match ends the search.
        if (user.name == account)
            return user.password;
    }
    return QString();
}

} // namespace manager
} // namespace canvas
