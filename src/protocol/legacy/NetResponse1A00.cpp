/*
 * Encodes and decodes response 0x1A00, a counted list followed by two small numbers, with a
 * separate table for the list elements.
 */
#include "protocol/legacy/NetResponse1A00.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

using Element = NetResponse1A00::Element;

// Element has a field1 and a field2 too; these entries bind those, not the message members of the
// same names.
constexpr std::tuple kElementFields {
    legacy::s32(&Element::field1),
    legacy::s8(&Element::field2),
    legacy::u16(&Element::field3),
};

constexpr std::tuple kFields {
    legacy::list<legacy::U32, legacy::ListRead::Resize>(&NetResponse1A00::count, &NetResponse1A00::elements,
                                                        kElementFields),
    legacy::u8(&NetResponse1A00::field1),
    legacy::u16(&NetResponse1A00::field2),
};

} // namespace

// count is taken from the parameter, before the member vector is initialized; two elements give 2.
NetResponse1A00::NetResponse1A00(const std::vector<Element> &elements, unsigned char field1,
                                 std::uint16_t field2)
    : count(static_cast<std::int32_t>(elements.size()))
    , elements(elements)
    , field1(field1)
    , field2(field2)
{
}

int NetResponse1A00::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A00::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
