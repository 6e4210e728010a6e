#pragma once

#include "protocol/ProtocalHelper.h"

namespace net {
namespace protocal {

// The shared body of the message factories: every message nests a
// Clazz<Message> class derived from this, with one static instance.
template<class Message> class ProtocalClazz : public ProtocalHelper
{
public:
    ProtocalBaseDataPtr create() const override { return ProtocalBaseDataPtr(new Message()); }
    std::uint16_t protocolNum() const override { return Message::kProtocolNum; }
};

} // namespace protocal
} // namespace net
