/*
 * Decodes the column-packed bodies of quote answers, writes the values to the data store and works
 * out which request numbers have news. Each entry point looks up the field's type and switches on
 * its category to a template that decodes the matching C++ type. One read position travels through
 * a body, since a column starts where the one before it ended. Subscriber numbers come from the
 * shared registry, but pushed values are stored whether or not anybody subscribed. A KxException
 * from the type lookup is logged here and does not reach the caller.
 */
#include "control/quotecommander/QuoteAnswerStore.h"

#include <algorithm>
#include <map>
#include <utility>

#include "control/quotecommander/ColumnDecoders.h"
#include "control/quotecommander/DataDefinitions.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "control/quotecommander/QuoteReferenceLoader.h"
#include "data/KxData.h"
#include "data/TStocklyDataItem.h"
#include "data/fast/DataType.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

using namespace ::data::fast;

// The type of a field; field 0, the time tag, needs no definitions.
DataType fieldType(int metaId, int fieldId)
{
    // Field 0 goes by the meta id alone. Any other field dereferences the installed definitions,
    // so these must be there before an answer is decoded; QuoteCommander refuses a login without
    // them.
    return fieldId == 0 ? timeTagType(metaId) : fieldDataType(*installedDefinitions(), metaId, fieldId);
}

} // namespace

// Shares ownership of the data store but holds the registry and the loader as plain references, so
// both must outlive this object.
QuoteAnswerStore::QuoteAnswerStore(QSharedPointer<data::KxData> data, KxRequestRegistry &registry,
                                   QuoteReferenceLoader &references)
    : m_data(std::move(data))
    , m_registry(registry)
    , m_references(references)
{
}

// --- history answers ---------------------------------------------------------

template<typename T>
void QuoteAnswerStore::storeStocklyHistory(const data::RequestParam &param, const std::vector<quint8> &body,
                                           int unit, int precision)
{
    // Runs through the whole body: reading the time tags moves it to the start of the value
    // column, so the tags have to be read first.
    int pos = 0;
    std::vector<int> tags;
    decompressStocklyTimetags(body, pos, param.metaId, tags);
    std::vector<T> values;
    readValueColumn(body, pos, unit, precision, values);
    // Pairs as far as both columns reach.
    const std::size_t count = std::min(tags.size(), values.size());
    // With 3 tags and 2 values count is 2, and the third tag gets no row.
    std::vector<data::TStocklyDataItem<T>> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.emplace_back(tags[i], std::move(values[i]));
    // Called with empty rows too; an answer without pairs is still handed to the store.
    m_data->onHistoryData(param, rows);
}

template<typename T>
void QuoteAnswerStore::storeDailyHistory(const data::RequestParam &param, const std::vector<quint8> &body,
                                         int unit, int precision)
{
    int pos = 0;
    std::map<std::string, T> values;
    // Keys and values come out of one helper, straight into a map, so there are no separate
    // columns to pair and each key occurs once.
    decompressHistoryDailyDataAux(body, pos, unit, precision, values);
    m_data->onHistoryData(param, values);
}

