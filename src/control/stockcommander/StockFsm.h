#pragma once

#include "control/stockcommander/IStockHandler.h"
#include "control/stockcommander/StockTypes.h"

namespace client2 {
namespace control {
namespace stockcommander {

// The table-driven connection machine of the trading commander. No lock of
// its own: the commander drives it from its own thread only.
class StockFsm
{
public:
    StockFsm() = default;

    // Without a handler, fire changes nothing.
    void setHandler(IStockHandler *handler) { m_handler = handler; }
    bool hasHandler() const { return m_handler != nullptr; }
    // Back to STOCK_INIT without calling the handler.
    void reset() { m_state = STOCK_INIT; }
    StockStates getState() const { return m_state; }
    void fire(StockEvent event);

private:
    // Lets tests place the machine in states that no transition leads to.
    friend class StockFsmTestAccess;

    StockStates m_state = STOCK_INIT;
    IStockHandler *m_handler = nullptr;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
