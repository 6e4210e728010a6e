#pragma once

#include <string>

namespace kxtest {

enum class Literals { Blanked, Kept };

// A C++ source with its comments and, unless kept, its literals blanked;
// line breaks and the place of every character kept, so that a rule that
// reads the project's sources sees code only and names the right line.
std::string codeOnly(const std::string &text, Literals literals = Literals::Blanked);

} // namespace kxtest
