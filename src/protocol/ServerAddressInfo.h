/*
 * Declares the message that carries a service address and port with two further strings, and the
 * interface that receives it. Its dispatch passes the caller's tag on to the handler along with
 * the fields.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of ServerAddressInfo.
class IServerAddress
{
public:
    virtual ~IServerAddress() = default;
    // The strings and the port are references into the message, so an implementation that keeps
    // them past the call must copy them.
    virtual void handle(const std::string &text1, const std::string &text2, const std::string &address,
                        const int &port, int tag, HandleContext context)
        = 0;
};

// The address of a service; an empty address or "0.0.0.0" offers none.
class ServerAddressInfo final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x1039;

    class ClazzServerAddressInfo final : public ProtocalClazz<ServerAddressInfo>
    {
    public:
        static ClazzServerAddressInfo *instance();
    };

    // read also uses this constructor, to get an empty message to fill before it replaces the
    // current one.
    ServerAddressInfo();
    ServerAddressInfo(const std::string &text1, const std::string &text2, const std::string &address,
                      const int &port);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    std::string text1;
    std::string text2;
    std::string address;
    // A plain int with no range check here or in read, so a receiver may see values outside 0 to
    // 65535.
    int port = 0;
};

} // namespace protocal
} // namespace net
