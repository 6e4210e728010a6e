#pragma once

#include <map>
#include <memory>

#include "ui/manager/quote/IDailyRequest.h"

namespace ui {
namespace manager {

class KxQuoterBridge;

// What every day-bar node holds. The root's index is the request id and its
// parent the day-bar data manager; a leaf's index is its sub-request's
// position and its parent the root.
class IBaseDailyRequest : public IDailyRequest
{
public:
    IBaseDailyRequest(int index, IDailyReceiver *parent, KxQuoterBridge *bridge);
    // Stops every child, then destroys it.
    ~IBaseDailyRequest() override;

    bool isComplete() const override { return m_complete; }
    int index() const { return m_index; }

protected:
    bool allChildrenComplete() const;

    bool m_complete;
    int m_index;
    IDailyReceiver *m_parent;
    KxQuoterBridge *m_bridge;
    std::map<int, std::unique_ptr<IDailyRequest>> m_children;
};

} // namespace manager
} // namespace ui
