/*
 * Turns a map of keyed values into a flat byte package and back. Each key's low byte selects the
 * wire form of its value, so encode and readValue must agree on every kind and on the C++ type
 * stored for it. decode walks the input with a bounded Reader and puts each value into the map,
 * while encode writes whatever the map holds.
 */
#include "protocol/broker/KxBasePackage.h"

#include <cstring>
#include <string>

#include "protocol/broker/BrokerTags.h"

namespace net {
namespace broker {

namespace {

// Overwrites bytes already in out and grows it only when they run out, then moves pos past the
// four bytes. The value 0x5501 is written as 00 00 55 01.
void putUInt32(std::vector<unsigned char> &out, std::size_t &pos, std::uint32_t value)
{
    if (out.size() < pos + 4)
        out.resize(pos + 4);
    out[pos] = static_cast<unsigned char>(value >> 24);
    out[pos + 1] = static_cast<unsigned char>(value >> 16);
    out[pos + 2] = static_cast<unsigned char>(value >> 8);
    out[pos + 3] = static_cast<unsigned char>(value);
    pos += 4;
}

void putBytes(std::vector<unsigned char> &out, std::size_t &pos, const unsigned char *data, std::size_t count)
{
    if (out.size() < pos + count)
        out.resize(pos + count);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(out.data() + pos, data, count);
    pos += count;
}

std::uint32_t getUInt32(const unsigned char *p)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
        | (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Bounded reading over [data, data + end). Positions are 64-bit so that a
// declared length near 2^31 cannot wrap them.
class Reader
{
public:
    Reader(const unsigned char *data, std::int64_t end, std::int64_t pos)
        : m_data(data)
        , m_end(end)
        , m_pos(pos)
    {
    }

    bool atEnd() const { return m_pos >= m_end; }
    std::int64_t remaining() const { return m_pos < m_end ? m_end - m_pos : 0; }
    // Compares with the space left instead of adding count to the position. has(0) holds at the
    // very end but not once a skip has gone past it.
    bool has(std::int64_t count) const { return m_pos <= m_end && count <= m_end - m_pos; }
    const unsigned char *here() const { return m_data + m_pos; }
    // Checks no bound itself, so the position may pass the end; here() may be dereferenced only
    // after has() has confirmed the bytes.
    void skip(std::int64_t count) { m_pos += count; }

    // On failure neither the position nor value changes.
    bool readUInt32(std::uint32_t &value)
    {
        if (!has(4))
            return false;
        value = getUInt32(here());
        m_pos += 4;
        return true;
    }

private:
    const unsigned char *m_data;
    std::int64_t m_end;
    std::int64_t m_pos;
};

// Reads one value of the given kind and leaves the reader behind it. False means the input is too
// short or its count is unusable. hasValue turns false for KIND_NONE and for kinds not listed,
// which consume no bytes.
bool readValue(Reader &reader, std::uint32_t kind, boost::any &value, bool &hasValue)
{
    hasValue = true;
    switch (kind) {
    case KIND_INT: {
        std::uint32_t raw = 0;
        if (!reader.readUInt32(raw))
            return false;
        // The any must hold exactly an int, because encode and the typed lookups accept no other
        // type under this kind.
        value = static_cast<int>(raw);
        return true;
    }
    case KIND_DOUBLE: {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        // Asks for all eight bytes first, so a half-present double consumes nothing.
        if (!reader.has(8) || !reader.readUInt32(high) || !reader.readUInt32(low))
            return false;
        // The high word comes first: 3FF00000 and 00000000 join to 0x3FF0000000000000, which is
        // 1.0 as an IEEE double. memcpy then moves the bits without converting the number.
        const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        value = d;
        return true;
    }
    case KIND_UCHAR:
        if (!reader.has(1))
            return false;
        value = static_cast<unsigned char>(*reader.here());
        reader.skip(1);
        return true;
    case KIND_STRING: {
        std::uint32_t length = 0;
        if (!reader.readUInt32(length) || !reader.has(length))
            return false;
        value = std::string(reinterpret_cast<const char *>(reader.here()), length);
        reader.skip(length);
        return true;
    }
    case KIND_BYTES: {
        std::uint32_t raw = 0;
        if (!reader.readUInt32(raw))
            return false;
        // Taken as signed, so a declared length of 0xFFFFFFFF becomes -1 and gives an empty vector
        // with nothing skipped.
        const std::int32_t length = static_cast<std::int32_t>(raw);
        std::vector<unsigned char> bytes;
        if (length > 0) {
            // A length beyond the data gives an empty vector and still moves
            // past the declared length, so a following entry fails.
            if (reader.has(length))
                bytes.assign(reader.here(), reader.here() + length);
            reader.skip(length);
        }
        value = std::move(bytes);
        return true;
    }
    case KIND_INTS: {
        std::uint32_t count = 0;
        if (!reader.readUInt32(count))
            return false;
        // A count with the top bit set or beyond the data is a broken
        // package; it is checked before anything is allocated for it.
        if (count > 0x7FFFFFFFu || !reader.has(static_cast<std::int64_t>(count) * 4))
            return false;
        // The check above guarantees four bytes per element, so the loop needs no bound test: a
        // count of 3 has already been matched against 12 bytes.
        std::vector<int> ints(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            ints[i] = static_cast<int>(getUInt32(reader.here()));
            reader.skip(4);
        }
        value = std::move(ints);
        return true;
    }
    default:
        hasValue = false;
        return true;
    }
}

} // namespace

KxBasePackage::~KxBasePackage() = default;

// A package with request number 7 and the one entry 0x5501 = 3 takes 16 bytes: 00000007 00000001
// 00005501 00000003. Entries follow the hash map's iteration order, so callers must not rely on
// their sequence. Bytes that out already held beyond the end of the package stay there.
bool KxBasePackage::encode(std::vector<unsigned char> &out, int pos) const
{
    if (pos < 0)
        return false;
    std::size_t at = static_cast<std::size_t>(pos);
    if (out.size() < at)
        out.resize(at);
    putUInt32(out, at, m_requestId);
    putUInt32(out, at, static_cast<std::uint32_t>(m_tags.size()));
    for (const auto &entry : m_tags) {
        const std::uint32_t key = entry.first;
        const boost::any &value = entry.second;
        putUInt32(out, at, key);
        switch (key & kKindMask) {
        case KIND_INT: {
            // The pointer form of any_cast returns null on a type mismatch instead of throwing,
            // and it wants the exact type: a long under an int key fails.
            const int *v = boost::any_cast<int>(&value);
            if (!v)
                return false;
            putUInt32(out, at, static_cast<std::uint32_t>(*v));
            break;
        }
        case KIND_DOUBLE: {
            const double *v = boost::any_cast<double>(&value);
            if (!v)
                return false;
            std::uint64_t bits = 0;
            std::memcpy(&bits, v, sizeof bits);
            // High word first, matching the order in which readValue joins the two halves.
            putUInt32(out, at, static_cast<std::uint32_t>(bits >> 32));
            putUInt32(out, at, static_cast<std::uint32_t>(bits));
            break;
        }
        case KIND_UCHAR: {
            const unsigned char *v = boost::any_cast<unsigned char>(&value);
            if (!v)
                return false;
            putBytes(out, at, v, 1);
            break;
        }
        case KIND_STRING: {
            const std::string *v = boost::any_cast<std::string>(&value);
            if (!v)
                return false;
            putUInt32(out, at, static_cast<std::uint32_t>(v->size()));
            putBytes(out, at, reinterpret_cast<const unsigned char *>(v->data()), v->size());
            break;
        }
        case KIND_BYTES: {
            const auto *v = boost::any_cast<std::vector<unsigned char>>(&value);
            if (!v)
                return false;
            putUInt32(out, at, static_cast<std::uint32_t>(v->size()));
            putBytes(out, at, v->data(), v->size());
            break;
        }
        case KIND_INTS: {
            const auto *v = boost::any_cast<std::vector<int>>(&value);
            if (!v)
                return false;
            putUInt32(out, at, static_cast<std::uint32_t>(v->size()));
            for (int i : *v)
                putUInt32(out, at, static_cast<std::uint32_t>(i));
            break;
        }
        // KIND_NONE and unlisted kinds write the key alone. decode stores nothing for such keys,
        // so they do not survive a round trip.
        default:
            break;
        }
    }
    return true;
}

bool KxBasePackage::decode(const std::vector<unsigned char> &in, int pos)
{
    return decode(in.data(), static_cast<int>(in.size()), pos);
}

// Does not clear the map first, so decoding into a used package merges the new entries with the
// old ones.
bool KxBasePackage::decode(const unsigned char *in, int length, int pos)
{
    // A null pointer can come from the vector overload, as an empty vector may have no data.
    if (!in || length < 0 || pos < 0)
        return false;
    Reader reader(in, length, pos);
    std::uint32_t requestId = 0;
    if (reader.atEnd() || !reader.readUInt32(requestId))
        return false;
    // Set before the entries are read, so the new number stays even when a later bound check
    // fails.
    m_requestId = requestId;
    std::uint32_t rawCount = 0;
    if (reader.atEnd() || !reader.readUInt32(rawCount))
        return false;
    // A negative count gives no entries.
    const std::int32_t count = static_cast<std::int32_t>(rawCount);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t key = 0;
        if (reader.atEnd() || !reader.readUInt32(key))
            return false;
        // Even a key without a value must be followed by another byte.
        if (reader.atEnd())
            return false;
        boost::any value;
        bool hasValue = false;
        if (!readValue(reader, key & kKindMask, value, hasValue))
            return false;
        // If a key occurs twice in the input, the later value wins.
        if (hasValue)
            putValue(static_cast<int>(key), value);
    }
    return true;
}

void KxBasePackage::putValue(int key, const boost::any &value)
{
    // The same cast is used for lookup, so an int key with the top bit set finds its entry again.
    m_tags[static_cast<std::uint32_t>(key)] = value;
}

// The pointer refers into the map. It survives the insertion of other keys, but a later putValue
// under this key replaces the value it points to.
const boost::any *KxBasePackage::findValue(int key) const
{
    const auto found = m_tags.find(static_cast<std::uint32_t>(key));
    return found == m_tags.end() ? nullptr : &found->second;
}

} // namespace broker
} // namespace net
