#include "canvas/skin/ButtonState.h"

namespace canvas {
namespace manager {

void ButtonState::set(int pressed, int hover, int normal)
{
    m_images = {{normal, normal, hover, pressed}};
    m_mode = 0;
}

bool ButtonState::setMode(int mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    return changed;
}

int ButtonState::image() const
{
    // A mode outside 0-3 shows nothing rather than reading past the list.
    if (m_mode < 0 || m_mode >= static_cast<int>(m_images.size()))
        return -1;
    return m_images[static_cast<std::size_t>(m_mode)];
}

} // namespace manager
} // namespace canvas
