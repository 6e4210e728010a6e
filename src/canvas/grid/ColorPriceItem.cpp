/*
 * Shows a price coloured by how it compares with a reference. setPrice stores the inputs and marks
 * the item changed; update then derives colour and text, and sorting uses the price alone.
 */
#include "canvas/grid/ColorPriceItem.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace gridItem {

void ColorPriceItem::reset()
{
    BaseItem::reset();
    m_value = 0;
}

ItemComparator ColorPriceItem::getComparator() const
{
    return &compareByValue<ColorPriceItem>;
}

void ColorPriceItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    // The difference sets only the colour: 10.5 against 10 passes 0.5 here, while the text still
    // shows 10.5.
    m_color = utils::signColor(m_value - m_reference);
    m_formatter(m_value, m_text, m_precision);
}

bool ColorPriceItem::hasSortableValue() const
{
    return utils::isValidNumber(m_value);
}

void ColorPriceItem::setPrice(double value, double reference, int precision)
{
    m_value = value;
    m_reference = reference;
    m_precision = precision;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
