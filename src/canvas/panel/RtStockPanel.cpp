/*
 * Runs an intraday page whose chart covers one to seven days. layout prepares the user record and
 * default stock, lets BasePanel lay out and build the children, connects them, and restores the
 * period kept in menu value 44. A period id is its day count plus 43; onBarSelect turns it into a
 * list of days, announces and stores that list and sets the chart's range to fit. Left and Right
 * step the date, while Up and Down change the number of days through the same onBarSelect.
 */
#include "canvas/panel/RtStockPanel.h"

#include <algorithm>

#include "canvas/button/Button.h"
#include "canvas/components/BuySaleQueue.h"
#include "canvas/components/GroupComponents.h"
#include "canvas/components/TsTransactions.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserPage.h"
#include "canvas/browse/BrowseList.h"

namespace canvas {
namespace panel {

namespace {

constexpr int kDepth = 5;
// 5 * 40 + 50 = 250, used both as the height of the queue and as the top offset of the group below
// it, so the two meet without overlapping.
constexpr int kQueueHeight = kDepth * 40 + 50;

} // namespace

RtStockPanel::RtStockPanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : BasePanel(pageId, std::move(definition), stockChannel)
{
    setPageFlag(HasSidePart, true);
}

RtStockPanel::~RtStockPanel() = default;

void RtStockPanel::setDefaultStock()
{
    manager::StockSelection::getInstance().setStockIfUnset(stockChannel(), "SH", "600000");
}

std::shared_ptr<browse::BrowseList> RtStockPanel::createBrowseList()
{
    auto list = BasePanel::createBrowseList();
    list->setSector("S_HS_A");
    return list;
}

std::shared_ptr<Canvas> RtStockPanel::createSidePanel()
{
    using namespace layoutmode;
    auto side = std::make_shared<PanelCanvas>();
    auto queue = std::make_shared<components::BuySaleQueue>(stockChannel());
    queue->layout();
    queue->addBackgroundPiece(LayoutItem(nullptr, Fill, {}), 209, QRect(10, 10, 1, 1), QRect());
    queue->addBackgroundPiece(LayoutItem(nullptr, Top, {0, {0, 0, 29}, 0, 0, 0, 0}), 208, QRect(10, 10, 1, 1),
                              QRect());
    auto label = button::createButton(-1, -1, -1);
    label->setTextFlags(388);
    label->setText(QString::fromUtf8("委托状态"));
    label->setStyle(0, 128);
    queue->addItem(LayoutItem(label, Top, {0, {0, 0, 29}, 0, 0, 0, 0}));
    side->addItem(LayoutItem(queue, Top, {0, {0, 0, kQueueHeight}, 0, 0, 0, 0}));

    auto group = std::make_shared<components::GroupComponents>(stockChannel());
    group->layout();
    group->addItem(
        0, "分时成交", "分",
        [](int channel, const std::string &) {
            return std::make_shared<components::TsTransactions>(channel);
        },
        1, std::string());
    group->select(0);
    side->addItem(LayoutItem(group, Fill, {0, 0, 0, {3, 0, kQueueHeight}, 0, 0}));
    return side;
}

std::shared_ptr<index::BaseBar> RtStockPanel::createPeriodBar()
{
    return std::make_shared<index::PeriodSelection>(1);
}

void RtStockPanel::layout()
{
    givePageToChildren();
    manager::UserPage &record = userPage();
    record.setDefaultValue("menu_id_22", "1");
    record.setDefaultValue("menu_id_4", "1");
    record.setMenuValue(60, 0);
    // RtMIndexPanel overrides this call, so its page can start with an index while the rest of
    // layout is shared.
    setDefaultStock();
    BasePanel::layout();
    buildChildren();
    if (stockList())
        connect(stockList().get(), &browse::BrowseList::sigSelectChange, this, &BasePanel::slotSelectChange,
                Qt::UniqueConnection);
    connect(periodBar().get(), &index::BaseBar::sigSelect, this, &BasePanel::slotSelect,
            Qt::UniqueConnection);
    refreshStock();
    pageChanged();
    restorePeriod(record.menuValue(44));
    if (auto pane = mainPane()) {
        pane->getViewRange()->crossHair = record.menuValue(0) != 0;
        if (pane->timeBar())
            pane->timeBar()->setFlag(0x4000, true);
    }
    relayMainChart(false);
}

void RtStockPanel::onBarSelect(int, int id)
{
    auto pane = mainPane();
    auto chart = mainChart();
    if (!pane || !chart)
        return;
    pane->getViewRange()->setIntradayMode();
    // Kept for the next layout, which passes it to restorePeriod.
    userPage().setMenuValue(44, id);
    // Id 46 gives 3 days; an id outside 44 to 50 is held to 1 or 7 days.
    const int days = std::clamp(id - 43, 1, 7);
    // The old list is taken before setDayList replaces it, because notifyData needs both.
    const std::vector<int> old = dayList();
    const std::vector<int> fresh = manager::DataManager::getInstance().rebuildDayList(pageIdOfPanel(), days);
    notifyData(old, fresh);
    setDayList(fresh);
    // Each day takes 241 positions, so 3 days give the range 0 to 722. An empty list counts as one
    // day, which keeps the end from becoming -1.
    const int n = std::max<int>(1, int(fresh.size()));
    chart->setRange(0, n * 241 - 1, 60, n * 241 - 1);
    if (isVisible()) {
        resetMainDrawer();
        chart->notifyTradeListChange();
        repaint();
        activate();
        // Set again after the redraw and activation, so the page ends on the full range whatever
        // those steps did to it.
        chart->setRange(0, n * 241 - 1, 60, n * 241 - 1);
        repaint();
    }
}

bool RtStockPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                            const QPoint &cursorPos, bool autoRepeat)
{
    if (BasePanel::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat))
        return true;
    if (!keyInMainPane(cursorPos))
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The flag is up only while the step runs; 7 and 8 are the codes steppedTradeDate takes as
        // the previous and the next trade day.
        setFlag(0x40000, true);
        slotMainProcess(key == Qt::Key_Left ? 7 : 8);
        setFlag(0x40000, false);
        setPendingActivation(true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int current = int(dayList().size());
        const int days = std::clamp(current + (key == Qt::Key_Up ? -1 : 1), 1, 7);
        // From 3 days, Down selects id 47 for 4 days. Up at 1 day and Down at 7 change nothing,
        // which spares a rebuild, but the key still counts as handled.
        if (days != current && periodBar()) {
            periodBar()->setCurrentId(days + 43);
            onBarSelect(periodBar()->indexOfId(days + 43), days + 43);
        }
        return true;
    }
    default:
        return stepStockKey(key);
    }
}

} // namespace panel
} // namespace canvas
