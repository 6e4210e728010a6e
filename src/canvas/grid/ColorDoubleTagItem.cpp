#include "canvas/grid/ColorDoubleTagItem.h"

namespace canvas {
namespace gridItem {

namespace {
bool sortable(double v)
{
    return utils::isValidNumber(v);
}
} // namespace

void ColorDoubleTagItem::reset()
{
    BaseItem::reset();
    m_value = 0;
}

namespace {
int compareValues(const BaseItem &a, const BaseItem &b)
{
    return threeWay(static_cast<const ColorDoubleTagItem &>(a).value(),
                    static_cast<const ColorDoubleTagItem &>(b).value());
}
} // namespace

ItemComparator ColorDoubleTagItem::getComparator() const
{
    return &compareValues;
}

void ColorDoubleTagItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    m_formatter(m_value, m_text, m_precision);
    if (!m_text.isEmpty())
        m_text += m_tag;
}

bool ColorDoubleTagItem::hasSortableValue() const
{
    return sortable(m_value);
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
