#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/fast/aggregate/StructValue.h"

namespace data {
namespace fast {

class XmlTemplateParser;

namespace aggregate {
namespace compressor {

// Turns lists of quote records into compact blocks and back, typed by the
// data-definition templates. A block starts with a byte-order flag and the
// record count; two or more records of one stock and a numeric meta may be
// written as columns of scaled differences, everything else record by record.
// The object holds only its templates, so every operation is const.
//
// Encoders append and throw KxException for records the templates cannot
// type. Decoders read only inside the given bytes: a block that is cut short
// or inconsistent yields false and leaves the target untouched.
class IncrementalCompressor
{
public:
    // Unit widths of the column form.
    static constexpr int kDefaultUnitWidth = 8;

    explicit IncrementalCompressor(const boost::shared_ptr<XmlTemplateParser> &parser);

    // Byte-order flag 1 and unit width 8.
    void encodeValues(const std::vector<StructValue> &values, std::vector<unsigned char> &out,
                      int forceRow) const;
    void encodeValues(const std::vector<boost::shared_ptr<StructValue>> &values, std::vector<unsigned char> &out,
                      int byteOrder, int forceRow, int unitWidth) const;
    void encodeValues(const std::list<StructValue> &values, std::vector<unsigned char> &out, int byteOrder,
                      int forceRow, int unitWidth) const;
    // One row-form record appended.
    void encodeFields(const StructValue &value, int byteOrder, std::vector<unsigned char> &out) const;

    // Append the block's records; the vector forms drop records without values.
    bool decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                      std::vector<StructValue> &out) const;
    bool decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                      std::vector<boost::shared_ptr<StructValue>> &out) const;
    bool decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                      std::list<StructValue> &out) const;
    // Appends the XML-like text of the block: one "<st ...>...</st>" per
    // record and "\r\n" after the last; nothing for an empty block.
    bool decodeToXml(const std::vector<unsigned char> &in, std::size_t position, std::string &out) const;
    // Fills the key the block's records share: true for an empty block
    // (key untouched), false when the records differ or the block is broken.
    bool peekCommonKey(const std::vector<unsigned char> &in, std::size_t position, StructValue &key) const;

    // Column operations. Quantizing yields the first value and then the
    // differences of neighbours; int values are scaled in integer arithmetic
    // (truncating), doubles rounded half away from zero.
    static std::vector<std::int64_t> quantizeIntColumn(const std::vector<int> &values, int unit, int precision);
    static std::vector<std::int64_t> quantizeDoubleColumn(const std::vector<double> &values, int unit,
                                                          int precision);
    // Sign bitmap and magnitudes; returns the bytes appended. Throws for a
    // unit width other than 2, 4 or 8.
    static int encodeColumn(const std::vector<std::int64_t> &diffs, std::vector<unsigned char> &out,
                            int unitWidth);
    static int encodeMagnitude(std::uint64_t magnitude, std::vector<unsigned char> &out, int unitWidth);
    static int encodeIntColumn(const std::vector<int> &values, int unit, int precision,
                               std::vector<unsigned char> &out, int unitWidth);
    static int encodeDoubleColumn(const std::vector<double> &values, int unit, int precision,
                                  std::vector<unsigned char> &out, int unitWidth);
    // v * 10^precision / unit rounded half away from zero.
    static std::int64_t quantizeInt(int value, int unit, int precision);
    // Decode every value of a column of length bytes; false when the bytes do
    // not hold a complete column (no closing bitmap byte, a magnitude cut
    // off or beyond 64 bits, more magnitudes than signs, a bad unit width or
    // precision).
    static bool decodeIntColumn(int precision, int unit, std::size_t length, const unsigned char *bytes,
                                int unitWidth, std::vector<int> &values);
    static bool decodeDoubleColumn(int precision, int unit, std::size_t length, const unsigned char *bytes,
                                   int unitWidth, std::vector<double> &values);

private:
    template<typename Range>
    void encodeRange(const Range &values, std::vector<unsigned char> &out, bool bigEndian, int forceRow,
                     int unitWidth) const;
    template<typename Range>
    bool useColumnForm(const Range &values, int forceRow) const;
    template<typename Range>
    void encodeColumns(const Range &values, std::vector<unsigned char> &out, bool bigEndian,
                       int unitWidth) const;
    void encodeValue(const StructValue &value, std::size_t index, int category, bool bigEndian,
                     std::vector<unsigned char> &out) const;

    bool decodeBlock(const std::vector<unsigned char> &in, std::size_t position,
                     std::vector<StructValue> &records) const;

    boost::shared_ptr<XmlTemplateParser> m_parser;
};

} // namespace compressor
} // namespace aggregate
} // namespace fast
} // namespace data
