/*
 * Starts a request record's numbers at zero, as plain integers would otherwise be indeterminate,
 * and leaves copying and destruction to the memberwise defaults.
 */
#include "data/KxStocklyRequest.h"

namespace client2 {
namespace data {

KxStocklyRequest::KxStocklyRequest()
    : metaId(0)
    , fieldId(0)
    , start(0)
    , end(0)
{
}

KxStocklyRequest::KxStocklyRequest(const KxStocklyRequest &other) = default;

KxStocklyRequest &KxStocklyRequest::operator=(const KxStocklyRequest &other) = default;

KxStocklyRequest::~KxStocklyRequest() = default;

} // namespace data
} // namespace client2
