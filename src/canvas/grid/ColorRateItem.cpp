/*
 * Turns a stored rate into percent text and a sign colour. setRate only marks the item changed;
 * both are derived in the next update, which returns early when nothing was set.
 */
#include "canvas/grid/ColorRateItem.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace gridItem {

ItemComparator ColorRateItem::getComparator() const
{
    return &compareByValue<ColorRateItem>;
}

void ColorRateItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    m_color = utils::signColor(m_value);
    utils::formatPercent(m_value, m_text, 2);
}

bool ColorRateItem::hasSortableValue() const
{
    return utils::isValidNumber(m_value);
}

void ColorRateItem::setRate(double value)
{
    m_value = value;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
