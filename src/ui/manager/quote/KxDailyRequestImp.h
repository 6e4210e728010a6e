#pragma once

#include <mutex>

#include "ui/manager/quote/IBaseDailyRequest.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

// The root of a day-bar request tree: one leaf per sub-request, the leaves'
// fields joined into rows (one per stock, one value per field). Reports the
// whole table once every leaf is complete and afterwards each real-time
// increment; increments before that are dropped.
class KxDailyRequestImp : public IBaseDailyRequest
{
public:
    KxDailyRequestImp(int id, IDailyReceiver *parent, KxQuoterBridge *bridge, const DailyRequestParam &param);
    ~KxDailyRequestImp() override;

    void onDailyData(int index, int backType, const DailyRows &rows) override;
    void pull(DailyColumn *out) override;
    void collect(DailyRows *out) override;
    void start(DailyRows *out, bool *complete) override;
    void stop() override;

    const DailyRequestParam &param() const { return m_param; }

private:
    DailyRequestParam m_param;
    std::recursive_mutex m_collectMutex;
};

// Joins columns ascending by code into rows: the union of their codes, each
// row with one value per column, invalid where a column lacks the code.
DailyRows joinDailyColumns(const std::vector<DailyColumn> &columns);

} // namespace manager
} // namespace ui
