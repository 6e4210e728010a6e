/*
 * Routes quote data between callers and twelve caches, one for each pairing of six value types
 * with two kinds, stockly and daily, all sharing one helper and one disk store. Calls that carry
 * typed values pick their cache by that type through m_typed; calls with only a RequestParam ask
 * the helper for the field's type and search m_caches. The caches are built by the first init, so
 * that call has to come before data can be kept. Saving runs over all caches and is repeated once
 * if the store was made anew meanwhile.
 */
#include "data/KxData.h"

#include <algorithm>
#include <filesystem>

#include <boost/format.hpp>
#include <log4cxx/logger.h>

#include "data/KxDataHelper.h"
#include "data/cache/CacheValueTraits.h"
#include "data/cache/TDailyCache.h"
#include "data/cache/TStocklyCache.h"
#include "data/disk/KxDisk.h"
#include "data/fast/DataType.h"

namespace client2 {
namespace data {

namespace {

const char *const kStoreFile = "data.dat";
// The prefixes decide which tables hold the rows: with another prefix, the caches would look for
// existing rows under a name the file does not have.
const char *const kStocklyTablePrefix = "t_stockly_";
const char *const kDailyTablePrefix = "t_daily_";

// The names given to the disk in storeTables and those given to the caches in addCaches both come
// from here and from dailyTable, so the two sides cannot drift apart.
template<typename T> std::string stocklyTable()
{
    return kStocklyTablePrefix + std::string(CacheValueTraits<T>::typeName());
}

template<typename T> std::string dailyTable()
{
    return kDailyTablePrefix + std::string(CacheValueTraits<T>::typeName());
}

template<typename T> void appendTables(std::vector<std::string> &tables)
{
    tables.push_back(stocklyTable<T>());
    tables.push_back(dailyTable<T>());
}

// Every table, in the order the caches are created.
std::vector<std::string> storeTables()
{
    // These six types must match the addCaches calls in init; a type missing here would leave its
    // two caches with table names the disk was not given.
    std::vector<std::string> tables;
    appendTables<int>(tables);
    appendTables<double>(tables);
    appendTables<std::string>(tables);
    appendTables<std::vector<int>>(tables);
    appendTables<std::vector<double>>(tables);
    appendTables<std::vector<std::string>>(tables);
    return tables;
}

// The first value of a code named twice wins.
template<typename T>
std::map<std::string, T> firstValueByCode(const std::vector<std::pair<std::string, T>> &values)
{
    // emplace leaves a present key alone, where assignment through operator[] would let the last
    // value win: the list A=1, B=2, A=3 becomes A=1, B=2. The map sorts by code, so the order of
    // arrival is lost.
    std::map<std::string, T> byCode;
    for (const auto &value : values)
        byCode.emplace(value.first, value.second);
    return byCode;
}

} // namespace

// Opens no file and builds no cache; both wait for init. The raw pointers handed out here and in
// addCaches stay owned by this object.
KxData::KxData()
    : m_helper(new KxDataHelper)
    , m_disk(new KxDisk)
{
    setHelper(m_helper.get());
    setDisk(m_disk.get());
}

// The order of the steps matters: the save needs live caches and a store not yet closed, and the
// store is closed only after the caches that hold a pointer to it are gone.
KxData::~KxData()
{
    // The result is dropped, so a failed last save shows only in the log line that saveToDisk
    // writes.
    saveToDisk();
    // m_typed holds bare pointers to caches owned by m_caches; they are cleared first so that none
    // is left dangling.
    for (auto &row : m_typed)
        std::fill(std::begin(row), std::end(row), nullptr);
    // This empties the pointers but keeps the keys, so forEachCache, which dereferences every
    // entry, must not run afterwards.
    for (auto &cache : m_caches)
        cache.second.reset();
    m_disk->destroy();
}

// Creates both caches of one value type and enters each twice: by slot in m_typed for the typed
// calls, and by type id in m_caches, which owns it.
template<typename T> void KxData::addCaches()
{
    auto stockly = std::make_unique<TStocklyCache<T>>();
    stockly->setHelper(m_helper.get());
    stockly->setTableName(stocklyTable<T>());
    stockly->setDisk(m_disk.get());
    // The raw pointer must be taken before the next line, because the move leaves stockly empty.
    // Row 1 is stockly and row 0 daily, the same indexing cacheOf uses.
    m_typed[1][CacheValueTraits<T>::slot] = stockly.get();
    m_caches[CacheKey(true, CacheValueTraits<T>::typeId)] = std::move(stockly);

    auto daily = std::make_unique<TDailyCache<T>>();
    daily->setHelper(m_helper.get());
    daily->setTableName(dailyTable<T>());
    daily->setDisk(m_disk.get());
    m_typed[0][CacheValueTraits<T>::slot] = daily.get();
    m_caches[CacheKey(false, CacheValueTraits<T>::typeId)] = std::move(daily);
}

// Returns whether the store works, not whether the caches exist: they are built even when the
// directory could not be created. previousFailure is written only when a move finds the old store
// open and its save fails; otherwise it keeps what the caller put there. After init("a"), another
// init("a") or an init with an empty dir is no move, but init("b") is.
bool KxData::init(const std::string &dir, std::string *previousFailure)
{
    // Moved without a save, the store would hand what the caches took for
    // the account before to the next one's file at its first save. What the
    // store before does not take (a failed save, or a store that never
    // opened) is its all the same: the caches forget it, and the server
    // sends it again when asked. What it took stays in the caches as its
    // own, which the next store does not take even when it is made anew
    // after damage.
    const bool moving = !dir.empty() && !m_storeDir.empty() && m_storeDir != dir;
    // An empty dir leaves the remembered one in place, so a later init with a different directory
    // still counts as a move.
    if (!dir.empty())
        m_storeDir = dir;
    if (moving) {
        const bool open = m_disk->isWorking();
        // The null test on previousFailure comes last because the save has to run even when the
        // caller does not want the text. The failure is read here, before the disk is turned to
        // the next store.
        if (open && !saveToDisk() && previousFailure)
            *previousFailure = m_disk->lastFailure();
        // Done whether or not the save worked, and before m_disk->init, so that no cache still
        // counts its old rows as belonging to the current store when the new one opens.
        forEachCache([](ICache &cache) { cache.leaveStore(); });
    }
    // The store switches file and tables under its own lock, so a cache
    // saving from another thread sees either the old store or the new one.
    try {
        // The disk gets dir itself, not m_storeDir, so an empty dir reaches it as empty.
        m_disk->init(dir, kStoreFile, storeTables());
    } catch (const std::filesystem::filesystem_error &error) {
        // Only a filesystem error is caught here, and init then goes on to build the caches.
        // Another kind of exception would leave a first init before they exist.
        LOG4CXX_ERROR(log4cxx::Logger::getLogger("KxStdFile"),
                      (boost::format("Create data directory %1% failed: %2%") % dir % error.what()).str());
    }
    // Other threads read the cache table from the first init on; a later
    // init must leave it alone.
    if (m_caches.empty()) {
        addCaches<int>();
        addCaches<double>();
        addCaches<std::string>();
        addCaches<std::vector<int>>();
        addCaches<std::vector<double>>();
        addCaches<std::vector<std::string>>();
    }
    return m_disk->isWorking();
}

// Does not save first: a caller that wants unsaved rows on disk must call saveToDisk before this.
// The caches themselves stay in place.
void KxData::closeDiskDB()
{
    m_disk->destroy();
}

std::string KxData::storeFailure() const
{
    return m_disk->lastFailure();
}

int KxData::storeFailureCode() const
{
    return m_disk->lastFailureCode();
}

// The parser goes to the same helper that cacheFor asks for a field's type.
void KxData::setParser(const boost::shared_ptr<::data::fast::XmlTemplateParser> &parser)
{
    m_helper->setParse(parser);
}

void KxData::setInitData(
    const std::map<std::string, std::vector<int>> &tradeDates,
    const std::map<std::string, std::set<std::string>> &marketStocks,
    const std::map<std::string, std::set<std::pair<std::string, std::string>>> &sectorStocks)
{
    m_helper->setInitData(tradeDates, marketStocks, sectorStocks);
}

// Takes shared maps and moves the pointers on, so nothing in this call copies their contents.
void KxData::setInitData(
    std::shared_ptr<const std::map<std::string, std::vector<int>>> tradeDates,
    std::shared_ptr<const std::map<std::string, std::set<std::string>>> marketStocks,
    std::shared_ptr<const std::map<std::string, std::set<std::pair<std::string, std::string>>>> sectorStocks)
{
    m_helper->setInitData(std::move(tradeDates), std::move(marketStocks), std::move(sectorStocks));
}

// The list is always empty and saveItem does nothing; rows reach the disk through saveToDisk,
// cache by cache.
std::vector<int> KxData::getNeedSaveItem()
{
    return std::vector<int>();
}

void KxData::saveItem(const int &) { }

// Takes no lock and relies on the cache table staying as the first init built it. Before that init
// the table is empty and call is not run at all.
template<typename Call> void KxData::forEachCache(Call call)
{
    for (auto &cache : m_caches)
        call(*cache.second);
}

// Stops the build when the number of value types changes, since the type lists in storeTables and
// init and the typed overloads below are written out by hand for these six.
static_assert(kCacheValueTypes == 6, "one typed slot per value type");

// Picks the cache without a search, using the row and slot that addCaches filled:
// cacheOf<double>(true) is the TStocklyCache<double>, cacheOf<double>(false) the
// TDailyCache<double>.
template<typename T> ICache *KxData::cacheOf(bool stockly) const
{
    return m_typed[stockly ? 1 : 0][CacheValueTraits<T>::slot];
}

// Serves the calls that carry no typed value. The helper turns metaId and fieldId into a data type
// whose category is compared with the typeId the caches were entered under, so both must use the
// same numbers. A param.type other than STOCKLY counts as daily.
ICache *KxData::cacheFor(const RequestParam &param) const
{
    const ::data::fast::DataType type = m_helper->getDataType(param.metaId, param.fieldId);
    const auto found = m_caches.find(CacheKey(param.type == STOCKLY, type.category));
    // Null covers both a category that has no cache and a call before the first init; the callers
    // must test for it.
    return found == m_caches.end() ? nullptr : found->second.get();
}

std::vector<RequestParam> KxData::genRequestParam(const RequestParam &param)
{
    ICache *cache = cacheFor(param);
    // A field without a cache gives an empty list, so the caller cannot tell it from a cache that
    // asks for nothing.
    return cache ? cache->genRequestParam(param) : std::vector<RequestParam>();
}

std::string KxData::getChecksum(const RequestParam &param)
{
    ICache *cache = cacheFor(param);
    // An empty string stands for a field without a cache.
    return cache ? cache->getChecksum(param) : std::string();
}

void KxData::onChecksum(const RequestParam &param, const std::string &checksum)
{
    // A checksum for a field without a cache is dropped silently.
    if (ICache *cache = cacheFor(param))
        cache->onChecksum(param, checksum);
}

void KxData::clearRTData(int day, const std::string &market)
{
    // Capturing by reference works because forEachCache finishes every call before it returns.
    forEachCache([&](ICache &cache) { cache.clearRTData(day, market); });
}

// True only if every cache succeeded in the last round and the store is not in its failed-to-open
// state. The caches are asked one after another, so after a failure some tables may be up to date
// and others not.
bool KxData::saveToDisk()
{
    // Every cache gets its pass, whatever the one before came to: a failed
    // table need not cost the others their rows.
    bool saved = true;
    // Taken before the first pass, so that only a renewal during the passes triggers the repeat,
    // not one from an earlier save.
    const std::uint64_t renewals = m_disk->renewals();
    // The save stands left of && on purpose: the other way round, the first failure would
    // short-circuit and skip all later caches. With results true, false, true all three run and
    // saved ends false.
    forEachCache([&saved](ICache &cache) { saved = cache.saveToDisk() && saved; });
    // A store found damaged meanwhile was made anew, without what the passes
    // before had written into it: every cache writes all it has of it
    // again, once (not what it keeps of a store before a switch).
    if (m_disk->renewals() != renewals && m_disk->isWorking()) {
        // The first round's result no longer counts, as it concerned the store that was replaced;
        // the second round alone decides. A count of 2 before and 3 after leads here, 2 and 2 does
        // not. A renewal during the second round does not start a third.
        saved = true;
        forEachCache([&saved](ICache &cache) { saved = cache.saveToDisk() && saved; });
    }
    // Overrides the caches: a store that failed to open counts as not saved, even if each of them
    // returned true.
    if (m_disk->failedToOpen())
        saved = false;
    if (!saved) {
        const std::string path = m_disk->path();
        // With an empty path there is no file to name, so the message says instead that the store
        // could not be opened.
        const std::string where = path.empty() ? "the store could not be opened" : "the store " + path;
        LOG4CXX_ERROR(log4cxx::Logger::getLogger("KxStdFile"),
                      (boost::format("Quotes not saved, %1%: %2%") % where % m_disk->lastFailure()).str());
    }
    return saved;
}

void KxData::clearDiskDB()
{
    // Goes through the caches instead of straight to m_disk, so each one deals with its own table.
    forEachCache([](ICache &cache) { cache.clearDiskDB(); });
}

void KxData::clearKeyFrameData()
{
    // All caches get this call, stockly ones included, although onKeyFrameData delivers only to
    // daily ones.
    forEachCache([](ICache &cache) { cache.clearKeyFrameData(); });
}

// Of the typed calls only the cache of that type and kind overrides the
// overload; the others keep ICache's empty default. Each call therefore goes
// to that one cache alone, not past eleven that would do nothing.

void KxData::requestData(const RequestParam &param,
                         std::vector<std::pair<std::string, std::vector<std::string>>> &out)
{
    // The type of out alone picks the cache: pairs of code and value mean daily, TStocklyDataItem
    // means stockly. param.type is not consulted for the choice, so the caller has to pass an out
    // that fits it. Without a cache, out stays as it was.
    if (ICache *cache = cacheOf<std::vector<std::string>>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param,
                         std::vector<TStocklyDataItem<std::vector<std::string>>> &out)
{
    if (ICache *cache = cacheOf<std::vector<std::string>>(true))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param,
                         std::vector<std::pair<std::string, std::vector<double>>> &out)
{
    // A list of doubles per code is a value type of its own, with a cache separate from the one
    // for single doubles.
    if (ICache *cache = cacheOf<std::vector<double>>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::vector<double>>> &out)
{
    if (ICache *cache = cacheOf<std::vector<double>>(true))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param,
                         std::vector<std::pair<std::string, std::vector<int>>> &out)
{
    if (ICache *cache = cacheOf<std::vector<int>>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::vector<int>>> &out)
{
    if (ICache *cache = cacheOf<std::vector<int>>(true))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<std::pair<std::string, std::string>> &out)
{
    if (ICache *cache = cacheOf<std::string>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::string>> &out)
{
    // Takes the stockly row because out holds TStocklyDataItem, even if param.type says otherwise.
    if (ICache *cache = cacheOf<std::string>(true))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<std::pair<std::string, double>> &out)
{
    if (ICache *cache = cacheOf<double>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<TStocklyDataItem<double>> &out)
{
    if (ICache *cache = cacheOf<double>(true))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<std::pair<std::string, int>> &out)
{
    // No conversion between value types takes place: values filed as double sit in another cache
    // and are not found by asking for int.
    if (ICache *cache = cacheOf<int>(false))
        cache->requestData(param, out);
}

void KxData::requestData(const RequestParam &param, std::vector<TStocklyDataItem<int>> &out)
{
    if (ICache *cache = cacheOf<int>(true))
        cache->requestData(param, out);
}

void KxData::onHistoryData(const RequestParam &param,
                           const std::map<std::string, std::vector<std::string>> &values)
{
    // The container chooses the cache as in requestData: a map by code goes to the daily one, a
    // list of TStocklyDataItem to the stockly one. History filed here is therefore looked for in
    // the same cache by the requestData overload of the same value type and kind.
    if (ICache *cache = cacheOf<std::vector<std::string>>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param,
                           const std::vector<TStocklyDataItem<std::vector<std::string>>> &items)
{
    if (ICache *cache = cacheOf<std::vector<std::string>>(true))
        cache->onHistoryData(param, items);
}

void KxData::onHistoryData(const RequestParam &param,
                           const std::map<std::string, std::vector<double>> &values)
{
    if (ICache *cache = cacheOf<std::vector<double>>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param,
                           const std::vector<TStocklyDataItem<std::vector<double>>> &items)
{
    if (ICache *cache = cacheOf<std::vector<double>>(true))
        cache->onHistoryData(param, items);
}

void KxData::onHistoryData(const RequestParam &param, const std::map<std::string, std::vector<int>> &values)
{
    // The map is passed on by reference, so this layer copies no values.
    if (ICache *cache = cacheOf<std::vector<int>>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param,
                           const std::vector<TStocklyDataItem<std::vector<int>>> &items)
{
    if (ICache *cache = cacheOf<std::vector<int>>(true))
        cache->onHistoryData(param, items);
}

void KxData::onHistoryData(const RequestParam &param, const std::map<std::string, std::string> &values)
{
    if (ICache *cache = cacheOf<std::string>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<std::string>> &items)
{
    // As with requests, param is not checked against the kind of the container; it is handed to
    // the cache unchanged.
    if (ICache *cache = cacheOf<std::string>(true))
        cache->onHistoryData(param, items);
}

void KxData::onHistoryData(const RequestParam &param, const std::map<std::string, double> &values)
{
    if (ICache *cache = cacheOf<double>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<double>> &items)
{
    if (ICache *cache = cacheOf<double>(true))
        cache->onHistoryData(param, items);
}

void KxData::onHistoryData(const RequestParam &param, const std::map<std::string, int> &values)
{
    if (ICache *cache = cacheOf<int>(false))
        cache->onHistoryData(param, values);
}

void KxData::onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<int>> &items)
{
    // Without a cache for the type the items are dropped, and the caller is not told.
    if (ICache *cache = cacheOf<int>(true))
        cache->onHistoryData(param, items);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<std::vector<std::string>> &item)
{
    // Real-time items arrive one at a time for a single code and go only to stockly caches.
    // Market, code and field come as loose arguments, so cacheFor plays no part and the item's
    // type alone selects the cache.
    if (ICache *cache = cacheOf<std::vector<std::string>>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<std::vector<double>> &item)
{
    if (ICache *cache = cacheOf<std::vector<double>>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<std::vector<int>> &item)
{
    if (ICache *cache = cacheOf<std::vector<int>>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<std::string> &item)
{
    if (ICache *cache = cacheOf<std::string>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<double> &item)
{
    // A field's real-time items must have the value type its history was filed with, or the two
    // end up in different caches.
    if (ICache *cache = cacheOf<double>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                            const TStocklyDataItem<int> &item)
{
    if (ICache *cache = cacheOf<int>(true))
        cache->onRealTimeData(market, code, metaId, fieldId, item);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, std::vector<std::string>> &values)
{
    // A key frame brings the values of several codes at one time and goes to the daily cache. The
    // time is only passed through; onIncreaseData carries none.
    if (ICache *cache = cacheOf<std::vector<std::string>>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, std::vector<double>> &values)
{
    if (ICache *cache = cacheOf<std::vector<double>>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, std::vector<int>> &values)
{
    if (ICache *cache = cacheOf<std::vector<int>>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, std::string> &values)
{
    if (ICache *cache = cacheOf<std::string>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, double> &values)
{
    // The same cache takes the double overload of onIncreaseData, so key frames and increases of a
    // field meet in one place.
    if (ICache *cache = cacheOf<double>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                            const std::map<std::string, int> &values)
{
    if (ICache *cache = cacheOf<int>(false))
        cache->onKeyFrameData(market, metaId, fieldId, time, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, std::vector<std::string>>> &values)
{
    // Both forms of increase share one path: the list becomes a map, and since firstValueByCode
    // returns a std::map this call resolves to the map overload below, not to itself.
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, std::vector<std::string>> &values)
{
    if (ICache *cache = cacheOf<std::vector<std::string>>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, std::vector<double>>> &values)
{
    // Each value kept is copied into the new map; the caller's list is left unchanged.
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, std::vector<double>> &values)
{
    if (ICache *cache = cacheOf<std::vector<double>>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, std::vector<int>>> &values)
{
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, std::vector<int>> &values)
{
    if (ICache *cache = cacheOf<std::vector<int>>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, std::string>> &values)
{
    // An empty list gives an empty map, which is still passed on to the cache.
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, std::string> &values)
{
    if (ICache *cache = cacheOf<std::string>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, double>> &values)
{
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, double> &values)
{
    if (ICache *cache = cacheOf<double>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::vector<std::pair<std::string, int>> &values)
{
    // Duplicates are settled before the cache sees them: for B=20, A=10, B=21 it gets A=10 and
    // B=20. Callers of the map overload have made that choice already.
    onIncreaseData(market, metaId, fieldId, firstValueByCode(values));
}

void KxData::onIncreaseData(const std::string &market, int metaId, int fieldId,
                            const std::map<std::string, int> &values)
{
    if (ICache *cache = cacheOf<int>(false))
        cache->onIncreaseData(market, metaId, fieldId, values);
}

} // namespace data
} // namespace client2
