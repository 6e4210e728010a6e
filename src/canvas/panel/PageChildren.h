#pragma once

#include <memory>

#include <QPointer>

#include "canvas/Canvas.h"

namespace canvas {
class SimpleCanvasEx;
class WidgetCanvas;
namespace browse {
class BrowseList;
}
namespace button {
class Button;
}
namespace index {
class BaseBar;
class IndicatorsShowView;
class PriceIndex;
} // namespace index

namespace panel {

class BasePanel;

// Builds a quote page's children, holds them and places them: the fixed
// chrome around the content, the stock list, chart view, side part, period
// bar and price header, the toggle buttons, and the shared window that
// replaces the content while its toggle is on. The page owns it, so the
// children live as long as the page.
class PageChildren
{
public:
    // margins: the content area's distance from the page's left, top, right
    // and bottom edges, as vertical units; the page keeps them.
    PageChildren(BasePanel &page, const int (&margins)[4]);
    ~PageChildren();

    PageChildren(const PageChildren &) = delete;
    PageChildren &operator=(const PageChildren &) = delete;

    void buildChrome();
    void build();
    void placePriceHeader(const std::shared_ptr<Canvas> &item);
    void placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth);

    // Empty until built.
    const std::shared_ptr<button::Button> &indexListToggle() const { return m_indexListToggle; }
    const std::shared_ptr<button::Button> &sectorNameBox() const { return m_sectorNameBox; }
    const std::shared_ptr<button::Button> &nonoButton() const { return m_nonoButton; }
    const std::shared_ptr<browse::BrowseList> &stockList() const { return m_stockList; }
    const std::shared_ptr<button::Button> &rightToggle() const { return m_rightToggle; }
    const std::shared_ptr<Canvas> &sidePart() const { return m_sidePart; }
    const std::shared_ptr<button::Button> &indicatorToggle() const { return m_indicatorToggle; }
    const std::shared_ptr<SimpleCanvasEx> &indicatorTogglePlaceholder() const
    {
        return m_indicatorTogglePlaceholder;
    }
    const std::shared_ptr<index::IndicatorsShowView> &chartView() const { return m_chartView; }
    const std::shared_ptr<index::BaseBar> &periodBar() const { return m_periodBar; }
    const std::shared_ptr<index::PriceIndex> &priceHeader() const { return m_priceHeader; }
    const std::shared_ptr<button::Button> &magicToggle() const { return m_magicToggle; }
    const std::shared_ptr<button::Button> &browseToggle() const { return m_browseToggle; }

private:
    void placeToggleButtons();
    void removeContent(bool includingMagic);

    BasePanel &m_page;
    const int (&m_margins)[4];

    std::shared_ptr<button::Button> m_indexListToggle;
    std::shared_ptr<button::Button> m_sectorNameBox;
    std::shared_ptr<button::Button> m_nonoButton;
    std::shared_ptr<browse::BrowseList> m_stockList;
    std::shared_ptr<button::Button> m_rightToggle;
    std::shared_ptr<Canvas> m_sidePart;
    std::shared_ptr<button::Button> m_indicatorToggle;
    std::shared_ptr<SimpleCanvasEx> m_indicatorTogglePlaceholder;
    // Embedded into the host widget, which may delete it first.
    QPointer<WidgetCanvas> m_indicatorToggleWindow;
    std::shared_ptr<index::IndicatorsShowView> m_chartView;
    std::shared_ptr<index::BaseBar> m_periodBar;
    std::shared_ptr<index::PriceIndex> m_priceHeader;
    std::shared_ptr<button::Button> m_magicToggle;
    std::shared_ptr<button::Button> m_browseToggle;
};

} // namespace panel
} // namespace canvas
