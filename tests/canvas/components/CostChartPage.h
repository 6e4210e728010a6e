#pragma once

#include <memory>

#include "canvas/PanelCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/components/CostCanvas.h"
#include "canvas/index/IndexMain.h"

namespace kxtest {

// The day-bar stock page's chart window and the cost chart beside its price
// pane, wired as that page will wire them: the price pane's drawer maps the
// cost chart's prices, the date under the pointer selects its day and a
// changed trade list recomputes it. Shows the current channel's stock.
class CostChartPage
{
public:
    static constexpr int kPage = 101;

    explicit CostChartPage(const QSize &size = QSize(900, 500), int costWidth = 200);
    ~CostChartPage();

    // Shows both and starts their requests.
    void activate();
    void deactivate();
    // Puts the cost chart's plot over the price pane's rows.
    void alignCost();

    canvas::index::IndexCanvasPtr pricePane() const { return window->getMainCanvas(); }

    std::unique_ptr<canvas::WidgetCanvas> host;
    std::shared_ptr<canvas::PanelCanvas> panel;
    std::shared_ptr<canvas::index::IndexMain> window;
    std::shared_ptr<canvas::components::CostCanvas> cost;
};

} // namespace kxtest
