#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QVariant>

// The shapes in which quote data reaches the GUI from the request trees.
namespace ui {
namespace manager {

// One day-bar row: a stock code (six digits, no market prefix) and one value
// per field of the request, in sub-request order; a missing value is an
// invalid QVariant.
using DailyRow = std::pair<std::string, std::vector<QVariant>>;
// Rows ascending by code.
using DailyRows = std::vector<DailyRow>;
// One field of day bars: (code, value) ascending by code.
using DailyColumn = std::vector<std::pair<std::string, QVariant>>;

// An intraday series: time tags (Unix seconds; day-resolution series carry
// the start of the trading day) and one column per field, each parallel to
// the time tags.
struct StocklySeries
{
    std::vector<int> times;
    std::vector<std::vector<QVariant>> columns;

    bool empty() const { return times.empty(); }
    void clear()
    {
        times.clear();
        columns.clear();
    }
};

// How a receiver merges an intraday answer into its copy.
enum StocklyMergeType : int {
    MergeReplace = 0,
    MergeUpdateLast = 1,
    MergeAppend = 2,
    // The point is older than the receiver's last point: nothing to merge.
    MergeOlder = 3
};

// What a day-bar answer is.
enum DailyBackType : int { DailyComplete = 0, DailyIncrement = 1 };

} // namespace manager
} // namespace ui
