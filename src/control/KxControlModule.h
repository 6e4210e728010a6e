#pragma once

#include <map>
#include <string>
#include <vector>

#include <QtGlobal>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {
class RequestParam;
}
namespace control {
namespace quote {
struct RequestParamAtom;
}

// The static face of kxcontrol: installs the data definitions in kxcontrol
// and the libraries beneath it, starts the thread pool and the data store,
// and decodes the column bodies of the quote server's answers.
//
// A body is a run of columns without a header; every decoder reads its
// columns at pos and advances it. Decoders append to their outputs. Lookups
// of a field other than 0 use the definitions installed last and throw
// KxException for an unknown meta or field, and before any definitions are
// installed.
class KXCONTROL_EXPORT KxControlModule
{
public:
    using Bytes = std::vector<quint8>;

    // dir: where the store file lives (empty: the store stays closed);
    // xmlText: the text of the data-definition file. The thread pool and the
    // store start in any case; returns whether the text was installed. A
    // commander without any installed definitions ends every login at once
    // (QuoteCommander::DataDefinitionsMissing).
    static bool initControlModule(std::string dir, std::string xmlText);
    // Installs definitions parsed from the text in kxcontrol, kxnet and the
    // data store, as one step. A text that does not parse is logged and
    // installs nothing, so the definitions in use stay; returns whether the
    // text was installed.
    static bool initDataDefParser(std::string xmlText);
    // Ends the pool's threads, then saves the data store and closes its file.
    static void releaseControlModule();

    // An int column that is skipped, then the dates of field 1 of meta 20003
    // when that field is an int.
    static void decompressTradeList(const Bytes &body, int &pos, std::vector<int> &dates);
    // Fields 1 and 2 only: codes, then the texts when the field is a string.
    static void decompressStockList(const Bytes &body, int &pos, int fieldId, std::vector<std::string> &codes,
                                    std::vector<std::string> &texts);
    // Any field: codes, then the values when the field is a double.
    static void decompressLastClose(const Bytes &body, int &pos, int fieldId, std::vector<std::string> &codes,
                                    std::vector<double> &values);
    // Field 1 only: codes, then the names when the field is a string.
    static void decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                     std::vector<std::string> &codes, std::vector<std::string> &names);
    // Fields 2 and 3 only: codes, then the lists when the field is a string
    // vector.
    static void decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                     std::vector<std::string> &codes,
                                     std::vector<std::vector<std::string>> &lists);

    // Codes, then the values of type T; the i-th code takes the i-th value,
    // as far as both columns reach; a code given twice keeps its last value.
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, int> &values);
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, double> &values);
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, std::string> &values);
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, std::vector<int>> &values);
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, std::vector<double>> &values);
    static void decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                              std::map<std::string, std::vector<std::string>> &values);

    // Time tags counted in seconds (real-time metas) or days (the others).
    static void decompressStocklyTimetags(const Bytes &body, int &pos, int metaId, std::vector<int> &tags);
    static void decompressDailyStockCodes(const Bytes &body, int &pos, std::vector<std::string> &codes);

    // Field 0 is the time tag of every meta and is answered without a lookup.
    static void getFieldDataType(int metaId, int fieldId, int &category, int &unit, int &precision);

    // Appends every atom's code to out's codes and takes the rest from the
    // last atom; false, out untouched, for no atoms.
    static bool getRequestParam(const std::vector<quote::RequestParamAtom> &atoms, data::RequestParam &out);
};

} // namespace control
} // namespace client2
