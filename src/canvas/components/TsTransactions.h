#pragma once

#include <memory>
#include <vector>

#include "canvas/components/BaseComponents.h"
#include "canvas/components/TickState.h"

namespace canvas {
namespace components {

// The day's trades of the channel's stock, one row per second with trades:
// time, price (coloured against the reference, with an arrow where the
// movement turns) and lots, filtered by the settings [at least, at most].
class TsTransactions : public BaseComponents
{
    Q_OBJECT

public:
    static constexpr double kDefaultMinimum = 0;
    static constexpr double kDefaultMaximum = 10000000;

    explicit TsTransactions(int channel);
    ~TsTransactions() override;

    void layout() override;
    void clearData() override;
    void onSettingChanged() override;
    void openSetting(int) override;

    void onSingleNotify(int id, int date, int index, const ui::manager::DailyRows &rows,
                        const std::vector<ui::manager::DailyRows> &sets) override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;

    const std::shared_ptr<grid::GridCtrl> &grid() const { return m_grid; }
    const TickState &tickState() const { return m_tick; }

private:
    std::shared_ptr<grid::GridCtrl> m_grid;
    TickState m_tick;
};

} // namespace components
} // namespace canvas
