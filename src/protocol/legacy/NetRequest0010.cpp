/*
 * Encodes and decodes a counted list of records, with one table for a record and another for the
 * message around it.
 */
#include "protocol/legacy/NetRequest0010.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

using Element = NetRequest0010::Element;

// Applied to each element of the list, not to the message itself.
constexpr std::tuple kElementFields {
    legacy::s8(&Element::field1),  legacy::u32(&Element::field2), legacy::u16(&Element::field3),
    legacy::u32(&Element::field4), legacy::u8(&Element::field5),  legacy::u32(&Element::field6),
};

// Ties count and elements together in one entry, with the count in the U32 form.
constexpr std::tuple kFields {
    legacy::list<legacy::U32, legacy::ListRead::Append>(&NetRequest0010::count, &NetRequest0010::elements,
                                                        kElementFields),
};

} // namespace

NetRequest0010::NetRequest0010(const std::vector<Element> &elements)
    : count(static_cast<std::int32_t>(elements.size()))
    , elements(elements)
{
}

int NetRequest0010::write(std::vector<unsigned char> &buffer, int pos)
{
    // Needed because elements is public: built with three and then given a fourth, the object
    // still holds count 3 until this sets 4.
    count = static_cast<std::int32_t>(elements.size());
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0010::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
