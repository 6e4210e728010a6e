/*
 * Reloads the rows only when the stocks or their order differ from the last call, then marks a
 * visible list for layout and repainting.
 */
#include "canvas/browse/PowerStockList.h"

namespace canvas {
namespace browse {

PowerStockList::PowerStockList() = default;

PowerStockList::~PowerStockList() = default;

void PowerStockList::setStocks(const StockPairs &stocks)
{
    if (stocks == m_shownStocks)
        return;
    deactivate();
    clear();
    loadStocks(stocks, false, true, -1);
    m_shownStocks = stocks;
    if (isVisible()) {
        setLayoutDirty(true);
        setFlag(FlagDirty, true);
    }
}

} // namespace browse
} // namespace canvas
