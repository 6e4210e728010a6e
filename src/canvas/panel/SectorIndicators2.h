#pragma once

#include "canvas/panel/SectorIndicators.h"

namespace canvas {
namespace indicators {

// The same row with the menu's spacing and its own font.
class SectorIndicators2 : public SectorIndicators
{
    Q_OBJECT

public:
    SectorIndicators2(const QString &text, bool hasSubMenu);

    void drawContent() override;
};

} // namespace indicators
} // namespace canvas
