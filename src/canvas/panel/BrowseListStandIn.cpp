/*
 * Keeps a flat list of stocks with one selected row and a scroll offset, and paints the rows that
 * fit as text. Both ways of loading replace the rows, clear the selection to -1, scroll to the top
 * and announce a sector name. Presses and relative moves end in the same private method, which
 * checks the row and emits the selection signal, while selecting by stock moves the highlight
 * without that signal. Painting and hit testing both count from the scroll offset in steps of one
 * row height, so they must change together.
 */
#include "canvas/panel/BrowseListStandIn.h"

#include <algorithm>

#include <QPainter>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

BrowseListStandIn::BrowseListStandIn()
{
    setFontId(18);
}

BrowseListStandIn::~BrowseListStandIn() = default;

void BrowseListStandIn::setSector(const std::string &code)
{
    m_sector = code;
    const std::vector<manager::StockPair> stocks = manager::SectorManager::getInstance().stockList(code);
    m_stocks.assign(stocks.begin(), stocks.end());
    m_selected = -1;
    m_top = 0;
    onRowsChanged();
}

void BrowseListStandIn::loadStocks(const std::vector<Stock> &stocks)
{
    m_stocks = stocks;
    m_selected = -1;
    m_top = 0;
    onRowsChanged();
}

void BrowseListStandIn::onRowsChanged()
{
    QString name = QString::fromStdString(manager::SectorManager::getInstance().sectorName(m_sector));
    if (name.isEmpty())
        name = QString::fromUtf8("板块");
    emit sigSectorNameChange(name);
}

BrowseListStandIn::Stock BrowseListStandIn::rowStock(int row) const
{
    // A row out of range, such as the -1 of an empty selection, gives a pair of empty strings.
    return row >= 0 && row < int(m_stocks.size()) ? m_stocks[row] : Stock();
}

int BrowseListStandIn::rowHeight() const
{
    return 20;
}

bool BrowseListStandIn::selectAndShow(const Stock &stock)
{
    const auto it = std::find(m_stocks.begin(), m_stocks.end(), stock);
    if (it == m_stocks.end())
        return false;
    m_selected = int(it - m_stocks.begin());
    // At least one row is assumed, so the test below still works for an area under 20 high.
    const int visible = std::max(1, geometry().height() / rowHeight());
    // A row already in view leaves the scroll alone. Otherwise it lands mid-page: with 10 rows
    // visible, row 30 gives m_top 25, and row 3 gives 3 - 5, held at 0.
    if (m_selected < m_top || m_selected >= m_top + visible)
        m_top = std::max(0, m_selected - visible / 2);
    update();
    return true;
}

void BrowseListStandIn::select(int row)
{
    if (row < 0 || row >= int(m_stocks.size()))
        return;
    m_selected = row;
    const Stock &stock = m_stocks[row];
    emit sigSelectChange(row, {utils::marketId(QString::fromStdString(stock.first)), stock.second});
    update();
}

void BrowseListStandIn::moveSelection(int delta)
{
    // std::clamp needs its low bound to be no greater than its high one, which would be -1 for an
    // empty list.
    if (m_stocks.empty())
        return;
    // With nothing selected, a delta of 1 gives -1 + 1, row 0, and negative deltas are held at row
    // 0 too. At either end the same row is selected and announced again.
    select(std::clamp(m_selected + delta, 0, int(m_stocks.size()) - 1));
}

bool BrowseListStandIn::leftPress(Qt::MouseButtons, const QPoint &pos)
{
    if (!geometry().contains(pos))
        return false;
    // A press 45 below the top edge is 45 / 20, the third row on screen. One below the last stock
    // is ignored by select(), yet still counts as handled.
    select(m_top + (pos.y() - geometry().top()) / rowHeight());
    return true;
}

void BrowseListStandIn::drawContent()
{
    QPixmap *device = paintDevice();
    if (!device)
        return;
    QPainter painter(device);
    const QRect rect = geometry();
    painter.fillRect(rect, QColor(16, 16, 24));
    manager::DataManager &data = manager::DataManager::getInstance();
    int y = rect.top();
    // A row is drawn when it fits whole, so none is cut at the lower edge.
    for (int row = m_top; row < int(m_stocks.size()) && y + rowHeight() <= rect.bottom(); ++row) {
        const QRect line(rect.left() + 4, y, rect.width() - 8, rowHeight());
        if (row == m_selected)
            painter.fillRect(line, QColor(40, 40, 90));
        painter.setPen(QColor(220, 220, 220));
        const Stock &stock = m_stocks[row];
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(stock.second) + "  "
                             + data.stockName(stock.first, stock.second));
        y += rowHeight();
    }
}

} // namespace panel
} // namespace canvas
