#pragma once

#include "canvas/browse/BrowseList.h"

namespace canvas {
namespace browse {

// A browse list that ignores a stock list equal to the one it shows, so a
// panel that hands it the same list on every update issues no request.
class PowerStockList : public BrowseList
{
    Q_OBJECT

public:
    PowerStockList();
    ~PowerStockList() override;

    virtual void setStocks(const StockPairs &stocks);

private:
    StockPairs m_shownStocks;
};

} // namespace browse
} // namespace canvas
