/*
 * Holds one record's key and values and provides its byte forms, ordering and comparison. Three
 * key layouts share the same pieces, and each writer has a reader that consumes the same fields in
 * the same order. Values sit in boost::any, so a getter must ask for the exact type stored.
 * compareFields takes the category of each field from the parser and compares doubles after
 * quantizing them, so differences below a field's precision need not count.
 */
#include "data/fast/aggregate/StructValue.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "data/fast/DataType.h"
#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/BlockReader.h"
#include "kxlib/KxException.h"
#include "kxlib/TimeHelpers.h"

namespace data {
namespace fast {

namespace {

// The market always takes two bytes, since no length is written: "S" is padded with a zero byte
// and a third character would be dropped.
void appendMarket(std::vector<unsigned char> &out, const std::string &market)
{
    for (std::size_t i = 0; i < 2; ++i)
        out.push_back(i < market.size() ? static_cast<unsigned char>(market[i]) : 0);
}

// The length byte cannot hold a longer code; writing it anyway would shift
// every later field of the block.
void checkCode(const std::string &code)
{
    if (code.size() > StructValue::kMaxCodeLength)
        KX_THROW(("Invalid key: code of " + std::to_string(code.size()) + " bytes").c_str());
}

// The cast to one byte relies on checkCode having been called first.
void appendCode(std::vector<unsigned char> &out, const std::string &code)
{
    out.push_back(static_cast<unsigned char>(code.size()));
    out.insert(out.end(), code.begin(), code.end());
}

// A length of zero gives an empty code. If the code does not fit, the length byte has already been
// consumed, which does no harm because the callers read through a local BlockReader and drop it.
bool readCode(BlockReader &reader, std::string &code)
{
    unsigned char length = 0;
    return reader.readByte(length) && reader.readBytes(length, code);
}

// Copies a value out only if the index exists and the stored type is exactly T; an int is not
// returned as a double. On failure out keeps its value.
template<typename T>
bool getTyped(const std::vector<boost::any> &values, int index, T &out)
{
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
        return false;
    // The pointer form of any_cast returns null on a type mismatch, where the reference form would
    // throw.
    const T *held = boost::any_cast<T>(&values[static_cast<std::size_t>(index)]);
    if (!held)
        return false;
    out = *held;
    return true;
}

// Unlike getTyped, throws boost's cast failure when either side holds another type.
template<typename T>
bool sameHeld(const boost::any &lhs, const boost::any &rhs)
{
    return boost::any_cast<const T &>(lhs) == boost::any_cast<const T &>(rhs);
}

// With unit 1 and precision 2, 1.001 and 1.004 both become 100 and are equal, while 1.006 becomes
// 101 and differs.
bool sameQuantized(double lhs, double rhs, int unit, int precision)
{
    return quantizeDouble(lhs, unit, precision) == quantizeDouble(rhs, unit, precision);
}

} // namespace

// Multiplies or divides step by step: 3 gives 1000, 0 gives 1 and -2 gives about 0.01.
double exactPowerOfTen(int precision)
{
    // Products of ten are exact in a double up to 10^22.
    double power = 1.0;
    for (int i = 0; i < precision; ++i)
        power *= 10.0;
    for (int i = 0; i > precision; --i)
        power /= 10.0;
    return power;
}

// Expresses x as a whole number of units at the given precision, rounding halves away from zero
// and clamping to the 64-bit range. With unit 1 and precision 1, 1.25 becomes 12.5, then 13.0 and
// so 13; -1.25 becomes -13.
std::int64_t quantizeDouble(double x, int unit, int precision)
{
    double scaled = x * exactPowerOfTen(precision) / unit;
    // The cast below cuts towards zero, so the half must carry the sign of x to round both sides
    // alike.
    scaled += x >= 0 ? 0.5 : -0.5;
    // Tested first because NaN fails both range comparisons and would reach the cast, where
    // converting it is undefined.
    if (std::isnan(scaled))
        return 0;
    // 2^63 is exactly representable; anything at or above it would not convert.
    constexpr double kLimit = 9223372036854775808.0;
    if (scaled >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    // The lower limit is itself a valid int64, so returning the minimum for it is exact.
    if (scaled <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(scaled);
}

StructValue::StructValue()
    : metaId(0)
    , timeTag(0)
{
}

// Leaves values empty, so the typed getters return false until it is filled.
StructValue::StructValue(int metaId, int timeTag, const std::string &market, const std::string &code)
    : metaId(metaId)
    , timeTag(timeTag)
    , market(market)
    , code(code)
{
}

// Layout: meta id 4 bytes, time 4, market 2, code length 1, then the code. A six-byte code makes
// 11 + 6 = 17 bytes.
void StructValue::writeKeyWithTime(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian)
{
    // Checked before the first append, so a code that is too long throws with out unchanged.
    checkCode(value.code);
    out.reserve(out.size() + 11 + value.code.size());
    appendInt32(out, value.metaId, bigEndian);
    appendInt32(out, value.timeTag, bigEndian);
    appendMarket(out, value.market);
    appendCode(out, value.code);
}

// The same layout without the time, so a six-byte code makes 7 + 6 = 13 bytes.
void StructValue::writeKey(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian)
{
    checkCode(value.code);
    out.reserve(out.size() + 7 + value.code.size());
    appendInt32(out, value.metaId, bigEndian);
    appendMarket(out, value.market);
    appendCode(out, value.code);
}

// Carries the time but no code, so the length is always 10 bytes and no code check is needed.
void StructValue::writeMarketKey(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian)
{
    out.reserve(out.size() + 10);
    appendInt32(out, value.metaId, bigEndian);
    appendInt32(out, value.timeTag, bigEndian);
    appendMarket(out, value.market);
}

// Reads everything into locals and assigns only when the whole key was there. On false, value and
// cursor are as before, so the caller can still tell where the key began.
bool StructValue::readKeyWithTime(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                                  const unsigned char *end)
{
    BlockReader reader(cursor, end);
    std::int32_t metaId = 0;
    std::int32_t timeTag = 0;
    std::string market;
    std::string code;
    if (!reader.readInt32(bigEndian, metaId) || !reader.readInt32(bigEndian, timeTag)
        || !reader.readBytes(2, market) || !readCode(reader, code))
        return false;
    value.metaId = metaId;
    value.timeTag = timeTag;
    value.market.swap(market);
    value.code.swap(code);
    // Moves the caller's cursor just past the key, ready for what follows it.
    cursor = reader.position();
    return true;
}

// Leaves timeTag alone, as this layout has no time; a reused value keeps its old one.
bool StructValue::readKey(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                          const unsigned char *end)
{
    BlockReader reader(cursor, end);
    std::int32_t metaId = 0;
    std::string market;
    std::string code;
    if (!reader.readInt32(bigEndian, metaId) || !reader.readBytes(2, market) || !readCode(reader, code))
        return false;
    value.metaId = metaId;
    value.market.swap(market);
    value.code.swap(code);
    cursor = reader.position();
    return true;
}

// Leaves the code alone, as this layout has none.
bool StructValue::readMarketKey(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                                const unsigned char *end)
{
    BlockReader reader(cursor, end);
    std::int32_t metaId = 0;
    std::int32_t timeTag = 0;
    std::string market;
    if (!reader.readInt32(bigEndian, metaId) || !reader.readInt32(bigEndian, timeTag)
        || !reader.readBytes(2, market))
        return false;
    value.metaId = metaId;
    value.timeTag = timeTag;
    value.market.swap(market);
    cursor = reader.position();
    return true;
}

bool StructValue::getInt(int index, int &out) const
{
    return getTyped(values, index, out);
}

bool StructValue::getDouble(int index, double &out) const
{
    return getTyped(values, index, out);
}

bool StructValue::getString(int index, std::string &out) const
{
    return getTyped(values, index, out);
}

bool StructValue::getIntVector(int index, std::vector<int> &out) const
{
    return getTyped(values, index, out);
}

bool StructValue::getDoubleVector(int index, std::vector<double> &out) const
{
    return getTyped(values, index, out);
}

bool StructValue::getStringVector(int index, std::vector<std::string> &out) const
{
    return getTyped(values, index, out);
}

// The time is not part of this key, so two records of one code at different times are the same
// here.
bool StructValue::sameKey(const StructValue &lhs, const StructValue &rhs)
{
    return lhs.market == rhs.market && lhs.code == rhs.code && lhs.metaId == rhs.metaId;
}

bool StructValue::sameKeyAndTime(const StructValue &lhs, const StructValue &rhs)
{
    return sameKey(lhs, rhs) && lhs.timeTag == rhs.timeTag;
}

// Orders by market, code, meta and time in turn, so a sorted list keeps each code's records of one
// meta together and in time order.
bool StructValue::keyLess(const StructValue &lhs, const StructValue &rhs)
{
    return std::tie(lhs.market, lhs.code, lhs.metaId, lhs.timeTag)
           < std::tie(rhs.market, rhs.code, rhs.metaId, rhs.timeTag);
}

// The code is left out on purpose of the comparison: records of different codes match if market,
// meta and local date agree.
bool StructValue::sameDay(const StructValue &lhs, const StructValue &rhs)
{
    return lhs.market == rhs.market && lhs.metaId == rhs.metaId
           && utils::toLocalDateInt(lhs.timeTag) == utils::toLocalDateInt(rhs.timeTag);
}

std::string StructValue::keyText() const
{
    return "market:" + market + ",stock:" + code + ",time:" + std::to_string(timeTag)
           + ",datatype:" + std::to_string(metaId);
}

// Returns true when all listed fields agree. Differing indexes are appended to diffIndexes, which
// is not cleared first. Different keys return false with nothing appended, so false with no new
// index does not mean that a field differed. The times are not compared.
bool StructValue::compareFields(const StructValue &lhs, const StructValue &rhs,
                                const boost::shared_ptr<XmlTemplateParser> &parser,
                                const std::vector<int> &fieldIndexes, std::vector<int> &diffIndexes)
{
    if (!sameKey(lhs, rhs))
        return false;
    bool same = true;
    for (const int index : fieldIndexes) {
        // Both sides must hold the field; a shorter rhs would otherwise be read past its end.
        if (index < 0 || static_cast<std::size_t>(index) >= lhs.values.size()
            || static_cast<std::size_t>(index) >= rhs.values.size())
            return false;
        // sameKey has shown that both records have the same meta, so one lookup serves both; it
        // throws if the meta or the field's type is unknown.
        const DataType type = parser->getFieldType(lhs.metaId, index);
        const boost::any &a = lhs.values[static_cast<std::size_t>(index)];
        const boost::any &b = rhs.values[static_cast<std::size_t>(index)];
        bool equal = true;
        switch (type.category) {
        case CategoryInt:
            equal = sameHeld<int>(a, b);
            break;
        case CategoryString:
            equal = sameHeld<std::string>(a, b);
            break;
        case CategoryDouble:
            // Compared at the field's own unit and precision, because an exact comparison would
            // report rounding noise as a change.
            equal = sameQuantized(boost::any_cast<double>(a), boost::any_cast<double>(b), type.unit,
                                  type.precision);
            break;
        case CategoryVectorInt:
            equal = sameHeld<std::vector<int>>(a, b);
            break;
        case CategoryVectorString:
            equal = sameHeld<std::vector<std::string>>(a, b);
            break;
        case CategoryVectorDouble: {
            const std::vector<double> &x = boost::any_cast<const std::vector<double> &>(a);
            const std::vector<double> &y = boost::any_cast<const std::vector<double> &>(b);
            equal = x.size() == y.size();
            // The size test feeds the loop condition, so y is never read past its end and the loop
            // stops at the first difference.
            for (std::size_t i = 0; equal && i < x.size(); ++i)
                equal = sameQuantized(x[i], y[i], type.unit, type.precision);
            break;
        }
        // A category without a case keeps equal at true and so never counts as a difference.
        default:
            break;
        }
        if (!equal) {
            diffIndexes.push_back(index);
            same = false;
        }
    }
    return same;
}

} // namespace fast
} // namespace data
