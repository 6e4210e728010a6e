#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QString>

#include "control/quotecommander/SectorInfo.h"
#include "control/quotecommander/StockReferenceInfo.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace quote {

// Everything the commander knows about one market while the reference data
// comes in. The received flags are numbered 1 to 11, one per answer kind.
struct KXCONTROL_EXPORT MarketInfo
{
    static constexpr int kReceivedFlagCount = 11;

    MarketInfo();
    MarketInfo(const MarketInfo &other);
    MarketInfo &operator=(const MarketInfo &other);
    ~MarketInfo();

    // Clears the flags, the day and the status and empties the lists.
    void reset();

    // Flags outside 1 to 11 read as false and are not stored.
    bool isReceived(int flag) const;
    void setReceived(int flag, bool received = true);

    int32_t tradeDay;
    QString code;
    int32_t status;
    std::vector<int32_t> tradeDays;
    std::map<std::string, StockReferenceInfo> stocks;
    std::map<std::string, SectorInfo> sectors;
    std::array<bool, kReceivedFlagCount> received;
};

} // namespace quote
} // namespace control
} // namespace client2
