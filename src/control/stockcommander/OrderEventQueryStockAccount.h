#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the stock holder accounts.
class KXCONTROL_EXPORT OrderEventQueryStockAccount : public IOrderEvent
{
public:
    explicit OrderEventQueryStockAccount(const std::string &code);

    OrderEventPtr clone() const override;

    std::string code;
    std::int32_t count = 50;
    std::string positionStr;
    unsigned char flagA = '1';
};

} // namespace stockcommander
} // namespace control
} // namespace client2
