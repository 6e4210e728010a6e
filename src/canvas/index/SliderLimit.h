#pragma once

namespace canvas {
namespace index {

// The largest bar index a beam chart lets its lines draw; owned by the
// chart, shared with its lines.
struct SliderLimit
{
    int limit = 0;
};

} // namespace index
} // namespace canvas
