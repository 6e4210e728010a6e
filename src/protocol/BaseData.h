#pragma once

#include <vector>

namespace net {

// Base of the older message set: a payload layout and a type number. Objects
// are destroyed through their concrete type.
struct BaseData
{
    // Writes the payload at pos; returns the position after it.
    virtual int write(std::vector<unsigned char> &buffer, int pos) const = 0;
    // Reads the payload at pos; returns the position after it.
    virtual int read(const std::vector<unsigned char> &buffer, int pos) = 0;
    virtual int protocolNum() const = 0;

protected:
    BaseData() = default;
    BaseData(const BaseData &) = default;
    BaseData &operator=(const BaseData &) = default;
    ~BaseData() = default;
};

} // namespace net
