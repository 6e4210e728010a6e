#pragma once

#include "canvas/index/Drawer.h"

namespace canvas {
namespace index {

// The drawer of indicator sub-panes: an axis line with three ticks, a
// dashed middle line and three texts.
class CommonDrawer : public Drawer
{
    Q_OBJECT

public:
    using Drawer::Drawer;

    void paint(QPainter &painter, const QRect &plot, int flags) override;
    void prepare() override;
};

} // namespace index
} // namespace canvas
