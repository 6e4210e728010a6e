#include "canvas/panel/MainChartRelay.h"

#include <algorithm>
#include <string>

#include "canvas/index/BaseBar.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

MainChartRelay::MainChartRelay(BasePanel &page)
    : m_page(page)
{
}

void MainChartRelay::scaleToPeriod()
{
    // The seconds page's scale: the window spans id seconds per minute shown.
    auto pane = m_page.mainPane();
    auto chart = m_page.mainChart();
    if (!pane || !chart || !m_page.periodBar())
        return;
    const int id = m_page.periodBar()->currentId();
    const index::ViewRangePtr range = pane->getViewRange();
    const int first = range->getLower();
    const int last = range->getUpper();
    const double span = (last - first) / 60.0 * id;
    const int a = std::clamp(chart->getFirst(), first, last);
    const int b = std::clamp(chart->getLast(), first, last);
    // The window ends at the first bar shown, but never reaches before the
    // session's start: there the axis would read the open for every label.
    int from = static_cast<int>(a - span);
    int to = a;
    if (from < first) {
        from = first;
        to = std::min(static_cast<int>(first + span), last);
    }
    chart->setRange(from, to, id, std::max(a, b));
    m_page.userPage().setValue("scale", std::to_string(id));
    m_page.recalc();
    range->notifyOwner();
}

void MainChartRelay::restorePeriod(int storedId)
{
    const auto bar = m_page.periodBar();
    if (!bar)
        return;
    bar->setCurrentId(storedId);
    bar->ensureCurrentId();
    m_page.onBarSelect(bar->indexOfId(bar->currentId()), bar->currentId());
}

void MainChartRelay::relay(bool withDrawer)
{
    // A window moved by new data (or a zoom) repaints the chart window, its
    // time bar included; without an owner the time bar kept the dates of
    // the window it was first painted with.
    if (auto pane = m_page.mainPane())
        pane->getViewRange()->setOwner(pane);
    auto chart = m_page.mainChart();
    if (!chart)
        return;
    QObject::connect(chart.get(), &index::IndexCanvas::sigMainProcess, &m_page, &BasePanel::slotMainProcess,
                     Qt::UniqueConnection);
    if (!withDrawer)
        return;
    QObject::connect(chart.get(), &index::IndexCanvas::sigRefDrawer, &m_page, &BasePanel::sigRefDrawer,
                     Qt::UniqueConnection);
    QObject::connect(chart.get(), &index::IndexCanvas::sigDateChange, &m_page, &BasePanel::sigDateChange,
                     Qt::UniqueConnection);
    QObject::connect(chart.get(), &index::IndexCanvas::sigTradeListChange, &m_page,
                     &BasePanel::sigTradeListChange, Qt::UniqueConnection);
    // The chart window announces the main pane's new trade lists too.
    if (auto pane = m_page.mainPane())
        QObject::connect(pane.get(), &index::IndexMain::sigTradeListChange, &m_page,
                         &BasePanel::sigTradeListChange, Qt::UniqueConnection);
    chart->notifyRefDrawer();
}

void MainChartRelay::resetDrawer()
{
    if (auto chart = m_page.mainChart()) {
        if (auto drawer = chart->getDrawer())
            drawer->resetCache();
    }
}

} // namespace panel
} // namespace canvas
