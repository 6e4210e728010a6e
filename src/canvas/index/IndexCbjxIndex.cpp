/*
 * Extends a volume-weighted cost line by running sums: an output point adds its level times its
 * volume increment to the totals stored in the point before it. calculate has the base class merge
 * into set.merged, cuts back the outputs that must be redone and lets calcExtra append the missing
 * ones through computePoint. Outputs therefore have to be produced in index order.
 */
#include "canvas/index/IndexCbjxIndex.h"

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

void IndexCbjxIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    // The merge rebuilds its points of the last 100 seconds; their output
    // points are computed again, so the newest one follows its minute.
    std::size_t rebuilt = set.merged.size();
    if (rebuilt > 0) {
        const int limit = set.merged.back().time - 100;
        // With a newest time of 36000 the limit is 35900: points at 35940 and 36000 are redone,
        // one at 35880 stays.
        while (rebuilt > 0 && set.merged[rebuilt - 1].time > limit)
            --rebuilt;
    }
    Index::calculate(set.merged, set);
    if (set.results.size() > rebuilt)
        set.results.resize(rebuilt);
    calcExtra(set, set.merged, set.results);
    syncRange(set);
}

void IndexCbjxIndex::calcExtra(IndexDataSet &, std::vector<IndexPoint> &input,
                               std::vector<IndexPoint> &output)
{
    if (input.empty())
        return;
    if (input.size() < output.size())
        output.clear();
    for (std::size_t i = output.size(); i < input.size(); ++i)
        computePoint(input, i, output);
}

void IndexCbjxIndex::computePoint(const std::vector<IndexPoint> &input, std::size_t i,
                                  std::vector<IndexPoint> &output)
{
    const IndexPoint &in = input[i];
    // A missing cumulative volume adds none.
    auto volumeAt = [&](std::size_t at) {
        // Walks back to the nearest valid volume, so the running total carries over a gap.
        for (;; --at) {
            const double v = input[at].at(1);
            if (utils::isValidNumber(v))
                return v;
            if (at == 0)
                return 0.0;
        }
    };
    const double p = in.at(0);
    // Cumulative volumes 100, missing, 130 give increments 100, 0 and 30.
    double d = i == 0 ? volumeAt(0) : volumeAt(i) - volumeAt(i - 1);
    if (!utils::isValidNumber(p))
        d = 0;
    IndexPoint out(3);
    out.time = in.time;
    out.key = in.key;
    // The zero test also keeps an invalid level out of the sum, where it would spoil the later
    // points too.
    out.values[1] = d == 0 ? 0 : p * d;
    out.values[2] = d;
    if (i > 0) {
        out.values[1] += output[i - 1].values[1];
        out.values[2] += output[i - 1].values[2];
    }
    // Until some volume has traded, the line is the level itself.
    out.values[0] = out.values[2] == 0 ? p : out.values[1] / out.values[2];
    output.push_back(out);
}

} // namespace index
} // namespace canvas
