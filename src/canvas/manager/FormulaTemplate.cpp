#include "canvas/manager/FormulaTemplate.h"

#include <charconv>

namespace canvas {
namespace manager {

bool fillTemplate(const std::string &pattern, const std::vector<double> &values, std::string &text)
{
    text.clear();
    std::size_t highest = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i++];
        if (c != '%') {
            text += c;
            continue;
        }
        if (i < pattern.size() && pattern[i] == '%') {
            text += '%';
            ++i;
            continue;
        }
        // "%N%": N counted only as far as it can name a value.
        std::size_t n = 0;
        const std::size_t start = i;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            n = n * 10 + static_cast<std::size_t>(pattern[i] - '0');
            if (n > values.size())
                return false;
            ++i;
        }
        if (i == start || n == 0 || i >= pattern.size() || pattern[i] != '%')
            return false;
        ++i;
        // As a classic-locale stream writes it (six significant digits),
        // without building a stream per label.
        char number[32];
        // A zero is written without a sign, negative zero too.
        const double value = values[n - 1] == 0 ? 0.0 : values[n - 1];
        const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 6);
        text.append(number, written.ptr);
        if (n > highest)
            highest = n;
    }
    return highest == values.size();
}

} // namespace manager
} // namespace canvas
