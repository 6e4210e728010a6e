// The formulas of chart lines and titles, which come with the indicator
// definitions from the server: infix text through the evaluator, any text
// as a postfix form, and a title's template fed with values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "canvas/manager/IndexTitle.h"

namespace {

using namespace canvas::manager;

constexpr double kSentinel = -12345.678;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A failure leaves the result as it was; a success is the value of the
// postfix form, which fits its fixed buffer.
void checkInfix(const std::string &text)
{
    double result = kSentinel;
    const bool computed = evaluateExpression(text, result);
    std::string postfix;
    const int length = toPostfix(text + "@#", postfix);
    if (length > 516 || (length >= 0 && static_cast<std::size_t>(length) != postfix.size() + 1))
        std::abort();
    if (!computed) {
        if (!sameBits(result, kSentinel))
            std::abort();
        return;
    }
    double again = kSentinel;
    if (length < 0 || !evaluatePostfix(postfix, again) || !sameBits(again, result))
        std::abort();
}

void checkPostfix(const std::string &text)
{
    double value = kSentinel;
    if (!evaluatePostfix(text, value) && !sameBits(value, kSentinel))
        std::abort();
}

// Fields name the values, the previous values and places past both.
void checkTitle(const std::string &text, std::uint8_t selector, bool withPrevious)
{
    IndexTitle title;
    title.expr = text;
    const int choices[] = {0, 1, 2, -1000, -1001, 7, -1};
    for (int i = 0; i < (selector & 3); ++i)
        title.fields.push_back(choices[((selector >> 2) + 3 * i) % 7]);
    const std::vector<double> values {1.5, -2.0, 1e300};
    const std::vector<double> previous {0.0, 3.25};
    bool ok = true;
    const double result = title.evaluate(values, withPrevious ? previous : std::vector<double> {}, &ok);
    if (!ok && result != 0.0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (kxfuzz::silenceLogging(), true);
    (void)silenced;
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const std::uint8_t selector = mode % 3 == 2 ? input.takeByte() : 0;
    const std::vector<unsigned char> rest = input.rest();
    const std::string text(rest.begin(), rest.end());
    switch (mode % 3) {
    case 0:
        checkInfix(text);
        break;
    case 1:
        checkPostfix(text);
        break;
    default:
        checkTitle(text, selector, (mode / 3) % 2 == 1);
        break;
    }
    return 0;
}
