#pragma once

#include <map>
#include <string>
#include <vector>

#include <QtGlobal>

#include "data/fast/DataType.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace client2 {
namespace control {
namespace quote {

// The columns of the quote server's answers. A body is a run of columns
// without a header; every decoder reads its columns at pos, advances pos and
// appends to its outputs. The column readers report nothing: a short body
// gives short or empty columns.
//
// Where a value column is read only when the field has the category its
// reader needs, the definitions given decide; a meta or field (other than 0)
// they lack throws KxException.
using AnswerBody = std::vector<quint8>;
using Definitions = ::data::fast::XmlTemplateParser;

// Field 0 is the time tag of every meta: an int counted in seconds
// (real-time metas) or days (the others), known without definitions.
::data::fast::DataType timeTagType(int metaId);
// The type of any field, field 0 included.
::data::fast::DataType fieldDataType(const Definitions &definitions, int metaId, int fieldId);

// An int column that is skipped, then the dates of field 1 of the trade-date
// meta when that field is an int.
void decompressTradeList(const Definitions &definitions, const AnswerBody &body, int &pos,
                         std::vector<int> &dates);
// Fields 1 and 2 only: codes, then the texts when the field is a string.
void decompressStockList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                         std::vector<std::string> &codes, std::vector<std::string> &texts);
// Any field: codes, then the values when the field is a double.
void decompressLastClose(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                         std::vector<std::string> &codes, std::vector<double> &values);
// Field 1 only: codes, then the names when the field is a string.
void decompressSectorList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                          std::vector<std::string> &codes, std::vector<std::string> &names);
// Fields 2 and 3 only: codes, then the lists when the field is a string
// vector.
void decompressSectorList(const Definitions &definitions, const AnswerBody &body, int &pos, int fieldId,
                          std::vector<std::string> &codes, std::vector<std::vector<std::string>> &lists);

// One value column of type T with the field's unit and precision; the two
// string forms ignore both.
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision, std::vector<int> &values);
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision, std::vector<double> &values);
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::string> &values);
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<int>> &values);
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<double>> &values);
void readValueColumn(const AnswerBody &body, int &pos, int unit, int precision,
                     std::vector<std::vector<std::string>> &values);

// Codes, then the values of type T; the i-th code takes the i-th value, as
// far as both columns reach; a code given twice keeps its last value.
template<typename T>
void decompressHistoryDailyDataAux(const AnswerBody &body, int &pos, int unit, int precision,
                                   std::map<std::string, T> &values);

// Time tags counted in seconds (real-time metas) or days (the others).
void decompressStocklyTimetags(const AnswerBody &body, int &pos, int metaId, std::vector<int> &tags);
void decompressDailyStockCodes(const AnswerBody &body, int &pos, std::vector<std::string> &codes);

extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, int> &);
extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, double> &);
extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, std::string> &);
extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, std::vector<int>> &);
extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, std::vector<double>> &);
extern template void decompressHistoryDailyDataAux(const AnswerBody &, int &, int, int,
                                                   std::map<std::string, std::vector<std::string>> &);

} // namespace quote
} // namespace control
} // namespace client2
