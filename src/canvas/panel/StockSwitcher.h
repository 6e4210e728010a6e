#pragma once

#include <string>

#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

// Switches a quote page's stock: a pick the page's codes accept becomes the
// channel's stock and the page asks for its data again; any other goes to
// the main panel, which opens the page for it.
class StockSwitcher
{
public:
    explicit StockSwitcher(BasePanel &page);

    void setStock(int origin, const BasePanel::Stock &stock);
    void moveStock(int delta);
    bool execCommand(int command, const std::string &market, const std::string &code);

private:
    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
