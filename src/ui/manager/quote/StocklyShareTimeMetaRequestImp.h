#pragma once

#include "data/RequestParam.h"
#include "ui/manager/quote/INonleafStocklyRequest.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

// One sub-parameter of a real-time meta: a leaf per range the store lacks;
// its series is read from the store, its newest point from the first leaf
// that has one.
class StocklyShareTimeMetaRequestImp : public INonleafStocklyRequest
{
public:
    StocklyShareTimeMetaRequestImp(INonleafStocklyRequest *parent, int index, KxQuoterBridge *bridge,
                                   const StocklySubParam &subParam, int start, int end);

    void buildChildren() override;
    void pull(StocklySeries &out) override;
    void collect(StocklySeries &out) override;

    // The whole range of the sub-parameter.
    client2::data::RequestParam rangeParam() const;

private:
    StocklySubParam m_subParam;
    int m_start;
    int m_end;
};

} // namespace manager
} // namespace ui
