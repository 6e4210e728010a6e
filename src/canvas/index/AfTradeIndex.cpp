/*
 * Back-tests another index's signal line against the adjusted day bars. calculate() folds
 * set.merged into set.intermediate, then backTest() pairs those bars with the signals by position
 * and writes running sums of log returns to set.results. Each point starts from the one before it,
 * so points are built in order and a new pass redoes the last one and appends the rest.
 */
#include "canvas/index/AfTradeIndex.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "canvas/manager/UserConfManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

constexpr int kCloseColumn = 3;
constexpr double kFeeUnits = 10000;
// Two fees of this size would take the whole position.
constexpr double kFeeLimit = kFeeUnits / 2;

// Text that is no whole number reads as 0, which for "open" means both sides.
int globalInt(const char *key)
{
    return QString::fromStdString(manager::UserConfManager::getInstance().globalValue(key)).toInt();
}

} // namespace

AfTradeIndex::~AfTradeIndex() = default;

AfTradeIndex::Settings AfTradeIndex::readSettings(const Index &signal)
{
    Settings settings;
    const double fee = signal.cost();
    // The top is one step below 5000, so 1 - 2 * fee / 10000 stays above 0 and has a logarithm.
    // NaN would pass through clamp, hence the test.
    settings.fee = std::isfinite(fee) ? std::clamp(fee, 0.0, std::nextafter(kFeeLimit, 0.0)) : 0.0;
    settings.begin = globalInt("bgn");
    settings.end = signal.tradeEndTime();
    settings.open = globalInt("open");
    // As -1 the short-only setting compares directly with a side.
    if (settings.open == 2)
        settings.open = -1;
    return settings;
}

int AfTradeIndex::lastSide(const std::vector<IndexPoint> &series, std::size_t end, int field)
{
    for (std::size_t i = std::min(end, series.size()); i > 0; --i) {
        const int side = signOf(series[i - 1].at(field));
        if (side != 0)
            return side;
    }
    return 0;
}

void AfTradeIndex::addReturn(IndexPoint &p, double close, double previousClose, int dir, bool turned,
                             const Settings &settings)
{
    if (!utils::isValidNumber(close) || !utils::isValidNumber(previousClose) || close <= 0 || previousClose <= 0)
        return;
    const double unit = std::log(1.1);
    const double m = std::log(close / previousClose) / unit;
    const double gain = dir * m;
    double cost = 0;
    if (turned) {
        const int sides = settings.open == 0 ? 2 : 1;
        // A fee of 50 with both sides traded costs ln(0.99) / ln(1.1), about -0.105: one position
        // is closed and the opposite one opened.
        cost = std::log(1 - sides * settings.fee / kFeeUnits) / unit;
    }
    p.values.resize(2, 0);
    p.values[0] += m;
    if (settings.open == 0 || settings.open == dir)
        p.values[1] += gain + cost;
}

void AfTradeIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    const bool folded = foldBars(set.merged, set.intermediate);
    backTest(set);
    // After the results, which the window follows.
    if (folded)
        syncRange(set);
}

void AfTradeIndex::backTest(IndexDataSet &set)
{
    const IndexPtr signal = m_signalIndex.lock();
    if (!signal)
        return;
    const std::vector<IndexPoint> &sig = signal->findDataSet(set.dayNumber)->results;
    const std::vector<IndexPoint> &bars = set.intermediate;
    std::vector<IndexPoint> &out = set.results;
    // Bars and signals match by index, so unequal lengths leave the results untouched.
    if (sig.empty() || bars.empty() || sig.size() != bars.size())
        return;
    const Settings settings = readSettings(*signal);
    const int field = signal->desc().drawerDesc.tradeField;
    // The last bar may have changed since the previous pass.
    if (!out.empty())
        out.pop_back();
    for (std::size_t i = out.size(); i < sig.size(); ++i) {
        IndexPoint p;
        p.values = {0, 0};
        int dir = 0;
        if (i > 0) {
            // The bar before decides the side, so no signal earns its own bar's move.
            dir = signOf(sig[i - 1].at(field));
            p = out[i - 1];
        }
        p.time = sig[i].time;
        p.key = sig[i].key;
        // Without the bar before's signal the point is carried as it is.
        if (i > 0 && dir != 0 && settings.begin <= sig[i].time && sig[i].time <= settings.end) {
            // A side that differs from the one held before a run of missing
            // signals is a turn as well: the position changed across the gap.
            const int before = lastSide(sig, i - 1, field);
            // With signals +1, missing, -1, at i = 3 dir is -1 and before is +1: a turn.
            const bool turned = before != 0 && before != dir;
            addReturn(p, bars[i].at(kCloseColumn), bars[i - 1].at(kCloseColumn), dir, turned, settings);
        }
        out.push_back(p);
    }
}

} // namespace index
} // namespace canvas
