#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/browse/BrowseList.h"

namespace canvas {
class SelectHelper;
class SelectItem;
namespace manager {
class NameIdMap;
}

namespace browse {

// The pop-up menus of a browse list: the header menu that removes a column
// and the context menu that puts the selected stocks into the user's
// sectors or takes them out. The list answers the menus' choices through
// its slots and closes the menus through its signals.
class BrowseMenus
{
public:
    explicit BrowseMenus(BrowseList &list);
    ~BrowseMenus();

    bool headerMenuOpened() const { return m_headerMenuHelper != nullptr; }
    // The header menu of the column at a position: its one entry removes
    // the column, a text block below it says what the header does.
    static std::shared_ptr<SelectItem> headerMenuTree(int position);
    void openHeaderMenu(int position);
    // Whether a header menu choice removes a column, and at which position.
    static std::pair<bool, int> removedPosition(const std::string &key);

    // The texts of the context menu's entries: the new sector, then, when
    // the user has sectors, adding to one, saving to one and removing from
    // one, and last the removal from the list's own sector when that is
    // one of the user's.
    static std::vector<QString> contextMenuTexts(bool userSectors, bool inUserSector);
    void openContextMenu();
    // Applies a context menu choice to the selected rows and has a changed
    // sector written.
    void editSector(const std::string &key);

private:
    StockPairs selectedStocks() const;

    BrowseList &m_list;
    std::shared_ptr<SelectHelper> m_headerMenuHelper;
    std::shared_ptr<SelectHelper> m_contextMenuHelper;
    std::shared_ptr<manager::NameIdMap> m_nameMap;
};

} // namespace browse
} // namespace canvas
