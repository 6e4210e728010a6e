#include "data/TStocklyDataItem.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using client2::data::TStocklyDataItem;

// Number points are trivial: the caches' answers and merges copy series of
// them as blocks of memory, not point by point.
static_assert(std::is_trivial<TStocklyDataItem<int>>::value, "int points copy as memory");
static_assert(std::is_trivial<TStocklyDataItem<double>>::value, "double points copy as memory");
static_assert(std::is_trivially_copyable<TStocklyDataItem<double>>::value, "double points copy as memory");

// Being trivial must not cost the zero a point has always started from
// when it is value-initialised, as containers and decoders make them.
TEST(TStocklyDataItemTest, ValueInitialisedPointsAreZero)
{
    const TStocklyDataItem<double> point {};
    EXPECT_EQ(point.time, 0);
    EXPECT_EQ(point.value, 0.0);
    for (const TStocklyDataItem<int> &item : std::vector<TStocklyDataItem<int>>(4)) {
        EXPECT_EQ(item.time, 0);
        EXPECT_EQ(item.value, 0);
    }
    const TStocklyDataItem<std::string> text {};
    EXPECT_EQ(text.time, 0);
    EXPECT_TRUE(text.value.empty());

    std::vector<TStocklyDataItem<double>> series {{1, 10.5}, {2, 10.75}};
    std::vector<TStocklyDataItem<double>> copy;
    copy.insert(copy.end(), series.begin(), series.end());
    EXPECT_EQ(copy, series);
}

} // namespace
