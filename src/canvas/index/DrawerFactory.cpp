/*
 * Makes a new drawer of the asked kind for the given draw space; since an unknown type yields null
 * and not a default drawer, callers have to test the result.
 */
#include "canvas/index/DrawerFactory.h"

#include "canvas/index/CommonDrawer.h"
#include "canvas/index/CostDrawer.h"
#include "canvas/index/Drawer.h"
#include "canvas/index/KLineDrawer.h"

namespace canvas {
namespace index {

DrawerPtr createDrawer(DrawSpace *owner, int type)
{
    switch (type) {
    case 0:
        return std::make_shared<Drawer>(owner);
    case 1:
        return std::make_shared<CommonDrawer>(owner);
    case 2:
        return std::make_shared<KLineDrawer>(owner);
    case 3:
        return std::make_shared<CostDrawer>(owner);
    default:
        return nullptr;
    }
}

} // namespace index
} // namespace canvas
