/*
 * Formats a number with its tag, deferring the work: setValue stores the inputs and marks the item
 * changed, and the next update rebuilds colour and text. Sorting uses the number, not the text.
 */
#include "canvas/grid/ColorDoubleTagItem.h"

namespace canvas {
namespace gridItem {

void ColorDoubleTagItem::reset()
{
    // Only the value is cleared here; reference, tag and precision last until the next setValue.
    BaseItem::reset();
    m_value = 0;
}

ItemComparator ColorDoubleTagItem::getComparator() const
{
    return &compareByValue<ColorDoubleTagItem>;
}

void ColorDoubleTagItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    formatWithTag(m_formatter, m_value, m_tag, m_precision, m_text);
}

bool ColorDoubleTagItem::hasSortableValue() const
{
    return utils::isValidNumber(m_value);
}

void ColorDoubleTagItem::setValue(double value, double reference, const QString &tag, int precision)
{
    m_value = value;
    m_reference = reference;
    m_tag = tag;
    m_precision = precision;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
