#include "control/KxControlModule.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include <QMutex>
#include <QMutexLocker>

#include "control/ControlInstances.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "data/fast/DataType.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "kxlib/KxThreadPool.h"
#include "kxlib/LogWriter.h"
#include "net/KxNetModule.h"

namespace client2 {
namespace control {

namespace {

using ::data::fast::DataType;
using ::data::fast::SeriesCodec;

constexpr int kThreadCount = 4;
constexpr int kDayUnit = 86400;

using ::data::fast::kLastCloseMeta;
using ::data::fast::kSectorListMeta;
using ::data::fast::kStockListMeta;
using ::data::fast::kTradeDateMeta;

// The type of a field from the definitions installed last. The parser is
// copied under the compressor module's shared lock, so a replacement running
// meanwhile cannot free it under this lookup.
DataType fieldType(int metaId, int fieldId)
{
    const boost::shared_ptr<::data::fast::XmlTemplateParser> parser = getDataDefParser();
    if (!parser)
        KX_THROW("Data definitions are not installed");
    return parser->getFieldTypeById(metaId, fieldId);
}

// Only as far as both columns reach: a short value column never pairs a code
// with a value it does not hold.
template<typename T>
void pairByIndex(const std::vector<std::string> &codes, const std::vector<T> &values,
                 std::map<std::string, T> &out)
{
    const std::size_t count = std::min(codes.size(), values.size());
    for (std::size_t i = 0; i < count; ++i)
        out[codes[i]] = values[i];
}

template<typename T, typename Reader>
void dailyAux(const KxControlModule::Bytes &body, int &pos, std::map<std::string, T> &out, Reader read)
{
    const SeriesCodec codec(0);
    std::vector<std::string> codes;
    codec.readStringVector(body, pos, codes);
    std::vector<T> values;
    read(codec, values);
    pairByIndex(codes, values, out);
}

} // namespace

void KxControlModule::initControlModule(std::string dir, std::string xmlText)
{
    initDataDefParser(std::move(xmlText));
    const QSharedPointer<kxlib::KxThreadPool> pool = threadPoolInstance();
    pool->setThreadCount(kThreadCount);
    pool->start();
    dataInstance()->init(dir);
}

bool KxControlModule::initDataDefParser(std::string xmlText)
{
    // The GUI thread (at start-up and after the user's configuration) and the
    // commander's thread (a definition sent by the server) may both install;
    // each install reaches all three libraries before the next begins.
    static QMutex installLock;
    QMutexLocker locker(&installLock);

    boost::shared_ptr<::data::fast::XmlTemplateParser> parser(new ::data::fast::XmlTemplateParser);
    if (!parser->parse(xmlText.c_str())) {
        kxlib::kStdFileLog.warn(
            boost::format("Data definitions not installed: the text (%1% bytes) does not parse")
            % xmlText.size());
        return false;
    }
    initIncrementalCompressor(parser);
    net::KxNetModule::initNetModule(xmlText);
    dataInstance()->setParser(parser);
    return true;
}

void KxControlModule::releaseControlModule()
{
    threadPoolInstance()->stop();
}

void KxControlModule::decompressTradeList(const Bytes &body, int &pos, std::vector<int> &dates)
{
    const SeriesCodec codec(0);
    std::vector<int> skipped;
    codec.decodeIntSeries(body, pos, skipped, 1, 0);
    const DataType type = fieldType(kTradeDateMeta, 1);
    if (type.category == ::data::fast::CategoryInt)
        codec.decodeIntSeries(body, pos, dates, type.unit, type.precision);
}

void KxControlModule::decompressStockList(const Bytes &body, int &pos, int fieldId,
                                          std::vector<std::string> &codes, std::vector<std::string> &texts)
{
    if (fieldId != 1 && fieldId != 2)
        return;
    const SeriesCodec codec(0);
    codec.readStringVector(body, pos, codes);
    if (fieldType(kStockListMeta, fieldId).category == ::data::fast::CategoryString)
        codec.readStringVector(body, pos, texts);
}

void KxControlModule::decompressLastClose(const Bytes &body, int &pos, int fieldId,
                                          std::vector<std::string> &codes, std::vector<double> &values)
{
    const SeriesCodec codec(0);
    codec.readStringVector(body, pos, codes);
    const DataType type = fieldType(kLastCloseMeta, fieldId);
    if (type.category == ::data::fast::CategoryDouble)
        codec.decodeDoubleSeries(body, pos, values, type.unit, type.precision);
}

void KxControlModule::decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                           std::vector<std::string> &codes, std::vector<std::string> &names)
{
    if (fieldId != 1)
        return;
    const SeriesCodec codec(0);
    codec.readStringVector(body, pos, codes);
    if (fieldType(kSectorListMeta, fieldId).category == ::data::fast::CategoryString)
        codec.readStringVector(body, pos, names);
}

void KxControlModule::decompressSectorList(const Bytes &body, int &pos, int fieldId,
                                           std::vector<std::string> &codes,
                                           std::vector<std::vector<std::string>> &lists)
{
    if (fieldId != 2 && fieldId != 3)
        return;
    const SeriesCodec codec(0);
    codec.readStringVector(body, pos, codes);
    if (fieldType(kSectorListMeta, fieldId).category == ::data::fast::CategoryVectorString)
        codec.readStringTable(body, pos, lists);
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, int> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<int> &column) {
        codec.decodeIntSeries(body, pos, column, unit, precision);
    });
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, double> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<double> &column) {
        codec.decodeDoubleSeries(body, pos, column, unit, precision);
    });
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int, int,
                                                    std::map<std::string, std::string> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<std::string> &column) {
        codec.readStringVector(body, pos, column);
    });
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::vector<int>> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<std::vector<int>> &column) {
        codec.decodeIntSeriesList(body, pos, column, unit, precision);
    });
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int unit, int precision,
                                                    std::map<std::string, std::vector<double>> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<std::vector<double>> &column) {
        codec.decodeDoubleSeriesList(body, pos, column, unit, precision);
    });
}

void KxControlModule::decompressHistoryDailyDataAux(const Bytes &body, int &pos, int, int,
                                                    std::map<std::string, std::vector<std::string>> &values)
{
    dailyAux(body, pos, values, [&](const SeriesCodec &codec, std::vector<std::vector<std::string>> &column) {
        codec.readStringTable(body, pos, column);
    });
}

void KxControlModule::decompressStocklyTimetags(const Bytes &body, int &pos, int metaId,
                                                std::vector<int> &tags)
{
    const SeriesCodec codec(0);
    codec.decodeIntSeries(body, pos, tags, ::data::fast::isRealTimeMetaId(metaId) ? 1 : kDayUnit, 0);
}

void KxControlModule::decompressDailyStockCodes(const Bytes &body, int &pos, std::vector<std::string> &codes)
{
    const SeriesCodec codec(0);
    codec.readStringVector(body, pos, codes);
}

void KxControlModule::getFieldDataType(int metaId, int fieldId, int &category, int &unit, int &precision)
{
    if (fieldId == 0) {
        category = ::data::fast::CategoryInt;
        unit = ::data::fast::isRealTimeMetaId(metaId) ? 1 : kDayUnit;
        precision = 0;
        return;
    }
    const DataType type = fieldType(metaId, fieldId);
    category = type.category;
    unit = type.unit;
    precision = type.precision;
}

bool KxControlModule::getRequestParam(const std::vector<quote::RequestParamAtom> &atoms,
                                      data::RequestParam &out)
{
    if (atoms.empty())
        return false;
    for (const quote::RequestParamAtom &atom : atoms)
        out.codes.push_back(atom.code);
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
