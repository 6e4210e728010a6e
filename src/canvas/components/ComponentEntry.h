#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

namespace canvas {
class Canvas;
namespace components {

// Makes a group's component for a channel and the entry's key.
using ComponentCreator = std::function<std::shared_ptr<Canvas>(int channel, const std::string &key)>;

// One tab of a component group; its component is made on first selection.
struct ComponentEntry
{
    ComponentCreator creator;
    int id = 0;
    QString caption;
    QString tabText;
    std::shared_ptr<Canvas> component;
    // Non-zero: the caption strip shows the settings and load-all buttons.
    int flag = 0;
    std::string key;
};

} // namespace components
} // namespace canvas
