/*
 * Starts and stops the services the commanders share and forwards column decoding to the quote
 * functions. Start-up installs the data definitions, starts the thread pool and then calls init on
 * the store; release stops the threads before it lets the store go. Pool and store are shared
 * instances reached through accessor functions, so the class itself holds no state. Some decoders
 * are handed the installed definitions and a field; the others work from their arguments, such as
 * the unit and precision that getFieldDataType reports.
 */
#include "control/KxControlModule.h"

#include "control/ControlInstances.h"
#include "control/quotecommander/ColumnDecoders.h"
#include "control/quotecommander/DataDefinitions.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "data/fast/DataType.h"
#include "kxlib/KxThreadPool.h"

namespace client2 {
namespace control {

namespace {

// KxController::start calls nextThread four times: once for the commanders and once each for the
// quote, micro-blog and speed-test connections.
constexpr int kThreadCount = 4;

} // namespace

bool KxControlModule::initControlModule(std::string dir, std::string xmlText)
{
    // The rest starts even when the text is refused: the controller needs
    // its threads for the commander to answer a login with the reason.
    const bool installed = initDataDefParser(std::move(xmlText));
    const QSharedPointer<kxlib::KxThreadPool> pool = threadPoolInstance();
    pool->setThreadCount(kThreadCount);
    pool->start();
    dataInstance()->init(dir);
    // The result speaks for the definitions alone; nothing about the pool or the store is reported
    // through it.
    return installed;
}

bool KxControlModule::initDataDefParser(std::string xmlText)
{
    return quote::installDataDefinitions(xmlText, *dataInstance());
}

void KxControlModule::releaseControlModule()
{
    // The threads first: none may still write into the store being saved.
    threadPoolInstance()->stop();
    releaseDataInstance();
}

// The decoders read with the definitions installed last.

void KxControlModule::decompressTradeList(const Bytes &body, int &pos, std::vector<int> &dates)
{
    quote::decompressTradeList(*quote::installedDefinitions(), body, pos, dates);
}

void KxControlModule::decompressStockList(const Bytes &body, int &pos, int fieldId,
                                          std::vector<std::string> &codes, std::vector<std::string> &texts)
{
    // Any other field returns without a lookup, so it neither throws nor moves pos: with fieldId 3
    // and pos 40, pos is still 40 and both lists are unchanged.
    if (fieldId == 1 || fieldId == 2)
        quote::decompressStockList(*quote::installedDefinitions(), body, pos, fieldId, codes, texts);
}

void KxControlModule::decompressLastClose(const Bytes &body, int &pos, int fieldId,
                                          std::vector<std::string> &codes, std::vector<double> &values)
{
    quote::decompressLastClose(*quote::installedDefinitions(), body, pos, fieldId, codes, values);
}

// The two overloads split the fields between them: names for field 1, lists for 2 and 3. Calling
// this one with field 2 does nothing, so the caller has to pick the output type by field.
void KxControlModule::decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                           std::vector<std::string> &codes, std::vector<std::string> &names)
{
    if (fieldId == 1)
        quote::decompressSectorList(*quote::installedDefinitions(), body, pos, fieldId, codes, names);
}

void KxControlModule::decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                           std::vector<std::string> &codes,
                                           std::vector<std::vector<std::string>> &lists)
{
    if (fieldId == 2 || fieldId == 3)
        quote::decompressSectorList(*quote::installedDefinitions(), body, pos, fieldId, codes, lists);
}

// This and the five overloads after it differ in the map's value type alone. The caller supplies
// unit and precision and no definitions are passed, so the type chosen has to fit the column being
// read.
void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, int> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, double> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::string> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::vector<int>> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::vector<double>> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::vector<std::string>> &values)
{
    quote::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
}

void KxControlModule::decompressStocklyTimetags(const Bytes &body, int &pos, int metaId,
                                                std::vector<int> &tags)
{
    quote::decompressStocklyTimetags(body, pos, metaId, tags);
}

void KxControlModule::decompressDailyStockCodes(const Bytes &body, int &pos, std::vector<std::string> &codes)
{
    quote::decompressDailyStockCodes(body, pos, codes);
}

void KxControlModule::getFieldDataType(int metaId, int fieldId, int &category, int &unit, int &precision)
{
    // Field 0 needs only metaId, so it can be answered before definitions are installed. The
    // outputs are assigned after the lookup: when it throws, they keep the caller's values.
    const ::data::fast::DataType type = fieldId == 0
        ? quote::timeTagType(metaId)
        : quote::fieldDataType(*quote::installedDefinitions(), metaId, fieldId);
    category = type.category;
    unit = type.unit;
    precision = type.precision;
}

bool KxControlModule::getRequestParam(const std::vector<quote::RequestParamAtom> &atoms,
                                      data::RequestParam &out)
{
    // Calling back() on an empty vector is undefined, so this test has to stay ahead of it.
    if (atoms.empty())
        return false;
    for (const quote::RequestParamAtom &atom : atoms)
        out.codes.push_back(atom.code);
    // Type, market, meta, field and range of the earlier atoms are dropped, so atoms passed
    // together should differ in code alone. Atoms A (start 1) and B (start 5) append codes A and B
    // and give start 5.
    const quote::RequestParamAtom &last = atoms.back();
    out.type = static_cast<data::REQUEST_TYPE>(last.type);
    out.market = last.market;
    out.metaId = last.metaId;
    out.fieldId = last.fieldId;
    out.start = last.start;
    out.end = last.end;
    return true;
}

} // namespace control
} // namespace client2
