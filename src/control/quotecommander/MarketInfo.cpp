/*
 * Keeps the loading state of one market: a received flag for each answer kind, the day, the status
 * and the lists, with every flag access checked against the range.
 */
#include "control/quotecommander/MarketInfo.h"

namespace client2 {
namespace control {
namespace quote {

MarketInfo::MarketInfo()
    : tradeDay(0)
    , status(0)
{
    received.fill(false);
}

MarketInfo::MarketInfo(const MarketInfo &other) = default;
MarketInfo &MarketInfo::operator=(const MarketInfo &other) = default;
MarketInfo::~MarketInfo() = default;

void MarketInfo::reset()
{
    // The market's code is kept.
    received.fill(false);
    tradeDay = 0;
    status = 0;
    tradeDays.clear();
    stocks.clear();
    sectors.clear();
}

bool MarketInfo::isReceived(int flag) const
{
    if (flag < 1 || flag > kReceivedFlagCount)
        return false;
    // Flag 1 sits at index 0, flag 11 at index 10.
    return received[static_cast<std::size_t>(flag - 1)];
}

void MarketInfo::setReceived(int flag, bool on)
{
    if (flag < 1 || flag > kReceivedFlagCount)
        return;
    received[static_cast<std::size_t>(flag - 1)] = on;
}

} // namespace quote
} // namespace control
} // namespace client2
