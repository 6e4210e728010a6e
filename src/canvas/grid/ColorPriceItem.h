#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A price coloured by its difference to a reference (the previous close).
class ColorPriceItem : public BaseItem
{
public:
    int getType() const override { return ColorPriceItemType; }
    void reset() override;
    ItemComparator getComparator() const override;
    bool sortKey(double &key) const override
    {
        key = m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setPrice(double value, double reference, int precision);
    double value() const { return m_value; }
    double reference() const { return m_reference; }

private:
    double m_value = 0;
    double m_reference = 0;
    int m_precision = 2;
};

} // namespace gridItem
} // namespace canvas
