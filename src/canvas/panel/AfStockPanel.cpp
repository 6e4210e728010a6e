/*
 * Puts together a stock page with a cost chart beside the main one. The constructor states what
 * differs from the base page, the create methods supply this page's own list, period bar and side
 * part, and layout() wires them and brings back what the user's page record holds. A period picked
 * on the bar goes into that record through onBarSelect(), and a later layout() reads it from
 * there. layout() depends on its order: a stock and the record's defaults must be in place before
 * the steps that read them.
 */
#include "canvas/panel/AfStockPanel.h"

#include "canvas/BarCanvas.h"
#include "canvas/components/CostCanvas.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/panel/QuotePageRules.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

namespace {

// The ex-rights entries of the menu (不复权, 复权, 倒复权) are the time axis's
// modes 0 to 2; anything else in a page file, a saturated number among
// them, leaves the axis its default.
int adjustModeOfMenu(int entry)
{
    constexpr int kFirstEntry = 11;
    constexpr int kLastEntry = 13;
    // Entry 12, the default layout() gives menu 11, becomes 12 - 11 = 1; an entry of 0 or 14
    // becomes -1.
    return entry >= kFirstEntry && entry <= kLastEntry ? entry - kFirstEntry : -1;
}

} // namespace

AfStockPanel::AfStockPanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : BasePanel(pageId, std::move(definition), stockChannel)
{
    setPageFlag(HasSidePart, true);
    setCodeFilter(&isKnownNonIndexCode);
    setRightWidth(234);
}

AfStockPanel::~AfStockPanel() = default;

std::shared_ptr<browse::BrowseList> AfStockPanel::createBrowseList()
{
    auto list = BasePanel::createBrowseList();
    // Page 101 lists S_HS_A; page 202 falls on the other side of 200 and keeps S_HS_S, the sector
    // the base list already has.
    list->setSector(pageIdOfPanel() < 200 ? "S_HS_A" : "S_HS_S");
    return list;
}

std::shared_ptr<index::BaseBar> AfStockPanel::createPeriodBar()
{
    return std::make_shared<index::PeriodSelection>(2);
}

std::shared_ptr<Canvas> AfStockPanel::createSidePanel()
{
    auto side = std::make_shared<PanelCanvas>();
    // The chart erases its overlays with the background under it.
    side->setBackgroundImage(212, QRect(0, 0, 1, 1));
    auto cost = components::createCostCanvas();
    cost->setPage(page());
    cost->layout();
    cost->setBaseMargins(QRect(QPoint(2, 2), QPoint(1, 1)));
    auto entry = std::make_shared<manager::UserIndex>();
    entry->indexs = {"af_main_cost_dsi", "af_main_float_dsi"};
    cost->setIndexGroup(entry);
    cost->setViewRange(cost->getViewRange());
    if (cost->titleBar())
        cost->titleBar()->setActions({});
    cost->setBorder(0, 0, 0, 0);
    // The page's signals drive the cost chart directly. Qt drops these connections when either end
    // is destroyed, so a side part built anew needs no disconnecting.
    connect(this, &BasePanel::sigRefDrawer, cost.get(), &components::CostCanvas::slotRefDrawer);
    connect(this, &BasePanel::sigDateChange, cost.get(), &components::CostCanvas::slotDateChange);
    connect(this, &BasePanel::sigTradeListChange, cost.get(), &components::CostCanvas::slotTradeListChange);
    side->addItem(LayoutItem(cost, layoutmode::Fill, {}));
    return side;
}

// Stores the period under menu 14, the value layout() hands to restorePeriod(). The base version
// is not called, so the rescaling it does is left out here.
void AfStockPanel::onBarSelect(int, int id)
{
    userPage().setMenuValue(14, id);
    emit sigMenuSelect(id, true);
}

void AfStockPanel::layout()
{
    givePageToChildren();
    manager::StockSelection &selection = manager::StockSelection::getInstance();
    if (pageIdOfPanel() == 202)
        selection.setStockIfUnset(stockChannel(), "SH", "000001");
    else
        selection.setStockIfUnset(stockChannel(), "SH", "600000");
    BasePanel::layout();
    buildChildren();
    // layout() can run again on the same list; the unique connection keeps one selection from
    // switching the stock twice.
    if (stockList())
        connect(stockList().get(), &browse::BrowseList::sigSelectChange, this, &BasePanel::slotSelectChange,
                Qt::UniqueConnection);
    connect(periodBar().get(), &index::BaseBar::sigSelect, this, &BasePanel::slotSelect,
            Qt::UniqueConnection);
    refreshStock();
    pageChanged();
    manager::UserPage &record = userPage();
    record.setDefaultValue("menu_id_11", "12");
    record.setDefaultValue("menu_id_14", "14");
    restorePeriod(record.menuValue(14));
    auto pane = mainPane();
    auto chart = mainChart();
    // BasePanel::layout() gave menu 0 the default 1, so the cross hair is on unless the record
    // holds 0.
    if (pane)
        pane->getViewRange()->crossHair = record.menuValue(0) != 0;
    relayMainChart(true);
    if (pane && chart) {
        pane->getViewRange()->setDayBarMode();
        chart->setRange(0, 240, 60, 240);
        chart->zoomToCount(100);
    }
    manager::TimeAxisManager::getInstance().setAdjustMode(pageIdOfPanel(),
                                                          adjustModeOfMenu(record.menuValue(11)));
    if (pane && pane->timeBar())
        pane->timeBar()->setFlag(0x20000, true);
}

bool AfStockPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                            const QPoint &cursorPos, bool autoRepeat)
{
    if (BasePanel::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat))
        return true;
    return keyInMainPane(cursorPos) && stepStockKey(key);
}

} // namespace panel
} // namespace canvas
