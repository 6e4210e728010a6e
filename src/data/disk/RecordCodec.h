#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/TStocklyDataItem.h"

namespace client2 {
namespace data {

// The byte records of the quote store. One stateless codec per type, nested
// for containers: a container writes its count and hands each element to
// the element's codec. Numbers are big-endian; a double is its low 32 bits
// then its high 32 bits.
//
// Encoding writes at the position, grows the buffer as needed and advances
// the position. Decoding reads at the position and returns false when the
// record does not hold what it claims: a fixed-size field past the end
// (nothing read, position and target unchanged), a negative count or length,
// or one larger than the bytes that remain. Nothing is read or allocated
// beyond the buffer.
using RecordBytes = std::vector<std::uint8_t>;

template<typename T> class RecordCodec;

namespace recordcodec {

inline std::size_t remaining(const RecordBytes &bytes, std::int32_t pos)
{
    if (pos < 0 || static_cast<std::size_t>(pos) > bytes.size())
        return 0;
    return bytes.size() - static_cast<std::size_t>(pos);
}

// Room for n bytes at pos; returns the write address.
inline std::uint8_t *reserveAt(RecordBytes &bytes, std::int32_t &pos, std::size_t n)
{
    const std::size_t at = static_cast<std::size_t>(std::max<std::int32_t>(pos, 0));
    if (bytes.size() < at + n)
        bytes.resize(at + n);
    pos = static_cast<std::int32_t>(at + n);
    return bytes.data() + at;
}

inline void writeWord(std::uint32_t word, RecordBytes &bytes, std::int32_t &pos)
{
    std::uint8_t *out = reserveAt(bytes, pos, 4);
    out[0] = static_cast<std::uint8_t>(word >> 24);
    out[1] = static_cast<std::uint8_t>(word >> 16);
    out[2] = static_cast<std::uint8_t>(word >> 8);
    out[3] = static_cast<std::uint8_t>(word);
}

inline bool readWord(const RecordBytes &bytes, std::int32_t &pos, std::uint32_t &word)
{
    if (remaining(bytes, pos) < 4)
        return false;
    const std::uint8_t *in = bytes.data() + pos;
    word = (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8)
        | std::uint32_t(in[3]);
    pos += 4;
    return true;
}

// Reads a count and checks that count elements of at least minSize bytes each
// can still follow.
inline bool readCount(const RecordBytes &bytes, std::int32_t &pos, std::size_t minSize, std::int32_t &count)
{
    std::uint32_t word = 0;
    if (!readWord(bytes, pos, word))
        return false;
    const std::int32_t value = static_cast<std::int32_t>(word);
    if (value < 0 || std::uint64_t(value) * minSize > remaining(bytes, pos))
        return false;
    count = value;
    return true;
}

} // namespace recordcodec

// The single shared codec of a type.
template<typename T> const RecordCodec<T> &recordCodec()
{
    static const RecordCodec<T> codec;
    return codec;
}

template<typename T> void encodeRecord(const T &value, RecordBytes &bytes, std::int32_t &pos)
{
    recordCodec<T>().encode(value, bytes, pos);
}

template<typename T> bool decodeRecord(const RecordBytes &bytes, std::int32_t &pos, T &value)
{
    return recordCodec<T>().decode(bytes, pos, value);
}

template<> class RecordCodec<bool>
{
public:
    static constexpr std::size_t kMinSize = 1;
    void encode(bool value, RecordBytes &bytes, std::int32_t &pos) const
    {
        *recordcodec::reserveAt(bytes, pos, 1) = value ? 1 : 0;
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, bool &value) const
    {
        if (recordcodec::remaining(bytes, pos) < 1)
            return false;
        value = bytes[static_cast<std::size_t>(pos)] != 0;
        ++pos;
        return true;
    }
};

template<> class RecordCodec<std::int32_t>
{
public:
    static constexpr std::size_t kMinSize = 4;
    void encode(std::int32_t value, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordcodec::writeWord(static_cast<std::uint32_t>(value), bytes, pos);
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, std::int32_t &value) const
    {
        std::uint32_t word = 0;
        if (!recordcodec::readWord(bytes, pos, word))
            return false;
        value = static_cast<std::int32_t>(word);
        return true;
    }
};

template<> class RecordCodec<double>
{
public:
    static constexpr std::size_t kMinSize = 8;
    void encode(double value, RecordBytes &bytes, std::int32_t &pos) const
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        recordcodec::writeWord(static_cast<std::uint32_t>(bits), bytes, pos);
        recordcodec::writeWord(static_cast<std::uint32_t>(bits >> 32), bytes, pos);
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, double &value) const
    {
        if (recordcodec::remaining(bytes, pos) < kMinSize)
            return false;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        recordcodec::readWord(bytes, pos, low);
        recordcodec::readWord(bytes, pos, high);
        const std::uint64_t bits = (std::uint64_t(high) << 32) | low;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
};

// The bytes as held (GBK text), after their length; no terminator.
template<> class RecordCodec<std::string>
{
public:
    static constexpr std::size_t kMinSize = 4;
    void encode(const std::string &value, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordcodec::writeWord(static_cast<std::uint32_t>(value.size()), bytes, pos);
        if (!value.empty())
            std::memcpy(recordcodec::reserveAt(bytes, pos, value.size()), value.data(), value.size());
    }
    // A length of 0 leaves the string as it was.
    bool decode(const RecordBytes &bytes, std::int32_t &pos, std::string &value) const
    {
        std::int32_t length = 0;
        if (!recordcodec::readCount(bytes, pos, 1, length))
            return false;
        if (length > 0) {
            value.assign(reinterpret_cast<const char *>(bytes.data() + pos),
                         static_cast<std::size_t>(length));
            pos += length;
        }
        return true;
    }
};

template<typename E> class RecordCodec<std::vector<E>>
{
public:
    static constexpr std::size_t kMinSize = 4;
    void encode(const std::vector<E> &value, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordcodec::writeWord(static_cast<std::uint32_t>(value.size()), bytes, pos);
        for (const E &element : value)
            recordCodec<E>().encode(element, bytes, pos);
    }
    // The vector takes exactly the decoded elements.
    bool decode(const RecordBytes &bytes, std::int32_t &pos, std::vector<E> &value) const
    {
        std::int32_t count = 0;
        if (!recordcodec::readCount(bytes, pos, RecordCodec<E>::kMinSize, count))
            return false;
        value.clear();
        // Never reserve more memory than the bytes that remain.
        value.reserve(std::min<std::size_t>(count, recordcodec::remaining(bytes, pos) / sizeof(E)));
        for (std::int32_t i = 0; i < count; ++i) {
            E element {};
            if (!recordCodec<E>().decode(bytes, pos, element))
                return false;
            value.push_back(std::move(element));
        }
        return true;
    }
};

template<typename T> class RecordCodec<TStocklyDataItem<T>>
{
public:
    static constexpr std::size_t kMinSize = 4 + RecordCodec<T>::kMinSize;
    void encode(const TStocklyDataItem<T> &item, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordCodec<std::int32_t>().encode(item.time, bytes, pos);
        recordCodec<T>().encode(item.value, bytes, pos);
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, TStocklyDataItem<T> &item) const
    {
        return recordCodec<std::int32_t>().decode(bytes, pos, item.time)
            && recordCodec<T>().decode(bytes, pos, item.value);
    }
};

// Code map: entries in ascending key order; a repeated key keeps its last value.
template<typename V> class RecordCodec<std::map<std::string, V>>
{
public:
    static constexpr std::size_t kMinSize = 4;
    void encode(const std::map<std::string, V> &value, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordcodec::writeWord(static_cast<std::uint32_t>(value.size()), bytes, pos);
        for (const auto &entry : value) {
            recordCodec<std::string>().encode(entry.first, bytes, pos);
            recordCodec<V>().encode(entry.second, bytes, pos);
        }
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, std::map<std::string, V> &value) const
    {
        std::int32_t count = 0;
        if (!recordcodec::readCount(bytes, pos, RecordCodec<std::string>::kMinSize + RecordCodec<V>::kMinSize,
                                    count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string key;
            V element {};
            if (!recordCodec<std::string>().decode(bytes, pos, key)
                || !recordCodec<V>().decode(bytes, pos, element))
                return false;
            value[key] = std::move(element);
        }
        return true;
    }
};

// Segment map of an intraday entry: (start, end) to the items of that
// stretch; a repeated (start, end) keeps the first segment.
template<typename T>
class RecordCodec<std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TStocklyDataItem<T>>>>
{
public:
    using Segments = std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TStocklyDataItem<T>>>;
    static constexpr std::size_t kMinSize = 4;
    void encode(const Segments &value, RecordBytes &bytes, std::int32_t &pos) const
    {
        recordcodec::writeWord(static_cast<std::uint32_t>(value.size()), bytes, pos);
        for (const auto &segment : value) {
            recordCodec<std::int32_t>().encode(segment.first.first, bytes, pos);
            recordCodec<std::int32_t>().encode(segment.first.second, bytes, pos);
            recordCodec<std::vector<TStocklyDataItem<T>>>().encode(segment.second, bytes, pos);
        }
    }
    bool decode(const RecordBytes &bytes, std::int32_t &pos, Segments &value) const
    {
        std::int32_t count = 0;
        // start, end and the item count
        if (!recordcodec::readCount(bytes, pos, 12, count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::pair<std::int32_t, std::int32_t> span(0, 0);
            std::vector<TStocklyDataItem<T>> items;
            if (!recordCodec<std::int32_t>().decode(bytes, pos, span.first)
                || !recordCodec<std::int32_t>().decode(bytes, pos, span.second)
                || !recordCodec<std::vector<TStocklyDataItem<T>>>().decode(bytes, pos, items))
                return false;
            value.emplace_hint(value.end(), span, std::move(items));
        }
        return true;
    }
};

} // namespace data
} // namespace client2
