#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include <QMetaType>

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// The bit in IOrderEvent::type that selects the request.
namespace eventbit {
constexpr std::int32_t LOGIN = 0x2;
constexpr std::int32_t MODIFY_PASSWORD = 0x4;
constexpr std::int32_t QUERY_POSITION = 0x8;
constexpr std::int32_t QUERY_FUND = 0x10;
constexpr std::int32_t ORDER_CONFIRM = 0x20;
constexpr std::int32_t ORDER_REMOVAL = 0x40;
constexpr std::int32_t QUERY_TRANSACTION = 0x80;
constexpr std::int32_t QUERY_HISTORY_TRANSACTION = 0x100;
constexpr std::int32_t QUERY_ORDER = 0x200;
constexpr std::int32_t QUERY_HISTORY_ORDER = 0x400;
constexpr std::int32_t LOGOUT = 0x800;
constexpr std::int32_t QUERY_STOCK_ACCOUNT = 0x2000;
constexpr std::int32_t QUERY_BANK = 0x4000;
constexpr std::int32_t FUND_TRANS = 0x8000;
constexpr std::int32_t QUERY_FUND_TRANS = 0x10000;
constexpr std::int32_t QUERY_BANK_AVAILABLE = 0x40000;
} // namespace eventbit

// The next number of the process-wide counter (100 first) from which events
// take their sequence numbers and orders their local ids; safe from any
// thread.
KXCONTROL_EXPORT std::int32_t drawOrderEventNumber();

class IOrderEvent;
using OrderEventPtr = boost::shared_ptr<const IOrderEvent>;

// A trading request for the trading commander. Events are copyable values:
// a copy keeps type and seqNo. Each kind of request is a subclass whose
// constructor sets type; clone copies the whole subclass, which is how an
// event crosses to the commander's thread.
class KXCONTROL_EXPORT IOrderEvent
{
public:
    // Draws seqNo; type 0 belongs to no request.
    IOrderEvent();
    IOrderEvent(const IOrderEvent &) = default;
    IOrderEvent &operator=(const IOrderEvent &) = default;
    virtual ~IOrderEvent();

    virtual OrderEventPtr clone() const;

    std::int32_t type = 0;
    std::int32_t seqNo = 0;

protected:
    explicit IOrderEvent(std::int32_t type);
};

} // namespace stockcommander
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(client2::control::stockcommander::OrderEventPtr)
