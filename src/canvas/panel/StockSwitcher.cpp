/*
 * Carries a stock change through a quote page. setStock stores a stock the page's filter accepts
 * in the selection channel, then drops the old chart data before the page asks for new data; a
 * refused stock goes to the main panel. execCommand and moveStock find the stock to show, from a
 * command, the browse list or the page's stock list, and hand it to the page's own setStock. The
 * origin matters: every value but -2 clears the main panel's browse list on pages 100 to 199.
 */
#include "canvas/panel/StockSwitcher.h"

#include <algorithm>

#include "canvas/browse/BrowseList.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/MainChartRelay.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

namespace {

// The list's row as (market text, code); empty past the last row.
std::pair<std::string, std::string> rowStock(const browse::BrowseList &list, int row)
{
    if (row < 0 || row >= list.rowCount())
        return {};
    // The key holds the market as an id; the filter and setStock want its text, so it is converted
    // here and back again with marketId for selectAndShow.
    const grid::RowKey key = list.getRowKey(row);
    return {utils::marketName(key.first).toStdString(), key.second};
}

bool isGroup100(int pageId)
{
    // 102 - 2 = 100 belongs to the group, 202 - 2 = 200 does not.
    return pageId - pageId % 100 == 100;
}

} // namespace

StockSwitcher::StockSwitcher(BasePanel &page, MainChartRelay &mainChart)
    : m_page(page)
    , m_mainChart(mainChart)
{
}

bool StockSwitcher::setStock(int origin, const BasePanel::Stock &stock)
{
    GlobalPanel *panel = GlobalPanel::instance();
    // This comes before the filter, so a refused stock clears the browse list as well. moveStock
    // passes -2 to keep the list it is stepping through.
    if (origin != -2 && isGroup100(m_page.pageIdOfPanel()) && panel)
        panel->browseStocks().clear();
    // A page without a filter accepts nothing, and each stock goes on to the main panel.
    if (!m_page.codeFilter()
        || !m_page.codeFilter()(QString::fromStdString(stock.first), QString::fromStdString(stock.second))) {
        if (panel)
            panel->execCommand(-100, stock.first, stock.second);
        return false;
    }
    // When the selection returns false, the chart, the flag and the requests stay untouched.
    if (!manager::StockSelection::getInstance().setStock(m_page.stockChannel(), stock.first, stock.second))
        return false;
    if (m_page.pageIdOfPanel() == 203 || m_page.pageIdOfPanel() == 102)
        manager::DataManager::getInstance().setDayList(m_page.pageIdOfPanel(), {});
    auto pane = m_page.mainPane();
    const bool intraday = pane && pane->getViewRange() && pane->getViewRange()->isIntraday();
    // The drawer is kept only for an intraday range on a page other than these four; a missing
    // pane or range counts as not intraday.
    if (!intraday || m_page.pageIdOfPanel() == 202 || m_page.pageIdOfPanel() == 101
        || m_page.pageIdOfPanel() == 203 || m_page.pageIdOfPanel() == 102)
        m_mainChart.resetDrawer();
    if (m_page.chartView())
        m_page.chartView()->clearData();
    m_page.setFlag(1, true);
    m_page.refreshStock();
    m_page.refreshRequests();
    m_page.setVisible(m_page.isVisible());
    m_page.repaint();
    return true;
}

bool StockSwitcher::execCommand(int command, const std::string &market, const std::string &code)
{
    const auto accepts = [this](const std::string &m, const std::string &c) {
        return m_page.codeFilter()
            && m_page.codeFilter()(QString::fromStdString(m), QString::fromStdString(c));
    };
    // The code is tried as a stock first, whatever the command number is.
    if (accepts(market, code)) {
        m_page.setStock(0, {market, code});
        if (m_page.stockList()) {
            m_page.stockList()->setFlag(0x200000, false);
            m_page.stockList()->selectAndShow({utils::marketId(QString::fromStdString(market)), code}, true);
        }
        return true;
    }
    // Here code names a sector: the visible list switches to it and its first row becomes the
    // pick. An empty list yields an empty pair, for which the main panel is not called.
    if (command == 10 && m_page.stockList() && m_page.stockList()->isVisible()) {
        m_page.stockList()->setSector(code);
        m_page.stockList()->setGeometry(m_page.stockList()->geometry());
        m_page.stockList()->refreshRequests();
        const BasePanel::Stock first = rowStock(*m_page.stockList(), 0);
        if (accepts(first.first, first.second)) {
            m_page.stockList()->activate();
            m_page.stockList()->update();
            m_page.setStock(0, first);
        } else if (!first.second.empty()) {
            const bool index = utils::isIndexCode(QString::fromStdString(first.first),
                                                  QString::fromStdString(first.second));
            // Command 10 becomes -110 for a stock and -1110 for an index.
            if (GlobalPanel *panel = GlobalPanel::instance())
                panel->execCommand(-command - 1000 * (index ? 1 : 0) - 100, first.first, first.second);
        }
        return true;
    }
    // The qualified name bypasses virtual dispatch, so a page whose own execCommand leads here is
    // not entered again.
    return m_page.PanelCanvas::execCommand(command, market, code);
}

void StockSwitcher::moveStock(int delta)
{
    GlobalPanel *panel = GlobalPanel::instance();
    if (panel && !panel->browseStocks().empty() && isGroup100(m_page.pageIdOfPanel())) {
        auto current = manager::StockSelection::getInstance().stock(m_page.stockChannel());
        if (!current)
            return;
        // A copy, so the position and the neighbour do not depend on changes to the panel's list.
        const GlobalPanel::StockList stocks = panel->browseStocks();
        const auto it
            = std::find(stocks.begin(), stocks.end(), BasePanel::Stock(current->market(), current->code()));
        if (it == stocks.end())
            return;
        // No wrapping: with five stocks, a step of 1 from position 4 gives 5 and nothing happens.
        // A neighbour the filter refuses is not skipped either; the stock stays.
        const long at = (it - stocks.begin()) + delta;
        if (at < 0 || at >= long(stocks.size()))
            return;
        const BasePanel::Stock next = stocks[at];
        if (m_page.codeFilter()
            && m_page.codeFilter()(QString::fromStdString(next.first), QString::fromStdString(next.second)))
            m_page.setStock(-2, next);
        return;
    }
    if (m_page.stockList())
        m_page.stockList()->moveSelection(delta);
}

} // namespace panel
} // namespace canvas
