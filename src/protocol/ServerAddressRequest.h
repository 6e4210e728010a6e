/*
 * Declares the message that asks for a named service's address, and the interface that receives
 * it. Its dispatch gives the handler the four fields plus the caller's tag and context.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of ServerAddressRequest.
class IServerAddressRequest
{
public:
    virtual ~IServerAddressRequest() = default;
    // The strings and number refer to the message's own fields, so copy them if they are needed
    // after the call returns.
    virtual void handle(const std::string &name, const std::string &text2, const std::string &text3,
                        const int &number, int tag, HandleContext context)
        = 0;
};

// Asks for the address of the named service.
class ServerAddressRequest final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x0024;

    class ClazzServerAddressRequest final : public ProtocalClazz<ServerAddressRequest>
    {
    public:
        static ClazzServerAddressRequest *instance();
    };

    // Gives empty strings and number 0; read starts from such a message before it takes over the
    // decoded fields.
    ServerAddressRequest();
    ServerAddressRequest(const std::string &name, const std::string &text2, const std::string &text3,
                         const int &number);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    // The order of these four fields is also their order in the payload and in the handle call.
    std::string name;
    std::string text2;
    std::string text3;
    int number = 0;
};

} // namespace protocal
} // namespace net
