#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "protocol/BytePrimitives.h"
#include "protocol/Package.h"

namespace net {
namespace protocal {

class ProtocalHelper;

// Root of the per-message handler interfaces: a handler is an IBaseHandle
// that also implements the interfaces of the messages it takes.
class IBaseHandle
{
public:
    virtual ~IBaseHandle();
};

typedef boost::shared_ptr<IBaseHandle> IBaseHandlePtr;
// Whatever the caller of dispatch wants handed through to the handler.
typedef boost::shared_ptr<void> HandleContext;

// Base of the quote and login messages. A message owns its fields and knows
// its type number and payload layout; it is destroyed through its concrete
// type (the factories' shared pointers are made from the concrete class), so
// the destructor is protected rather than virtual.
class ProtocalBaseData
{
public:
    // The message class's factory.
    virtual ProtocalHelper *clazz() const = 0;
    // Offers the message to a handler; the handler's interface for this
    // message, when it has one, receives the fields. The base does nothing.
    virtual void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag);
    virtual std::uint16_t protocolNum() const = 0;
    // Writes the payload at pos; returns the position after it.
    virtual int write(std::vector<unsigned char> &out, int pos) const = 0;
    // Reads the payload at pos; returns the position after the last field
    // taken, or kBadPosition when the payload cannot hold the message.
    virtual int read(const std::vector<unsigned char> &in, int pos) = 0;

    // A plain frame: service 0, checksum 0, flags 0, the message's type and
    // its payload written at 0.
    PackagePtr toPackage() const;

protected:
    ProtocalBaseData() = default;
    ProtocalBaseData(const ProtocalBaseData &) = default;
    ProtocalBaseData &operator=(const ProtocalBaseData &) = default;
    ~ProtocalBaseData() = default;
};

typedef boost::shared_ptr<ProtocalBaseData> ProtocalBaseDataPtr;

} // namespace protocal
} // namespace net
