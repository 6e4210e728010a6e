/*
 * Decodes the columns of quote answers by handing each one to a single shared SeriesCodec. Since
 * columns have no header, pos is the only link between reads: each starts where the last one
 * stopped, so calls must follow the order of the columns in the body. The list decoders read codes
 * first and then a value column if the field's defined category fits.
 * decompressHistoryDailyDataAux joins both columns into a map, and the overloads of
 * readValueColumn pick the codec call from the value type.
 */
#include "control/quotecommander/ColumnDecoders.h"

#include <algorithm>

#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

using ::data::fast::DataType;
using ::data::fast::SeriesCodec;

// 24 * 60 * 60, the seconds of a day; handed to the codec as the unit of tags counted in days.
constexpr int kDayUnit = 86400;

// Every column is read in mode 0, the scaled delta series.
const SeriesCodec &codec()
{
    // Built on the first call, and only once even if several threads arrive together, as C++11
    // guarantees for local statics.
    static const SeriesCodec instance(0);
    return instance;
}

} // namespace

DataType timeTagType(int metaId)
{
    DataType type;
    type.category = ::data::fast::CategoryInt;
    type.unit = ::data::fast::isRealTimeMetaId(metaId) ? 1 : kDayUnit;
    type.precision = 0;
    return type;
}

DataType fieldDataType(const Definitions &definitions, int metaId, int fieldId)
{
    // Field 0 is answered before the definitions are asked, because a lookup of a field they lack
    // throws.
    return fieldId == 0 ? timeTagType(metaId) : definitions.getFieldTypeById(metaId, fieldId);
}

void decompressTradeList(const Definitions &definitions, const AnswerBody &body, int &pos,
                         std::vector<int> &dates)
{
    std::vector<int> skipped;
    // The values are thrown away, but the column must still be decoded: only reading it moves pos
    // to the start of the dates.
    codec().decodeIntSeries(body, pos, skipped, 1, 0);
    const DataType type = definitions.getFieldTypeById(::data::fast::kTradeDateMeta, 1);
    // When the field is not an int, dates gains nothing and pos stays at the start of that column.
    if (type.category == ::data::fast::CategoryInt)
        codec().decodeIntSeries(body, pos, dates, type.unit, type.precision);
}

void decompressStockList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                         std::vector<std::string> &codes, std::vector<std::string> &texts)
{
    // Returns before any read, so pos and both outputs are unchanged for other fields.
    if (fieldId != 1 && fieldId != 2)
        return;
    codec().readStringVector(body, pos, codes);
    // The codes are already read at this point. If the category does not fit, codes has grown,
    // texts has not, and pos rests just behind the codes.
    if (definitions.getFieldTypeById(::data::fast::kStockListMeta, fieldId).category
        == ::data::fast::CategoryString)
        codec().readStringVector(body, pos, texts);
}

void decompressLastClose(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                         std::vector<std::string> &codes, std::vector<double> &values)
{
    codec().readStringVector(body, pos, codes);
    // If the definitions lack the field, the exception leaves with the codes already appended and
    // pos moved past them.
    const DataType type = definitions.getFieldTypeById(::data::fast::kLastCloseMeta, fieldId);
    if (type.category == ::data::fast::CategoryDouble)
        codec().decodeDoubleSeries(body, pos, values, type.unit, type.precision);
}

void decompressSectorList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                          std::vector<std::string> &codes, std::vector<std::string> &names)
{
    // The overload is chosen by the type of the last argument, not by fieldId, so a field that
    // belongs to the other overload returns here with nothing read.
    if (fieldId != 1)
        return;
    codec().readStringVector(body, pos, codes);
    if (definitions.getFieldTypeById(::data::fast::kSectorListMeta, fieldId).category
        == ::data::fast::CategoryString)
        codec().readStringVector(body, pos, names);
}

void decompressSectorList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                          std::vector<std::string> &codes, std::vector<std::vector<std::string>> &lists)
{
    if (fieldId != 2 && fieldId != 3)
        return;
    codec().readStringVector(body, pos, codes);
    if (definitions.getFieldTypeById(::data::fast::kSectorListMeta, fieldId).category
        == ::data::fast::CategoryVectorString)
        codec().readStringTable(body, pos, lists);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision, std::vector<int> &values)
{
    codec().decodeIntSeries(body, pos, values, unit, precision);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision, std::vector<double> &values)
{
    codec().decodeDoubleSeries(body, pos, values, unit, precision);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::string> &values)
{
    codec().readStringVector(body, pos, values, unit, precision);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<int>> &values)
{
    // Each entry of values is a whole series, so in decompressHistoryDailyDataAux one code takes
    // one inner vector.
    codec().decodeIntSeriesList(body, pos, values, unit, precision);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<double>> &values)
{
    codec().decodeDoubleSeriesList(body, pos, values, unit, precision);
}

void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<std::string>> &values)
{
    codec().readStringTable(body, pos, values, unit, precision);
}

template<typename T>
void decompressHistoryDailyDataAux(const AnswerBody &body, int &pos, int unit, int precision,
                                   std::map<std::string, T> &values)
{
    std::vector<std::string> codes;
    codec().readStringVector(body, pos, codes);
    std::vector<T> column;
    readValueColumn(body, pos, unit, precision, column);
    // Only as far as both columns reach: a short value column never pairs a
    // code with a value it does not hold.
    const std::size_t count = std::min(codes.size(), column.size());
    // With 3 codes and 2 values count is 2, and the third code keeps whatever the map held for it
    // before. Codes A, B, A with values 1, 2, 3 leave A at 3 and B at 2.
    for (std::size_t i = 0; i < count; ++i)
        values[codes[i]] = column[i];
}

// The template's body is visible only in this source file. Another value type needs a
// readValueColumn overload, an instantiation here and its extern twin in the header, or its
// callers will not link.
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, int> &);
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, double> &);
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, std::string> &);
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, std::vector<int>> &);
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, std::vector<double>> &);
template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                            std::map<std::string, std::vector<std::string>> &);

void decompressStocklyTimetags(const AnswerBody &body, int &pos, int metaId, std::vector<int> &tags)
{
    // Makes the same choice of unit as timeTagType, so a change to one must be made in the other.
    codec().decodeIntSeries(body, pos, tags, ::data::fast::isRealTimeMetaId(metaId) ? 1 : kDayUnit, 0);
}

void decompressDailyStockCodes(const AnswerBody &body, int &pos, std::vector<std::string> &codes)
{
    codec().readStringVector(body, pos, codes);
}

} // namespace quote
} // namespace control
} // namespace client2
