#pragma once

#include "canvas/index/Drawer.h"

namespace canvas {
namespace index {

// The drawer of bar-chart price panes: grid rows at steps of 10 % from the
// bottom of the range.
class KLineDrawer : public Drawer
{
    Q_OBJECT

public:
    using Drawer::Drawer;

    void paint(QPainter &painter, const QRect &plot, int flags) override;
    // Built again at every paint.
    void prepare() override;
};

} // namespace index
} // namespace canvas
