#pragma once

#include <string>

#include "protocol/broker/BrokerTags.h"
#include "protocol/broker/KxBasePackage.h"

namespace net {
namespace broker {

// The typed accessors of a broker package. A tag passed here has a zero low
// byte; the key is tag | kind. A getter finds nothing, returns false and
// leaves its out-argument alone when the key is absent or holds another type.
class KxPackage : public KxBasePackage
{
public:
    void setInt(int tag, int value);
    bool getInt(int tag, int &out) const;
    void setUChar(int tag, unsigned char value);
    bool getUChar(int tag, unsigned char &out) const;
    void setDouble(int tag, double value);
    bool getDouble(int tag, double &out) const;
    void setString(int tag, const std::string &value);
    bool getString(int tag, std::string &out) const;

    void setCommand(int command) { setInt(tag::COMMAND, command); }
    bool getCommand(int &out) const { return getInt(tag::COMMAND, out); }
    void setExtFlag(int flag) { setInt(tag::EXT_FLAG, flag); }
    bool getExtFlag(int &out) const { return getInt(tag::EXT_FLAG, out); }
    void setReturnCode(int code) { setInt(tag::RETURN_CODE, code); }
    // 0 when absent.
    int getReturnCode() const;
    void setReturnMessage(const std::string &message) { setString(tag::RETURN_MESSAGE, message); }
    // Empty when absent.
    std::string getReturnMessage() const;
    void setKeyText(const std::string &text) { setString(tag::KEY_TEXT, text); }
    bool getKeyText(std::string &out) const { return getString(tag::KEY_TEXT, out); }
    void setAccount(const std::string &account, unsigned char kind);
    // True only when both the account and its kind are present; the account
    // is filled before the kind is looked for.
    bool getAccount(std::string &account, unsigned char &kind) const;
    void setPassword(const std::string &password) { setString(tag::PASSWORD, password); }
    bool getPassword(std::string &out) const { return getString(tag::PASSWORD, out); }
    void setUserNumber(int number) { setInt(tag::USER_NUMBER, number); }
    bool getUserNumber(int &out) const { return getInt(tag::USER_NUMBER, out); }
    void setInt5E00(int value) { setInt(tag::INT_5E00, value); }
    bool getInt5E00(int &out) const { return getInt(tag::INT_5E00, out); }
    void setInt5F00(int value) { setInt(tag::NEGOTIATE_INT, value); }
    bool getInt5F00(int &out) const { return getInt(tag::NEGOTIATE_INT, out); }
    bool getByte0D00(unsigned char &out) const { return getUChar(tag::NEGOTIATE_BYTE, out); }
    bool getTerminalMac(std::string &out) const { return getString(tag::TERMINAL_MAC, out); }
    bool getTerminalIp(std::string &out) const { return getString(tag::TERMINAL_IP, out); }
    bool getTerminalDiskSerial(std::string &out) const { return getString(tag::TERMINAL_DISK_SERIAL, out); }

private:
    template<typename T> bool getTyped(int key, T &out) const;
};

} // namespace broker
} // namespace net
