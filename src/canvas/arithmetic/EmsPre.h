#pragma once

#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

// The exponential sum that the cost lines weigh with, also used on its own.
class EmsPre : public Ems
{
public:
    EmsPre() = default;
    explicit EmsPre(double n)
        : Ems(n)
    {
    }
};

} // namespace arithmetic
} // namespace canvas
