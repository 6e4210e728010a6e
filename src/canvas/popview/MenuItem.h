#pragma once

#include <memory>

#include <QString>

namespace canvas {

class SelectItem;

namespace popview {

// One entry of a context menu.
struct MenuItem
{
    static constexpr int kSeparator = -1;

    QString text;
    // Command id; kSeparator for a separator line.
    int id = 0;
    // Non-zero: choosing the entry stores its id under this key (a radio
    // group).
    int groupKey = 0;
    // 0 unchecked, 1 checked, 2 or more a plain entry without a check box.
    int state = 0;
    // Set: the entry opens a chooser of this tree.
    std::shared_ptr<SelectItem> children;
};

} // namespace popview
} // namespace canvas
