#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/format.hpp>
#include <log4cxx/logger.h>

#include "data/KxDataHelper.h"
#include "data/cache/CacheValueTraits.h"
#include "data/cache/ChecksumColumns.h"
#include "data/cache/ICache.h"
#include "data/cache/TDailyEntry.h"
#include "data/cache/TDailyKey.h"
#include "data/cache/TDailyKeyFrame.h"
#include "data/disk/KxDisk.h"
#include "data/fast/DataType.h"
#include "data/fast/SeriesCodec.h"
#include "kxlib/TimeHelpers.h"

namespace client2 {
namespace data {

// The day bars of one value type: per market, meta, field and day the value
// of every stock, as the server sends a whole market at a time. Answers by
// stock list, sector list or whole market, names the day to fetch, adds up
// the current day's increases and keeps key frames (a snapshot of the day at
// one time, to which the values sent for that time are added). Entries are
// read from the store on first use and written behind by saveToDisk.
//
// Every key date is the day start (00:00 UTC+8, seconds) of the time or
// YYYYMMDD date it comes from, so a request finds what an answer stored
// whatever form its start takes.
//
// One recursive mutex guards the maps: a store load inside an operation
// re-enters it. The helper's lock is only ever taken inside it.
template<typename T> class TDailyCache : public ICache
{
public:
    using Row = std::pair<std::string, T>;
    using Values = std::map<std::string, T>;
    using Entry = TDailyEntry<T>;
    using KeyFrame = TDailyKeyFrame<T>;

    TDailyCache() = default;
    TDailyCache(const TDailyCache &) = delete;
    TDailyCache &operator=(const TDailyCache &) = delete;

    void setTableName(const std::string &name);
    std::string getTableName() const;

    using ICache::onHistoryData;
    using ICache::onIncreaseData;
    using ICache::onKeyFrameData;
    using ICache::requestData;

    // The day's rows in code order: every code for a sector request of no
    // code or of "XXXXXX", else the listed stocks (type 2) or the members of
    // the listed sectors in the request's market.
    void requestData(const RequestParam &param, std::vector<Row> &out) override;
    // The current day of a real-time meta is always asked for (from its key
    // frame's time when there is one); any other day only when the cache
    // does not hold it, then for the whole market.
    std::vector<RequestParam> genRequestParam(const RequestParam &param) override;
    void onHistoryData(const RequestParam &param, const Values &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const Values &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId, const Values &increases) override;
    // Drops every entry and key frame and forgets which keys the store was
    // asked for.
    void clearRTData(int day, const std::string &market) override;
    void clearKeyFrameData() override;
    std::string getChecksum(const RequestParam &param) override;
    // A differing server checksum drops the day (and its stored record) for
    // a whole-day request, or the key frame for a time within the day.
    void onChecksum(const RequestParam &param, const std::string &checksum) override;
    // Writes the entries whose record changed, except the current day's
    // real-time entries and reference lists.
    bool saveToDisk() override;
    void leaveStore() override;
    void clearDiskDB() override;

    TDailyKey keyFromRequest(const RequestParam &param) const;
    // Reads the key's record at most once between clears. Called with the
    // lock held.
    bool loadFromDisk(const TDailyKey &key);
    // The code column, then the value column (see ChecksumColumns.h).
    RecordBytes checksumBytes(const std::vector<Row> &rows, int metaId, int fieldId) const;

    static bool isWholeMarket(const RequestParam &param);

private:
    // The key's entry, read from the store when it is not in memory; null
    // when there is none. Called with the lock held.
    Entry *findEntry(const TDailyKey &key);
    // Sorted, without repeats.
    std::vector<std::string> wantedCodes(const RequestParam &param) const;
    static bool isReferenceList(int metaId);

    // The digests stand for the records of the store they were read from or
    // written to: once that store was made anew after damage, or closed
    // after damage it could not be made anew from, none of them holds and
    // every entry counts as unsaved, except those kept from the store of the
    // account before, which holds them still. Called with the lock held.
    void forgetDigestsOfARenewedStore();

    mutable std::recursive_mutex m_mutex;
    std::map<TDailyKey, Entry> m_entries;
    std::map<TDailyKey, KeyFrame> m_keyFrames;
    std::string m_tableName;
    // The store's renewals() when the digests were last good: a store made
    // anew after damage holds none of the records they stand for.
    std::uint64_t m_storeRenewals = 0;
    // Keys the store was asked for since the last clear.
    std::set<TDailyKey> m_triedKeys;
};

// The sector name that stands for every stock of the market.
constexpr const char *kWholeMarketName = "XXXXXX";

template<typename T> void TDailyCache<T>::setTableName(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_tableName = name;
}

template<typename T> std::string TDailyCache<T>::getTableName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_tableName;
}

template<typename T> TDailyKey TDailyCache<T>::keyFromRequest(const RequestParam &param) const
{
    return TDailyKey(param.market, param.metaId, param.fieldId, utils::dayStartSeconds(param.start));
}

template<typename T> bool TDailyCache<T>::isWholeMarket(const RequestParam &param)
{
    return param.type == DAILY_SECTORLIST
        && (param.codes.empty() || (param.codes.size() == 1 && param.codes.front() == kWholeMarketName));
}

template<typename T> bool TDailyCache<T>::isReferenceList(int metaId)
{
    // Previous close, stock list and sector list change during the day.
    return metaId == ::data::fast::kLastCloseMeta || metaId == ::data::fast::kStockListMeta
        || metaId == ::data::fast::kSectorListMeta;
}

template<typename T> typename TDailyCache<T>::Entry *TDailyCache<T>::findEntry(const TDailyKey &key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end() && loadFromDisk(key))
        found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

template<typename T> bool TDailyCache<T>::loadFromDisk(const TDailyKey &key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_triedKeys.count(key) || !disk || !disk->isWorking())
        return false;
    RecordBytes bytes;
    const bool found = disk->getData(m_tableName, key.toString(), bytes);
    m_triedKeys.insert(key);
    if (!found)
        return false;
    Entry entry;
    std::int32_t pos = 0;
    // A damaged record is not handed on half read; the next save replaces it.
    if (!entry.decode(bytes, pos) || static_cast<std::size_t>(pos) != bytes.size()) {
        LOG4CXX_WARN(log4cxx::Logger::getLogger("KxStdFile"),
                     (boost::format("Damaged record %1% in %2%") % key.toString() % m_tableName).str());
        return false;
    }
    // The digests held stand for this store from now on.
    forgetDigestsOfARenewedStore();
    entry.digest = digestOf(bytes);
    m_entries.emplace(key, std::move(entry));
    return true;
}

