#include "canvas/manager/FormulaTemplate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace canvas::manager;

namespace {

TEST(FormulaTemplateTest, FillsNumberedPlaceholders)
{
    struct Case
    {
        const char *pattern;
        std::vector<double> values;
        const char *text;
    };
    const Case cases[] = {
        {"%1%*100", {12.5}, "12.5*100"},
        {"(%1%-%2%)/%2%*100", {11, 10}, "(11-10)/10*100"},
        {"%2%-%1%", {1, 2}, "2-1"},
        {"MA%1%", {5}, "MA5"},
        {"%1%%%", {5}, "5%"},
        // Written as a stream writes a double: six significant digits.
        {"%1%", {1e-5}, "1e-05"},
        {"%1%", {1234567.0}, "1.23457e+06"},
        {"%1%-%2%", {-0.5, -2}, "-0.5--2"},
        {"%1%", {1.0 / 3}, "0.333333"},
        // A zero takes no sign.
        {"%1%", {-0.0}, "0"},
        // The highest placeholder counts the values, as with Boost.Format.
        {"%2%", {1, 2}, "2"},
        {"", {}, ""},
        {"plain", {}, "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string text;
        EXPECT_TRUE(fillTemplate(c.pattern, c.values, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(FormulaTemplateTest, RefusesOtherDirectivesAndCountsThatDoNotMatch)
{
    struct Case
    {
        const char *pattern;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"%1%+%2%", {1}},
        {"%1%", {1, 2}},
        {"", {1}},
        {"%0%", {}},
        {"%x", {}},
        {"%1", {1}},
        {"%", {}},
        {"%5.2f", {1}},
        {"%|1$|", {1}},
        {"%s", {1}},
        // Far beyond any value, and beyond what an int holds.
        {"%7777777777777777777770%", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string text;
        EXPECT_FALSE(fillTemplate(c.pattern, c.values, text));
    }
}

} // namespace
