#pragma once

#include <string>
#include <vector>

// The templates of the indicator definitions (line formulas, title formulas
// and texts, names) in the numbered style of Boost.Format: "%1%" takes the
// first value, "%%" is a percent sign. The templates come with the
// definitions from the server, so they are read here rather than by
// Boost.Format, whose directive parser overflows on long numbers.
namespace canvas {
namespace manager {

// Writes the template with its placeholders replaced by the values, each as
// a stream writes a double by default (six significant digits). False, with
// text unspecified, when the template holds any other directive, or when
// the highest placeholder is not the number of values (as Boost.Format
// refuses too few and too many values).
bool fillTemplate(const std::string &pattern, const std::vector<double> &values, std::string &text);

} // namespace manager
} // namespace canvas
