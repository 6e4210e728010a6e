/*
 * Gives the empty class its defaulted constructor, destructor and copies out of line, so they are
 * compiled in this library.
 */
#include "control/FutureCommander.h"

namespace client2 {
namespace control {

FutureCommander::FutureCommander() = default;
FutureCommander::~FutureCommander() = default;
FutureCommander::FutureCommander(const FutureCommander &) = default;
FutureCommander &FutureCommander::operator=(const FutureCommander &) = default;

} // namespace control
} // namespace client2
