/*
 * Sets up and drives the page that shows an index by the second. The constructor sets a filter for
 * index codes. layout stores the page's menu values and default index before the base layout, then
 * connects the list and the period bar to BasePanel's slots and restores the period. Keys go to
 * BasePanel first; Up and Down then walk the period bar's ids and hand the chosen one to
 * onBarSelect, which this class leaves to its base.
 */
#include "canvas/panel/RtIndexPanel.h"

#include <algorithm>

#include "canvas/index/BaseBar.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserPage.h"
#include "canvas/browse/BrowseList.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

RtIndexPanel::RtIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : BasePanel(pageId, std::move(definition), stockChannel)
{
    setCodeFilter(&utils::isIndexCode);
}

RtIndexPanel::~RtIndexPanel() = default;

std::shared_ptr<browse::BrowseList> RtIndexPanel::createBrowseList()
{
    auto list = BasePanel::createBrowseList();
    // A plain list of the system list, not by sector.
    list->loadStocks(manager::DataManager::getInstance().defaultStockList(), false, true, -1);
    list->setSort(0, 0);
    return list;
}

void RtIndexPanel::layout()
{
    givePageToChildren();
    manager::UserPage &record = userPage();
    record.setMenuValue(4, 0);
    record.setMenuValue(5, 1);
    manager::StockSelection::getInstance().setStockIfUnset(stockChannel(), "SH", "000001");
    BasePanel::layout();
    buildChildren();
    if (stockList())
        connect(stockList().get(), &browse::BrowseList::sigSelectChange, this, &BasePanel::slotSelectChange,
                Qt::UniqueConnection);
    // UniqueConnection keeps a repeated layout from connecting twice, which would run slotSelect
    // twice for one choice.
    connect(periodBar().get(), &index::BaseBar::sigSelect, this, &BasePanel::slotSelect,
            Qt::UniqueConnection);
    refreshStock();
    pageChanged();
    restorePeriod(kStartScale);
    auto pane = mainPane();
    if (pane)
        pane->getViewRange()->crossHair = record.menuValue(0) != 0;
    relayMainChart(false);
    connect(this, &BasePanel::sigClear, this, &BasePanel::slotClear, Qt::UniqueConnection);
    if (pane && pane->timeBar()) {
        pane->timeBar()->setFlag(0x20000, true);
        pane->timeBar()->setFlag(0x100000, true);
    }
}

bool RtIndexPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                            const QPoint &cursorPos, bool autoRepeat)
{
    if (BasePanel::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat))
        return true;
    if (!keyInMainPane(cursorPos))
        return false;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && periodBar()) {
        const std::vector<int> ids = periodBar()->getIds();
        // std::clamp needs an upper bound not below the lower one, and without ids it would be -1.
        // The key still counts as handled.
        if (ids.empty())
            return true;
        // With 4 ids, Down at position 3 gives 4, which is clamped back to 3: at either end the
        // same id is selected again instead of wrapping round.
        const int at = periodBar()->indexOfId(periodBar()->currentId()) + (key == Qt::Key_Up ? -1 : 1);
        const int position = std::clamp(at, 0, int(ids.size()) - 1);
        periodBar()->setCurrentId(ids[position]);
        periodBar()->update();
        onBarSelect(position, ids[position]);
        return true;
    }
    return stepStockKey(key);
}

} // namespace panel
} // namespace canvas
