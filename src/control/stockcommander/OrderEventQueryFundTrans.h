/*
 * Declares the query for transfer records, combining a date interval and account details with a
 * record count and a position string.
 */
#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the fund-transfer records of a date interval.
class KXCONTROL_EXPORT OrderEventQueryFundTrans : public IOrderEvent
{
public:
    OrderEventQueryFundTrans(const std::string &tag8000, std::int32_t beginDate, std::int32_t endDate,
                             const std::string &bankNo, const std::string &entrustNo,
                             const std::string &positionStr);

    OrderEventPtr clone() const override;

    std::string tag8000;
    std::int32_t beginDate = 0;
    std::int32_t endDate = 0;
    std::string bankNo;
    std::string entrustNo;
    unsigned char flagA = '1';
    // No constructor argument sets this or flagA; a caller wanting other values assigns them
    // before cloning, since the clone is reached through a pointer to const.
    std::int32_t count = 50;
    std::string positionStr;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
