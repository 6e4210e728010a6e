#pragma once

#include <QString>

namespace canvas {
namespace popview {

// The standard text of a menu command id; empty for an id without one.
QString menuText(int id);

} // namespace popview
} // namespace canvas
