#include "canvas/manager/UserConfManager.h"

#include <QDir>
#include <QFileInfo>

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserPageFile.h"
#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"

namespace canvas {
namespace manager {

namespace {

const char kStockKey[] = "stock";

UserConfManager::SwitchAsker &switchAsker()
{
    static UserConfManager::SwitchAsker asker;
    return asker;
}

// A file right under the root of the file system is never the user's: it is
// what the user's folder gives before a user is known.
bool isUsable(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).absolutePath() != QDir::rootPath();
}

// The logged-in user's file; nothing before a login.
QString currentUserFile()
{
    const QString path = ui::manager::PathManager::getInstance().userIndexPath();
    return isUsable(path) ? path : QString();
}

} // namespace

UserConfManager &UserConfManager::getInstance()
{
    static UserConfManager instance(currentUserFile());
    static const bool registered = (ui::manager::PathManager::getInstance().registerSaver(&instance), true);
    (void)registered;
    // The user may have become known, or another user logged in, since.
    const QString file = currentUserFile();
    if (!file.isEmpty())
        instance.followUser(file);
    return instance;
}

UserConfManager::UserConfManager(const QString &path, StockSelection *selection, SectorManager *sectors)
    : m_path(path)
    , m_selection(selection)
    , m_sectors(sectors)
{
    load();
}

UserConfManager::~UserConfManager() = default;

StockSelection &UserConfManager::selection()
{
    return m_selection ? *m_selection : StockSelection::getInstance();
}

SectorManager &UserConfManager::sectors()
{
    return m_sectors ? *m_sectors : SectorManager::getInstance();
}

void UserConfManager::followUser(const QString &path)
{
    followUser(path, {});
}

void UserConfManager::followUser(const QString &path, const std::function<bool()> &stands)
{
    // The box about the previous file runs events, in which the pages stay
    // the previous user's.
    if (path == m_path || m_switching)
        return;
    // What the previous user changed is theirs, and so are the sectors in
    // memory until they are replaced below.
    if (isUsable(m_path))
        saveBeforeSwitch();
    if (stands && !stands()) {
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_INFO, "User page settings: the switch of user no longer stands, not made");
        return;
    }
    m_path = path;
    m_pages.clear();
    load();
    sectors().replaceUserSectors(*this);
}

void UserConfManager::setSwitchAsker(SwitchAsker asker)
{
    switchAsker() = std::move(asker);
}

void UserConfManager::saveBeforeSwitch()
{
    m_switching = true;
    ui::manager::SaveFailures failures;
    save(&failures);
    // Each retry writes this user's file again: the path is not followed
    // before the answer.
    while (!failures.isEmpty() && switchAsker() && switchAsker()(failures))
        failures = failures.retried();
    m_switching = false;
    for (const ui::manager::SaveFailures::Failure &failure : failures.failures())
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_ERROR,
            failure.error.inPlace
                ? "Switched user with the previous user's pages written, but not confirmed on the disk: %s"
                : "Switched user without the previous user's pages: %s",
            ui::manager::SaveFailures::logLineOf(failure).toUtf8().constData());
}

void UserConfManager::load()
{
    // A missing or damaged file leaves no pages: every page starts empty.
    if (isUsable(m_path))
        readUserPages(m_path, m_pages);
    else
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                                                  "User page settings: no user yet, nothing read");
    UserPage &global = globalPage();
    if (!global.hasValue(kStockKey))
        global.setValue(kStockKey, std::string());
    selection().deserialize(global.value(kStockKey));
}

UserPage &UserConfManager::globalPage()
{
    return page(UserPage::kGlobalPage);
}

UserPage &UserConfManager::page(int pageId)
{
    auto found = m_pages.find(pageId);
    if (found == m_pages.end())
        found = m_pages.emplace(pageId, UserPage(pageId)).first;
    return found->second;
}

bool UserConfManager::setGlobalValue(const std::string &key, const std::string &value)
{
    return globalPage().setValue(key, value);
}

std::string UserConfManager::globalValue(const std::string &key) const
{
    const auto found = m_pages.find(UserPage::kGlobalPage);
    return found == m_pages.end() ? std::string() : found->second.value(key);
}

void UserConfManager::save()
{
    saveFile();
}

void UserConfManager::save(ui::manager::SaveFailures *failures)
{
    client2::kxlib::FileWriteError error;
    if (saveFile(&error))
        return;
    // Written again as it is then: what the user changed meanwhile goes too.
    failures->add(QString::fromUtf8(kSavedWhat), m_path, error,
                  [this](ui::manager::SaveFailures &again) { save(&again); });
}

bool UserConfManager::saveFile(client2::kxlib::FileWriteError *error)
{
    sectors().saveUserSectors(*this);
    UserPage &global = globalPage();
    global.setBelongto(UserPage::kGlobalPage);
    global.setValue(kStockKey, selection().serialize());
    if (!isUsable(m_path)) {
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                                  "User page settings not saved: no user is logged in");
        return true;
    }
    return writeUserPages(m_path, m_pages, error);
}

} // namespace manager
} // namespace canvas
