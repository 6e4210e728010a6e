#include "canvas/arithmetic/Llv.h"

namespace canvas {
namespace arithmetic {

double Llv::step(int key, double x)
{
    return stepExtreme(key, x, false);
}

} // namespace arithmetic
} // namespace canvas
