#pragma once

#include <memory>

#include "canvas/Canvas.h"
#include "canvas/IGetRect.h"

namespace canvas {
namespace popview {

// Places a dialog button beside the horizontal centre of a canvas: -1 ends
// 20 pixels left of it, 1 starts 20 pixels right of it, 0 ends at it; each
// as wide as "重置" in the dialog font plus 5.
class GetRefRect : public IGetRect
{
public:
    GetRefRect(CanvasWeakPtr canvas, int alignment);

    QRect getRect() override;

private:
    CanvasWeakPtr m_canvas;
    int m_alignment;
};

} // namespace popview
} // namespace canvas
