#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "protocol/BaseData.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace net {

// The data definitions in their binary template form, filling the payload.
struct NetDataDescription final : BaseData
{
    // Holds a new, empty parser.
    NetDataDescription();
    explicit NetDataDescription(const boost::shared_ptr<data::fast::XmlTemplateParser> &parser);

    // Makes the buffer exactly the binary form, whatever pos is (the form
    // always starts at 0), and returns its length.
    int write(std::vector<unsigned char> &buffer, int pos) const override;
    // Has the parser merge the binary form that fills the buffer from pos and
    // returns the number of bytes from pos to the end; 0 bytes leave the
    // parser alone. A form cut short or inconsistent leaves the parser as it
    // was and gives kBadPosition.
    int read(const std::vector<unsigned char> &buffer, int pos) override;
    int protocolNum() const override { return 0x1007; }

    boost::shared_ptr<data::fast::XmlTemplateParser> parser;
};

} // namespace net
