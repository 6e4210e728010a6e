// The broker package: request number, entry count and keyed values of every
// kind, as the broker client reads them from a deciphered answer.
//
// Input: the package bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/broker/KxPackage.h"

namespace {

using net::broker::KxPackage;

// The typed accessors of every tag the client reads.
void readAccessors(const KxPackage &package)
{
    int number = 0;
    unsigned char byte = 0;
    std::string text;
    package.getCommand(number);
    package.getExtFlag(number);
    package.getReturnCode();
    package.getReturnMessage();
    package.getKeyText(text);
    package.getAccount(text, byte);
    package.getPassword(text);
    package.getUserNumber(number);
    package.getInt5E00(number);
    package.getInt5F00(number);
    package.getByte0D00(byte);
    package.getTerminalMac(text);
    package.getTerminalIp(text);
    package.getTerminalDiskSerial(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    KxPackage package;
    const bool fromVector = package.decode(bytes, 0);
    KxPackage viaPointer;
    if (viaPointer.decode(bytes.data(), static_cast<int>(bytes.size()), 0) != fromVector)
        std::abort();
    readAccessors(package);
    if (!fromVector)
        return 0;

    // What decoded encodes into a package that decodes to the same entries.
    std::vector<unsigned char> once;
    if (!package.encode(once, 0))
        std::abort();
    KxPackage back;
    if (!back.decode(once, 0) || back.size() != package.size() || back.requestId() != package.requestId())
        std::abort();
    std::vector<unsigned char> twice;
    if (!back.encode(twice, 0) || twice.size() != once.size())
        std::abort();
    return 0;
}
