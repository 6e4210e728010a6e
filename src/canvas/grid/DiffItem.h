/*
 * Declares a cell item that stores both operands and computes the difference on demand, so neither
 * setter has to keep a result up to date.
 */
#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// reference - value, shown once both have arrived.
class DiffItem : public BaseItem
{
public:
    int getType() const override { return DiffItemType; }
    ItemComparator getComparator() const override;
    // Returns true even before both numbers have arrived; hasSortableValue tells whether the key
    // means anything.
    bool sortKey(double &key) const override
    {
        key = m_reference - m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setValue(double value);
    void setReference(double reference);
    double difference() const { return m_reference - m_value; }

private:
    double m_value = 0;
    double m_reference = 0;
};

} // namespace gridItem
} // namespace canvas
