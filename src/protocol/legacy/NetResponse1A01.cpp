/*
 * Encodes and decodes response 0x1A01, which holds two counted lists of different element types
 * between plain numbers. The message table ties each list to its own count, vector and element
 * table, and serves both directions.
 */
#include "protocol/legacy/NetResponse1A01.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

using Element1 = NetResponse1A01::Element1;
using Element2 = NetResponse1A01::Element2;

// Both element tables come before kFields because its initializer uses them.
constexpr std::tuple kElement1Fields {
    legacy::u16(&Element1::field1),
    legacy::s8(&Element1::field2),
};

constexpr std::tuple kElement2Fields {
    legacy::u16(&Element2::field1),
    legacy::u16(&Element2::field2),
};

// field3 comes after both lists, so its offset depends on their lengths and it can be reached only
// by getting past them first.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A01::field1),
    legacy::u32(&NetResponse1A01::field2),
    legacy::list<legacy::U32, legacy::ListRead::Resize>(&NetResponse1A01::count1, &NetResponse1A01::elements1,
                                                        kElement1Fields),
    legacy::list<legacy::U32, legacy::ListRead::Resize>(&NetResponse1A01::count2, &NetResponse1A01::elements2,
                                                        kElement2Fields),
    legacy::u32(&NetResponse1A01::field3),
};

} // namespace

// Each count comes from its own parameter; lists of 2 and 3 elements give count1 2 and count2 3.
NetResponse1A01::NetResponse1A01(std::int32_t field1, std::int32_t field2,
                                 const std::vector<Element1> &elements1,
                                 const std::vector<Element2> &elements2, std::int32_t field3)
    : field1(field1)
    , field2(field2)
    , count1(static_cast<std::int32_t>(elements1.size()))
    , elements1(elements1)
    , count2(static_cast<std::int32_t>(elements2.size()))
    , elements2(elements2)
    , field3(field3)
{
}

int NetResponse1A01::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A01::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
