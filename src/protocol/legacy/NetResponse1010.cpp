/*
 * Encodes and decodes response 0x1010, four plain fields and then a counted list, by handing
 * nested field tables to the shared helpers.
 */
#include "protocol/legacy/NetResponse1010.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

using Element = NetResponse1010::Element;

// Must stay above kFields, which uses it in its initializer.
constexpr std::tuple kElementFields {
    legacy::u32(&Element::field1),
    legacy::u32(&Element::field2),
    legacy::f64(&Element::field3),
};

constexpr std::tuple kFields {
    legacy::s8(&NetResponse1010::field1),
    legacy::f32(&NetResponse1010::field2),
    legacy::u32(&NetResponse1010::field3),
    legacy::u32(&NetResponse1010::field4),
    legacy::list<legacy::U16, legacy::ListRead::Resize>(&NetResponse1010::count, &NetResponse1010::elements,
                                                        kElementFields),
};

} // namespace

// In the initializers, elements means the parameter, so count can be taken before the member
// vector is copied; three elements give count 3.
NetResponse1010::NetResponse1010(const std::string &field1, float field2, std::int32_t field3,
                                 std::int32_t field4, const std::vector<Element> &elements)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , count(static_cast<std::uint16_t>(elements.size()))
    , elements(elements)
{
}

int NetResponse1010::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1010::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