// Decodes and stores the body, then collects the numbers to tell. The second half does not depend
// on the first: a body that cannot be decoded still yields seq and its followers, so nobody waits
// for an answer that has already come.
std::set<qint32> QuoteAnswerStore::handleDataAnswer(qint32 seq, const data::RequestParam &param, bool once,
                                                    const std::vector<quint8> &body)
{
    try {
        const DataType type = fieldType(param.metaId, param.fieldId);
        const int unit = type.unit;
        const int precision = type.precision;
        // Stock lists and sector lists share the other branch: both arrive as values keyed by a
        // string, while STOCKLY rows carry time tags.
        if (param.type == data::STOCKLY) {
            switch (type.category) {
            case CategoryInt:
                storeStocklyHistory<int>(param, body, unit, precision);
                break;
            case CategoryDouble:
                storeStocklyHistory<double>(param, body, unit, precision);
                break;
            case CategoryString:
                storeStocklyHistory<std::string>(param, body, unit, precision);
                break;
            case CategoryVectorInt:
                storeStocklyHistory<std::vector<int>>(param, body, unit, precision);
                break;
            case CategoryVectorDouble:
                storeStocklyHistory<std::vector<double>>(param, body, unit, precision);
                break;
            case CategoryVectorString:
                storeStocklyHistory<std::vector<std::string>>(param, body, unit, precision);
                break;
            // No type to decode as: nothing is stored or logged, yet seq is still told below.
            default:
                break;
            }
        } else {
            switch (type.category) {
            case CategoryInt:
                storeDailyHistory<int>(param, body, unit, precision);
                break;
            case CategoryDouble:
                storeDailyHistory<double>(param, body, unit, precision);
                break;
            case CategoryString:
                storeDailyHistory<std::string>(param, body, unit, precision);
                break;
            case CategoryVectorInt:
                storeDailyHistory<std::vector<int>>(param, body, unit, precision);
                break;
            case CategoryVectorDouble:
                storeDailyHistory<std::vector<double>>(param, body, unit, precision);
                break;
            case CategoryVectorString:
                storeDailyHistory<std::vector<std::string>>(param, body, unit, precision);
                break;
            default:
                break;
            }
        }
    } catch (const kxexception::KxException &error) {
        // The requester still hears that its answer came; the store has
        // nothing new for it.
        kxlib::kStdFileLog.warn(boost::format("Answer %1% (meta %2% field %3%) not stored: %4%") % seq
                                % param.metaId % param.fieldId % error.message);
    }
    std::set<qint32> seqs;
    m_registry.takeUntoldFollowers(seq, seqs);
    // Added by hand, so the set is never empty: request 5 with followers 7 and 9 gives 5, 7 and 9.
    seqs.insert(seq);
    // Done last, when the followers have been taken. A subscription is not dropped here.
    if (once)
        m_registry.dropOnce(seq);
    return seqs;
}

// --- intraday ticks ----------------------------------------------------------

template<typename T, typename Container>
bool QuoteAnswerStore::realTimeStocklyField(const std::string &market, const std::string &code, int meta,
                                            int field, int time, const std::vector<quint8> &body, int &pos,
                                            int unit, int precision, RealTimeTicks &ticks)
{
    // Handles one field's column of a tick and moves pos behind it. The next field can be read
    // only from there, so the column is read even if nobody subscribed this field.
    std::vector<T> values;
    readValueColumn(body, pos, unit, precision, values);
    // pos has already passed the empty column, so the caller can go on with the next field.
    if (values.empty())
        return false;
    // The caller passes one time for the whole package, so only the first value of the column is
    // used.
    data::TStocklyDataItem<T> item(time, std::move(values.front()));
    // Stored before the routes are looked up: the function leaves early when nobody subscribed,
    // and the store must have the tick all the same.
    m_data->onRealTimeData(market, code, meta, field, item);
    std::set<int> seqs;
    if (!m_registry.collectRoutes(data::STOCKLY, market, code, meta, field, seqs))
        return true;
    // Held as Container at first because item belongs to the derived class; the base-class shared
    // pointer then takes ownership.
    Container *container = new Container(seqs, field);
    // The store keeps its own copy: the container takes this one.
    container->item = std::move(item);
    ticks.containers.push_back(QSharedPointer<KxRealTimeDataBase>(container));
    // A set, so a number subscribed to several fields is told once: {4, 6} and {6, 8} leave {4, 6,
    // 8}.
    ticks.completed.insert(seqs.begin(), seqs.end());
    return true;
}

