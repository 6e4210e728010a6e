#include "data/cache/ICache.h"

namespace client2 {
namespace data {

ICache::ICache()
    : helper(nullptr)
    , disk(nullptr)
{
}

ICache::ICache(const ICache &other) = default;

ICache &ICache::operator=(const ICache &other) = default;

ICache::~ICache() = default;

} // namespace data
} // namespace client2
