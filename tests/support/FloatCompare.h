#pragma once

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace kxtest {

// The one floating-point comparison of the tests: relative tolerance, with an
// absolute floor so values near zero compare sensibly.
inline testing::AssertionResult nearlyEqual(double expected, double actual, double relative = 1e-9,
                                            double absolute = 1e-12)
{
    const double diff = std::fabs(expected - actual);
    if (diff <= absolute || diff <= relative * std::max(std::fabs(expected), std::fabs(actual)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << expected << " but got " << actual << " (difference "
                                       << diff << ")";
}

} // namespace kxtest

#define EXPECT_NEARLY(expected, actual) EXPECT_TRUE(::kxtest::nearlyEqual((expected), (actual)))
