#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>

namespace net {
namespace broker {

// One broker request or response: a request number and an unordered set of
// values, each under a key whose low byte names the value's kind.
//
// Encoded form, big-endian: request number (4), entry count (4), then per
// entry the key (4) and the value in the wire form of its kind.
class KxBasePackage : public boost::enable_shared_from_this<KxBasePackage>
{
public:
    KxBasePackage() = default;
    virtual ~KxBasePackage();

    // Writes the encoded package into out from pos on, growing out as
    // needed. False when a stored value is not of its key's kind; out then
    // holds a partial encoding.
    bool encode(std::vector<unsigned char> &out, int pos) const;

    // Reads an encoded package from pos into this package. False on any
    // bound failure; the entries read so far stay.
    bool decode(const std::vector<unsigned char> &in, int pos);
    bool decode(const unsigned char *in, int length, int pos);

    // Inserts the value under the key, replacing any earlier one.
    void putValue(int key, const boost::any &value);

    int requestId() const { return static_cast<int>(m_requestId); }
    void setRequestId(int id) { m_requestId = static_cast<std::uint32_t>(id); }
    int size() const { return static_cast<int>(m_tags.size()); }

protected:
    // The value under the key, or null when absent.
    const boost::any *findValue(int key) const;

private:
    std::unordered_map<std::uint32_t, boost::any> m_tags;
    std::uint32_t m_requestId = 0;
};

} // namespace broker
} // namespace net