template<typename T> std::vector<std::string> TDailyCache<T>::wantedCodes(const RequestParam &param) const
{
    std::vector<std::string> codes;
    if (param.type == DAILY_STOCKLIST) {
        codes = param.codes;
    } else {
        for (const std::string &sector : param.codes) {
            const std::set<std::string> members = helper->getStockList(param.market, sector);
            codes.insert(codes.end(), members.begin(), members.end());
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

template<typename T> void TDailyCache<T>::requestData(const RequestParam &param, std::vector<Row> &out)
{
    out.clear();
    const TDailyKey key = keyFromRequest(param);
    const bool wholeMarket = isWholeMarket(param);
    const std::vector<std::string> wanted = wholeMarket ? std::vector<std::string>() : wantedCodes(param);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Entry *entry = findEntry(key);
    if (!entry)
        return;
    const Values &values = entry->values;
    if (wholeMarket) {
        out.reserve(values.size());
        out.assign(values.begin(), values.end());
        return;
    }
    out.reserve(std::min(values.size(), wanted.size()));
    // One walk over both sorted sequences.
    auto held = values.begin();
    auto code = wanted.begin();
    while (held != values.end() && code != wanted.end()) {
        const int order = held->first.compare(*code);
        if (order == 0) {
            out.push_back(*held);
            ++held;
            ++code;
        } else if (order < 0) {
            ++held;
        } else {
            ++code;
        }
    }
}

template<typename T> std::vector<RequestParam> TDailyCache<T>::genRequestParam(const RequestParam &param)
{
    const TDailyKey key = keyFromRequest(param);
    if (helper->isRTMeta(param.metaId) && helper->isRealTime(param.market, param.start)) {
        RequestParam copy = param;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const auto frame = m_keyFrames.find(key);
        if (frame != m_keyFrames.end()) {
            copy.start = frame->second.time;
            copy.end = frame->second.time;
        }
        return {copy};
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (findEntry(key))
        return {};
    RequestParam wholeDay = param;
    wholeDay.type = DAILY_SECTORLIST;
    wholeDay.codes = {kWholeMarketName};
    return {wholeDay};
}

template<typename T> void TDailyCache<T>::onHistoryData(const RequestParam &param, const Values &values)
{
    const TDailyKey key = keyFromRequest(param);
    const bool realTime = helper->isRTMeta(param.metaId) && helper->isRealTime(param.market, key.date);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Entry *entry = findEntry(key);
    if (!entry) {
        entry = &m_entries[key];
        entry->isRealTime = realTime;
    }
    Values &held = entry->values;
    const auto frame = m_keyFrames.find(key);
    if (frame != m_keyFrames.end() && frame->second.time == param.start) {
        // The answer for a key frame's time counts from the snapshot.
        const Values &base = frame->second.values;
        for (const auto &value : values) {
            const auto baseValue = base.find(value.first);
            held[value.first]
                = baseValue == base.end() ? value.second : combineValues(baseValue->second, value.second);
        }
        return;
    }
    for (const auto &value : values)
        held[value.first] = value.second;
}

template<typename T>
void TDailyCache<T>::onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                    const Values &values)
{
    const TDailyKey key(market, metaId, fieldId, utils::dayStartSeconds(time));
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    KeyFrame &frame = m_keyFrames[key];
    frame.time = time;
    frame.values = values;
}

template<typename T>
void TDailyCache<T>::onIncreaseData(const std::string &market, int metaId, int fieldId,
                                    const Values &increases)
{
    const TDailyKey key(market, metaId, fieldId, helper->getDate(market));
    const bool realTime = helper->isRTMeta(metaId);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Entry *entry = findEntry(key);
    if (!entry) {
        entry = &m_entries[key];
        entry->isRealTime = realTime;
    }
    Values &held = entry->values;
    for (const auto &increase : increases) {
        const auto found = held.lower_bound(increase.first);
        if (found == held.end() || found->first != increase.first)
            held.emplace_hint(found, increase.first, increase.second);
        else
            found->second = combineValues(found->second, increase.second);
    }
}

template<typename T> void TDailyCache<T>::clearRTData(int, const std::string &)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_entries.clear();
    m_triedKeys.clear();
    m_keyFrames.clear();
}

template<typename T> void TDailyCache<T>::clearKeyFrameData()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_keyFrames.clear();
}

template<typename T>
RecordBytes TDailyCache<T>::checksumBytes(const std::vector<Row> &rows, int metaId, int fieldId) const
{
    const ::data::fast::SeriesCodec codec(0);
    std::vector<std::string> codes;
    codes.reserve(rows.size());
    for (const Row &row : rows)
        codes.push_back(row.first);
    RecordBytes bytes;
    codec.writeStringVector(bytes, codes);
    if (fieldId == 0) {
        repeatKeyPart(bytes);
        return bytes;
    }
    const ::data::fast::DataType type = helper->getDataType(metaId, fieldId);
    std::vector<T> values;
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.push_back(row.second);
    appendValueColumn(codec, bytes, values, type.unit, type.precision);
    return bytes;
}

template<typename T> std::string TDailyCache<T>::getChecksum(const RequestParam &param)
{
    std::vector<Row> answer;
    requestData(param, answer);
    return digestOf(checksumBytes(answer, param.metaId, param.fieldId));
}

template<typename T> void TDailyCache<T>::onChecksum(const RequestParam &param, const std::string &checksum)
{
    const std::string own = getChecksum(param);
    if (own.empty() || own == checksum)
        return;
    const TDailyKey key = keyFromRequest(param);
    // A date, or a time at 00:00, names the whole day; any other time the
    // key frame it was asked from.
    const bool wholeDay = param.start < utils::kSecondsThreshold || param.start == key.date;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!wholeDay) {
        m_keyFrames.erase(key);
        return;
    }
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    if (disk)
        disk->deleteData(m_tableName, key.toString());
}

