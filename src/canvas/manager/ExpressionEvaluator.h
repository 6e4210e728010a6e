#pragma once

#include <string>

// Arithmetic formulas of titles and chart lines, their field names already
// replaced by numbers: + - * /, parentheses, e(x) exponential, l(x) natural
// logarithm, p(x,y) power, decimal numbers with an optional exponent, a
// unary minus before a number, a group or a function. Division by 0 gives 0.
// No state between calls; any thread.
namespace canvas {
namespace manager {

// "*" and "/" 2, "+" and "-" 1, e, l, p and the negation of the postfix form
// 3, any other character (the parenthesis and the end mark included) 0.
int operatorPriority(char op);

// The postfix form of an infix formula that ends at "@" or at its end:
// numbers as "n" followed by their text, operators and functions, a negation
// as "m", blanks between the items and the end mark "@". Returns its length
// with the closing zero of the fixed 516-character buffer it must fit, or -1
// when the formula is refused (error names why); postfix is then empty.
int toPostfix(const std::string &infix, std::string &postfix, std::string *error = nullptr);
// The value of a postfix form; false when it does not compute (value is then
// left as it was).
bool evaluatePostfix(const std::string &postfix, double &value, std::string *error = nullptr);

// The value of the formula. On failure the result is left as it was, the
// reason logged and false returned: callers that must show something start
// from NaN.
bool evaluateExpression(const std::string &text, double &result);
bool evaluateExpression(const std::string &text, double &result, std::string &error);

} // namespace manager
} // namespace canvas
