/*
 * Gives the cache interface its default bodies: a new cache has neither helper nor store, and the
 * data operations leave their arguments untouched. The container passed picks the overload at
 * compile time, and a cache such as TDailyCache<T> overrides the day-bar ones of its own value
 * type, so calls with another type end here without an error. The operations declared pure in the
 * header get no body here, so a concrete cache must supply them.
 */
#include "data/cache/ICache.h"

namespace client2 {
namespace data {

// Both pointers stay null until setHelper and setDisk are called. TDailyCache can run without a
// store but calls the helper without a test, so the helper must be set before the first request.
ICache::ICache()
    : helper(nullptr)
    , disk(nullptr)
{
}

// Copies the two pointers, so both objects then use the same helper and store.
ICache::ICache(const ICache &other) = default;

// The helper and store pointed to before are not released, since the cache does not own them.
ICache &ICache::operator=(const ICache &other) = default;

// Leaves the helper and the store alive; their owner must keep them for as long as a cache uses
// them.
ICache::~ICache() = default;

// Every typed operation does nothing unless a cache of that type overrides it.
void ICache::requestData(const RequestParam &,
                         std::vector<std::pair<std::string, std::vector<std::string>>> &)
{
}

// Nothing is cleared here, while TDailyCache::requestData empties its vector first: a vector
// reused for a type the cache lacks still shows its old content.
void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<std::string>>> &) { }

void ICache::requestData(const RequestParam &, std::vector<std::pair<std::string, std::vector<double>>> &) { }

void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<double>>> &) { }

void ICache::requestData(const RequestParam &, std::vector<std::pair<std::string, std::vector<int>>> &) { }

void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<int>>> &) { }

void ICache::requestData(const RequestParam &, std::vector<std::pair<std::string, std::string>> &) { }

void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<std::string>> &) { }

void ICache::requestData(const RequestParam &, std::vector<std::pair<std::string, double>> &) { }

// TDailyCache<double> makes this overload visible through its using declaration but does not
// override it, so an intraday request made on a day-bar cache adds no points.
void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<double>> &) { }

void ICache::requestData(const RequestParam &, std::vector<std::pair<std::string, int>> &) { }

void ICache::requestData(const RequestParam &, std::vector<TStocklyDataItem<int>> &) { }

void ICache::onHistoryData(const RequestParam &, const std::map<std::string, std::vector<std::string>> &) { }

// Points come as a vector, not a map, so their order and any repeated time tags reach an override
// as they were passed.
void ICache::onHistoryData(const RequestParam &,
                           const std::vector<TStocklyDataItem<std::vector<std::string>>> &)
{
}

void ICache::onHistoryData(const RequestParam &, const std::map<std::string, std::vector<double>> &) { }

void ICache::onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::vector<double>>> &)
{
}

void ICache::onHistoryData(const RequestParam &, const std::map<std::string, std::vector<int>> &) { }

void ICache::onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::vector<int>>> &) { }

void ICache::onHistoryData(const RequestParam &, const std::map<std::string, std::string> &) { }

void ICache::onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::string>> &) { }

void ICache::onHistoryData(const RequestParam &, const std::map<std::string, double> &) { }

void ICache::onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<double>> &) { }

// The map holds a code at most once. TDailyCache<int> merges it into the day's entry, so held
// codes that the answer does not name keep their values.
void ICache::onHistoryData(const RequestParam &, const std::map<std::string, int> &) { }

void ICache::onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<int>> &) { }

void ICache::onRealTimeData(const std::string &, const std::string &, int, int,
                            const TStocklyDataItem<std::vector<std::string>> &)
{
}

void ICache::onRealTimeData(const std::string &, const std::string &, int, int,
                            const TStocklyDataItem<std::vector<double>> &)
{
}

void ICache::onRealTimeData(const std::string &, const std::string &, int, int,
                            const TStocklyDataItem<std::vector<int>> &)
{
}

void ICache::onRealTimeData(const std::string &, const std::string &, int, int,
                            const TStocklyDataItem<std::string> &)
{
}

void ICache::onRealTimeData(const std::string &, const std::string &, int, int,
                            const TStocklyDataItem<double> &)
{
}

void ICache::onRealTimeData(const std::string &, const std::string &, int, int, const TStocklyDataItem<int> &)
{
}

void ICache::onKeyFrameData(const std::string &, int, int, int,
                            const std::map<std::string, std::vector<std::string>> &)
{
}

void ICache::onKeyFrameData(const std::string &, int, int, int,
                            const std::map<std::string, std::vector<double>> &)
{
}

void ICache::onKeyFrameData(const std::string &, int, int, int,
                            const std::map<std::string, std::vector<int>> &)
{
}

void ICache::onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, std::string> &) {
}

void ICache::onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, double> &) { }

// TDailyCache<int> keeps this map as the day's snapshot, replacing the one before. A later history
// answer whose start equals the time counts from it: a snapshot of 100 and an answer of 5 give
// 105. The snapshot must therefore arrive first, or the day's value becomes 5.
void ICache::onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, int> &) { }

// The pairs may repeat a code, which the map form cannot. TDailyCache overrides the map form
// alone, so pairs passed to it change nothing.
void ICache::onIncreaseData(const std::string &, int, int,
                            const std::vector<std::pair<std::string, std::vector<std::string>>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int,
                            const std::map<std::string, std::vector<std::string>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int,
                            const std::vector<std::pair<std::string, std::vector<double>>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int, const std::map<std::string, std::vector<double>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int,
                            const std::vector<std::pair<std::string, std::vector<int>>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int, const std::map<std::string, std::vector<int>> &) {
}

void ICache::onIncreaseData(const std::string &, int, int,
                            const std::vector<std::pair<std::string, std::string>> &)
{
}

// For text an increase is the later value: TDailyCache<std::string> replaces what it holds instead
// of joining the two.
void ICache::onIncreaseData(const std::string &, int, int, const std::map<std::string, std::string> &) { }

void ICache::onIncreaseData(const std::string &, int, int,
                            const std::vector<std::pair<std::string, double>> &)
{
}

void ICache::onIncreaseData(const std::string &, int, int, const std::map<std::string, double> &) { }

void ICache::onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, int>> &)
{
}

// An increase carries no date; TDailyCache<int> books it on the helper's current date for the
// market. A held 7 and an increase of 3 give 10, and a code not yet held starts at 3, so
// delivering the same increase twice counts it twice.
void ICache::onIncreaseData(const std::string &, int, int, const std::map<std::string, int> &) { }

// Has a body so that a cache without key frames need not override it. After TDailyCache drops its
// snapshots, a history answer is stored as it comes, with no base added.
void ICache::clearKeyFrameData() { }

} // namespace data
} // namespace client2
