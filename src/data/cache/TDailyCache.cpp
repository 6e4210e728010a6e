#include "data/cache/TDailyCache.h"

namespace client2 {
namespace data {

// The six caches are compiled once, here.
template class TDailyCache<int>;
template class TDailyCache<double>;
template class TDailyCache<std::string>;
template class TDailyCache<std::vector<int>>;
template class TDailyCache<std::vector<double>>;
template class TDailyCache<std::vector<std::string>>;

} // namespace data
} // namespace client2