// Reads a tick in one pass: the time tags, then one value column for each entry of fields. Nothing
// read here names the field of a column, so fields must be in the order in which the columns are
// packed.
QuoteAnswerStore::RealTimeTicks QuoteAnswerStore::handleRealtimeStockly(const std::string &market,
                                                                        const std::string &code, qint32 meta,
                                                                        const std::vector<qint32> &fields,
                                                                        const std::vector<quint8> &body)
{
    RealTimeTicks ticks;
    int pos = 0;
    std::vector<int> tags;
    decompressStocklyTimetags(body, pos, meta, tags);
    if (tags.empty()) {
        kxlib::kStdFileLog.debug(boost::format("Real-time package of %1% %2% without a time tag dropped")
                                 % market % code);
        return ticks;
    }
    const int time = tags.front();
    for (const qint32 field : fields) {
        bool read = true;
        try {
            const DataType type = fieldType(meta, field);
            const int unit = type.unit;
            const int precision = type.precision;
            switch (type.category) {
            // Each case pairs the value type with the container class whose item has that type.
            // pos goes in by reference and comes back behind the column.
            case CategoryInt:
                read = realTimeStocklyField<int, KxRealTimeStockly1>(market, code, meta, field, time, body,
                                                                     pos, unit, precision, ticks);
                break;
            case CategoryDouble:
                read = realTimeStocklyField<double, KxRealTimeStockly2>(market, code, meta, field, time, body,
                                                                        pos, unit, precision, ticks);
                break;
            case CategoryString:
                read = realTimeStocklyField<std::string, KxRealTimeStockly3>(
                    market, code, meta, field, time, body, pos, unit, precision, ticks);
                break;
            case CategoryVectorInt:
                read = realTimeStocklyField<std::vector<int>, KxRealTimeStockly4>(
                    market, code, meta, field, time, body, pos, unit, precision, ticks);
                break;
            case CategoryVectorDouble:
                read = realTimeStocklyField<std::vector<double>, KxRealTimeStockly5>(
                    market, code, meta, field, time, body, pos, unit, precision, ticks);
                break;
            case CategoryVectorString:
                read = realTimeStocklyField<std::vector<std::string>, KxRealTimeStockly6>(
                    market, code, meta, field, time, body, pos, unit, precision, ticks);
                break;
            default:
                break;
            }
        } catch (const kxexception::KxException &error) {
            // Without the field's type its column cannot be stepped over, so
            // the fields after it cannot be found either.
            kxlib::kStdFileLog.warn(
                boost::format("Real-time package of %1% %2% meta %3%: field %4% unreadable: %5%") % market
                % code % meta % field % error.message);
            // Ends the field loop. With fields 1, 2 and 3 and no type for 2, the tick of field 1
            // is still returned and field 3 is given up.
            break;
        }
        if (!read)
            kxlib::kStdFileLog.debug(boost::format("Real-time package of %1% %2% meta %3%: field %4% empty")
                                     % market % code % meta % field);
    }
    return ticks;
}

// --- day-bar packages --------------------------------------------------------

template<typename T, typename Container>
QSharedPointer<KxRealTimeDataBase>
QuoteAnswerStore::realTimeDaily(bool readBack, int unit, int precision, const std::vector<quint8> &body,
                                const std::string &market, int meta, int field)
{
    // Reads the codes, then the values, and hands the pairs to the store as increases. The store
    // has to come before the read-back, which would otherwise miss what this package brought.
    int pos = 0;
    std::vector<std::string> codes;
    decompressDailyStockCodes(body, pos, codes);
    std::vector<T> values;
    readValueColumn(body, pos, unit, precision, values);
    // Pairs as far as both columns reach.
    const std::size_t count = std::min(codes.size(), values.size());
    std::set<int> seqs;
    std::vector<std::pair<std::string, T>> increases;
    increases.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The package lists stocks, but a stock may be wanted through a stock list or a sector
        // list, so both kinds of route are collected. The return value is not needed: seqs gathers
        // the numbers of all codes, each once.
        m_registry.collectRoutes(data::DAILY_STOCKLIST, market, codes[i], meta, field, seqs);
        m_registry.collectRoutes(data::DAILY_SECTORLIST, market, codes[i], meta, field, seqs);
        increases.emplace_back(codes[i], std::move(values[i]));
    }
    // Left before the store is touched; the commander emits nothing for a null container.
    if (increases.empty())
        return QSharedPointer<KxRealTimeDataBase>();
    m_data->onIncreaseData(market, meta, field, increases);
    Container *container = new Container(seqs);
    // Owned before the read-back, so the container is freed if requestData throws. The plain
    // pointer stays in use because values belongs to the derived class.
    const QSharedPointer<KxRealTimeDataBase> shared(container);
    if (readBack) {
        // The store adds each increase to what it holds: the GUI gets the
        // totals.
        codes.resize(count);
        // The codes were cut to count, so one that came without a value is not asked for: of 5
        // codes with 4 values the first 4 are read back. The day comes from the loader's table, as
        // none is read from the package.
        const data::RequestParam param(
            data::DAILY_STOCKLIST, market, codes, meta, field,
            m_references.marketEntry(QString::fromLatin1(market.c_str())).tradeDay);
        m_data->requestData(param, container->values);
    } else {
        // Moved, not copied: the store has been given the pairs above and nothing here uses them
        // again.
        container->values = std::move(increases);
    }
    return shared;
}

