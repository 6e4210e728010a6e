#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A ranked entry: a playing card, a name and a value, a number in a circle.
class PokerItem : public BaseItem
{
public:
    int getType() const override { return PokerItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void setExtra(int extra) override { m_selected = extra != 0; }
    void updateColor() override { }

    void setCard(const QString &name, int cardKey, int number, double value);
    const QString &name() const { return m_name; }

private:
    int m_cardKey = 0;
    double m_value = 0;
    int m_number = 0;
    bool m_selected = false;
    QString m_name;
};

} // namespace gridItem
} // namespace canvas
