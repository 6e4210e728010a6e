/*
 * Declares the event that carries a new order to the commander, with its stock, price, amount and
 * side.
 */
#pragma once

#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Places an order; bsFlag '0' buys, '1' sells.
class KXCONTROL_EXPORT OrderEventOrderConfirm : public IOrderEvent
{
public:
    OrderEventOrderConfirm(const std::string &code, const std::string &tag2800, double price, double amount,
                           unsigned char tag1500, unsigned char bsFlag);

    OrderEventPtr clone() const override;

    std::string code;
    double price = 0;
    double amount = 0;
    unsigned char tag1500 = 0;
    // The constructor always sets this; the default of byte 0 is neither the '0' nor the '1' side.
    unsigned char bsFlag = 0;
    std::string tag2800;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
