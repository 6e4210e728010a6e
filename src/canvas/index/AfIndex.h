#pragma once

#include <vector>

#include "canvas/index/Index.h"
#include "canvas/manager/CycleProcess.h"

namespace canvas {
namespace index {

// Day bars of a chosen period: the raw bars of the series are merged, then
// folded along the page's axis segments into one bar per period, prices
// adjusted for ex-rights events. The main index of a pane publishes the
// series' times to the time axis and keeps the newest bar in view.
class AfIndex : public Index
{
public:
    AfIndex();
    ~AfIndex() override;

    bool checkRequests() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input,
                   std::vector<IndexPoint> &output) override;
    void syncRange(IndexDataSet &set) override;
    void getLastKeyBefore(std::vector<IndexPoint> &results, int &time, int &key) override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;

    // Whether an incremental answer can be merged: false at a missing value
    // before the factor column td (any missing value when td < 1).
    static bool seriesUpdateUsable(const ui::manager::StocklySeries &series, int td);
    // The newest factor the bars are adjusted against: the newest bar's, or
    // while it is 0 the day before's, scaled by that day's close over the
    // reference close when there is one; 1 for a new listing.
    double rightsBaseFactor(const std::vector<IndexPoint> &input) const;

protected:
    // Folds input into one bar per axis segment, resuming at output's last
    // bar; adjusted by the page's rights mode when adjust is set.
    void aggregate(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output, bool adjust);
    // aggregate() with adjustment, once there are bars and axis segments;
    // false when there was nothing to fold. The window is not synced: an
    // index computing on from the folded bars syncs it after its results.
    bool foldBars(const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output);
    // The definition's price flag and aggregation of a column; 0 and
    // take-last past the definition's columns.
    int priceFlag(int column) const;
    manager::CycleProcess aggregator(int column) const;
    // The ex-rights factor of a bar; 0 when the bar has none.
    double factorOf(const IndexPoint &point) const;
    bool followsPane() const;
    static bool isDayBarPage(int page);
    // Builds the drawer's calculators into holder; false at an unknown one.
    bool buildChain(IndexDataSet &holder, int period);
    // Feeds input through holder's chain into output, from the last point
    // output holds (recomputed through the calculators' replacement path)
    // on; every calculator reads column 0 unless useColumns is set.
    void runChain(IndexDataSet &holder, const std::vector<IndexPoint> &input, std::vector<IndexPoint> &output,
                  bool useColumns);
};

} // namespace index
} // namespace canvas
