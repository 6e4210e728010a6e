#pragma once

#include <cstdint>
#include <string>

#include "kxlib/KxExport.h"

namespace net {
namespace broker {
class KxPackage;
}
} // namespace net

namespace client2 {
namespace control {
namespace stockcommander {

// One order of the account, keyed by its entrust number. Every order has a
// local id of its own, drawn from the event counter when it is made; a copy
// takes every field but the id and draws a new one.
class KXCONTROL_EXPORT Order
{
public:
    Order();
    Order(const Order &other);
    // Takes every field but the id; the target keeps its own.
    Order &operator=(const Order &other);
    virtual ~Order();

    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    std::int32_t getId() const { return id; }
    void setId(std::int32_t value) { id = value; }
    // An order without code and entrust number cannot be found again.
    bool hasKey() const { return !code.empty() || !entrustNo.empty(); }

    std::int32_t createTime = 0; // seconds since 1970
    std::string positionStr;
    std::string entrustNo;
    std::string orderText;
    std::string tag2800;
    std::string code;
    unsigned char bsFlag = 0; // '0' buy, '1' sell
    double price = 0;
    double amount = 0;
    double tag3000 = 0;
    double tag3100 = 0;
    unsigned char status = '0'; // '5', '6', '8' and '9' end an order
    unsigned char tag5100 = '0'; // '2' marks a cancel request
    unsigned char tag1500 = '0';
    std::string tag3700;
    std::string tag3200;
    std::int32_t tag6800 = 0;
    std::int32_t tag3300 = 0;
    std::int32_t id = 0;
    std::string stockAccount;

private:
    void copyFields(const Order &other);
};

} // namespace stockcommander
} // namespace control
} // namespace client2
