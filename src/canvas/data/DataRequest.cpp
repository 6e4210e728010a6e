/*
 * Gives quote requests their shared life cycle: an id, a weakly held owner to notify, and
 * withdrawal through the data manager. The remaining methods are neutral defaults for the derived
 * kinds to override.
 */
#include "canvas/data/DataRequest.h"

#include "canvas/manager/DataManager.h"

namespace canvas {
namespace data {

DataRequest::DataRequest(std::weak_ptr<command::INotify> owner)
    : m_owner(std::move(owner))
{
}

DataRequest::~DataRequest()
{
    // Not through the virtual unrequest: the kinds are gone already.
    if (m_requestId >= 0) {
        // Withdraws only if a manager instance exists, so destroying a request does not call for
        // one.
        if (manager::DataManager *manager = manager::DataManager::existingInstance())
            manager->unrequest(m_requestId);
    }
}

void DataRequest::notifyOwner()
{
    if (const std::shared_ptr<command::INotify> owner = m_owner.lock())
        owner->notify();
}

void DataRequest::unrequest()
{
    manager::DataManager::getInstance().unrequest(m_requestId);
}

void DataRequest::request() { }

void DataRequest::cancel()
{
    unrequest();
}

bool DataRequest::updateStock()
{
    return true;
}

void DataRequest::replay() { }

bool DataRequest::setDateKey(int key)
{
    if (key == m_dateKey)
        return false;
    m_dateKey = key;
    // Withdrawn before the dates are resolved, so the request does not stay issued for the old
    // key. The result is true for any new key, even if no date moved.
    unrequest();
    updateDates();
    return true;
}

bool DataRequest::updateDates()
{
    return true;
}

void DataRequest::setDateOffset(int n)
{
    m_dateOffset = n;
}

bool DataRequest::isRequestId(int id) const
{
    return id == m_requestId;
}

int DataRequest::endMark()
{
    return 0;
}

void DataRequest::setEndMark(int) { }

std::pair<std::string, std::string> DataRequest::market() const
{
    return {};
}

std::weak_ptr<command::INotify> DataRequest::owner() const
{
    return m_owner;
}

} // namespace data
} // namespace canvas
