/*
 * Holds the state that intraday request nodes share: the completion flag, the place under the
 * parent and the owned children. A round notice climbs with the node's own index put in place of
 * the child's, so a parent sees which direct child reported.
 */
#include "ui/manager/quote/IBaseStocklyRequest.h"

#include "ui/manager/quote/INonleafStocklyRequest.h"

namespace ui {
namespace manager {

IBaseStocklyRequest::IBaseStocklyRequest(INonleafStocklyRequest *parent, int index, KxQuoterBridge *bridge)
    : m_complete(false)
    , m_parent(parent)
    , m_index(index)
    , m_bridge(bridge)
{
}

IBaseStocklyRequest::~IBaseStocklyRequest()
{
    for (auto &child : m_children)
        child.second->stop();
    m_children.clear();
}

void IBaseStocklyRequest::complete()
{
    m_complete = true;
}

void IBaseStocklyRequest::notifyRound(int, int round)
{
    if (m_parent)
        m_parent->notifyRound(m_index, round);
}

bool IBaseStocklyRequest::allChildrenComplete() const
{
    // A node without children counts as complete.
    for (const auto &child : m_children) {
        if (!child.second->isComplete())
            return false;
    }
    return true;
}

} // namespace manager
} // namespace ui
