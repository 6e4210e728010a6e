#pragma once

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the bank accounts linked to the securities account.
class KXCONTROL_EXPORT OrderEventQueryBank : public IOrderEvent
{
public:
    OrderEventQueryBank();

    OrderEventPtr clone() const override;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
