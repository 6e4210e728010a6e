#pragma once

#include <string>

#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

class MainChartRelay;

// Switches a quote page's stock: a pick the page's codes accept becomes the
// channel's stock and the page asks for its data again; any other goes to
// the main panel, which opens the page for it.
class StockSwitcher
{
public:
    StockSwitcher(BasePanel &page, MainChartRelay &mainChart);

    // Whether the stock became the channel's and the page asked for its
    // data: the page then waits to activate.
    bool setStock(int origin, const BasePanel::Stock &stock);
    void moveStock(int delta);
    bool execCommand(int command, const std::string &market, const std::string &code);

private:
    BasePanel &m_page;
    MainChartRelay &m_mainChart;
};

} // namespace panel
} // namespace canvas
