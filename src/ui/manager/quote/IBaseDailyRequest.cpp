/*
 * Owns a day-bar node's children and derives their joint completion.
 */
#include "ui/manager/quote/IBaseDailyRequest.h"

namespace ui {
namespace manager {

IBaseDailyRequest::IBaseDailyRequest(int index, IDailyReceiver *parent, KxQuoterBridge *bridge)
    : m_complete(false)
    , m_index(index)
    , m_parent(parent)
    , m_bridge(bridge)
{
}

IBaseDailyRequest::~IBaseDailyRequest()
{
    // All children are stopped before the first is destroyed.
    for (auto &child : m_children)
        child.second->stop();
    m_children.clear();
}

bool IBaseDailyRequest::allChildrenComplete() const
{
    for (const auto &child : m_children) {
        if (!child.second->isComplete())
            return false;
    }
    // A node without children counts as complete; m_complete is not changed here.
    return true;
}

} // namespace manager
} // namespace ui
