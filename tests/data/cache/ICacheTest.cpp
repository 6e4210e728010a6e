/*
 * Checks that a cache which overrides only the pure virtual functions can still receive the rest
 * of the calls, and that those leave the caller's data alone. One template makes the calls for six
 * value types, as the interface has separate overloads for them, and works through a reference to
 * the interface.
 */
#include "data/cache/ICache.h"

#include <gtest/gtest.h>

namespace {

using namespace client2::data;

// Provides only what has no default.
class PlainCache : public ICache
{
public:
    std::vector<RequestParam> genRequestParam(const RequestParam &) override { return {}; }
    void clearRTData(int, const std::string &) override { }
    std::string getChecksum(const RequestParam &) override { return {}; }
    void onChecksum(const RequestParam &, const std::string &) override { }
    bool saveToDisk() override { return true; }
    void clearDiskDB() override { }
};

// The outputs start with one entry, so a default that cleared them would be noticed as well as one
// that added to them. T selects the overloads under test.
template<typename T> void expectOutputsUntouched(ICache &cache, const T &value)
{
    const RequestParam param("SH", "600000", 20, 3, 1, 2);
    std::vector<std::pair<std::string, T>> rows {{"600000", value}};
    std::vector<TStocklyDataItem<T>> points {{5, value}};
    const auto rowsBefore = rows;
    const auto pointsBefore = points;
    cache.requestData(param, rows);
    cache.requestData(param, points);
    EXPECT_EQ(rows, rowsBefore);
    EXPECT_EQ(points, pointsBefore);
    // The other defaults accept data and do nothing.
    cache.onHistoryData(param, std::map<std::string, T> {{"600000", value}});
    // These calls have no output to compare; it is enough that they accept the type and return.
    cache.onHistoryData(param, points);
    cache.onRealTimeData("SH", "600000", 20, 3, points.front());
    cache.onKeyFrameData("SH", 20, 3, 5, std::map<std::string, T> {{"600000", value}});
    cache.onIncreaseData("SH", 20, 3, rows);
    cache.onIncreaseData("SH", 20, 3, std::map<std::string, T> {{"600000", value}});
}

TEST(ICacheTest, DefaultsLeaveEveryOutputAsItWas)
{
    // Used without a facade, so the defaults have to work while both links are still null.
    PlainCache cache;
    ICache &base = cache;
    // The facade sets the links; until then a cache must see none.
    EXPECT_EQ(base.getHelper(), nullptr);
    EXPECT_EQ(base.getDisk(), nullptr);
    expectOutputsUntouched(base, 7);
    expectOutputsUntouched(base, 2.5);
    expectOutputsUntouched(base, std::string("x"));
    expectOutputsUntouched(base, std::vector<int> {1, 2});
    expectOutputsUntouched(base, std::vector<double> {0.5});
    expectOutputsUntouched(base, std::vector<std::string> {"a", "b"});
    base.clearKeyFrameData();
}

} // namespace
