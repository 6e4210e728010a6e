/*
 * Frames a message without enciphering it: write fills the payload, buildFrameBuffer sizes the
 * frame around it, and setFrameHeader then puts in the type.
 */
#include "protocol/ProtocalBaseData.h"

namespace net {
namespace protocal {

IBaseHandle::~IBaseHandle() = default;

void ProtocalBaseData::dispatch(const IBaseHandlePtr &, const HandleContext &, int) { }

PackagePtr ProtocalBaseData::toPackage() const
{
    std::vector<unsigned char> payload;
    write(payload, 0);
    PackagePtr package(new Package());
    package->buildFrameBuffer(payload);
    package->setFrameHeader(PackageHeader(protocolNum(), EncryptionNone));
    return package;
}

} // namespace protocal
} // namespace net
