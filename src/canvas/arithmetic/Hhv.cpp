#include "canvas/arithmetic/Hhv.h"

namespace canvas {
namespace arithmetic {

double Hhv::step(int key, double x)
{
    return stepExtreme(key, x, true);
}

} // namespace arithmetic
} // namespace canvas
