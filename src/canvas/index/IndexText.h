#pragma once

#include <string>
#include <vector>

// The texts a chart index reads: the line formulas of its definition (from
// the server) filled with numbers, and the parameter lists stored in the
// user's settings.
namespace canvas {
namespace index {

// A value as the evaluator reads it: every significant digit, a negative
// one in parentheses.
std::string expressionNumber(double value);

// Fills %1%, %2% ... with the values and %% with a percent sign; false for
// any other directive or a number without a value.
bool fillExpression(const std::string &pattern, const std::vector<double> &values, std::string &text);

// The numbers of a list joined by the separator ("" is the empty list);
// false, with out empty, when a piece is no finite number.
bool parseNumberList(const std::string &text, char separator, std::vector<double> &out);

// Numbers joined by the separator, each in its shortest exact form.
std::string joinNumbers(const std::vector<double> &values, const char *separator);

} // namespace index
} // namespace canvas
