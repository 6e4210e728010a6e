#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A number followed by a tag, in the cell colour; the reference is kept
// for its users only.
class ColorDoubleTagItem : public BaseItem
{
public:
    int getType() const override { return ColorDoubleTagItemType; }
    void reset() override;
    ItemComparator getComparator() const override;
    bool sortKey(double &key) const override
    {
        key = m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setValue(double value, double reference, const QString &tag, int precision);
    double value() const { return m_value; }

private:
    double m_value = 0;
    double m_reference = 0;
    QString m_tag;
    int m_precision = 2;
};

} // namespace gridItem
} // namespace canvas
