#pragma once

namespace canvas {
namespace manager {

// An object that writes its own file when the main window closes; it
// registers itself with the path manager.
class ISave
{
public:
    virtual ~ISave() = default;
    virtual void save() = 0;
};

} // namespace manager
} // namespace canvas
