/*
 * Builds a node's children, starts them and derives the node's completion from theirs. start does
 * so at once for data already in the store, onChildComplete does it later as children finish, and
 * each finished node reports to its parent.
 */
#include "ui/manager/quote/INonleafStocklyRequest.h"

#include <vector>

#include "ui/manager/quote/AtomStocklyRequestImp.h"
#include "ui/manager/quote/KxQuoterBridge.h"

namespace ui {
namespace manager {

void INonleafStocklyRequest::start(StocklySeries *out, bool *completeOut, IQuoterStocklyAlignment *alignment)
{
    buildChildren();
    // Stays true when buildChildren adds nothing, so a node with no missing range is complete at
    // once.
    bool complete = true;
    for (auto &child : m_children) {
        bool childComplete = false;
        child.second->start(nullptr, &childComplete, alignment);
        complete = complete && childComplete;
    }
    m_complete = complete;
    if (completeOut)
        *completeOut = complete;
    if (out)
        pull(*out);
}

AtomStocklyRequestImp *INonleafStocklyRequest::addLeaf(int index, const client2::data::RequestSubParam &param)
{
    AtomStocklyRequestImp *leaf = new AtomStocklyRequestImp(this, index, m_bridge, param);
    m_children[index].reset(leaf);
    return leaf;
}

void INonleafStocklyRequest::addMissingLeaves(const client2::data::RequestParam &range, bool subscribe)
{
    if (!m_bridge)
        return;
    const std::vector<client2::data::RequestParam> missing = m_bridge->genRequestParam(range);
    for (std::size_t i = 0; i < missing.size(); ++i)
        addLeaf(static_cast<int>(i), client2::data::RequestSubParam(missing[i], subscribe));
}

void INonleafStocklyRequest::stop()
{
    for (auto &child : m_children)
        child.second->stop();
}

void INonleafStocklyRequest::onChildComplete(int index)
{
    if (m_complete || !m_children.count(index))
        return;
    if (!allChildrenComplete())
        return;
    // Set before the parent is told, because the parent's allChildrenComplete reads it; it also
    // makes later child reports return at the first check.
    m_complete = true;
    if (m_parent)
        m_parent->onChildComplete(m_index);
    complete();
}

} // namespace manager
} // namespace ui