template<typename T> void TDailyCache<T>::forgetDigestsOfARenewedStore()
{
    const std::uint64_t renewals = disk->renewals();
    if (renewals == m_storeRenewals)
        return;
    for (auto &keyed : m_entries) {
        if (!keyed.second.ofStoreBefore)
            keyed.second.digest.clear();
    }
    m_storeRenewals = renewals;
}

template<typename T> bool TDailyCache<T>::saveToDisk()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!disk)
        return true;
    forgetDigestsOfARenewedStore();
    if (!disk->isWorking())
        return true;
    // The pass's transaction begins with its first write: a cache with
    // nothing changed costs the store nothing. An entry counts as saved only
    // once the pass is committed: a pass that fails leaves the store's rows
    // and the digests as they were, and the next pass writes the same
    // entries again.
    std::optional<KxDisk::Transaction> pass;
    std::vector<std::pair<Entry *, std::string>> written;
    RecordBytes bytes;
    for (auto &keyed : m_entries) {
        const TDailyKey &key = keyed.first;
        Entry &entry = keyed.second;
        if (entry.isRealTime)
            continue;
        if (isReferenceList(key.metaId) && helper->isRealTime(key.market, key.date))
            continue;
        bytes.clear();
        std::int32_t pos = 0;
        entry.encode(bytes, pos);
        std::string digest = digestOf(bytes);
        if (digest == entry.digest)
            continue;
        if (!pass)
            pass.emplace(*disk);
        if (!disk->saveData(m_tableName, key.toString(), bytes))
            return false;
        written.emplace_back(&entry, std::move(digest));
    }
    if (!pass)
        return true;
    if (!pass->commit())
        return false;
    for (auto &saved : written) {
        saved.first->digest = std::move(saved.second);
        saved.first->ofStoreBefore = false;
    }
    return true;
}

