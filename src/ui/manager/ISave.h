#pragma once

namespace ui {
namespace manager {
class SaveFailures;
}
} // namespace ui

namespace canvas {
namespace manager {

// An object that writes its own file when the main window closes; it
// registers itself with the path manager.
class ISave
{
public:
    virtual ~ISave() = default;
    // Writes the file. When it cannot, the file stays as it was and the
    // failure goes into *failures, with why and how to write it again.
    virtual void save(ui::manager::SaveFailures *failures) = 0;
};

} // namespace manager
} // namespace canvas
