/*
 * Declares a cell item that keeps the rate as a plain fraction, so sorting works on the number and
 * not on the percent text.
 */
#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A rate (0.0123 is 1.23 %) coloured by its sign.
class ColorRateItem : public BaseItem
{
public:
    int getType() const override { return ColorRateItemType; }
    ItemComparator getComparator() const override;
    // Reports true for any value; whether the number is a valid one is answered by
    // hasSortableValue.
    bool sortKey(double &key) const override
    {
        key = m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setRate(double value);
    double value() const { return m_value; }

private:
    double m_value = 0;
};

} // namespace gridItem
} // namespace canvas
