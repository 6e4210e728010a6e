#include "canvas/index/CostDrawer.h"

namespace canvas {
namespace index {

void CostDrawer::paint(QPainter &, const QRect &, int) { }

void CostDrawer::prepare() { }

} // namespace index
} // namespace canvas
