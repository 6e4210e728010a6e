#include "canvas/manager/UserConfManager.h"

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserPageFile.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

namespace {

const char kStockKey[] = "stock";

} // namespace

UserConfManager &UserConfManager::getInstance()
{
    static UserConfManager instance(ui::manager::PathManager::getInstance().userIndexPath());
    static const bool registered = (ui::manager::PathManager::getInstance().registerSaver(&instance), true);
    (void)registered;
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

void UserConfManager::load()
{
    // A missing or damaged file leaves no pages: every page starts empty.
    readUserPages(m_path, m_pages);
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
    sectors().saveUserSectors(*this);
    UserPage &global = globalPage();
    global.setBelongto(UserPage::kGlobalPage);
    global.setValue(kStockKey, selection().serialize());
    writeUserPages(m_path, m_pages);
}

} // namespace manager
} // namespace canvas
