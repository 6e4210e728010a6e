#include "canvas/manager/ExpressionEvaluator.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "kxlib/KxLogger.h"

namespace canvas {
namespace manager {

namespace {

constexpr int kStackCapacity = 512;
// The postfix buffer of the formula, "@" and the closing zero included.
constexpr std::size_t kPostfixCapacity = 516;
constexpr char kEndMark = '@';
constexpr char kNegate = 'm';

const char kStackOverflow[] = "Stack overflow!";
const char kStackEmpty[] = "Stack is empty!";
const char kExpressionError[] = "expression error!";
const char kNoResult[] = "Stack is emppty!";
const char kUnexpectedCharacter[] = "unexpected character!";
const char kTooLong[] = "expression too long!";

class OperatorStack
{
public:
    bool push(char op)
    {
        if (m_count == kStackCapacity)
            return false;
        m_items[m_count++] = op;
        return true;
    }
    bool top(char &op) const
    {
        if (m_count == 0)
            return false;
        op = m_items[m_count - 1];
        return true;
    }
    bool pop(char &op)
    {
        if (!top(op))
            return false;
        --m_count;
        return true;
    }
    // The operator under the top one.
    bool second(char &op) const
    {
        if (m_count < 2)
            return false;
        op = m_items[m_count - 2];
        return true;
    }

private:
    std::array<char, kStackCapacity> m_items {};
    int m_count = 0;
};

class OperandStack
{
public:
    bool push(double value)
    {
        if (m_count == kStackCapacity)
            return false;
        m_items[m_count++] = value;
        return true;
    }
    bool pop(double &value)
    {
        if (m_count == 0)
            return false;
        value = m_items[--m_count];
        return true;
    }
    bool empty() const { return m_count == 0; }

private:
    std::array<double, kStackCapacity> m_items {};
    int m_count = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c)
{
    return isDigit(c) || c == '.';
}

bool isAccepted(char c)
{
    return isNumberCharacter(c) || (c != '\0' && std::strchr("+-*/(),elp@ ", c) != nullptr);
}

// A whole decimal number, C syntax, whatever the process locale; an
// optional sign in front.
bool parseNumber(const char *first, const char *last, double &value)
{
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    double parsed = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, parsed);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    value = parsed;
    return true;
}

// Appends to the postfix form while it still fits its buffer with the end
// mark and the closing zero behind it.
bool append(std::string &postfix, const char *text, std::size_t length)
{
    if (postfix.size() + length > kPostfixCapacity - 2)
        return false;
    postfix.append(text, length);
    return true;
}

bool appendOperator(std::string &postfix, char op)
{
    const char item[2] = {op, ' '};
    return append(postfix, item, 2);
}

void setError(std::string *error, const char *message)
{
    if (error)
        *error = message;
}

} // namespace

int operatorPriority(char op)
{
    switch (op) {
    case '*':
    case '/':
        return 2;
    case '+':
    case '-':
        return 1;
    case 'e':
    case 'l':
    case 'p':
    case kNegate:
        return 3;
    default:
        return 0;
    }
}

int toPostfix(const std::string &infix, std::string &postfix, std::string *error)
{
    postfix.clear();
    auto fail = [&](const char *message) {
        postfix.clear();
        setError(error, message);
        return -1;
    };

    OperatorStack operators;
    operators.push(kEndMark);
    // Whether the last item read was an operand: a "-" after one is binary.
    bool afterOperand = false;
    // Pops and writes operators down to (not including) "(" or the end mark.
    auto flushGroup = [&]() -> const char * {
        char op = 0;
        while (operators.top(op) && op != '(' && op != kEndMark) {
            operators.pop(op);
            if (!appendOperator(postfix, op))
                return kTooLong;
        }
        return nullptr;
    };

    std::size_t i = 0;
    while (i < infix.size()) {
        const char c = infix[i];
        if (c == kEndMark)
            break;
        if (!isAccepted(c))
            return fail(kUnexpectedCharacter);
        if (c == ' ') {
            ++i;
        } else if (c == '(' || c == 'e' || c == 'l' || c == 'p') {
            // A function right behind an operand ("2e") has no operator to
            // join them.
            if (c != '(' && afterOperand)
                return fail(kExpressionError);
            if (!operators.push(c))
                return fail(kStackOverflow);
            afterOperand = false;
            ++i;
        } else if (c == ')') {
            if (const char *message = flushGroup())
                return fail(message);
            char op = 0;
            if (!operators.pop(op) || op != '(')
                return fail(kExpressionError);
            afterOperand = true;
            ++i;
        } else if (c == ',') {
            // Ends the first argument of p: what it holds is written before
            // the second begins. Anywhere else, or with no argument before
            // it, a comma would silently drop an operand.
            if (!afterOperand)
                return fail(kExpressionError);
            if (const char *message = flushGroup())
                return fail(message);
            char group = 0;
            char function = 0;
            if (!operators.top(group) || group != '(' || !operators.second(function) || function != 'p')
                return fail(kExpressionError);
            // The second argument starts afresh: a minus there negates.
            afterOperand = false;
            ++i;
        } else if (c == '-' && !afterOperand) {
            // A unary minus negates what follows it, a number or a whole
            // group; it takes nothing off the stack, having no left operand.
            if (!operators.push(kNegate))
                return fail(kStackOverflow);
            ++i;
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            char op = 0;
            while (operators.top(op) && operatorPriority(op) >= operatorPriority(c)) {
                operators.pop(op);
                if (!appendOperator(postfix, op))
                    return fail(kTooLong);
            }
            if (!operators.push(c))
                return fail(kStackOverflow);
            afterOperand = false;
            ++i;
        } else {
            const std::size_t start = i;
            while (i < infix.size() && isNumberCharacter(infix[i]))
                ++i;
            // An "e" followed by digits (signed or not) is the exponent; any
            // other "e" is the function and stays for the next round.
            if (i < infix.size() && infix[i] == 'e') {
                std::size_t j = i + 1;
                if (j < infix.size() && (infix[j] == '+' || infix[j] == '-'))
                    ++j;
                if (j < infix.size() && isDigit(infix[j])) {
                    i = j;
                    while (i < infix.size() && isNumberCharacter(infix[i]))
                        ++i;
                }
            }
            double value = 0.0;
            if (!parseNumber(infix.data() + start, infix.data() + i, value))
                return fail(kExpressionError);
            if (!append(postfix, "n", 1) || !append(postfix, infix.data() + start, i - start)
                || !append(postfix, " ", 1))
                return fail(kTooLong);
            afterOperand = true;
        }
    }

    char op = 0;
    while (operators.pop(op) && op != kEndMark) {
        if (op == '(')
            return fail(kExpressionError);
        if (!appendOperator(postfix, op))
            return fail(kTooLong);
    }
    postfix += kEndMark;
    return static_cast<int>(postfix.size()) + 1;
}

bool evaluatePostfix(const std::string &postfix, double &value, std::string *error)
{
    OperandStack operands;
    auto fail = [&](const char *message) {
        setError(error, message);
        return false;
    };

    std::size_t i = 0;
    while (i < postfix.size() && postfix[i] != kEndMark) {
        const char c = postfix[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        double a = 0.0;
        double b = 0.0;
        switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
            if (!operands.pop(a) || !operands.pop(b))
                return fail(kStackEmpty);
            if (c == '+')
                b += a;
            else if (c == '-')
                b -= a;
            else if (c == '*')
                b *= a;
            else
                b = a == 0.0 ? 0.0 : b / a;
            if (!operands.push(b))
                return fail(kStackOverflow);
            ++i;
            break;
        case 'e':
        case 'l':
        case kNegate:
            if (!operands.pop(a))
                return fail(kStackEmpty);
            operands.push(c == 'e' ? std::exp(a) : c == 'l' ? std::log(a) : -a);
            ++i;
            break;
        case 'p':
            if (!operands.pop(a) || !operands.pop(b))
                return fail(kStackEmpty);
            operands.push(std::pow(b, a));
            ++i;
            break;
        default: {
            if (c == 'n')
                ++i;
            const std::size_t start = i;
            while (i < postfix.size() && postfix[i] != ' ' && postfix[i] != kEndMark)
                ++i;
            if (!parseNumber(postfix.data() + start, postfix.data() + i, a))
                return fail(kExpressionError);
            if (!operands.push(a))
                return fail(kStackOverflow);
            break;
        }
        }
    }

    double result = 0.0;
    if (!operands.pop(result))
        return fail(kNoResult);
    if (!operands.empty())
        return fail(kExpressionError);
    value = result;
    return true;
}

bool evaluateExpression(const std::string &text, double &result, std::string &error)
{
    std::string postfix;
    if (toPostfix(text + "@#", postfix, &error) < 0)
        return false;
    return evaluatePostfix(postfix, result, &error);
}

bool evaluateExpression(const std::string &text, double &result)
{
    std::string error;
    if (evaluateExpression(text, result, error))
        return true;
    // Charts evaluate on every repaint, so a bad formula is a debug line.
    client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_DEBUG, "Expression \"%.200s\": %s",
                                              text.c_str(), error.c_str());
    return false;
}

} // namespace manager
} // namespace canvas
