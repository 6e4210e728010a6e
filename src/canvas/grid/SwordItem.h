#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A small picture in the cell centre, ranked by image and order.
class SwordItem : public BaseItem
{
public:
    int getType() const override { return SwordItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    ItemComparator getComparator() const override;
    void update() override;

    void setImage(int imageId, int order);
    int image() const { return m_image; }
    int order() const { return m_order; }

private:
    int m_image = -1;
    int m_order = -1;
};

} // namespace gridItem
} // namespace canvas
