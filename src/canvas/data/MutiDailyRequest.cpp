/*
 * Spreads one daily request over a list of sub-requests and gathers their answers by index.
 * m_requests and m_rows run in parallel, and requestAt is the place where both grow. Each
 * sub-request reports back to this object as its receiver; onDailyData finds the slot by request
 * id, stores or merges the rows, then tells the notify target, the onRows hook and the owner, in
 * that order. A change of stock or date withdraws what was issued but does not issue it again.
 */
#include "canvas/data/MutiDailyRequest.h"

#include <algorithm>

namespace canvas {
namespace data {

using ui::manager::DailyRows;

MutiDailyRequest::MutiDailyRequest(std::weak_ptr<command::INotify> owner)
    : DailyRequest(std::move(owner))
{
}

MutiDailyRequest::~MutiDailyRequest()
{
    // The sub-requests may outlive this one in a caller's hands: they must
    // not call back into it.
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        sub->setReceiver(nullptr);
}

DailyRequest &MutiDailyRequest::requestAt(int n)
{
    if (n < 0)
        n = 0;
    if (static_cast<std::size_t>(n) >= m_requests.size()) {
        auto sub = std::make_shared<DailyRequest>(m_owner);
        sub->setReceiver(this);
        // One new object fills all the slots added, so indices must be asked for in order: with
        // one slot held, requestAt(3) would put the same sub-request in slots 1, 2 and 3, and its
        // answers would be stored at 1 only.
        m_requests.resize(static_cast<std::size_t>(n) + 1, sub);
        m_rows.resize(static_cast<std::size_t>(n) + 1);
    }
    return *m_requests[static_cast<std::size_t>(n)];
}

int MutiDailyRequest::subRequestIndex(int id) const
{
    // Idle sub-requests carry -1, which is no answer's id.
    if (id < 0)
        return -1;
    for (std::size_t i = 0; i < m_requests.size(); ++i) {
        if (m_requests[i]->isRequestId(id))
            return static_cast<int>(i);
    }
    return -1;
}

void MutiDailyRequest::unrequest()
{
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        sub->unrequest();
}

void MutiDailyRequest::request()
{
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        sub->request();
}

void MutiDailyRequest::cancel()
{
    // The rows are emptied one by one so that m_rows keeps its length, which onDailyData needs to
    // index it.
    for (DailyRows &rows : m_rows)
        rows.clear();
}

bool MutiDailyRequest::isValid() const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [](const std::shared_ptr<DailyRequest> &sub) { return sub->isValid(); });
}

bool MutiDailyRequest::updateStock()
{
    bool changed = false;
    // The call stands left of || so that each sub-request is updated even after an earlier one
    // reported a change.
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        changed = sub->updateStock() || changed;
    if (changed) {
        unrequest();
        cancel();
    }
    return changed;
}

bool MutiDailyRequest::setDateKey(int key)
{
    bool changed = key != m_dateKey;
    m_dateKey = key;
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        changed = sub->setDateKey(key) || changed;
    if (changed) {
        unrequest();
        updateDates();
    }
    return changed;
}

bool MutiDailyRequest::updateDates()
{
    return false;
}

void MutiDailyRequest::setDateOffset(int n)
{
    DataRequest::setDateOffset(n);
    for (const std::shared_ptr<DailyRequest> &sub : m_requests)
        sub->setDateOffset(n);
}

std::shared_ptr<command::IRequest> MutiDailyRequest::clone() const
{
    auto copy = std::make_shared<MutiDailyRequest>(m_owner);
    // Asking for 0, 1, 2 in order gives the copy its own sub-request per index. The key is set
    // after they exist so that it reaches them; stored rows are not carried over.
    for (std::size_t i = 0; i < m_requests.size(); ++i)
        m_requests[i]->copyTo(copy->requestAt(static_cast<int>(i)));
    copy->setDateKey(m_dateKey);
    copy->setNotify(m_notify);
    return copy;
}

bool MutiDailyRequest::isRequestId(int id) const
{
    return subRequestIndex(id) >= 0;
}

void MutiDailyRequest::onDailyData(int id, int backType, const DailyRows &rows)
{
    // An id that no sub-request carries gives -1: nothing is stored, but the target and the owner
    // are still told.
    const int index = subRequestIndex(id);
    if (index >= 0) {
        DailyRows &stored = m_rows[static_cast<std::size_t>(index)];
        if (stored.empty() || backType == 0) {
            stored = rows;
        } else {
            // A merge only updates codes already stored, value by value.
            auto cursor = stored.begin();
            // Both sides must ascend by code, as the cursor only moves forward. With 2 and 5
            // stored and 3 and 5 arriving, 3 stops the cursor at 5 and is skipped, then 5 matches.
            for (const ui::manager::DailyRow &row : rows) {
                while (cursor != stored.end() && cursor->first < row.first)
                    ++cursor;
                if (cursor == stored.end())
                    break;
                if (cursor->first != row.first)
                    continue;
                std::vector<QVariant> &values = cursor->second;
                // Values past the stored row's end are not merged.
                const std::size_t n = std::min(values.size(), row.second.size());
                for (std::size_t i = 0; i < n; ++i) {
                    if (row.second[i].isValid())
                        values[i] = row.second[i];
                }
            }
        }
    }
    if (const std::shared_ptr<command::ISingleNotify> notify = m_notify.lock()) {
        const int date = m_requests.empty() ? 0 : m_requests.front()->firstSubRequestId();
        notify->onSingleNotify(id, date, index, rows, m_rows);
    }
    onRows(rows);
    notifyOwner();
}

void MutiDailyRequest::onRows(const DailyRows &) { }

} // namespace data
} // namespace canvas
