/*
 * Shows reference minus value, two numbers that may arrive separately and in either order. Each
 * setter records its arrival in a state flag, and the item is marked changed only when both flags
 * are set; update then derives colour and text.
 */
#include "canvas/grid/DiffItem.h"

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace gridItem {

namespace {
int compareDiffs(const BaseItem &a, const BaseItem &b)
{
    const int both = BaseItem::ValueGiven | BaseItem::ReferenceGiven;
    // Differences are compared only when both items have both numbers, since a missing one would
    // count as its initial 0.
    if (!a.testStateFlags(both) || !b.testStateFlags(both))
        return a.stateFlags() < b.stateFlags() ? 1 : 0;
    return threeWay(static_cast<const DiffItem &>(a).difference(),
                    static_cast<const DiffItem &>(b).difference());
}
} // namespace

ItemComparator DiffItem::getComparator() const
{
    return &compareDiffs;
}

void DiffItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    m_color = utils::signColor(m_reference - m_value);
    m_formatter(m_reference - m_value, m_text, 2);
}

bool DiffItem::hasSortableValue() const
{
    return testStateFlags(ValueGiven | ReferenceGiven) && utils::isValidNumber(m_value)
        && utils::isValidNumber(m_reference);
}

void DiffItem::setValue(double value)
{
    m_value = value;
    // The flag is set before the test, so whichever number comes second triggers the change, as
    // does each later one.
    setStateFlags(ValueGiven, 0);
    if (testStateFlags(ValueGiven | ReferenceGiven))
        markChanged(true);
}

void DiffItem::setReference(double reference)
{
    m_reference = reference;
    setStateFlags(ReferenceGiven, 0);
    if (testStateFlags(ValueGiven | ReferenceGiven))
        markChanged(true);
}

} // namespace gridItem
} // namespace canvas
