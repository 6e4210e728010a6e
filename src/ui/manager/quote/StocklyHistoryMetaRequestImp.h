#pragma once

#include "data/RequestParam.h"
#include "ui/manager/quote/INonleafStocklyRequest.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

// One sub-parameter of a history meta: the missing ranges as leaves, and,
// when the range reaches the current trading day, one more leaf that
// follows the matching real-time meta, so today's point of the history
// series moves with the market.
class StocklyHistoryMetaRequestImp : public INonleafStocklyRequest
{
public:
    StocklyHistoryMetaRequestImp(INonleafStocklyRequest *parent, int index, KxQuoterBridge *bridge,
                                 const StocklySubParam &subParam, int start, int end);

    void buildChildren() override;
    void pull(StocklySeries &out) override;
    void collect(StocklySeries &out) override;

    client2::data::RequestParam rangeParam() const;
    // The real-time leaf, null when the range does not reach today or the
    // meta has no real-time pair.
    AtomStocklyRequestImp *realTimeLeaf() const { return m_rtAtom; }

private:
    bool isIndex() const;
    // A real-time series' last point as today's history point: stamped with
    // the start of its day, its value converted by the meta-id table.
    void toHistoryPoint(StocklySeries &series) const;

    StocklySubParam m_subParam;
    int m_start;
    int m_end;
    AtomStocklyRequestImp *m_rtAtom;
};

} // namespace manager
} // namespace ui
