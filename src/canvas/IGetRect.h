#pragma once

#include <QRect>

namespace canvas {

// A reference rectangle for a layout item other than its container's
// geometry.
class IGetRect
{
public:
    virtual ~IGetRect() = default;
    virtual QRect getRect() = 0;
};

} // namespace canvas
