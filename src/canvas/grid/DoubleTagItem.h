/*
 * Declares a cell item that keeps number, tag and precision apart until update joins them, so
 * sorting sees the bare number.
 */
#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A number followed by a tag (a unit).
class DoubleTagItem : public BaseItem
{
public:
    int getType() const override { return DoubleTagItemType; }
    void reset() override;
    ItemComparator getComparator() const override;
    // The tag plays no part in the key, so numbers with different tags are ordered as if they had
    // the same one.
    bool sortKey(double &key) const override
    {
        key = m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setValue(double value, const QString &tag, int precision);
    double value() const { return m_value; }

private:
    double m_value = 0;
    QString m_tag;
    int m_precision = 2;
};

} // namespace gridItem
} // namespace canvas
