#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

namespace data {
namespace fast {

class XmlTemplateParser;

// x * 10^precision / unit rounded half away from zero. The power of ten is
// exact; this is not the series codec's scale table. A result beyond the
// 64-bit range saturates, a NaN gives 0.
std::int64_t quantizeDouble(double x, int unit, int precision);

// The exact power of ten as a double (10^-n for negative n).
double exactPowerOfTen(int precision);

// One quote record: the key (meta id, time tag, market, code) and the values
// of the meta's fields in template order, each an int, double, std::string or
// a std::vector of one of them.
class StructValue
{
public:
    StructValue();
    StructValue(int metaId, int timeTag, const std::string &market, const std::string &code);

    // Codes longer than this do not fit the key's length byte.
    static constexpr std::size_t kMaxCodeLength = 255;

    // Key layouts; 32-bit fields big-endian when bigEndian is set, else
    // little-endian. The writers append and throw KxException for a code
    // longer than kMaxCodeLength; a market shorter than two bytes is padded
    // with zero bytes.
    static void writeKeyWithTime(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian);
    static void writeKey(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian);
    static void writeMarketKey(std::vector<unsigned char> &out, const StructValue &value, bool bigEndian);

    // The readers fill the key and advance cursor past the layout. They stop
    // at end: when the layout does not fit they return false and leave both
    // the record and the cursor as they were.
    static bool readKeyWithTime(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                                const unsigned char *end);
    static bool readKey(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                        const unsigned char *end);
    static bool readMarketKey(bool bigEndian, StructValue &value, const unsigned char *&cursor,
                              const unsigned char *end);

    // False, leaving the output alone, for an index out of range or a value
    // of another type.
    bool getInt(int index, int &out) const;
    bool getDouble(int index, double &out) const;
    bool getString(int index, std::string &out) const;
    bool getIntVector(int index, std::vector<int> &out) const;
    bool getDoubleVector(int index, std::vector<double> &out) const;
    bool getStringVector(int index, std::vector<std::string> &out) const;

    static bool sameKey(const StructValue &lhs, const StructValue &rhs);
    static bool sameKeyAndTime(const StructValue &lhs, const StructValue &rhs);
    static bool keyLess(const StructValue &lhs, const StructValue &rhs);
    // Same market and meta, time tags on one calendar day of the machine's zone.
    static bool sameDay(const StructValue &lhs, const StructValue &rhs);

    std::string keyText() const;

    // Compares the listed fields of two records of one key by the template's
    // categories (doubles after quantizeDouble with the field's unit and
    // precision). Differing indexes are appended to diffIndexes. An index that
    // either record lacks ends the comparison with false, unrecorded.
    static bool compareFields(const StructValue &lhs, const StructValue &rhs,
                              const boost::shared_ptr<XmlTemplateParser> &parser,
                              const std::vector<int> &fieldIndexes, std::vector<int> &diffIndexes);

    std::int32_t metaId;
    std::int32_t timeTag;
    std::string market;
    std::string code;
    std::vector<boost::any> values;
};

} // namespace fast
} // namespace data
