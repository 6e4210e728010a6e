#pragma once

#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

class IQuoterStocklyAlignment;

// A node of an intraday request tree: the root aligns its children's
// series, the middle nodes stand for one sub-parameter each, the leaves
// fetch one missing range (or today's real-time point) each.
class IStocklyRequest
{
public:
    virtual ~IStocklyRequest() = default;
    // Reads the node's series from the store.
    virtual void pull(StocklySeries &out) = 0;
    virtual bool isComplete() const = 0;
    // Builds the children and asks for what the store lacks; completeOut
    // tells whether the node is complete already; out, when given, gets the
    // node's series.
    virtual void start(StocklySeries *out, bool *completeOut, IQuoterStocklyAlignment *alignment) = 0;
    // Closes the node's server requests.
    virtual void stop() = 0;
    // The newest real-time point, taken (a second collect gives nothing new).
    virtual void collect(StocklySeries &out) = 0;
    // A real-time round has ended for the child at index.
    virtual void notifyRound(int index, int round) = 0;
    virtual void onChildComplete(int index) = 0;
    virtual void complete() = 0;
};

} // namespace manager
} // namespace ui
