#pragma once

#include <memory>
#include <vector>

#include "canvas/PanelCanvas.h"
#include "canvas/command/ISingleNotify.h"
#include "canvas/command/IStocklyNotify.h"
#include "canvas/components/OrderBook.h"

namespace canvas {
namespace grid {
class GridCtrl;
}
namespace components {

// The order book of the channel's stock: five asks above five bids, each
// level with its price, lots and the change of its lots since the previous
// snapshot. The top strip is left free for the page's caption.
class BuySaleQueue : public PanelCanvas, public command::ISingleNotify, public command::IStocklyNotify
{
    Q_OBJECT

public:
    // Levels shown per side.
    static constexpr int kDepth = 5;

    explicit BuySaleQueue(int channel);
    ~BuySaleQueue() override;

    void setGeometry(const QRect &rect) override;
    void paint() override;
    void layout() override;
    void clearData() override;
    bool refreshRequests() override;
    // Writes one side's rows: 0 bids, 2 asks.
    virtual void fillSide(int side);

    void onSingleNotify(int id, int date, int index, const ui::manager::DailyRows &rows,
                        const std::vector<ui::manager::DailyRows> &sets) override;
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool isFull) override;

    // Takes one side's snapshot (side 0 bids, 2 asks) into the book; true
    // when its prices or lots differ from the previous one. Lists of
    // different lengths change nothing.
    static bool updateBook(OrderBook &book, int side, std::vector<double> prices,
                           const std::vector<double> &volumes);

    const OrderBook &book() const { return m_book; }
    const std::shared_ptr<grid::GridCtrl> &bidGrid() const { return m_bidGrid; }
    const std::shared_ptr<grid::GridCtrl> &askGrid() const { return m_askGrid; }

private:
    void createGrid(std::shared_ptr<grid::GridCtrl> &grid);

    std::shared_ptr<grid::GridCtrl> m_bidGrid;
    std::shared_ptr<grid::GridCtrl> m_askGrid;
    int m_channel;
    OrderBook m_book;
};

} // namespace components
} // namespace canvas
