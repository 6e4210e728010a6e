#pragma once

#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Cancels an order; the code only decides the exchange type.
class KXCONTROL_EXPORT OrderEventOrderRemoval : public IOrderEvent
{
public:
    OrderEventOrderRemoval(const std::string &entrustNo, const std::string &code);

    OrderEventPtr clone() const override;

    std::string entrustNo;
    std::string code;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
