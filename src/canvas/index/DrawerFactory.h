#pragma once

#include "canvas/index/IDrawer.h"

namespace canvas {
namespace index {

// 0 Drawer, 1 CommonDrawer, 2 KLineDrawer, 3 CostDrawer; null for any other
// type.
DrawerPtr createDrawer(DrawSpace *owner, int type);

} // namespace index
} // namespace canvas
