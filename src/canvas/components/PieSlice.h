#pragma once

namespace canvas {
namespace components {

// One slice of a pie: the position of a child in its sector's child list
// and the child's amount.
struct PieSlice
{
    int key = -1;
    double value = 0;
};

} // namespace components
} // namespace canvas
