#pragma once

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the money balances.
class KXCONTROL_EXPORT OrderEventQueryFund : public IOrderEvent
{
public:
    OrderEventQueryFund();

    OrderEventPtr clone() const override;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
