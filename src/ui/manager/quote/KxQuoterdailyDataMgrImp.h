#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

class KxDailyRequestImp;
class KxQuoterBridge;
class RequestIdCounter;

// Numbers day-bar requests, builds and starts their request trees, and
// passes each tree's answers to the receiver given with the request. A
// cancelled tree stops its server requests at once; it is deleted at the
// next cancellation made outside an answer, so no tree is deleted while
// its own answer is on the stack. GUI thread only.
class KxQuoterdailyDataMgrImp : public IDailyReceiver
{
public:
    KxQuoterdailyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge);
    // Deletes every tree, which cancels their server requests.
    ~KxQuoterdailyDataMgrImp() override;
    KxQuoterdailyDataMgrImp(const KxQuoterdailyDataMgrImp &) = delete;
    KxQuoterdailyDataMgrImp &operator=(const KxQuoterdailyDataMgrImp &) = delete;

    // The rows the store already holds. A request without codes is
    // registered but never started, so it never answers.
    DailyRows request(const DailyRequestParam &param, IDailyReceiver *receiver, int *id, bool *complete);
    // Whether a tree was found.
    bool cancelRequest(int id);

    void onDailyData(int id, int backType, const DailyRows &rows) override;

    // The live tree of an id, null when there is none.
    KxDailyRequestImp *tree(int id) const;
    std::size_t parkedCount() const { return m_parked.size(); }

private:
    std::map<int, IDailyReceiver *> m_receivers;
    std::map<int, std::unique_ptr<KxDailyRequestImp>> m_trees;
    RequestIdCounter *m_idCounter;
    KxQuoterBridge *m_bridge;
    // Cancelled trees waiting to be deleted.
    std::vector<std::unique_ptr<KxDailyRequestImp>> m_parked;
    // Depth of answers being passed on.
    int m_answering;
};

} // namespace manager
} // namespace ui
