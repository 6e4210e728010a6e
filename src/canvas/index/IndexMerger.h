#pragma once

#include <vector>

#include <QVariant>

#include "canvas/index/IndexDataSet.h"
#include "canvas/index/IndexPoint.h"
#include "canvas/manager/IndexDesc.h"
#include "ui/manager/quote/QuoteDataTypes.h"

namespace canvas {
namespace index {

class Index;

// Merges the answers of an index's requests: each answer into its
// request's point list, then the lists of a day into one result point per
// bar, each line evaluated from its sources by the definition's expression.
class IndexMerger
{
public:
    // Folds a series answer into list: one point per key that keys gives a
    // time (the latest time of a key wins), keys older than the list's last
    // skipped. A value that does not convert is missing, and a point missing
    // values is dropped when nothing can stand in for it.
    static void appendSeries(std::vector<IndexPoint> &list, const ui::manager::StocklySeries &series,
                             const Index &keys);
    // A day-bar answer for request position: its list holds one point of the
    // row's values, or of the row's first value alone when the request is
    // the reference (stored as the set's reference value too).
    static void takeDayRow(IndexDataSet &set, int position, int date, const std::vector<QVariant> &row,
                           bool isReference);

    // True when every request of the set has points.
    static bool allAnswered(const IndexDataSet &set);
    // Merges the set's request lists into results from lastKey on (the tail
    // before it is kept): each secondary source contributes its latest point
    // not later than the first source's.
    static void merge(std::vector<IndexPoint> &results, const IndexDataSet &set,
                      const manager::IndexDesc &desc, int lastKey);
    // The value of one output line at the merged sources: the last source
    // without an expression, else the expression over them; missing when
    // a source is missing or the expression fails.
    static double evaluateLine(const manager::IndexDesc &desc, int line, const std::vector<double> &sources);
};

} // namespace index
} // namespace canvas
