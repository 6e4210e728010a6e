/*
 * Builds a text from a number and its tag in two steps: setValue stores the inputs and marks the
 * item changed, update formats them.
 */
#include "canvas/grid/DoubleTagItem.h"

namespace canvas {
namespace gridItem {

void DoubleTagItem::reset()
{
    // Tag and precision survive a reset; only the number returns to 0.
    BaseItem::reset();
    m_value = 0;
}

ItemComparator DoubleTagItem::getComparator() const
{
    return &compareByValue<DoubleTagItem>;
}

void DoubleTagItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    formatWithTag(m_formatter, m_value, m_tag, m_precision, m_text);
}

bool DoubleTagItem::hasSortableValue() const
{
    return utils::isValidNumber(m_value);
}

void DoubleTagItem::setValue(double value, const QString &tag, int precision)
{
    m_value = value;
    m_tag = tag;
    m_precision = precision;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
