/*
 * Builds, copies and fills orders while keeping each object's local id apart from its broker data.
 * Construction and copy construction both draw an id from the event counter, whereas assignment
 * and package reading leave the id alone.
 */
#include "control/stockcommander/Order.h"

#include <ctime>

#include "control/stockcommander/IOrderEvent.h"
#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

Order::Order()
    : createTime(static_cast<std::int32_t>(std::time(nullptr)))
    , id(drawOrderEventNumber())
{
}

// Copying an order with id 100 may give id 101, but the creation time is taken from the source.
Order::Order(const Order &other)
    : id(drawOrderEventNumber())
{
    copyFields(other);
}

Order &Order::operator=(const Order &other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

Order::~Order() = default;

// Shared by the copy constructor and assignment. A new member must be added here by hand or copies
// silently lose it; id is left out on purpose.
void Order::copyFields(const Order &other)
{
    createTime = other.createTime;
    positionStr = other.positionStr;
    entrustNo = other.entrustNo;
    orderText = other.orderText;
    tag2800 = other.tag2800;
    code = other.code;
    bsFlag = other.bsFlag;
    price = other.price;
    amount = other.amount;
    tag3000 = other.tag3000;
    tag3100 = other.tag3100;
    status = other.status;
    tag5100 = other.tag5100;
    tag1500 = other.tag1500;
    tag3700 = other.tag3700;
    tag3200 = other.tag3200;
    tag6800 = other.tag6800;
    tag3300 = other.tag3300;
    stockAccount = other.stockAccount;
}

// Neither id nor createTime comes from the package, so rereading an order keeps its local
// identity.
void Order::readPackage(const ::net::broker::KxPackage &package)
{
    package.getString(0x2500, positionStr);
    package.getString(0x2700, entrustNo);
    package.getString(0x2800, tag2800);
    package.getString(0x1200, code);
    package.getUChar(0x1600, bsFlag);
    package.getDouble(0x1400, price);
    package.getDouble(0x1300, amount);
    package.getDouble(0x3000, tag3000);
    package.getDouble(0x3100, tag3100);
    package.getUChar(0x3500, status);
    package.getUChar(0x5100, tag5100);
    package.getUChar(0x1500, tag1500);
    package.getString(0x3700, tag3700);
    package.getString(0x3200, tag3200);
    package.getInt(0x6800, tag6800);
    package.getInt(0x3300, tag3300);
    package.getString(0x1100, stockAccount);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
