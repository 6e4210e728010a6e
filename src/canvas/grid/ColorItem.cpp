/*
 * Fills its cell with the item's own colour and sorts by that colour's numeric value. The colour
 * passed to paint is ignored.
 */
#include "canvas/grid/ColorItem.h"

#include <QPainter>

namespace canvas {
namespace gridItem {

ColorItem::ColorItem()
{
    m_color = QColor(128, 100, 80, 255);
}

namespace {
int compareColors(const BaseItem &a, const BaseItem &b)
{
    // rgba() packs alpha highest, then red, green and blue, so alpha decides first and blue last.
    return threeWay(static_cast<unsigned int>(a.color().rgba()), static_cast<unsigned int>(b.color().rgba()));
}
} // namespace

ItemComparator ColorItem::getComparator() const
{
    return &compareColors;
}

void ColorItem::setColor(const QColor &color)
{
    markChanged(true);
    m_color = color;
}

QRect ColorItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    // Leaves a 2 pixel rim: a 20 x 10 cell gets a 16 x 6 swatch.
    painter.fillRect(cell.adjusted(2, 2, -2, -2), m_color);
    return cell;
}

} // namespace gridItem
} // namespace canvas
