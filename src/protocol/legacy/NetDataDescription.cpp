/*
 * Moves the template parser's binary form to and from a payload buffer; the parser does the
 * encoding and decoding, and a parser passed in is shared, so a read changes it for its other
 * holders too.
 */
#include "protocol/legacy/NetDataDescription.h"

#include <cstring>
#include <memory>

#include "data/fast/XmlTemplateParser.h"
#include "protocol/BytePrimitives.h"

namespace net {

NetDataDescription::NetDataDescription()
    : parser(new data::fast::XmlTemplateParser())
{
}

NetDataDescription::NetDataDescription(const boost::shared_ptr<data::fast::XmlTemplateParser> &parser)
    : parser(parser)
{
}

int NetDataDescription::write(std::vector<unsigned char> &buffer, int) const
{
    // Without definitions there is nothing to describe.
    if (!parser)
        return kBadPosition;
    int size = 0;
    // Owns the returned array, so it is freed even when the resize throws.
    const std::unique_ptr<char[]> form(parser->writeBinary(size));
    buffer.resize(static_cast<std::size_t>(size));
    if (size > 0)
        std::memcpy(buffer.data(), form.get(), static_cast<std::size_t>(size));
    return size;
}

int NetDataDescription::read(const std::vector<unsigned char> &buffer, int pos)
{
    // A pos equal to the size passes and gives a length of 0.
    if (!parser || pos < 0 || static_cast<std::size_t>(pos) > buffer.size())
        return kBadPosition;
    const int length = static_cast<int>(buffer.size() - static_cast<std::size_t>(pos));
    // With 10 bytes and pos 4 the parser gets the last 6.
    if (length > 0 && !parser->readBinary(reinterpret_cast<const char *>(buffer.data()) + pos, length))
        return kBadPosition;
    return length;
}

} // namespace net
