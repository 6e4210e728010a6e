/*
 * Keeps a list of layout items for the panel's children and turns it into rectangles each time the
 * panel is placed. Adding an item also makes its canvas a child, and setGeometry scales the
 * distances by the factors of the panel's font.
 */
#include "canvas/PanelCanvas.h"

#include <algorithm>

#include "canvas/IGetRect.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/skin/FontManager.h"

namespace canvas {

void PanelCanvas::addItem(const LayoutItem &item)
{
    addChild(item.canvas);
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&item](const LayoutItem &existing) {
        return existing.canvas == item.canvas;
    });
    if (found != m_items.end())
        m_items.erase(found);
    // A replaced item moves to the end, so it is placed last and removed first.
    m_items.push_back(item);
}

void PanelCanvas::removeItem(const CanvasPtr &child, bool dispose)
{
    if (!child) {
        while (!m_items.empty()) {
            // A copy, because the nested call erases the item and still uses the canvas
            // afterwards.
            const CanvasPtr last = m_items.back().canvas;
            if (!last) {
                m_items.pop_back();
                continue;
            }
            removeItem(last, dispose);
        }
        return;
    }
    if (dispose) {
        child->setVisible(false);
        child->deactivate();
    }
    // Parked while still in the tree, since parking records the host the canvas has at that
    // moment.
    addReleasedCanvas(child);
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&child](const LayoutItem &item) { return item.canvas == child; });
    if (found == m_items.end())
        return;
    m_items.erase(found);
    removeChild(child);
}

void PanelCanvas::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    const manager::FontManager &fonts = manager::FontManager::instance();
    const double xFactor = fonts.xFactor(fontId());
    const double yFactor = fonts.yFactor(fontId());
    // A child may change the items while it is placed.
    const std::vector<LayoutItem> items = m_items;
    for (const LayoutItem &item : items) {
        if (!item.canvas)
            continue;
        // The reference is asked anew at each placement, so its current rectangle counts.
        const QRect reference = item.reference ? item.reference->getRect() : geometry();
        item.canvas->setGeometry(computeLayoutRect(reference, item, xFactor, yFactor));
    }
}

void PanelCanvas::layout() { }

} // namespace canvas
