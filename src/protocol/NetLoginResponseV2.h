/*
 * Declares the login answer message, the interface through which a handler receives its fields,
 * and the shared class object that clazz returns. A handler takes part by implementing
 * ILoginResponse, which dispatch looks for at run time.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of NetLoginResponseV2.
class ILoginResponse
{
public:
    virtual ~ILoginResponse() = default;
    // The references point at the message's own members during dispatch, so a handler that needs
    // the values later must copy them.
    virtual void handle(const std::string &text1, const std::string &text2, const int &result,
                        const int &value1, const int &value2, HandleContext context)
        = 0;
};

// Login answer: result 0 accepts the login, anything else is the failure code.
class NetLoginResponseV2 final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x1001;

    class ClazzNetLoginResponseV2 final : public ProtocalClazz<NetLoginResponseV2>
    {
    public:
        static ClazzNetLoginResponseV2 *instance();
    };

    // read relies on this constructor for its empty temporary.
    NetLoginResponseV2();
    NetLoginResponseV2(const std::string &text1, const std::string &text2, const int &result,
                       const int &value1, const int &value2);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    // Members are public and unchecked; write sends them in the order declared here.
    std::string text1;
    std::string text2;
    int result = 0;
    int value1 = 0;
    int value2 = 0;
};

} // namespace protocal
} // namespace net
