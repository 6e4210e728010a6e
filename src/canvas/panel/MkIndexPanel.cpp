/*
 * Drives a quote page whose time axis is built from the daily records of one stock, with 240
 * minute stamps for each day shown. layout() gives the page's stock channel a default stock, wires
 * the children and registers a single daily request. Answers arrive in onStocklyNotify(), which
 * turns them into factor records, then trade days, then the shown day list and finally minute
 * stamps. Those steps must keep their order, since each reads what the one before stored. The
 * results sit in the shared axis and data managers under the page id.
 */
#include "canvas/panel/MkIndexPanel.h"

#include <QTimer>
#include <QTime>

#include "canvas/arithmetic/EmsPre.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/panel/QuotePageRules.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/TradingTime.h"

namespace canvas {
namespace panel {

namespace {

constexpr int kDayRecords = 10002;
// Factor, close, turnover, adjusted close: the first two are what the time
// axis reads as the ex-rights factor and the price.
constexpr int kFields[] = {9, 2, 7, 6};

double number(const QVariant &value)
{
    return value.toDouble();
}

} // namespace

MkIndexPanel::MkIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : BasePanel(pageId, std::move(definition), stockChannel)
{
    setCodeFilter(&isKnownNonIndexCode);
}

MkIndexPanel::~MkIndexPanel() = default;

// Stamp d * 240 + k is minute k of the d-th oldest day. With two days, the older fills 0 to 239
// and the newer 240 to 479. The offsets passed on run from 900 seconds at k = 0 to 15240 at k =
// 239; an empty day list gives no stamps.
std::vector<int> MkIndexPanel::minuteStamps(const std::vector<int> &days)
{
    std::vector<int> stamps;
    stamps.reserve(days.size() * 240);
    // The day list holds the newest day first; the axis counts its bars
    // from the oldest day on, in time order.
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        const int start = utils::dayStartSeconds(*day);
        for (int k = 0; k < 240; ++k) {
            const QTime clock = utils::tradeOffsetToTime((k + 15) * 60);
            stamps.push_back(start + clock.msecsSinceStartOfDay() / 1000);
        }
    }
    return stamps;
}

std::shared_ptr<browse::BrowseList> MkIndexPanel::createBrowseList()
{
    auto list = BasePanel::createBrowseList();
    list->setSector(pageIdOfPanel() < 200 ? "S_HS_A" : "S_HS_S");
    return list;
}

std::shared_ptr<index::BaseBar> MkIndexPanel::createPeriodBar()
{
    return std::make_shared<index::PeriodSelection>(3);
}

// Also reached through MainChartRelay::restorePeriod(), so restoring a stored period writes the
// value back and emits the signal just as a click does.
void MkIndexPanel::onBarSelect(int, int id)
{
    userPage().setMenuValue(61, id);
    emit sigMenuSelect(id, true);
}

void MkIndexPanel::layout()
{
    givePageToChildren();
    manager::StockSelection &selection = manager::StockSelection::getInstance();
    if (pageIdOfPanel() / 100 == 2)
        selection.setStockIfUnset(stockChannel(), "SH", "000001");
    else
        selection.setStockIfUnset(stockChannel(), "SH", "600000");
    manager::UserPage &record = userPage();
    record.setMenuValue(4, 0);
    BasePanel::layout();
    buildChildren();
    if (stockList())
        connect(stockList().get(), &browse::BrowseList::sigSelectChange, this, &BasePanel::slotSelectChange,
                Qt::UniqueConnection);
    connect(periodBar().get(), &index::BaseBar::sigSelect, this, &BasePanel::slotSelect,
            Qt::UniqueConnection);
    refreshStock();
    pageChanged();
    record.setDefaultValue("menu_id_11", "12");
    record.setDefaultValue("menu_id_65", "61");
    restorePeriod(record.menuValue(61));
    auto pane = mainPane();
    auto chart = mainChart();
    if (pane)
        pane->getViewRange()->crossHair = record.menuValue(0) != 0;
    relayMainChart(true);
    if (pane && chart) {
        pane->getViewRange()->setMinuteBarMode();
        chart->setRange(0, 240, 60, 240);
        chart->zoomToCount(100);
        if (pane->timeBar())
            pane->timeBar()->setFlag(0x20000, true);
    }

    // A repeated layout() keeps the first request. shared_from_this() needs the panel to be owned
    // by a shared_ptr already, which rules out doing this in the constructor. The request is
    // handed weak pointers, so these add no owner to the panel.
    if (!m_request) {
        const auto self = std::static_pointer_cast<MkIndexPanel>(shared_from_this());
        m_request = std::make_shared<data::StocklyRequest>(std::weak_ptr<command::INotify>(self), true);
        m_request->setNotify(std::weak_ptr<command::IStocklyNotify>(self));
        m_request->setTimeRange(2, 3);
        const auto stock = selection.stock(stockChannel());
        for (int field : kFields)
            m_request->addSubRequest(kDayRecords, field, false, stock);
        addRequest(m_request);
    }
}

void MkIndexPanel::onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                                   const ui::manager::StocklySeries &, bool force)
{
    const int rows = int(merged.times.size());
    // The four fields may come in separate answers of the same length.
    int filled = 0;
    for (const auto &column : merged.columns)
        filled += column.empty() ? 0 : 1;
    // Both counts are compared because rows alone would hide a late column: 250 rows with one
    // column filled, then 250 rows with all four, must rebuild. Values that change while both
    // counts stay equal are picked up only with force.
    if (!force && rows == m_lastCount && filled == m_lastFilled)
        return;
    // Answers to other requests leave here before the stored counts change, so they cannot make a
    // later answer of this page look already handled.
    bool ours = false;
    for (const auto &request : requests()) {
        auto stockly = std::dynamic_pointer_cast<data::StocklyRequest>(request);
        ours = ours || (stockly && stockly->requestId() == id);
    }
    if (!ours)
        return;
    m_lastCount = rows;
    m_lastFilled = filled;
    ++m_rebuilds;

    const int key = pageIdOfPanel();
    arithmetic::EmsPre smooth;
    smooth.setPeriod(86400);
    smooth.setParams({1, 250}, 1);
    std::vector<manager::FactorRecord> records;
    records.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        manager::FactorRecord record;
        record.time = merged.times[i];
        // A column that is missing or too short yields 0.0, so each record has four values in the
        // order of kFields.
        for (std::size_t f = 0; f < std::size(kFields); ++f)
            record.values.push_back(f < merged.columns.size() && i < int(merged.columns[f].size())
                                        ? number(merged.columns[f][i])
                                        : 0.0);
        // Smoothing replaces the last value, so the adjusted close must stay last in kFields. The
        // smoother starts anew on each rebuild and is fed the rows in ascending order.
        record.values.back() = smooth.step(i, record.values.back()) * 1.0;
        records.push_back(std::move(record));
    }
    manager::TimeAxisManager &axis = manager::TimeAxisManager::getInstance();
    bool changed = axis.setFactors(key, records);

    manager::DataManager &data = manager::DataManager::getInstance();
    std::vector<int> rowDays;
    for (int t : axis.factorTimes(key))
        rowDays.push_back(utils::dayStartSeconds(t));
    data.setTradeDays(key, rowDays);
    const std::vector<int> days = data.tradeDays(key);
    if (!days.empty() && data.setCurrentDate(key, days.back()))
        changed = true;
    if (!data.setTradeDays(key, days))
        changed = true;
    data.rebuildDayList(key, 0x100000);
    const std::vector<int> shown = data.dayList(key);
    if (axis.setDays(key, minuteStamps(shown)))
        changed = true;
    // Needs the old and the new list side by side, hence before setDayList() replaces the old one.
    notifyData(dayList(), shown);
    setDayList(shown);
    // A hidden page has its axis and day list updated all the same, but asks for no refresh or
    // repaint here.
    if (isVisible()) {
        refreshRequests();
        if (changed) {
            if (auto chart = mainChart())
                chart->notifyTradeListChange();
        }
        update();
        setPendingActivation(true);
        // Runs from the event loop after this handler has returned; Qt drops the call if the panel
        // is destroyed first.
        QTimer::singleShot(1, this, &BasePanel::slotRequest);
    }
}

bool MkIndexPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                            const QPoint &cursorPos, bool autoRepeat)
{
    if (BasePanel::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat))
        return true;
    // The stock is stepped only if the base class left the key unused and the cursor is in the
    // main pane.
    return keyInMainPane(cursorPos) && stepStockKey(key);
}

} // namespace panel
} // namespace canvas
