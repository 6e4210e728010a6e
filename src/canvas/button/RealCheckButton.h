#pragma once

#include "canvas/button/CheckButton.h"

namespace canvas {
namespace button {

// A check box alone: the box picture at its own size, vertically centred at
// the left, without text or hover picture.
class RealCheckButton : public CheckButton
{
    Q_OBJECT

public:
    using CheckButton::CheckButton;

    void paint() override;
};

} // namespace button
} // namespace canvas