// The six Aux members differ only in what they hand to realTimeDaily: value type, container class
// and readBack. Type and container must match, because the pairs are assigned to the container's
// values. readBack is a run-time flag, so both of its branches have to compile for every type.
QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux1(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<int, KxRealTimeDaily1>(true, unit, precision, body, market, meta, field);
}

QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux2(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<double, KxRealTimeDaily2>(true, unit, precision, body, market, meta, field);
}

QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux3(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<std::string, KxRealTimeDaily3>(false, unit, precision, body, market, meta, field);
}

QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux4(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<std::vector<int>, KxRealTimeDaily4>(false, unit, precision, body, market, meta,
                                                             field);
}

QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux5(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<std::vector<double>, KxRealTimeDaily5>(false, unit, precision, body, market, meta,
                                                                field);
}

QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::onRealTimeDailyAux6(int unit, int precision,
                                                                         const std::vector<quint8> &body,
                                                                         const std::string &market, int meta,
                                                                         int field)
{
    return realTimeDaily<std::vector<std::string>, KxRealTimeDaily6>(false, unit, precision, body, market,
                                                                     meta, field);
}

// A null result has three sources the caller cannot tell apart: no code paired with a value, a
// category without a case, and a KxException. Of these only the exception is logged.
QSharedPointer<KxRealTimeDataBase> QuoteAnswerStore::handleRealtimeDaily(const std::string &market,
                                                                         qint32 meta, qint32 field,
                                                                         const std::vector<quint8> &body)
{
    try {
        const DataType type = fieldType(meta, field);
        switch (type.category) {
        case CategoryInt:
            return onRealTimeDailyAux1(type.unit, type.precision, body, market, meta, field);
        case CategoryDouble:
            return onRealTimeDailyAux2(type.unit, type.precision, body, market, meta, field);
        case CategoryString:
            return onRealTimeDailyAux3(type.unit, type.precision, body, market, meta, field);
        case CategoryVectorInt:
            return onRealTimeDailyAux4(type.unit, type.precision, body, market, meta, field);
        case CategoryVectorDouble:
            return onRealTimeDailyAux5(type.unit, type.precision, body, market, meta, field);
        case CategoryVectorString:
            return onRealTimeDailyAux6(type.unit, type.precision, body, market, meta, field);
        default:
            break;
        }
    } catch (const kxexception::KxException &error) {
        // Covers the decoding and the store calls as well as the type lookup. An exception raised
        // after onIncreaseData costs only the container: nothing here takes the increases back.
        kxlib::kStdFileLog.warn(
            boost::format("Real-time day-bar package of %1% meta %2% field %3% dropped: %4%") % market % meta
            % field % error.message);
    }
    return QSharedPointer<KxRealTimeDataBase>();
}

} // namespace quote
} // namespace control
} // namespace client2
