/*
 * Keeps the requests and point lists of one chart day and converts between times and chart
 * positions. Request i, sourcePoints[i] and bit i of the arrival masks belong together, so the
 * code that changes the requests keeps the point lists in step. startRequests sets the expected
 * bits, markArrived collects the answers and stopRequests forgets them again.
 */
#include "canvas/index/IndexDataSet.h"

#include <algorithm>

#include "canvas/data/DataRequest.h"

namespace canvas {
namespace index {

namespace {

// A list emptied gives its memory back: a chart out of sight keeps no room
// for the points it dropped (tens of thousands on a minute-bar page).
void release(std::vector<IndexPoint> &points)
{
    // Swapping with a temporary frees the buffer; clear() would keep the capacity.
    std::vector<IndexPoint>().swap(points);
}

} // namespace

IndexDataSet::IndexDataSet(ViewRangePtr range)
    : viewRange(std::move(range))
{
    updateDayOffset(dayCount);
}

void IndexDataSet::copyFrom(const IndexDataSet &other)
{
    *this = other;
}

std::shared_ptr<IndexDataSet> IndexDataSet::clone(int day, int count) const
{
    auto set = std::make_shared<IndexDataSet>(viewRange);
    set->copyFrom(*this);
    // The copy still shares its request pointers with this set; each is cloned before its date
    // offset changes, or this set's day would move as well.
    for (auto &request : set->requests) {
        auto copy = std::dynamic_pointer_cast<data::DataRequest>(request->clone());
        request = copy;
        if (request) {
            request->setDateOffset(day);
            request->updateStock();
        }
    }
    // Null entries must go before resetResults, which calls unrequest on each one left.
    set->requests.erase(std::remove(set->requests.begin(), set->requests.end(), nullptr),
                        set->requests.end());
    set->sourcePoints.assign(set->requests.size(), {});
    set->resetResults();
    // The count is stored first because setDay works out the offset again from dayCount.
    set->updateDayOffset(count);
    set->setDay(day);
    return set;
}

bool IndexDataSet::addRequest(const std::shared_ptr<data::DataRequest> &request)
{
    if (!request || static_cast<int>(requests.size()) >= kMaxRequests)
        return false;
    requests.push_back(request);
    sourcePoints.resize(requests.size());
    expectedMask = 1u << (requests.size() - 1);
    return true;
}

void IndexDataSet::startRequests()
{
    for (std::size_t i = 0; i < requests.size(); ++i) {
        requests[i]->request();
        // Three requests give the mask 7, one bit for each.
        expectedMask |= 1u << i;
    }
}

void IndexDataSet::stopRequests()
{
    arrivedMask = 0;
    for (auto &request : requests)
        request->unrequest();
    for (auto &points : sourcePoints)
        release(points);
}

bool IndexDataSet::checkRequests()
{
    bool firstChanged = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!requests[i]->updateStock())
            continue;
        release(sourcePoints[i]);
        // The first request is the base of the results, so its change empties them; another
        // request's change costs only its own points.
        if (i == 0) {
            firstChanged = true;
            refValue = 0.0;
            clearResults();
        }
    }
    return firstChanged;
}

bool IndexDataSet::isStarted() const
{
    return !requests.empty() && requests.front()->isIssued();
}

bool IndexDataSet::markArrived(int position)
{
    if (position < 0 || position >= kMaxRequests)
        return false;
    // A repeated answer sets the same bit again and does not count twice.
    arrivedMask |= 1u << position;
    return arrivedMask == expectedMask;
}

void IndexDataSet::setRequestValue(int value)
{
    for (auto &request : requests)
        request->setDateKey(value);
}

void IndexDataSet::setDay(int number)
{
    dayNumber = number;
    for (auto &request : requests) {
        request->setDateOffset(number);
        request->updateStock();
    }
    updateDayOffset(dayCount);
}

void IndexDataSet::setRequestDay(int value)
{
    if (value == requestDay)
        return;
    results.clear();
    requestDay = value;
}

void IndexDataSet::clearResults()
{
    release(results);
    release(merged);
    release(intermediate);
}

void IndexDataSet::resetResults()
{
    clearResults();
    stopRequests();
}

bool IndexDataSet::setCalc(int position, const arithmetic::CalcPtr &calc)
{
    if (position < 0)
        return false;
    // The resize also shrinks: setting position 1 after position 3 drops calculators 2 and 3, so
    // fill the positions in ascending order.
    calcs.resize(position + 1);
    calcs[position] = calc;
    return calc != nullptr;
}

int IndexDataSet::getLineCount() const
{
    int n = 0;
    for (const auto &calc : calcs)
        if (calc)
            n += calc->lineCount();
    return n;
}

void IndexDataSet::updateDayOffset(int count)
{
    dayCount = count;
    // With five days, day 0 starts at (5 - 0 - 1) * 241 = 964 and day 4 at 0.
    dayOffset = (count - dayNumber - 1) * kPointsPerDay;
}

int IndexDataSet::timeToIndex(int t) const
{
    if (!isIntraday())
        return t;
    // Time 3600 becomes 60 - 15 = 45, plus the day's offset; times outside the day land on its
    // first or last point.
    const int m = std::clamp(t / 60 - 15, 0, kPointsPerDay - 1);
    return m + dayOffset;
}

int IndexDataSet::indexToTime(int i) const
{
    if (!isIntraday())
        return i;
    // Undoes timeToIndex to the whole minute: 3650 and 3600 share an index, and both come back as
    // 3600. Nothing is clamped here.
    return (i - dayOffset + 15) * 60;
}

bool IndexDataSet::isInDay(int i) const
{
    if (!isIntraday())
        return true;
    return i >= dayOffset && i < dayOffset + kPointsPerDay;
}

int IndexDataSet::getLastIndex() const
{
    if (results.empty())
        return 0;
    // One position before the newest result, but not below 0.
    return std::max(timeToIndex(results.back().key) - 1, 0);
}

int IndexDataSet::requestPosition(int id) const
{
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i]->isRequestId(id))
            return static_cast<int>(i);
    return -1;
}

} // namespace index
} // namespace canvas
