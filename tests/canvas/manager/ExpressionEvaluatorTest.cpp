/*
 * Checks the evaluation of arithmetic text, both in one call and stage by stage.
 * evaluateExpression goes from the text to a number, or returns false with a reason and leaves the
 * result alone. toPostfix gives the intermediate form, tokens parted by spaces and closed by @, in
 * which numbers carry an n and a negation is an m after its operand. evaluatePostfix computes such
 * a form with a stack and also accepts text that toPostfix would not produce.
 */
#include "canvas/manager/ExpressionEvaluator.h"

#include <string>

#include <gtest/gtest.h>

#include "support/FloatCompare.h"

using namespace canvas::manager;

namespace {

// Preset for results. No case expects 42, so finding it afterwards proves that nothing was stored.
constexpr double kUntouched = 42.0;

TEST(ExpressionEvaluatorTest, ComputesFormulas)
{
    struct Case
    {
        const char *text;
        double value;
    };
    // Division by zero yields 0 and the calculation goes on: 1/(2-2)+4 becomes 0+4. Operators of
    // equal priority group from the left, so 10-4-3 is 3 and 12/3/2 is 2. An @ ends the formula,
    // and what follows it is not looked at.
    const Case cases[] = {
        {"(12.5-10)/10*100", 25.0},
        {"p(2,3)+1", 9.0},
        {"5/0", 0.0},
        {"1/(2-2)+4", 4.0},
        {"2*-3", -6.0},
        {"1.5e2", 150.0},
        {"e(0)", 1.0},
        {"l(1)", 0.0},
        {"1 + 2 * 3", 7.0},
        {"10-4-3", 3.0},
        {"2*3/4", 1.5},
        {"12/3/2", 2.0},
        {"1e-05*1e+05", 1.0},
        {".5+5.", 5.5},
        {"2*(3+4)@ignored", 14.0},
        // A minus with no operand before it negates what follows: a number,
        // a group or a function.
        {"-(1+2)", -3.0},
        {"-2+5", 3.0},
        {"-3*2", -6.0},
        {"2--3", 5.0},
        {"--3", 3.0},
        {"4*-(1+1)", -8.0},
        {"-e(0)", -1.0},
        {"e(-0)", 1.0},
        {"p(-2,2)", 4.0},
        // A minus at the start of the second argument negates it too.
        {"p(2,-3)", 0.125},
        {"p(4, -0.5)", 0.5},
        {"p(2,-(1+1))", 0.25},
        {"p(-2,-1)*-4", 2.0},
        // The first argument of p is complete before the second begins.
        {"p(1+2,2)", 9.0},
        {"p(e(0),3)+p(2,1+1)", 5.0},
        {"(10.02-10)/10*100", 0.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double result = kUntouched;
        std::string error;
        EXPECT_TRUE(evaluateExpression(c.text, result, error)) << error;
        // Compared with a tolerance because steps such as 10.02-10 are not exact in binary, so the
        // last case need not hit 0.2 exactly.
        EXPECT_NEARLY(c.value, result);
    }
}

TEST(ExpressionEvaluatorTest, FailuresLeaveTheResultAndNameTheirReason)
{
    struct Case
    {
        // A std::string, not a char pointer, so that the case with a zero byte inside keeps its
        // three characters. Its literal is written in two pieces because \02 would be read as a
        // single octal escape.
        std::string text;
        const char *error;
    };
    // The messages are compared letter by letter, spelling included. Blank input and an operator
    // without its operand give texts that differ by one letter, so they must not be merged.
    const Case cases[] = {
        {"", "Stack is emppty!"},
        {"   ", "Stack is emppty!"},
        {"(1+2", "expression error!"},
        {"1+2)", "expression error!"},
        {"1 2", "expression error!"},
        {"(1)(2)", "expression error!"},
        {"1+", "Stack is empty!"},
        {"*", "Stack is empty!"},
        {"e", "Stack is empty!"},
        {"p(2)", "Stack is empty!"},
        {"2e", "expression error!"},
        {"2e(1)", "expression error!"},
        // A comma belongs to p's argument list alone, after an argument.
        {"1,-2", "expression error!"},
        {"1,2", "expression error!"},
        {"(1,2)", "expression error!"},
        {"e(1,2)", "expression error!"},
        {"p2,3", "expression error!"},
        {"p(1+(2,3))", "expression error!"},
        {"p(,3)", "expression error!"},
        {"p(2,,3)", "expression error!"},
        {"p(1,2,3)", "expression error!"},
        {"1.2.3", "expression error!"},
        {".", "expression error!"},
        {"1e999", "expression error!"},
        {"nan", "unexpected character!"},
        {"inf*2", "unexpected character!"},
        {"1;2", "unexpected character!"},
        {std::string("1\0"
                     "2",
                     3),
         "unexpected character!"},
        {std::string(600, '('), "Stack overflow!"},
        {std::string(600, '-') + "1", "Stack overflow!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double result = kUntouched;
        std::string error;
        EXPECT_FALSE(evaluateExpression(c.text, result, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(result, kUntouched);
    }
}

TEST(ExpressionEvaluatorTest, LongFormulasAreRefusedBeforeTheirBuffersFill)
{
    // 200 terms need more than the 516 characters of the postfix form.
    std::string sum = "1";
    // Each further term adds five postfix characters, "n1 " and "+ ", so 200 terms would come to
    // 600 + 398 + 1 = 999.
    for (int i = 0; i < 199; ++i)
        sum += "+1";
    double result = kUntouched;
    std::string error;
    EXPECT_FALSE(evaluateExpression(sum, result, error));
    EXPECT_EQ(error, "expression too long!");
    EXPECT_EQ(result, kUntouched);

    // The longest that fits still computes.
    std::string fits = "1";
    // 101 terms make 303 + 200 + 1 = 504 postfix characters, which is under the limit.
    for (int i = 0; i < 100; ++i)
        fits += "+1";
    EXPECT_TRUE(evaluateExpression(fits, result, error)) << error;
    EXPECT_EQ(result, 101.0);

    // A single number far longer than the limit has to be refused as well, not only a long chain
    // of terms.
    const std::string digits(100000, '7');
    EXPECT_FALSE(evaluateExpression(digits + "*" + digits, result, error));
    // The 101 of the previous success is still there, since a failure stores nothing.
    EXPECT_EQ(result, 101.0);
}

TEST(ExpressionEvaluatorTest, PostfixForm)
{
    struct Case
    {
        const char *infix;
        const char *postfix;
    };
    // A minus between two operands stays "-", while a negating one becomes m right after its
    // operand: 2*-3 gives n2 n3 m *, so the 3 is negated before the product is taken.
    const Case cases[] = {
        {"(12.5-10)/10*100", "n12.5 n10 - n10 / n100 * @"},
        {"-(1+2)", "n1 n2 + m @"},
        {"2*-3", "n2 n3 m * @"},
        {"p(1+2,3)", "n1 n2 + n3 p @"},
        {"p(2,-3)", "n2 n3 m p @"},
        {"e(1)+l(2)", "n1 e n2 l + @"},
        {"1.5e2", "n1.5e2 @"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.infix);
        std::string postfix;
        const int length = toPostfix(c.infix, postfix);
        EXPECT_EQ(postfix, c.postfix);
        // The returned length is one more than the string's size: "n1.5e2 @" has 8 characters and
        // gives 9.
        EXPECT_EQ(length, static_cast<int>(postfix.size()) + 1);
    }
    std::string postfix = "left";
    EXPECT_EQ(toPostfix("(1", postfix), -1);
    // A failure returns -1 and clears the output, unlike evaluateExpression, which keeps the old
    // result.
    EXPECT_TRUE(postfix.empty());
}

TEST(ExpressionEvaluatorTest, PostfixEvaluationOfAnyText)
{
    struct Case
    {
        const char *postfix;
        bool computes;
        double value;
    };
    // The n before a number and the closing @ may both be left out, and a sign may belong to the
    // number itself. Exactly one value must remain at the end, so "n1 n2 @" fails with two and "@"
    // with none.
    const Case cases[] = {
        // Signed numbers as an older writer put them.
        {"n-3 n2 * @", true, -6.0}, {"n+3 n2 - @", true, 1.0}, {"3 4 + @", true, 7.0},
        {"n2 n3 p", true, 8.0},     {"n5 n0 / @", true, 0.0},  {"n @", false, 0.0},
        {"n1 n2 @", false, 0.0},    {"+ @", false, 0.0},       {"x @", false, 0.0},
        {"@", false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.postfix);
        double value = kUntouched;
        // The error text is optional: it is left out here and passed by pointer below.
        EXPECT_EQ(evaluatePostfix(c.postfix, value), c.computes);
        EXPECT_EQ(value, c.computes ? c.value : kUntouched);
    }
    std::string many;
    // Numbers without operators are only pushed, so the values pile up until the stack is full.
    for (int i = 0; i < 600; ++i)
        many += "n1 ";
    double value = kUntouched;
    std::string error;
    EXPECT_FALSE(evaluatePostfix(many + "@", value, &error));
    EXPECT_EQ(error, "Stack overflow!");
}

TEST(ExpressionEvaluatorTest, OperatorPriorities)
{
    // A higher number binds tighter: functions come before products, and products before sums.
    EXPECT_EQ(operatorPriority('*'), 2);
    EXPECT_EQ(operatorPriority('/'), 2);
    EXPECT_EQ(operatorPriority('+'), 1);
    EXPECT_EQ(operatorPriority('-'), 1);
    for (char function : {'e', 'l', 'p'})
        EXPECT_EQ(operatorPriority(function), 3);
    // Parentheses and @ share 0 with characters that are no operator at all, so 0 does not by
    // itself mean an unknown character.
    for (char other : {'(', '@', ')', 'x'})
        EXPECT_EQ(operatorPriority(other), 0);
}

} // namespace
