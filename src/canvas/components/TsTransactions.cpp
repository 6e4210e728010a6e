/*
 * Shows a stock's trades as grid rows filtered by lots. layout creates the grid and two requests:
 * the day-bar answer sets the reference price in onSingleNotify, and the trade records reach
 * onStocklyNotify. There each readable record goes through m_tick first and through the lot filter
 * second, and setCell writes what passes. m_tick carries the price movement from one notification
 * to the next until clearData resets it.
 */
#include "canvas/components/TsTransactions.h"

#include <algorithm>

#include "canvas/data/MutiDailyRequest.h"
#include "canvas/data/StocklyEndRequest.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/popview/ParamItem.h"
#include "canvas/popview/ParamView.h"
#include "canvas/popview/PopView.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

using grid::GridCtrl;
using grid::RowKey;

namespace {

// An existing cell is reused, so a later trade with the same key overwrites it, and it is marked
// changed only if the text, colour or arrow differs.
void setCell(GridCtrl &grid, const RowKey &key, int column, const QString &text, int colorIndex,
             int trendMark)
{
    const gridItem::BaseItemPtr item = grid.getOrCreateCell(key, column, gridItem::CommonItemType);
    if (!item)
        return;
    // Each setter rewrites the item's changed mark: decide it from all.
    const bool changed
        = item->text() != text || item->colorIndex() != colorIndex || item->trendMark() != trendMark;
    item->setData(text);
    item->setColorIndex(colorIndex);
    item->setTrendMark(trendMark);
    item->markChanged(changed);
    item->setTextFlags(grid.getColumnTextFlags(column));
    grid.setCell(key, column, item);
}

// Accepts only a value that yields exactly one number; otherwise out is left untouched.
bool asDouble(const QVariant &value, double &out)
{
    std::vector<double> numbers;
    if (!utils::appendVariantNumbers(value, numbers) || numbers.size() != 1)
        return false;
    out = numbers.front();
    return true;
}

} // namespace

TsTransactions::TsTransactions(int channel)
    : BaseComponents(channel, "TsTransactions")
{
}

TsTransactions::~TsTransactions() = default;

void TsTransactions::layout()
{
    if (!m_grid)
        m_grid = createGrid();
    deactivate();
    // The request list is built once: a second layout adds nothing.
    if (!requests().empty())
        return;
    // shared_from_this() needs a shared_ptr that already owns this object, so layout() cannot be
    // called from the constructor.
    const auto self = std::static_pointer_cast<TsTransactions>(shared_from_this());
    const std::shared_ptr<data::GetCode> stock = manager::StockSelection::getInstance().stock(m_channel);
    const std::string market = stock ? stock->market() : std::string();
    auto prices = std::make_shared<data::MutiDailyRequest>(self);
    prices->requestAt(0).setParam(2, market, stock);
    prices->requestAt(0).addSubRequest(1, 1, 0, true);
    prices->requestAt(1).setParam(2, market, stock);
    prices->requestAt(1).addSubRequest(20001, 1, 0, false);
    prices->setNotify(self);
    addRequest(prices);

    auto trades = std::make_shared<data::StocklyEndRequest>(self, m_defaultEndCount, true);
    trades->setNotify(self);
    trades->setTimeRange(0, 0);
    for (const int field : {1, 2, 3})
        trades->addSubRequest(84, field, true, stock);
    addRequest(trades);
}

// The reset also drops the reference price, so prices are coloured against 0 until onSingleNotify
// delivers a new one.
void TsTransactions::clearData()
{
    BaseComponents::clearData();
    m_tick.reset();
    if (m_grid)
        m_grid->clear();
}

void TsTransactions::onSettingChanged()
{
    // Any count other than two is replaced by both defaults, so the minimum and maximum can be
    // read as elements 0 and 1.
    if (m_settings.size() != 2)
        m_settings = {kDefaultMinimum, kDefaultMaximum};
}

void TsTransactions::openSetting(int)
{
    if (!isVisible())
        return;
    loadSettings();
    const std::vector<popview::ParamItem> items {
        popview::ParamItem("成交>=", std::string(), m_settings[0], 0),
        popview::ParamItem("成交<=", std::string(), m_settings[1], 0)};
    popview::PopView *view = popview::createParamView(hostWidget(), items, m_name);
    if (!view)
        return;
    connect(view, &popview::PopView::sigParamChange, this, &Canvas::slotSettingChange);
    view->exec();
    delete view;
}

// rows only serves as a check that the answer holds something; the price is taken from sets. An
// empty answer keeps the earlier reference.
void TsTransactions::onSingleNotify(int, int, int, const ui::manager::DailyRows &rows,
                                    const std::vector<ui::manager::DailyRows> &sets)
{
    if (!rows.empty() && !rows.front().second.empty())
        m_tick.reference = firstVariantValue(sets);
}

void TsTransactions::onStocklyNotify(int, const ui::manager::StocklySeries &,
                                     const ui::manager::StocklySeries &received, bool isFull)
{
    if (!m_grid)
        return;
    // Read before any row is added, since new rows could push the last one out of view and a user
    // at the end would stop following.
    bool following = m_grid->isLastRowVisible();
    if (isFull) {
        m_grid->clear();
        following = true;
    }
    // Trades before the settings are loaded use the default filter.
    const double minimum = m_settings.size() == 2 ? m_settings[0] : kDefaultMinimum;
    const double maximum = m_settings.size() == 2 ? m_settings[1] : kDefaultMaximum;
    const int precision = manager::StockSelection::getInstance().currentPrecision();
    // Only records that every shown column holds.
    std::size_t count = 0;
    // The shortest list sets the limit: 5 times, 5 prices and 4 volumes give 4 records. With fewer
    // than two columns the count stays 0.
    if (received.columns.size() >= 2)
        count = std::min({received.times.size(), received.columns[0].size(), received.columns[1].size()});
    for (std::size_t i = 0; i < count; ++i) {
        double price = 0;
        double volume = 0;
        if (!asDouble(received.columns[0][i], price) || !asDouble(received.columns[1][i], volume))
            continue;
        const int time = received.times[i];
        // Comes before the filter so that hidden trades still drive the direction and the previous
        // price. With a minimum of 100, a trade of 50 lots gets no row but still counts for the
        // next arrow.
        m_tick.update(time, price, volume);
        if (m_tick.lots < minimum || m_tick.lots > maximum)
            continue;
        // The key is the time alone, so trades of the same second share a row and the last one to
        // pass the filter remains.
        const RowKey key(time, std::string());
        QString text;
        utils::formatClockTime(time, text);
        setCell(*m_grid, key, 0, text, 17, 0);
        utils::formatFixed(m_tick.price, text, precision);
        setCell(*m_grid, key, 1, text, m_tick.priceColor, m_tick.trendMark);
        utils::formatFixed(m_tick.lots, text, 0);
        setCell(*m_grid, key, 2, text, m_tick.volumeColor, 0);
    }
    m_grid->setLayoutDirty(true);
    if (following)
        m_grid->setFlag(GridCtrl::FlagFollowEnd, true);
    m_grid->setFlag(FlagDirty, true);
    // The host's redraw tick updates this component, which only repaints its
    // children: the grid itself must take the new rows and scroll to the end.
    if (m_grid->isVisible())
        m_grid->update();
}

} // namespace components
} // namespace canvas
