/*
 * Turns a list of records into consecutive columns, one kind of value after another. The leading
 * column holds times or codes; each requested field then has its type looked up, its values
 * gathered from every record and the result encoded by SeriesCodec into a scratch buffer that is
 * appended to the output. Null records are rejected before any column is built, because the
 * gathering helpers dereference each record unchecked.
 */
#include "data/fast/aggregate/RecordEncoder.h"

#include <boost/format.hpp>

#include "data/fast/DataType.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"

namespace data {
namespace fast {
namespace aggregate {

namespace {

// Unit passed for the leading time column when the meta is not a real-time one.
constexpr int kDayUnit = 86400;

// Gathers one value per record, in record order. The index is not checked here, so checkFieldId
// must have run; a value of another type makes any_cast throw.
template<typename T>
std::vector<T> fieldColumn(const std::vector<boost::shared_ptr<StructValue>> &records, std::size_t index)
{
    std::vector<T> column;
    column.reserve(records.size());
    for (const auto &record : records)
        column.push_back(boost::any_cast<const T &>(record->values[index]));
    return column;
}

std::vector<int> timeColumn(const std::vector<boost::shared_ptr<StructValue>> &records)
{
    std::vector<int> column;
    column.reserve(records.size());
    for (const auto &record : records)
        column.push_back(record->timeTag);
    return column;
}

// Every record must hold the value a field id names; reading past a record's
// values would otherwise take memory for a quote.
void checkFieldId(const std::vector<boost::shared_ptr<StructValue>> &records, int metaId, int fieldId)
{
    for (const auto &record : records) {
        // Ids count from 1, so an id equal to the value count is still valid: three values allow
        // ids 1 to 3, and 4 throws.
        if (fieldId < 0 || static_cast<std::size_t>(fieldId) > record->values.size()) {
            const std::string text = "Invalid data: metaId=" + std::to_string(metaId) + " fieldId="
                + std::to_string(fieldId) + " valueCount=" + std::to_string(record->values.size());
            KX_THROW(text.c_str());
        }
    }
}

} // namespace

std::vector<unsigned char> encodeRecordColumns(const std::vector<boost::shared_ptr<StructValue>> &records,
                                               bool timeFirst, int metaId, const std::vector<int> &fieldIds)
{
    for (const auto &record : records) {
        if (!record)
            KX_THROW("Invalid data: empty record");
    }
    const SeriesCodec codec(0);
    std::vector<unsigned char> out;
    std::vector<unsigned char> column;

    if (timeFirst) {
        codec.encodeIntSeries(column, timeColumn(records), isRealTimeMetaId(metaId) ? 1 : kDayUnit, 0);
    } else {
        std::vector<std::string> codes;
        codes.reserve(records.size());
        for (const auto &record : records)
            codes.push_back(record->code);
        codec.writeStringVector(column, codes);
    }
    out.insert(out.end(), column.begin(), column.end());

    // Fetched at the first field that needs a type and then reused, so a request for field id 0
    // alone works without a parser.
    boost::shared_ptr<XmlTemplateParser> parser;
    for (const int fieldId : fieldIds) {
        // Emptied for each field so that a category without a case below appends nothing instead
        // of the previous column.
        column.clear();
        // Handled before the type lookup, as id 0 is no template field. Its unit is 1 whatever the
        // meta, unlike the leading time column.
        if (fieldId == 0) {
            codec.encodeIntSeries(column, timeColumn(records), 1, 0);
            out.insert(out.end(), column.begin(), column.end());
            continue;
        }
        if (!parser) {
            parser = getDataDefParser();
            if (!parser)
                KX_THROW("IncrementalCompressor未初始化!");
        }
        // Comes before the record check, so an unknown meta or field is reported even when there
        // are no records.
        const DataType type = parser->getFieldTypeById(metaId, fieldId);
        checkFieldId(records, metaId, fieldId);
        // The type is found by field id, but the value by position: field id 1 reads values[0].
        const std::size_t index = static_cast<std::size_t>(fieldId - 1);
        switch (type.category) {
        case CategoryInt:
            codec.encodeIntSeries(column, fieldColumn<int>(records, index), type.unit, type.precision);
            break;
        case CategoryDouble:
            codec.encodeDoubleSeries(column, fieldColumn<double>(records, index), type.unit, type.precision);
            break;
        case CategoryString:
            codec.writeStringVector(column, fieldColumn<std::string>(records, index));
            break;
        case CategoryVectorInt:
            codec.encodeIntSeriesList(column, fieldColumn<std::vector<int>>(records, index), type.unit,
                                      type.precision);
            break;
        case CategoryVectorDouble:
            codec.encodeDoubleSeriesList(column, fieldColumn<std::vector<double>>(records, index), type.unit,
                                         type.precision);
            break;
        case CategoryVectorString:
            codec.writeStringTable(column, fieldColumn<std::vector<std::string>>(records, index));
            break;
        default:
            break;
        }
        out.insert(out.end(), column.begin(), column.end());
    }
    return out;
}

// Builds a readable label for one column; the market text goes in unchanged.
std::string columnKeyText(const std::string &market, int metaId, int fieldId)
{
    return (boost::format("market(%1%), meta(%2%), field(%3%)") % market % metaId % fieldId).str();
}

} // namespace aggregate
} // namespace fast
} // namespace data
