#pragma once

#include <memory>

#include "canvas/Canvas.h"

namespace canvas {
namespace panel {

class BasePanel;

// Builds a quote page's children and places them: the fixed chrome around
// the content, the stock list, chart view, side part, period bar and price
// header, the toggle buttons, and the shared window that replaces the
// content while its toggle is on.
class PageChildren
{
public:
    explicit PageChildren(BasePanel &page);

    void buildChrome();
    void build();
    void placePriceHeader(const std::shared_ptr<Canvas> &item);
    void placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth);

private:
    void placeToggleButtons();
    void removeContent(bool includingMagic);

    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
