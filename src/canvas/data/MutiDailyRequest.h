#pragma once

#include <memory>
#include <vector>

#include "canvas/data/DailyRequest.h"

namespace canvas {
namespace data {

// Several day-bar requests side by side, one per index, keeping the latest
// answer of each. Issuing, withdrawing, stock and date changes reach every
// sub-request; answers come back through this request's receiver side.
class MutiDailyRequest : public DailyRequest
{
    Q_OBJECT

public:
    explicit MutiDailyRequest(std::weak_ptr<command::INotify> owner);
    ~MutiDailyRequest() override;

    // The sub-request of index n, made when n is past the end (callers ask
    // for 0, 1, 2 ... in order).
    DailyRequest &requestAt(int n);
    // The index of the sub-request carrying the id, or -1.
    int subRequestIndex(int id) const;
    int count() const { return static_cast<int>(m_requests.size()); }
    const std::vector<ui::manager::DailyRows> &storedRows() const { return m_rows; }

    void unrequest() override;
    void request() override;
    // Drops what was stored; the sub-requests stay as they are.
    void cancel() override;
    bool isValid() const override;
    bool updateStock() override;
    bool setDateKey(int key) override;
    // The sub-requests resolve their own dates.
    bool updateDates() override;
    void setDateOffset(int n) override;
    std::shared_ptr<command::IRequest> clone() const override;
    bool isRequestId(int id) const override;

    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override;

protected:
    // Told of every answer after it was stored and passed on.
    virtual void onRows(const ui::manager::DailyRows &rows);

    std::vector<std::shared_ptr<DailyRequest>> m_requests;
    std::vector<ui::manager::DailyRows> m_rows;
};

} // namespace data
} // namespace canvas
