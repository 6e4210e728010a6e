#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "protocol/Package.h"
#include "protocol/ProtocalBaseData.h"

namespace net {

struct BaseData;

namespace protocal {

// Factory of one message class, and home of the type-number registry and of
// the generic package codec.
class ProtocalHelper
{
public:
    typedef std::map<std::uint16_t, ProtocalHelper *> Registry;

    virtual ~ProtocalHelper();
    // A new default-constructed message of the factory's class.
    virtual ProtocalBaseDataPtr create() const = 0;
    virtual std::uint16_t protocolNum() const = 0;

    // The registry of this deliverable. Its first use enters every message
    // class of the protocol, so nothing depends on the linker keeping an
    // otherwise unreferenced object file; afterwards it is only read.
    static const Registry &registry();
    // Enters (or replaces) the factory under its type number. Meant for the
    // registry's initial filling; the registry is not locked.
    static void registerClazz(ProtocalHelper *helper);
    // The registered factory; throws the C string "forProtocalNum can't find
    // num!" when there is none. Never inserts into the registry.
    static ProtocalHelper *forProtocalNum(unsigned short num);

    // Compresses (frames of 512 bytes and more) and enciphers the payload
    // with the package cipher. Returns the package itself when it is already
    // enciphered or has no payload, a new package otherwise, and null when
    // the cipher fails (the payload is never sent in the clear by mistake).
    static PackagePtr encrypt(const PackagePtr &package);
    // Checks, unscrambles, deciphers and decompresses a frame and reads the
    // message it names. Null when any step fails, the type is unknown or the
    // payload does not hold the message. The package is not changed.
    static ProtocalBaseDataPtr decode(const PackagePtr &package);
    // The payload steps of decode alone: false when the frame is short, its
    // checksum differs, deciphering or decompression fails.
    static bool decodePayload(const Package &package, PackageHeader &header,
                              std::vector<unsigned char> &plain);
    // Reads a frame whose payload is plain (encryption 0) or DES-enciphered
    // (encryption 1) under the 8-byte key. Null on any failure.
    static ProtocalBaseDataPtr decodeDES(const PackagePtr &package, const std::vector<unsigned char> &key);

    // Frames an older message: flags 0, checksum 0.
    static PackagePtr encodeLegacy(const BaseData &message);
    // As encodeLegacy, with the payload DES-enciphered (encryption 1) when
    // the key has exactly 8 bytes and the cipher succeeds.
    static PackagePtr encodeLegacyDES(const BaseData &message, const std::vector<unsigned char> &key);

protected:
    ProtocalHelper() = default;

private:
    ProtocalHelper(const ProtocalHelper &) = delete;
    ProtocalHelper &operator=(const ProtocalHelper &) = delete;

    static Registry &mutableRegistry();
};

} // namespace protocal
} // namespace net
