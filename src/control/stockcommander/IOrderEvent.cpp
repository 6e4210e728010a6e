/*
 * Numbers trading events from one locked counter and supplies the base copy that subclasses
 * override.
 */
#include "control/stockcommander/IOrderEvent.h"

#include <mutex>

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

std::int32_t drawOrderEventNumber()
{
    static std::mutex lock;
    static std::int32_t next = 100;
    std::lock_guard<std::mutex> guard(lock);
    // Returns the value before the increment: the first draw gives 100, the second 101.
    return next++;
}

IOrderEvent::IOrderEvent()
    : seqNo(drawOrderEventNumber())
{
}

IOrderEvent::IOrderEvent(std::int32_t type)
    : type(type)
    , seqNo(drawOrderEventNumber())
{
}

IOrderEvent::~IOrderEvent() = default;

OrderEventPtr IOrderEvent::clone() const
{
    // Would slice a subclass that lacks its own override.
    return boost::make_shared<IOrderEvent>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
