#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/BytePrimitives.h"

// Payload layouts of the older message set, described once per message as a
// std::tuple of fields in wire order (u32(&Message::member), ...):
// writeFields and readFields walk the tuple.
//
// Writers grow the buffer and never shrink it. readFields fills a copy of the
// message and keeps it only when every field lay inside the payload; a payload
// that ends inside a field, or a string or list count that reaches past the
// end, leaves the message as it was and gives kBadPosition.
namespace net {
namespace legacy {

using Bytes = std::vector<unsigned char>;

// Wire kinds. kMinSize is the fewest bytes a value of the kind takes; a list
// count is checked against it before it sizes anything.
struct U8
{
    static constexpr int kMinSize = 1;
    static int write(Bytes &out, int pos, unsigned char value) { return writeByte(out, pos, value); }
    static int read(const Bytes &in, int pos, unsigned char &value) { return readByte(in, pos, value); }
};

struct U16
{
    static constexpr int kMinSize = 2;
    static constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();
    static int write(Bytes &out, int pos, std::uint16_t value) { return writeInt16BE(out, pos, value); }
    static int read(const Bytes &in, int pos, std::uint16_t &value) { return readInt16BE(in, pos, value); }
};

// Held as std::int32_t (the list counts compare as signed) or std::uint32_t.
struct U32
{
    static constexpr int kMinSize = 4;
    static constexpr std::size_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    template<class T> static int write(Bytes &out, int pos, T value)
    {
        return writeInt32BE(out, pos, static_cast<std::uint32_t>(value));
    }
    template<class T> static int read(const Bytes &in, int pos, T &value)
    {
        std::uint32_t raw = 0;
        const int next = readInt32BE(in, pos, raw);
        if (next != kBadPosition)
            value = static_cast<T>(raw);
        return next;
    }
};

// The float's bits as a big-endian u32.
struct F32
{
    static constexpr int kMinSize = 4;
    static int write(Bytes &out, int pos, float value);
    static int read(const Bytes &in, int pos, float &value);
};

struct F64
{
    static constexpr int kMinSize = 8;
    static int write(Bytes &out, int pos, double value) { return writeDouble(out, pos, value); }
    static int read(const Bytes &in, int pos, double &value) { return readDouble(in, pos, value); }
};

// u32 count, then the bytes; a count of 0 keeps the former text.
struct S32
{
    static constexpr int kMinSize = 4;
    static int write(Bytes &out, int pos, const std::string &value) { return writeString(out, pos, value); }
    static int read(const Bytes &in, int pos, std::string &value) { return readString(in, pos, value); }
};

// u8 count, then the bytes; texts beyond 255 bytes are cut so that the count
// still describes what follows. A count of 0 keeps the former text.
struct S8
{
    static constexpr int kMinSize = 1;
    static int write(Bytes &out, int pos, const std::string &value)
    {
        return writeShortString(out, pos, value);
    }
    static int read(const Bytes &in, int pos, std::string &value);
};

// u32 signed count, then the bytes. A count of 0 or less keeps the former
// block; a count beyond the payload empties it and moves the position past
// the declared length without reading there, so any later field fails.
struct B32
{
    static constexpr int kMinSize = 4;
    static int write(Bytes &out, int pos, const Bytes &value) { return writeBytes(out, pos, value); }
    static int read(const Bytes &in, int pos, Bytes &value) { return readBytes(in, pos, value); }
};

template<class Kind, class Owner, class Value> struct Field
{
    static constexpr int kMinSize = Kind::kMinSize;
    Value Owner::*member;
};

// How a list read treats the elements the message already holds.
enum class ListRead {
    Resize, // the list becomes exactly the elements read
    Append, // the elements read are added behind those held
};

// A count field followed by that many elements, each described by its own
// field list.
template<class CountKind, ListRead Mode, class Owner, class Count, class Element, class ElementFields>
struct ListField
{
    static constexpr int kMinSize = CountKind::kMinSize;
    Count Owner::*count;
    std::vector<Element> Owner::*elements;
    ElementFields elementFields;
};

template<class Owner, class V> constexpr Field<U8, Owner, V> u8(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<U16, Owner, V> u16(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<U32, Owner, V> u32(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<F32, Owner, V> f32(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<F64, Owner, V> f64(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<S32, Owner, V> s32(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<S8, Owner, V> s8(V Owner::*m)
{
    return {m};
}
template<class Owner, class V> constexpr Field<B32, Owner, V> b32(V Owner::*m)
{
    return {m};
}

template<class CountKind, ListRead Mode, class Owner, class Count, class Element, class ElementFields>
constexpr ListField<CountKind, Mode, Owner, Count, Element, ElementFields>
list(Count Owner::*count, std::vector<Element> Owner::*elements, ElementFields elementFields)
{
    return {count, elements, elementFields};
}

template<class FieldList> struct MinSize;
template<class... F> struct MinSize<std::tuple<F...>>
{
    static constexpr int value = (0 + ... + F::kMinSize);
};

template<class Owner, class Fields>
int writeFields(const Fields &list, const Owner &owner, Bytes &out, int pos);
template<class Owner, class Fields>
int readFieldsInPlace(const Fields &list, Owner &owner, const Bytes &in, int pos);

template<class Kind, class Owner, class Value>
int writeField(const Field<Kind, Owner, Value> &field, const Owner &owner, Bytes &out, int pos)
{
    return Kind::write(out, pos, owner.*field.member);
}

template<class Kind, class Owner, class Value>
int readField(const Field<Kind, Owner, Value> &field, Owner &owner, const Bytes &in, int pos)
{
    return Kind::read(in, pos, owner.*field.member);
}

// The count written is always the number of elements that follow, whatever
// the message's count field holds; a list longer than the count can express
// is cut there.
template<class CountKind, ListRead Mode, class Owner, class Count, class Element, class ElementFields>
int writeField(const ListField<CountKind, Mode, Owner, Count, Element, ElementFields> &field,
               const Owner &owner, Bytes &out, int pos)
{
    if (pos < 0)
        return kBadPosition;
    const std::vector<Element> &elements = owner.*field.elements;
    const std::size_t count = std::min(elements.size(), CountKind::kMaxCount);
    pos = CountKind::write(out, pos, static_cast<Count>(count));
    for (std::size_t i = 0; i < count; ++i)
        pos = writeFields(field.elementFields, elements[i], out, pos);
    return pos;
}

template<class CountKind, ListRead Mode, class Owner, class Count, class Element, class ElementFields>
int readField(const ListField<CountKind, Mode, Owner, Count, Element, ElementFields> &field, Owner &owner,
              const Bytes &in, int pos)
{
    constexpr int elementMinSize = MinSize<ElementFields>::value;
    static_assert(elementMinSize > 0, "an element takes at least one byte");
    Count count = 0;
    pos = CountKind::read(in, pos, count);
    if (pos == kBadPosition)
        return kBadPosition;
    // Each element takes at least elementMinSize bytes: a larger count
    // cannot describe this payload and must not size the list.
    const long long wanted = static_cast<long long>(count);
    const long long left = static_cast<long long>(in.size()) - pos;
    if (wanted < 0 || wanted > left / elementMinSize)
        return kBadPosition;

    std::vector<Element> &elements = owner.*field.elements;
    if constexpr (Mode == ListRead::Resize) {
        // Resized, not rebuilt: an element already held keeps a text that
        // the payload gives with a count of 0.
        elements.resize(static_cast<std::size_t>(wanted));
        for (Element &element : elements) {
            pos = readFieldsInPlace(field.elementFields, element, in, pos);
            if (pos == kBadPosition)
                return kBadPosition;
        }
    } else {
        elements.reserve(elements.size() + static_cast<std::size_t>(wanted));
        for (long long i = 0; i < wanted; ++i) {
            Element element {};
            pos = readFieldsInPlace(field.elementFields, element, in, pos);
            if (pos == kBadPosition)
                return kBadPosition;
            elements.push_back(std::move(element));
        }
    }
    owner.*field.count = count;
    return pos;
}

template<class Owner, class Fields>
int writeFields(const Fields &list, const Owner &owner, Bytes &out, int pos)
{
    std::apply([&](const auto &...field) { ((pos = writeField(field, owner, out, pos)), ...); }, list);
    return pos;
}

// Reads straight into owner; a failed read leaves it partly filled.
template<class Owner, class Fields>
int readFieldsInPlace(const Fields &list, Owner &owner, const Bytes &in, int pos)
{
    std::apply([&](const auto &...field) { ((pos = readField(field, owner, in, pos)), ...); }, list);
    return pos;
}

// Reads into a copy and keeps it only when the payload held every field.
template<class Owner, class Fields> int readFields(const Fields &list, Owner &owner, const Bytes &in, int pos)
{
    Owner filled(owner);
    pos = readFieldsInPlace(list, filled, in, pos);
    if (pos != kBadPosition)
        owner = std::move(filled);
    return pos;
}

} // namespace legacy
} // namespace net
