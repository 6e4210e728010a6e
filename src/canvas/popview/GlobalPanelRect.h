#pragma once

#include <functional>

#include <QRect>

namespace canvas {
namespace popview {

// Where sub-pop-ups must stay: the main panel's global rectangle once the
// main window has given a way to read it, else the available desktop (tests,
// pop-ups shown before the main window exists).
QRect globalPanelRect();
// The main window installs its panel's rectangle; an empty function removes
// it again.
void setGlobalPanelRectSource(std::function<QRect()> source);

} // namespace popview
} // namespace canvas
