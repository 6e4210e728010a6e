#pragma once

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Logs the user out.
class KXCONTROL_EXPORT OrderEventLogout : public IOrderEvent
{
public:
    OrderEventLogout();

    OrderEventPtr clone() const override;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
