#pragma once

#include "canvas/popview/PopView.h"

namespace canvas {
namespace popview {

// The bubble notice, as far as the application object knows it until the
// notices land: a pop-up whose key presses go elsewhere.
class BubbleView : public PopView
{
    Q_OBJECT

public:
    explicit BubbleView(QWidget *parent = nullptr);
};

} // namespace popview
} // namespace canvas
