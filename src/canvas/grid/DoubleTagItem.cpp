#include "canvas/grid/DoubleTagItem.h"

namespace canvas {
namespace gridItem {

namespace {
bool sortable(double v)
{
    return utils::isValidNumber(v);
}
} // namespace

void DoubleTagItem::reset()
{
    BaseItem::reset();
    m_value = 0;
}

namespace {
int compareValues(const BaseItem &a, const BaseItem &b)
{
    return threeWay(static_cast<const DoubleTagItem &>(a).value(),
                    static_cast<const DoubleTagItem &>(b).value());
}
} // namespace

ItemComparator DoubleTagItem::getComparator() const
{
    return &compareValues;
}

void DoubleTagItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    m_formatter(m_value, m_text, m_precision);
    if (!m_text.isEmpty())
        m_text += m_tag;
}

bool DoubleTagItem::hasSortableValue() const
{
    return sortable(m_value);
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
