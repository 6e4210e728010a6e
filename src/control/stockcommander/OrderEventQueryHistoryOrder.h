#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the orders of a date interval.
class KXCONTROL_EXPORT OrderEventQueryHistoryOrder : public IOrderEvent
{
public:
    OrderEventQueryHistoryOrder();
    OrderEventQueryHistoryOrder(std::int32_t beginDate, std::int32_t endDate);

    OrderEventPtr clone() const override;

    std::string code;
    unsigned char flagA = '1';
    unsigned char flagB = '0';
    unsigned char flagC = '0';
    std::int32_t count = 50;
    std::string positionStr;
    std::int32_t beginDate = 0;
    std::int32_t endDate = 0;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
