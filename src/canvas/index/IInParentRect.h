#pragma once

#include <QPoint>

namespace canvas {
namespace index {

// An area, in host-widget coordinates, in which the pointer counts as over
// a chart.
class IInParentRect
{
public:
    virtual ~IInParentRect() = default;
    virtual bool inParentRect(const QPoint &point) const = 0;
};

} // namespace index
} // namespace canvas
