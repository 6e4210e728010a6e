/*
 * Places buttons from the right edge leftwards, pairing each child with the width stored at the
 * same index.
 */
#include "canvas/components/ToolBar.h"

namespace canvas {
namespace components {

ToolBar::~ToolBar() = default;

void ToolBar::addButton(const CanvasPtr &child, int width)
{
    addChild(child);
    m_widths.push_back(width);
}

void ToolBar::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    QRect r = rect.adjusted(2, 2, -3, -1);
    // Collapses the rectangle onto its right edge, from which each pass steps left by one button
    // width and the gap.
    r.setLeft(r.right());
    const std::vector<CanvasPtr> &items = children();
    for (std::size_t i = 0; i < items.size() && i < m_widths.size(); ++i) {
        r.setRight(r.left());
        r.setLeft(r.right() - m_widths[i]);
        items[i]->setGeometry(r);
        r.translate(-2, 0);
    }
}

void ToolBar::slotClicked(int) { }

} // namespace components
} // namespace canvas
