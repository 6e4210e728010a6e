/*
 * Declares a cell item whose content is the inherited colour itself, so it adds no field and needs
 * only its own painting and comparison.
 */
#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A colour swatch.
class ColorItem : public BaseItem
{
public:
    ColorItem();
    int getType() const override { return ColorItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    ItemComparator getComparator() const override;

    void setColor(const QColor &color);
};

} // namespace gridItem
} // namespace canvas
