/*
 * Reuses the inherited paintRow with wider gaps; font id -1 selects the row's own font.
 */
#include "canvas/panel/SectorIndicators2.h"

namespace canvas {
namespace indicators {

SectorIndicators2::SectorIndicators2(const QString &text, bool hasSubMenu)
    : SectorIndicators(text, hasSubMenu)
{
}

void SectorIndicators2::drawContent()
{
    paintRow({8, 5, -1});
}

} // namespace indicators
} // namespace canvas
