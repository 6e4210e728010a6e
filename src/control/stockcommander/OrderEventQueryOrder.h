#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the orders of the day, or for one by its entrust number.
class KXCONTROL_EXPORT OrderEventQueryOrder : public IOrderEvent
{
public:
    OrderEventQueryOrder();
    explicit OrderEventQueryOrder(const std::string &entrustNo);

    OrderEventPtr clone() const override;

    std::string code;
    std::string entrustNo;
    unsigned char flagD = '0';
    unsigned char flagA = '1';
    unsigned char flagB = '0';
    unsigned char flagC = '0';
    std::int32_t count = 50;
    std::string positionStr;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
