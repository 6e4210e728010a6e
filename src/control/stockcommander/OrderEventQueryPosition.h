#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the positions, of one stock or of all.
class KXCONTROL_EXPORT OrderEventQueryPosition : public IOrderEvent
{
public:
    OrderEventQueryPosition();
    explicit OrderEventQueryPosition(const std::string &code);

    OrderEventPtr clone() const override;

    std::string code;
    unsigned char flagA = '0';
    unsigned char flagB = '1';
    std::int32_t count = 50;
    std::string positionStr;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
