#pragma once

#include <functional>
#include <map>
#include <string>

#include <QString>

#include "canvas/manager/UserPage.h"
#include "ui/manager/ISave.h"

namespace client2 {
namespace kxlib {
struct FileWriteError;
}
} // namespace client2

namespace canvas {
namespace manager {

class SectorManager;
class StockSelection;

// The user's page settings, "index_user.xml" in the user's directory: read
// once, handed out page by page, written back when the main window closes.
// GUI thread only.
class UserConfManager : public ISave
{
public:
    // Created at first use: it registers with the path manager and loads the
    // logged-in user's file. Before a login there is no file: nothing is
    // read or written. It follows the user who is logged in when it is asked
    // for (see followUser); a login not yet accepted by the server does not
    // count (PathManager::userIndexPath).
    static UserConfManager &getInstance();

    // Loads the file at path and restores the stock selection from it. The
    // selection and the sector manager are the process's unless given.
    explicit UserConfManager(const QString &path, StockSelection *selection = nullptr,
                             SectorManager *sectors = nullptr);
    ~UserConfManager() override;
    UserConfManager(const UserConfManager &) = delete;
    UserConfManager &operator=(const UserConfManager &) = delete;

    // The page's record, created when missing.
    UserPage &page(int pageId);
    const std::map<int, UserPage> &pages() const { return m_pages; }
    bool setGlobalValue(const std::string &key, const std::string &value);
    std::string globalValue(const std::string &key) const;

    // Stores the user's sectors and the stock selection as global values,
    // then replaces the file (the previous one stays when that fails).
    void save();
    // The same, false when the file could not be written, with why when
    // asked for (before a login there is no file to write, which is no
    // failure).
    bool saveFile(client2::kxlib::FileWriteError *error = nullptr);
    // The same; a file not written goes into *failures, to be written again
    // from there.
    void save(ui::manager::SaveFailures *failures) override;
    // The user's name for what the file holds.
    static constexpr const char *kSavedWhat = "页面设置和自选板块";
    QString path() const { return m_path; }

    // Makes the file at path this manager's, as another login does: the
    // previous user's pages, sectors and stock selection are written to the
    // previous file first; then this file's are read and its user sectors
    // replace the previous user's in the sector manager. Nothing happens
    // when path is the file already held, nor while the user is asked about
    // the previous file.
    //
    // When the previous file cannot be written, the asker is asked (while
    // the previous user's pages are still held): as long as it answers the
    // retry, the file is written again; else the switch goes on without
    // it, logged.
    void followUser(const QString &path);
    // The same for a switch that may no longer stand once the previous file
    // is written or the asker has answered (the login it follows ended
    // meanwhile, the program's end began): stands() is asked then, and
    // false leaves the previous user's pages, sectors and selection held,
    // what was not written included.
    void followUser(const QString &path, const std::function<bool()> &stands);

    // Asks the user what follows a failed save before a switch: true to
    // write again, false to switch without saving. None (no window to ask
    // in): the switch goes on, logged.
    using SwitchAsker = std::function<bool(const ui::manager::SaveFailures &failures)>;
    static void setSwitchAsker(SwitchAsker asker);

private:
    void load();
    UserPage &globalPage();
    StockSelection &selection();
    SectorManager &sectors();

    // Saves the previous user's file before a switch, asking about a
    // failure as followUser says.
    void saveBeforeSwitch();

    QString m_path;
    StockSelection *m_selection;
    SectorManager *m_sectors;
    std::map<int, UserPage> m_pages;
    bool m_switching = false;
};

} // namespace manager
} // namespace canvas
