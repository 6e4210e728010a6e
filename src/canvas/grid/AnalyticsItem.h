#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A bar as long as value / maximum with the value and its rate beside it.
class AnalyticsItem : public BaseItem
{
public:
    int getType() const override { return AnalyticsItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void reset() override;
    ItemComparator getComparator() const override;
    bool sortKey(double &key) const override
    {
        key = m_value;
        return true;
    }
    void update() override;
    bool hasSortableValue() const override;

    void setValues(double value, double rate, double maximum);
    double value() const { return m_value; }

private:
    double m_value = 0;
    double m_rate = 0;
    double m_maximum = 0;
    QString m_percentText;
};

} // namespace gridItem
} // namespace canvas
