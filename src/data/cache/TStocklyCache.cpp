#include "data/cache/TStocklyCache.h"

namespace client2 {
namespace data {

// The six caches are compiled once, here.
template class TStocklyCache<int>;
template class TStocklyCache<double>;
template class TStocklyCache<std::string>;
template class TStocklyCache<std::vector<int>>;
template class TStocklyCache<std::vector<double>>;
template class TStocklyCache<std::vector<std::string>>;

} // namespace data
} // namespace client2
