#pragma once

#include <vector>

#include "canvas/arithmetic/ICalc.h"

namespace canvas {
namespace arithmetic {

// The calculator of an indicator description's id with its parameters (read
// from params[first] on) and bar period in seconds; null for an unknown id
// and, logged, for a parameter vector too short for the calculator.
CalcPtr createCalc(int id, const std::vector<double> &params, int first, int period);

} // namespace arithmetic
} // namespace canvas
