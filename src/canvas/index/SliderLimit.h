#pragma once

namespace canvas {
namespace index {

// The slider of a beam chart: the largest bar index its lines draw, and
// whether it stands at the newest bar and follows newer ones. Owned by the
// chart, shared with its lines and with the leader's chart.
struct SliderLimit
{
    int position = 0;
    bool atEnd = false;
};

} // namespace index
} // namespace canvas