template<typename T> void TDailyCache<T>::leaveStore()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Rows of a store made anew or closed after damage are in no store.
    if (disk)
        forgetDigestsOfARenewedStore();
    RecordBytes bytes;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const TDailyKey &key = it->first;
        // What a save skips is never stored: nothing to drop.
        bool unsaved = false;
        if (!it->second.isRealTime
            && !(isReferenceList(key.metaId) && helper->isRealTime(key.market, key.date))) {
            bytes.clear();
            std::int32_t pos = 0;
            it->second.encode(bytes, pos);
            unsaved = digestOf(bytes) != it->second.digest;
        }
        if (unsaved) {
            it = m_entries.erase(it);
            continue;
        }
        // Whatever the next store goes through, what is kept here is not
        // its to take.
        it->second.ofStoreBefore = true;
        ++it;
    }
}

template<typename T> void TDailyCache<T>::clearDiskDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (disk && disk->isWorking())
        disk->clearTable(m_tableName);
}

extern template class TDailyCache<int>;
extern template class TDailyCache<double>;
extern template class TDailyCache<std::string>;
extern template class TDailyCache<std::vector<int>>;
extern template class TDailyCache<std::vector<double>>;
extern template class TDailyCache<std::vector<std::string>>;

} // namespace data
} // namespace client2
