#pragma once

#include <cstddef>

#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"
#include "ui/manager/quote/RequestTreeTable.h"

namespace ui {
namespace manager {

class KxDailyRequestImp;
class KxQuoterBridge;
class RequestIdCounter;

// Numbers day-bar requests, builds and starts their request trees, and
// passes each tree's answers to the receiver given with the request.
// GUI thread only.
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
    std::size_t parkedCount() const { return m_trees.parkedCount(); }

private:
    RequestIdCounter *m_idCounter;
    KxQuoterBridge *m_bridge;
    RequestTreeTable<KxDailyRequestImp, IDailyReceiver> m_trees;
};

} // namespace manager
} // namespace ui
