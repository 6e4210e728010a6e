#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/IndexDesc.h"

namespace canvas {
namespace data {
class DataRequest;
class GetCode;
} // namespace data
namespace index {

class Index;

// The requests of a chart index: built from its definition, kept in one day
// set per day, started a day at a time, found again by the id an answer
// carries, and moved between day sets when the day list changes.
class IndexRequests
{
public:
    using DaySets = std::map<int, IndexDataSetPtr>;
    using RequestPtr = std::shared_ptr<data::DataRequest>;

    // Builds one request per data entry of the definition and hands each to
    // add as it is made. The owner answers them (weakly held, so an index
    // that is gone gets no answer). False, with a log line, when the
    // definition has more entries than the arrival masks hold.
    static bool build(const manager::IndexDesc &desc, const std::vector<int> &stockSlots,
                      const std::weak_ptr<Index> &owner, const std::function<void(const RequestPtr &)> &add);

    // The set, position and day key of a request id; false when none knows it.
    static bool resolve(const DaySets &sets, int id, IndexDataSet *&set, int &position, int &key);
    // Issues the requests of the newest day not issued yet; the days behind
    // it follow one by one as each completes.
    static void startNextDay(const DaySets &sets);
    static void stopAll(const DaySets &sets);
    // True when the first request of a set changed stock or parameters.
    static bool checkAll(const DaySets &sets);
    // The stock of the first request of day set 0 (else of the first set);
    // null when none.
    static std::shared_ptr<data::GetCode> firstStock(const DaySets &sets);
    // Re-keys sets for a new day list: a day kept keeps its set (and its
    // answers) under its new position, a day gone stops its requests, a new
    // day gets a clone of templateSet.
    static void rekeyDays(DaySets &sets, const IndexDataSet &templateSet, const std::vector<int> &days,
                          const std::vector<int> &oldDays);
};

} // namespace index
} // namespace canvas
