#pragma once

#include "canvas/index/Drawer.h"

namespace canvas {
namespace index {

// Mapping only: the cost distribution paints everything itself.
class CostDrawer : public Drawer
{
    Q_OBJECT

public:
    using Drawer::Drawer;

    void paint(QPainter &painter, const QRect &plot, int flags) override;
    void prepare() override;
};

} // namespace index
} // namespace canvas
