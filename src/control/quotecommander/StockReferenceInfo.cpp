/*
 * Starts a stock record with its numbers marked as not delivered, so that a real 0 stays
 * distinguishable.
 */
#include "control/quotecommander/StockReferenceInfo.h"

#include <limits>

namespace client2 {
namespace control {
namespace quote {

StockReferenceInfo::StockReferenceInfo()
    : previousClose(notDelivered())
    , value2(notDelivered())
    , value3(notDelivered())
    , value6(notDelivered())
    , value7(notDelivered())
{
}

StockReferenceInfo::StockReferenceInfo(const StockReferenceInfo &other) = default;
StockReferenceInfo &StockReferenceInfo::operator=(const StockReferenceInfo &other) = default;
StockReferenceInfo::~StockReferenceInfo() = default;

double StockReferenceInfo::notDelivered()
{
    // This value is finite, so a test for NaN or infinity misses it; compare with notDelivered()
    // before calculating.
    return std::numeric_limits<double>::max();
}

} // namespace quote
} // namespace control
} // namespace client2
