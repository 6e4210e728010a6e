#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the executed trades of the day.
class KXCONTROL_EXPORT OrderEventQueryTransaction : public IOrderEvent
{
public:
    OrderEventQueryTransaction();
    explicit OrderEventQueryTransaction(const std::string &code);

    OrderEventPtr clone() const override;

    std::string code;
    unsigned char flagA = '1';
    unsigned char flagB = '0';
    std::int32_t count = 50;
    std::string positionStr;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
