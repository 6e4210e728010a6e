#pragma once

#include <string>

namespace canvas {
namespace popview {

// One entry of a plain parameter pop-up: type 0 a value with a spin box and
// a unit label, 1 a check box labelled text, any other type its name alone.
struct ParamItem
{
    ParamItem() = default;
    ParamItem(const std::string &nameIn, const std::string &textIn, double valueIn, int typeIn)
        : name(nameIn)
        , text(textIn)
        , value(valueIn)
        , type(typeIn)
    {
    }

    std::string name;
    std::string text;
    double value = 0.0;
    int type = 0;
};

} // namespace popview
} // namespace canvas
