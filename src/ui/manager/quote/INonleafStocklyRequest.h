#pragma once

#include "data/RequestParam.h"
#include "ui/manager/quote/IBaseStocklyRequest.h"

namespace ui {
namespace manager {

class AtomStocklyRequestImp;

// A node with children: complete once all of them are.
class INonleafStocklyRequest : public IBaseStocklyRequest
{
public:
    using IBaseStocklyRequest::IBaseStocklyRequest;

    virtual void buildChildren() = 0;

    void start(StocklySeries *out, bool *completeOut, IQuoterStocklyAlignment *alignment) override;
    void stop() override;
    void onChildComplete(int index) override;

protected:
    // A new leaf at index, owned by this node.
    AtomStocklyRequestImp *addLeaf(int index, const client2::data::RequestSubParam &param);
    // One leaf per range the store lacks of range, from index 0.
    void addMissingLeaves(const client2::data::RequestParam &range, bool subscribe);
};

} // namespace manager
} // namespace ui
