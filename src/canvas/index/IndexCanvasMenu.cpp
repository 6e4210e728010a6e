/*
 * Turns the menu ids and pop-up answers of a chart pane into changes of the pane, its page and the
 * stored configuration. openContextMenu builds a menu that is not modal and whose choices come
 * back through the pane's slotMenuSelect; menuSelect then sorts them by number. Page settings go
 * to the TimeAxisManager, view settings to the pane or its view range, index choices to the
 * helpers below, and the rest out again as signals. The settings pop-ups run modally and report
 * through signals, so these must be connected before runDialog.
 */
#include "canvas/index/IndexCanvasMenu.h"

#include <algorithm>

#include <QPointer>

#include "canvas/SelectHelper.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/ParamWizard.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/ParamItem.h"
#include "canvas/popview/ParamView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/SelectView.h"

namespace canvas {
namespace index {

IndexCanvasMenu::IndexCanvasMenu(IndexCanvas &pane)
    : m_pane(pane)
{
}

IndexCanvasMenu::~IndexCanvasMenu() = default;

void IndexCanvasMenu::openSettingsOrMenu()
{
    const IndexPtr main = m_pane.getMainIndex();
    if (!main)
        return;
    // Emitted before the new pop-up exists: those already connected get the signal, while the one
    // created below is connected later and stays open.
    emit m_pane.sigCloseChild(0);
    // A main index whose setting is 1 gets the chart menu; any other value opens the parameter
    // pop-up for it, or nothing when createParamWizard returns null.
    if (main->desc().setting != 1) {
        QPointer<popview::PopView> dialog
            = createParamWizard(m_pane.hostWidget(), m_pane.indexes(), main->desc().id);
        if (!dialog)
            return;
        QObject::connect(dialog, &popview::PopView::sigParamChange, &m_pane, &IndexCanvas::slotParamChange);
        QObject::connect(&m_pane, &IndexCanvas::sigCloseChild, dialog, &popview::PopView::slotForceClose);
        IndexCanvas::runDialog(dialog);
        // The dialog may be destroyed while its modal loop runs; the QPointer is then null and the
        // delete does nothing.
        delete dialog.data();
        return;
    }
    openContextMenu();
}

popview::MenuView *IndexCanvasMenu::openContextMenu()
{
    auto *menu = new popview::MenuView(m_pane.hostWidget());
    // Closed by the window manager it goes too, not only by the pane's next.
    menu->setReleasedOnClose(true);
    // Registry and helper are replaced at each opening, so the members belong to the latest menu
    // and the new helper has to be connected again.
    m_idRegistry = std::make_shared<manager::NameIdMap>();
    menu->setIdRegistry(m_idRegistry);
    m_selectHelper = std::make_shared<SelectHelper>();
    QObject::connect(m_selectHelper.get(), &SelectHelper::sigNotifySelect, &m_pane,
                     &IndexCanvas::slotSelectSector);
    menu->setNotifyTarget(m_selectHelper);
    menu->addChartItems(m_pane.hostWidget(), m_pane.pageId(), m_pane.mainChoices(), m_pane.overlayChoices());
    QObject::connect(menu, &popview::MenuView::sigMenuSelect, &m_pane, &IndexCanvas::slotMenuSelect);
    QObject::connect(&m_pane, &IndexCanvas::sigCloseChild, menu, &popview::PopView::slotForceClose);
    menu->showAndRaise();
    return menu;
}

void IndexCanvasMenu::resetView()
{
    m_pane.getViewRange()->setBarRange(0, 100);
    m_pane.getViewRange()->resetToStart();
}

void IndexCanvasMenu::repaintNow()
{
    // setMinSpan and setSharedScale only store their value, so the pane is marked dirty here
    // before it repaints.
    m_pane.setFlag(Canvas::FlagDirty, true);
    m_pane.repaint();
}

// Small ids are fixed actions; those from 10000 up carry a position in a choice list. The ranges
// do not overlap, and an id that no branch takes, such as 2 or 22, leaves through sigMenuSelect.
void IndexCanvasMenu::menuSelect(int id, bool checked)
{
    auto &axis = manager::TimeAxisManager::getInstance();
    const int page = m_pane.pageId();
    if (id == 0) {
        m_pane.getViewRange()->crossHair = checked;
    } else if (id == 1) {
        emit m_pane.sigVolVisual(1);
    } else if (id == 3) {
        m_pane.setMinSpan(checked);
        repaintNow();
    } else if (id >= 7 && id <= 10) {
        emit m_pane.sigMainProcess(id);
    } else if (id >= 11 && id <= 13) {
        axis.setAdjustMode(page, id - 11);
        emit m_pane.sigTradeListChange(nullptr);
    } else if (id >= 14 && id <= 19) {
        // Ids 14 to 19 become period kinds 10 to 15, whereas 61 to 120 further down are passed on
        // unchanged. The view is reset before sigTradeListChange, so its receivers find the new
        // range in place.
        axis.setPeriodKind(page, id - 4);
        resetView();
        emit m_pane.sigTradeListChange(nullptr);
    } else if (id == 20 || id == 21) {
        axis.setSolidUpCandles(page, id == 21 ? 1 : 0);
        m_pane.getViewRange()->notifyOwner();
    } else if (id == 23) {
        openF5Settings();
    } else if (id == 24) {
        m_pane.setSharedScale(checked);
        repaintNow();
    } else if (id == 60) {
        axis.setFillCandles(page, checked ? 1 : 0);
        m_pane.getViewRange()->notifyOwner();
    } else if (id == 61 || id == 65 || id == 70 || id == 75 || id == 90 || id == 120) {
        axis.setPeriodKind(page, id);
        resetView();
        emit m_pane.sigTradeListChange(nullptr);
    } else if (id >= 10000 && id <= 19999) {
        chooseMainIndex(id, checked);
    } else if (id >= 20000 && id <= 20999) {
        openStrategyParams(id);
    } else if (id >= 30000 && id <= 39999) {
        // Id 30002 means overlay choice 2; a position past the end of the present list is ignored.
        const size_t position = static_cast<size_t>(id - 30000);
        if (position < m_pane.overlayChoices().size())
            m_pane.toggleIndexKey(m_pane.overlayChoices()[position].second, checked);
    } else {
        emit m_pane.sigMenuSelect(id, checked);
    }
}

void IndexCanvasMenu::chooseMainIndex(int id, bool checked)
{
    const IndexCanvas::Choices &mainChoices = m_pane.mainChoices();
    // The first two choices cannot be reached by an id: 10000 gives entry 2 and 10003 entry 5.
    const size_t entry = static_cast<size_t>(id - 10000 + 2);
    if (entry >= mainChoices.size())
        return;
    const std::string key = mainChoices[entry].second;
    if (!checked) {
        m_pane.toggleIndexKey(key, false);
        return;
    }
    // Another main indicator of the menu gives way to the chosen one.
    const std::vector<IndexPtr> &indexes = m_pane.indexes();
    // Matches are gathered first because removeIndexAt changes the very vector that indexes refers
    // to. Position 0, the pane's main index, is skipped and so is never replaced here.
    std::vector<IndexPtr> collected;
    for (size_t i = 1; i < indexes.size(); ++i) {
        const std::string &descId = indexes[i]->desc().id;
        for (size_t j = 2; j < mainChoices.size(); ++j) {
            if (mainChoices[j].second != key && mainChoices[j].second == descId) {
                collected.push_back(indexes[i]);
                break;
            }
        }
    }
    // Each position is looked up again in the live vector, since an earlier removal may have
    // shifted it.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        const auto found = std::find(indexes.begin(), indexes.end(), *it);
        if (found != indexes.end())
            m_pane.removeIndexAt(static_cast<int>(found - indexes.begin()));
    }
    m_pane.toggleIndexKey(key, true);
    // The same offset in the 20000 range opens the parameters of the index just chosen: 10003
    // becomes 20003, and both resolve to entry 5.
    if (manager::IndexDefManager::getInstance().find(key).hasSettings())
        m_pane.slotMenuSelect(id + 10000, true);
}

void IndexCanvasMenu::openStrategyParams(int id)
{
    const size_t entry = static_cast<size_t>(id - 20000 + 2);
    if (entry >= m_pane.mainChoices().size())
        return;
    QPointer<popview::PopView> dialog
        = createParamWizard(m_pane.hostWidget(), m_pane.indexes(), m_pane.mainChoices()[entry].second);
    if (!dialog)
        return;
    QObject::connect(dialog, &popview::PopView::sigParamChange, &m_pane, &IndexCanvas::slotParamChange);
    IndexCanvas::runDialog(dialog);
    delete dialog.data();
}

void IndexCanvasMenu::openF5Settings()
{
    const int page = m_pane.pageId();
    std::vector<popview::ParamItem> items;
    // Each page of the group gets one item, which starts from the page's present F5 state.
    for (int p : manager::pagesOfGroup(page))
        items.emplace_back(std::string(), manager::pageTitle(p), static_cast<double>(manager::isInF5Cycle(p)),
                           1);
    QPointer<popview::PopView> dialog
        = popview::createParamView(m_pane.hostWidget(), items, manager::f5ConfigKey(page));
    if (!dialog)
        return;
    QObject::connect(dialog, &popview::PopView::sigCheckChange, &m_pane, &IndexCanvas::slotCheckChange);
    IndexCanvas::runDialog(dialog);
    delete dialog.data();
}

void IndexCanvasMenu::checkChange(const std::string &key, const std::vector<double> &values)
{
    // The page table reads the F5 cycle back from the global page.
    manager::UserConfManager::getInstance().page(manager::UserPage::kGlobalPage).setDoubleList(key, values);
}

void IndexCanvasMenu::selectSector(const std::string &code)
{
    const IndexPtr main = m_pane.getMainIndex();
    // Holds at most one stock, the first of the main index; without one, saveSector gets an empty
    // list.
    std::vector<manager::StockPair> stocks;
    if (main) {
        if (const auto stock = main->firstStockRef())
            stocks.emplace_back(stock->market(), stock->code());
    }
    auto &sectors = manager::SectorManager::getInstance();
    bool changed = false;
    if (code == "save2sector") {
        std::string newCode;
        std::string name;
        sectors.newSectorCode(newCode, name);
        // The dialog goes once answered: without a host nothing else frees
        // it, and with one it would pile up under it.
        QPointer<popview::ReNameView> rename = new popview::ReNameView(
            m_pane.hostWidget(), QStringLiteral("请输入名称"), QString::fromStdString(name));
        // An empty new code skips the loop, so no pop-up runs and changed stays false; a result
        // other than 1 ends it as well. The pointer is tested before and after each run because
        // the modal loop can destroy the pop-up.
        rename->createUi();
        // A refused name is told and asked for again, as in the sector
        // editor and the browse list.
        while (!newCode.empty() && rename && IndexCanvas::runDialog(rename.data()) == 1 && rename) {
            const std::string entered = rename->currentText();
            if (!manager::UserSectorSaver::acceptName(m_pane.hostWidget(), entered))
                continue;
            changed = sectors.saveSector(newCode, entered, stocks, false);
            break;
        }
        delete rename.data();
    } else {
        changed = sectors.saveSector(code, std::string(), stocks, false);
    }
    // Written now, as every other change of a sector is, not at the exit.
    if (changed)
        manager::UserSectorSaver::instance().schedule();
    emit m_pane.sigCloseChild(0);
}

} // namespace index
} // namespace canvas
