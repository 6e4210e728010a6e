#include "canvas/grid/ColorRateItem.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace gridItem {

namespace {
bool sortable(double v)
{
    return utils::isValidNumber(v);
}
} // namespace

namespace {
int compareValues(const BaseItem &a, const BaseItem &b)
{
    return threeWay(static_cast<const ColorRateItem &>(a).value(),
                    static_cast<const ColorRateItem &>(b).value());
}
} // namespace

ItemComparator ColorRateItem::getComparator() const
{
    return &compareValues;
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
    return sortable(m_value);
}

void ColorRateItem::setRate(double value)
{
    m_value = value;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
