#pragma once

namespace ui {
namespace manager {

// The one source of request ids for day-bar and intraday requests, so an id
// names exactly one request of either kind. The first id is 1.
class RequestIdCounter
{
public:
    int next() { return ++m_value; }

private:
    int m_value = 0;
};

} // namespace manager
} // namespace ui
