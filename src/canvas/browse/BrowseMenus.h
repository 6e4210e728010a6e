#pragma once

#include <memory>
#include <string>
#include <utility>

#include "canvas/browse/BrowseList.h"

namespace canvas {
class SelectHelper;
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
    void openHeaderMenu(int position);
    // Whether a header menu choice removes a column, and at which position.
    static std::pair<bool, int> removedPosition(const std::string &key);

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
