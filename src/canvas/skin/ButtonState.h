#pragma once

#include <array>

namespace canvas {
namespace manager {

// The pictures of one state of a button, by mode: 0 initial and 1 normal show
// the normal picture, 2 the hover picture, 3 the pressed picture.
class ButtonState
{
public:
    ButtonState() = default;

    // Triples are given pressed first, as the picture names of the skin are;
    // the mode becomes 0.
    void set(int pressed, int hover, int normal);
    // True when the mode changed.
    bool setMode(int mode);
    int mode() const { return m_mode; }
    // The image id of the current mode.
    int image() const;

private:
    std::array<int, 4> m_images {{-1, -1, -1, -1}};
    int m_mode = 0;
};

} // namespace manager
} // namespace canvas
