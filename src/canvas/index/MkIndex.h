#pragma once

#include "canvas/index/AfIndex.h"

namespace canvas {
namespace index {

// n-minute bars over several trading days: each day's minute points are
// folded along the page's axis segments, with ex-rights scaling; keeps the
// pane's view range at the newest bar. Each column of a minute is the
// minute's own (its open, high, low, close, volume, amount), folded by the
// definition's aggregation.
class MkIndex : public AfIndex
{
public:
    ~MkIndex() override;

    void start() override;
    bool checkRequests() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input,
                   std::vector<IndexPoint> &output) override;
    void syncRange(IndexDataSet &set) override;
    // The clock minute: a print of the lunch break or after the close keeps
    // its own point instead of replacing the next session's first minute.
    int sourceKey(int t) const override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;

    // A high more than twice the open is replaced by the larger of open and
    // close, when the price flags mark open, high and low.
    static void filterSpike(std::vector<double> &values, const std::vector<int> &flags);

protected:
    // Folds the minutes; false when an incomplete minute stopped it.
    bool fold(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output);
};

} // namespace index
} // namespace canvas
