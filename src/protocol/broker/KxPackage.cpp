/*
 * Adds typed access to the keyed values of a package. Each setter and getter ORs the kind into the
 * tag, so both sides build the same key and the stored type matches what encode expects.
 */
#include "protocol/broker/KxPackage.h"

namespace net {
namespace broker {

// Leaves out untouched when the key is absent or holds another type, so a caller can preset a
// default.
template<typename T> bool KxPackage::getTyped(int key, T &out) const
{
    const boost::any *value = findValue(key);
    if (!value)
        return false;
    const T *typed = boost::any_cast<T>(value);
    if (!typed)
        return false;
    out = *typed;
    return true;
}

void KxPackage::setInt(int tag, int value)
{
    // Tag 0x3900 becomes key 0x3901 here and 0x3905 in setString, so one tag can hold values of
    // several kinds side by side.
    putValue(tag | KIND_INT, value);
}

bool KxPackage::getInt(int tag, int &out) const
{
    return getTyped(tag | KIND_INT, out);
}

void KxPackage::setUChar(int tag, unsigned char value)
{
    putValue(tag | KIND_UCHAR, value);
}

bool KxPackage::getUChar(int tag, unsigned char &out) const
{
    return getTyped(tag | KIND_UCHAR, out);
}

void KxPackage::setDouble(int tag, double value)
{
    putValue(tag | KIND_DOUBLE, value);
}

bool KxPackage::getDouble(int tag, double &out) const
{
    return getTyped(tag | KIND_DOUBLE, out);
}

void KxPackage::setString(int tag, const std::string &value)
{
    putValue(tag | KIND_STRING, value);
}

bool KxPackage::getString(int tag, std::string &out) const
{
    return getTyped(tag | KIND_STRING, out);
}

// Returns 0 when the package has no return code, so absence and a code of 0 look the same.
int KxPackage::getReturnCode() const
{
    int code = 0;
    getInt(tag::RETURN_CODE, code);
    return code;
}

std::string KxPackage::getReturnMessage() const
{
    std::string message;
    getString(tag::RETURN_MESSAGE, message);
    return message;
}

void KxPackage::setAccount(const std::string &account, unsigned char kind)
{
    setString(tag::ACCOUNT, account);
    setUChar(tag::ACCOUNT_KIND, kind);
}

// Stops at the first missing part; account may already be filled when a missing kind makes the
// result false.
bool KxPackage::getAccount(std::string &account, unsigned char &kind) const
{
    return getString(tag::ACCOUNT, account) && getUChar(tag::ACCOUNT_KIND, kind);
}

} // namespace broker
} // namespace net
