/*
 * Defines construction, copying and destruction of a day-bar request record; its numbers start at
 * zero and copies are memberwise.
 */
#include "data/KxDailyRequest.h"

namespace client2 {
namespace data {

KxDailyRequest::KxDailyRequest()
    : metaId(0)
    , fieldId(0)
    , date(0)
{
}

KxDailyRequest::KxDailyRequest(const KxDailyRequest &other) = default;

KxDailyRequest &KxDailyRequest::operator=(const KxDailyRequest &other) = default;

KxDailyRequest::~KxDailyRequest() = default;

} // namespace data
} // namespace client2
