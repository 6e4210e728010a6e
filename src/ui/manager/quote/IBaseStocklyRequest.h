#pragma once

#include <map>
#include <memory>

#include "ui/manager/quote/IStocklyRequest.h"

namespace ui {
namespace manager {

class INonleafStocklyRequest;
class KxQuoterBridge;

// What every intraday node holds. The root has no parent and the request id
// as its index; every other node sits at its index under its parent.
class IBaseStocklyRequest : public IStocklyRequest
{
public:
    IBaseStocklyRequest(INonleafStocklyRequest *parent, int index, KxQuoterBridge *bridge);
    // Stops every child, then destroys it.
    ~IBaseStocklyRequest() override;

    bool isComplete() const override { return m_complete; }
    void complete() override;
    void notifyRound(int index, int round) override;

    int index() const { return m_index; }
    std::size_t childCount() const { return m_children.size(); }

protected:
    bool allChildrenComplete() const;

    std::map<int, std::unique_ptr<IStocklyRequest>> m_children;
    bool m_complete;
    INonleafStocklyRequest *m_parent;
    int m_index;
    KxQuoterBridge *m_bridge;
};

} // namespace manager
} // namespace ui
