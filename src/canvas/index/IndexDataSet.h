#pragma once

#include <cfloat>
#include <memory>
#include <vector>

#include "canvas/arithmetic/ICalc.h"
#include "canvas/index/IndexPoint.h"
#include "canvas/index/ViewRange.h"

namespace canvas {
namespace data {
class DataRequest;
}
namespace index {

// One day of a chart index (or its whole series for day bars): the
// requests feeding it, one point list per request, the merged and computed
// lists, the calculators and the arrival bookkeeping. On an intraday chart
// every day occupies 241 points, the newest day rightmost.
class IndexDataSet
{
public:
    static constexpr int kPointsPerDay = 241;
    // Bits of the arrival masks.
    static constexpr int kMaxRequests = 32;

    explicit IndexDataSet(ViewRangePtr viewRange);

    void copyFrom(const IndexDataSet &other);
    std::shared_ptr<IndexDataSet> clone(int day, int count) const;

    // False (nothing added) for a request beyond the arrival masks.
    bool addRequest(const std::shared_ptr<data::DataRequest> &request);
    void startRequests();
    // Drops the answers' points, their memory with them; the results stay.
    void stopRequests();
    // True only when the first request's stock or parameters changed. A
    // changed request's points go, their memory with them.
    bool checkRequests();
    bool isStarted() const;
    // True when every issued request has answered; false for a position
    // outside the masks.
    bool markArrived(int position);
    void setRequestValue(int value);
    void setDay(int number);
    void setRequestDay(int value);

    // The merged, intermediate and result lists emptied, their memory given
    // back.
    void clearResults();
    void resetResults();

    bool setCalc(int position, const arithmetic::CalcPtr &calc);
    int getLineCount() const;

    void updateDayOffset(int count);
    int timeToIndex(int t) const;
    int indexToTime(int i) const;
    bool isInDay(int i) const;
    int getLastIndex() const;
    void setViewRange(const ViewRangePtr &range) { viewRange = range; }
    bool isIntraday() const { return viewRange && viewRange->isIntraday(); }

    // The position of the request with that id; -1 when none.
    int requestPosition(int id) const;

    int dayNumber = -1;
    int dayCount = 1;
    std::vector<std::shared_ptr<data::DataRequest>> requests;
    std::vector<IndexPoint> results;
    std::vector<IndexPoint> intermediate;
    std::vector<std::vector<IndexPoint>> sourcePoints;
    std::vector<IndexPoint> merged;
    double refValue = DBL_MAX;
    int requestDay = -1;
    ViewRangePtr viewRange;
    std::vector<arithmetic::CalcPtr> calcs;
    int dayOffset = 0;
    unsigned arrivedMask = 0;
    unsigned expectedMask = 0;
};

using IndexDataSetPtr = std::shared_ptr<IndexDataSet>;

} // namespace index
} // namespace canvas
