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
#include "data/cache/TStocklyEntry.h"
#include "data/cache/TStocklyKey.h"
#include "data/disk/KxDisk.h"
#include "data/fast/SeriesCodec.h"
#include "kxlib/TimeHelpers.h"

namespace client2 {
namespace data {

// The intraday ("stockly") series of one value type. Per stock, meta, field
// and (for real-time metas) trading day it keeps the covered stretches of the
// series as disjoint segments, so it can tell which part of a request it can
// answer and which it must ask the server for. Entries are read from the
// store on first use and written behind by saveToDisk; today's real-time
// series live in memory only.
//
// One recursive mutex guards the maps: a store load inside an operation
// re-enters it. The helper's lock is only ever taken inside it.
template<typename T> class TStocklyCache : public ICache
{
public:
    using Item = TStocklyDataItem<T>;
    using Series = std::vector<Item>;
    using Segments = TStocklySegmentMap<T>;
    using SegmentIterator = typename Segments::iterator;
    using Entry = TStocklyEntry<T>;

    // Room an answer gets before it is filled.
    static constexpr std::size_t kReservedItems = 1024;

    TStocklyCache() = default;
    TStocklyCache(const TStocklyCache &) = delete;
    TStocklyCache &operator=(const TStocklyCache &) = delete;

    void setTableName(const std::string &name);
    std::string getTableName() const;

    using ICache::onHistoryData;
    using ICache::onRealTimeData;
    using ICache::requestData;

    // By the signs of start and end: a time range, N points forward from
    // start (end = -N) or N points backward to end (start = -N).
    void requestData(const RequestParam &param, std::vector<Item> &out) override;
    void onHistoryData(const RequestParam &param, const std::vector<Item> &items) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const Item &item) override;
    // Empty when the cache can answer, the request itself when it holds
    // nothing useful, else copies naming the missing parts.
    std::vector<RequestParam> genRequestParam(const RequestParam &param) override;
    // Drops every entry and forgets which keys the store was asked for.
    void clearRTData(int day, const std::string &market) override;
    std::string getChecksum(const RequestParam &param) override;
    // A differing server checksum drops the entry and its stored record.
    void onChecksum(const RequestParam &param, const std::string &checksum) override;
    // Writes the entries whose record changed, except today's real-time ones.
    bool saveToDisk() override;
    void leaveStore() override;
    void clearDiskDB() override;

    // Real-time metas are keyed per trading day (the day start of the later
    // of the two times), all others under the date 0.
    TStocklyKey makeKey(const std::string &market, const std::string &code, int metaId, int fieldId,
                        int start, int end) const;
    // The key of the request's last code.
    TStocklyKey keyFromRequest(const RequestParam &param) const;
    // The same key as a view into the request, for a look-up.
    TStocklyKeyView viewFromRequest(const RequestParam &param) const;

    // Reads the key's record at most once between clears, never for today's
    // series of a real-time meta. Called with the lock held.
    bool loadFromDisk(const TStocklyKey &key);
    // The time column, then the value column (see ChecksumColumns.h).
    RecordBytes checksumBytes(const Series &series, int metaId, int fieldId) const;

    // first: the first segment ending at or after start; last: the first
    // segment starting after end. [first, last) overlap [start, end].
    static std::pair<SegmentIterator, SegmentIterator> findSegments(Segments &segments, int start, int end);
    // The first point at or after time / after time.
    template<typename It> static It lowerBoundByTime(It first, It last, int time);
    template<typename It> static It upperBoundByTime(It first, It last, int time);
    // Erases the target's points from the first appended time onward, then
    // appends.
    template<typename It> static void appendTrimmed(It first, It last, Series &target);
    static void appendTrimmed(const Series &appended, Series &target);
    // Merges a history answer into a cached series: the cached points stand
    // for their own span, the answer adds what lies before and after it.
    static void mergeHistory(const Series &incoming, Series &target);
    // The same; the granularity does not take part.
    static void mergeItems(const Series &incoming, int granularity, Series &target);
    // Adds a real-time point by granularity: g < 0 keeps only the latest
    // point, 0 keeps every point, g > 0 the latest point of each bucket.
    static void appendRealTime(const Item &item, Series &series, int granularity);
    static void addRealTimeItem(const Item &item, Series &series, int granularity);

private:
    using ConstItemIterator = typename Series::const_iterator;

    // The key's entry, read from the store when it is not in memory; null
    // when there is none. Called with the lock held.
    Entry *findEntry(const TStocklyKeyView &key);
    Entry *findEntry(const TStocklyKey &key) { return findEntry(key.view()); }
    int keyDate(int metaId, int start, int end) const;

    static void collectRange(Segments &segments, int start, int end, Series &out);
    static void collectForward(Segments &segments, int start, std::size_t count, Series &out);
    static void collectBackward(Segments &segments, std::size_t count, int end, Series &out);
    static std::vector<RequestParam> rangeGaps(const RequestParam &param,
                                               const std::pair<SegmentIterator, SegmentIterator> &overlap);
    // A negative start or end as a count of points.
    static std::size_t countOf(int negative) { return static_cast<std::size_t>(-std::int64_t(negative)); }
    static RequestParam withSpan(const RequestParam &param, std::int64_t start, std::int64_t end);

    // The digests stand for the records of the store they were read from or
    // written to: once that store was made anew after damage, or closed
    // after damage it could not be made anew from, none of them holds and
    // every entry counts as unsaved, except those kept from the store of the
    // account before, which holds them still. Called with the lock held.
    void forgetDigestsOfARenewedStore();

    mutable std::recursive_mutex m_mutex;
    std::map<TStocklyKey, Entry, TStocklyKeyOrder> m_entries;
    std::string m_tableName;
    // The store's renewals() when the digests were last good: a store made
    // anew after damage holds none of the records they stand for.
    std::uint64_t m_storeRenewals = 0;
    // Keys the store was asked for since the last clear.
    std::set<TStocklyKey> m_triedKeys;
};

template<typename T> void TStocklyCache<T>::setTableName(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_tableName = name;
}

template<typename T> std::string TStocklyCache<T>::getTableName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_tableName;
}

template<typename T> int TStocklyCache<T>::keyDate(int metaId, int start, int end) const
{
    return helper->isRTMeta(metaId) ? utils::dayStartSeconds(std::max(start, end)) : 0;
}

template<typename T>
TStocklyKey TStocklyCache<T>::makeKey(const std::string &market, const std::string &code, int metaId,
                                      int fieldId, int start, int end) const
{
    return TStocklyKey(market, code, metaId, fieldId, keyDate(metaId, start, end));
}

template<typename T> TStocklyKey TStocklyCache<T>::keyFromRequest(const RequestParam &param) const
{
    // A request without a code has no series; it keys an entry that never
    // fills rather than reading past the list.
    const std::string code = param.codes.empty() ? std::string() : param.codes.back();
    return makeKey(param.market, code, param.metaId, param.fieldId, param.start, param.end);
}

template<typename T> TStocklyKeyView TStocklyCache<T>::viewFromRequest(const RequestParam &param) const
{
    const std::string_view code
        = param.codes.empty() ? std::string_view() : std::string_view(param.codes.back());
    return {param.market, code, param.metaId, param.fieldId, keyDate(param.metaId, param.start, param.end)};
}

template<typename T>
std::pair<typename TStocklyCache<T>::SegmentIterator, typename TStocklyCache<T>::SegmentIterator>
TStocklyCache<T>::findSegments(Segments &segments, int start, int end)
{
    SegmentIterator first = segments.end();
    SegmentIterator it = segments.begin();
    for (; it != segments.end(); ++it) {
        if (first == segments.end() && it->first.second >= start)
            first = it;
        if (it->first.first > end)
            break;
    }
    // Nothing ends at or after start before the pass stops: nothing overlaps
    // (also for a reversed range, where first would lie past last).
    if (first == segments.end())
        first = it;
    return std::make_pair(first, it);
}

template<typename T> template<typename It> It TStocklyCache<T>::lowerBoundByTime(It first, It last, int time)
{
    return std::lower_bound(first, last, time, [](const Item &item, int t) { return item.time < t; });
}

template<typename T> template<typename It> It TStocklyCache<T>::upperBoundByTime(It first, It last, int time)
{
    return std::upper_bound(first, last, time, [](int t, const Item &item) { return t < item.time; });
}

template<typename T>
template<typename It>
void TStocklyCache<T>::appendTrimmed(It first, It last, Series &target)
{
    if (first == last)
        return;
    const std::int32_t firstTime = (*first).time;
    if (!target.empty() && firstTime <= target.back().time)
        target.erase(lowerBoundByTime(target.begin(), target.end(), firstTime), target.end());
    target.insert(target.end(), first, last);
}

template<typename T> void TStocklyCache<T>::appendTrimmed(const Series &appended, Series &target)
{
    appendTrimmed(appended.begin(), appended.end(), target);
}

template<typename T> void TStocklyCache<T>::mergeHistory(const Series &incoming, Series &target)
{
    if (incoming.empty())
        return;
    if (target.empty()) {
        target = incoming;
        return;
    }
    // Only what lies outside the cached points' span is new; trimming at the
    // later start instead would lose the answer's points past the cached end.
    const ConstItemIterator before = lowerBoundByTime(incoming.begin(), incoming.end(), target.front().time);
    const ConstItemIterator after = upperBoundByTime(before, incoming.end(), target.back().time);
    if (before == incoming.begin()) {
        // The usual continuation: one search and one append.
        appendTrimmed(after, incoming.end(), target);
        return;
    }
    Series merged;
    merged.reserve(target.size() + static_cast<std::size_t>(before - incoming.begin())
                   + static_cast<std::size_t>(incoming.end() - after));
    merged.assign(incoming.begin(), before);
    appendTrimmed(std::make_move_iterator(target.begin()), std::make_move_iterator(target.end()), merged);
    appendTrimmed(after, incoming.end(), merged);
    target.swap(merged);
}

template<typename T> void TStocklyCache<T>::mergeItems(const Series &incoming, int, Series &target)
{
    mergeHistory(incoming, target);
}

template<typename T> void TStocklyCache<T>::appendRealTime(const Item &item, Series &series, int granularity)
{
    if (series.empty()) {
        series.push_back(item);
        return;
    }
    Item &last = series.back();
    if (item.time < last.time)
        return;
    if (granularity < 0) {
        last = item;
    } else if (granularity == 0) {
        series.push_back(item);
    } else if (last.time / granularity < item.time / granularity) {
        series.push_back(item);
    } else {
        last = item;
    }
}

template<typename T> void TStocklyCache<T>::addRealTimeItem(const Item &item, Series &series, int granularity)
{
    appendRealTime(item, series, granularity);
}

template<typename T> typename TStocklyCache<T>::Entry *TStocklyCache<T>::findEntry(const TStocklyKeyView &key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end()
        && loadFromDisk(
            TStocklyKey(std::string(key.market), std::string(key.code), key.metaId, key.fieldId, key.date)))
        found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

template<typename T> bool TStocklyCache<T>::loadFromDisk(const TStocklyKey &key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (helper->isRTMeta(key.metaId) && helper->isRealTime(key.market, key.date))
        return false;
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

template<typename T> void TStocklyCache<T>::requestData(const RequestParam &param, std::vector<Item> &out)
{
    out.reserve(kReservedItems);
    out.clear();
    const TStocklyKeyView key = viewFromRequest(param);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Entry *entry = findEntry(key);
    if (!entry || entry->segments.empty())
        return;
    if (param.start > 0 && param.end > 0)
        collectRange(entry->segments, param.start, param.end, out);
    else if (param.start > 0 && param.end < 0)
        collectForward(entry->segments, param.start, countOf(param.end), out);
    else if (param.start < 0 && param.end > 0)
        collectBackward(entry->segments, countOf(param.start), param.end, out);
}

template<typename T> void TStocklyCache<T>::collectRange(Segments &segments, int start, int end, Series &out)
{
    const auto overlap = findSegments(segments, start, end);
    if (overlap.first == overlap.second)
        return;
    const SegmentIterator last = std::prev(overlap.second);
    for (SegmentIterator it = overlap.first;; ++it) {
        const Series &items = it->second;
        // A segment that lies inside the range wholly needs no search.
        if (!items.empty()) {
            const ConstItemIterator from = it != overlap.first || items.front().time >= start
                ? items.begin()
                : lowerBoundByTime(items.begin(), items.end(), start);
            const ConstItemIterator to = it != last || items.back().time <= end
                ? items.end()
                : upperBoundByTime(items.begin(), items.end(), end);
            if (from < to)
                out.insert(out.end(), from, to);
        }
        if (it == last)
            break;
    }
}

template<typename T>
void TStocklyCache<T>::collectForward(Segments &segments, int start, std::size_t count, Series &out)
{
    SegmentIterator it = findSegments(segments, start, start).first;
    // Later segments follow across their gaps.
    for (bool firstSegment = true; it != segments.end() && out.size() < count; ++it, firstSegment = false) {
        const Series &items = it->second;
        const ConstItemIterator from
            = firstSegment ? lowerBoundByTime(items.begin(), items.end(), start) : items.begin();
        const std::size_t take = std::min<std::size_t>(count - out.size(), items.end() - from);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(take));
    }
}

template<typename T>
void TStocklyCache<T>::collectBackward(Segments &segments, std::size_t count, int end, Series &out)
{
    SegmentIterator it = findSegments(segments, end, end).first;
    if (it == segments.end())
        it = std::prev(segments.end());
    // Stretches from the latest back, put in time order at the end.
    std::vector<std::pair<ConstItemIterator, ConstItemIterator>> stretches;
    std::size_t held = 0;
    const Series &holder = it->second;
    const ConstItemIterator upper = upperBoundByTime(holder.begin(), holder.end(), end);
    std::size_t take = std::min<std::size_t>(count, upper - holder.begin());
    stretches.emplace_back(upper - static_cast<std::ptrdiff_t>(take), upper);
    held += take;
    while (held < count && it != segments.begin()) {
        --it;
        const Series &items = it->second;
        take = std::min(count - held, items.size());
        stretches.emplace_back(items.end() - static_cast<std::ptrdiff_t>(take), items.end());
        held += take;
    }
    out.reserve(held);
    for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch)
        out.insert(out.end(), stretch->first, stretch->second);
}

template<typename T>
RequestParam TStocklyCache<T>::withSpan(const RequestParam &param, std::int64_t start, std::int64_t end)
{
    RequestParam copy = param;
    copy.start = static_cast<std::int32_t>(start);
    copy.end = static_cast<std::int32_t>(end);
    return copy;
}

template<typename T> std::vector<RequestParam> TStocklyCache<T>::genRequestParam(const RequestParam &param)
{
    const TStocklyKey key = keyFromRequest(param);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Entry *entry = findEntry(key);
    if (!entry)
        return {param};
    const int lo = param.start < 0 ? param.end : param.start;
    const int hi = param.end < 0 ? param.start : param.end;
    const auto overlap = findSegments(entry->segments, lo, hi);
    if (overlap.first == overlap.second)
        return {param};

    if (param.start > 0 && param.end > 0)
        return rangeGaps(param, overlap);

    const Series &items = overlap.first->second;
    if (param.start > 0 && param.end < 0) {
        const std::size_t count = countOf(param.end);
        const std::size_t held = items.end() - lowerBoundByTime(items.begin(), items.end(), param.start);
        if (held == 0)
            return {param};
        if (held >= count)
            return {};
        // From the segment's end, which the answer repeats: one point more.
        return {withSpan(param, overlap.first->first.second, std::int64_t(held) - std::int64_t(count) - 1)};
    }
    if (param.start < 0 && param.end > 0) {
        const std::size_t count = countOf(param.start);
        const std::size_t held = upperBoundByTime(items.begin(), items.end(), param.end) - items.begin();
        if (held == 0)
            return {param};
        if (held >= count)
            return {};
        // The missing points lie before the segment that holds end: ask
        // backward from its start, which the answer repeats.
        return {withSpan(param, std::int64_t(held) - std::int64_t(count) - 1, overlap.first->first.first)};
    }
    return {};
}

template<typename T>
std::vector<RequestParam>
TStocklyCache<T>::rangeGaps(const RequestParam &param,
                            const std::pair<SegmentIterator, SegmentIterator> &overlap)
{
    std::vector<RequestParam> gaps;
    int cursor = param.start;
    for (SegmentIterator it = overlap.first; it != overlap.second; ++it) {
        const int segmentStart = it->first.first;
        if (it == overlap.first) {
            if (cursor < segmentStart)
                gaps.push_back(withSpan(param, cursor, segmentStart));
        } else {
            gaps.push_back(withSpan(param, cursor, std::min(segmentStart, param.end)));
        }
        cursor = it->first.second;
    }
    // The stretch after the last overlapping segment is missing too, also
    // when a later segment begins beyond the request.
    if (cursor < param.end)
        gaps.push_back(withSpan(param, cursor, param.end));
    return gaps;
}

template<typename T>
void TStocklyCache<T>::onHistoryData(const RequestParam &param, const std::vector<Item> &items)
{
    if (items.empty())
        return;
    const int lo = param.start < 0 ? items.front().time : param.start;
    int hi = param.end < 0 ? items.back().time : param.end;
    // A count has no day; the answer's last point tells how far it reached.
    const int reached = param.end > 0 ? param.end : items.back().time;
    const bool reachesToday = utils::dayStartSeconds(reached) >= helper->getDate(param.market);
    // Today's segment ends at its last point so real-time points can follow.
    if (reachesToday)
        hi = items.back().time;
    const TStocklyKey key = keyFromRequest(param);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Entry *entry = findEntry(key);
    if (!entry) {
        entry = &m_entries[key];
        entry->isRealTime = reachesToday && helper->isRTMeta(param.metaId);
    }
    if (hi < lo)
        return;
    Segments &segments = entry->segments;
    const auto overlap = findSegments(segments, lo, hi);
    if (overlap.first == overlap.second) {
        segments.emplace_hint(overlap.second, std::make_pair(lo, hi), items);
        return;
    }
    // One segment takes the answer and every segment it overlaps; those
    // strictly between the first and the last lie inside the answer's span.
    const SegmentIterator first = overlap.first;
    const SegmentIterator lastOverlapping = std::prev(overlap.second);
    Series merged = std::move(first->second);
    mergeHistory(items, merged);
    if (lastOverlapping != first)
        mergeHistory(lastOverlapping->second, merged);
    const std::pair<int, int> span(std::min(lo, first->first.first),
                                   std::max(hi, lastOverlapping->first.second));
    segments.erase(first, overlap.second);
    segments.emplace_hint(overlap.second, span, std::move(merged));
}

template<typename T>
void TStocklyCache<T>::onRealTimeData(const std::string &market, const std::string &code, int metaId,
                                      int fieldId, const Item &item)
{
    const int today = helper->getDate(market);
    const TStocklyKey key = makeKey(market, code, metaId, fieldId, today, today);
    const int granularity = helper->getGranurarity(metaId);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        // Points only extend a series someone asked for.
        LOG4CXX_DEBUG(log4cxx::Logger::getLogger("KxStdFile"),
                      (boost::format("%1% %2% %3%")
                       % (std::string("client2::data::TStocklyCache<") + CacheValueTraits<T>::elementName()
                          + ">::onRealTimeData")
                       % CacheValueTraits<T>::typeName() % key.toString())
                          .str());
        return;
    }
    Segments &segments = found->second.segments;
    if (segments.empty())
        return;
    SegmentIterator last = std::prev(segments.end());
    if (item.time < last->first.second)
        return;
    if (item.time > last->first.second) {
        // The span is the map's key: move the node under its new end, which
        // keeps it last.
        auto node = segments.extract(last);
        node.key().second = item.time;
        last = segments.insert(segments.end(), std::move(node));
    }
    appendRealTime(item, last->second, granularity);
}

template<typename T> void TStocklyCache<T>::clearRTData(int, const std::string &)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_entries.clear();
    m_triedKeys.clear();
}

template<typename T>
RecordBytes TStocklyCache<T>::checksumBytes(const Series &series, int metaId, int fieldId) const
{
    const ::data::fast::SeriesCodec codec(0);
    std::vector<int> times;
    times.reserve(series.size());
    for (const Item &item : series)
        times.push_back(item.time);
    RecordBytes bytes;
    codec.encodeIntSeries(bytes, times, helper->isRTMeta(metaId) ? 1 : utils::kSecondsPerDay, 0);
    if (fieldId == 0) {
        repeatKeyPart(bytes);
        return bytes;
    }
    const ::data::fast::DataType type = helper->getDataType(metaId, fieldId);
    std::vector<T> values;
    values.reserve(series.size());
    for (const Item &item : series)
        values.push_back(item.value);
    appendValueColumn(codec, bytes, values, type.unit, type.precision);
    return bytes;
}

template<typename T> std::string TStocklyCache<T>::getChecksum(const RequestParam &param)
{
    std::vector<Item> answer;
    requestData(param, answer);
    return digestOf(checksumBytes(answer, param.metaId, param.fieldId));
}

template<typename T> void TStocklyCache<T>::onChecksum(const RequestParam &param, const std::string &checksum)
{
    const std::string own = getChecksum(param);
    if (own.empty() || own == checksum)
        return;
    const TStocklyKey key = keyFromRequest(param);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    // The key stays tried: the next request goes to the server, not the
    // store.
    m_entries.erase(found);
    if (disk)
        disk->deleteData(m_tableName, key.toString());
}

template<typename T> void TStocklyCache<T>::forgetDigestsOfARenewedStore()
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

template<typename T> bool TStocklyCache<T>::saveToDisk()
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
        Entry &entry = keyed.second;
        if (entry.isRealTime)
            continue;
        bytes.clear();
        std::int32_t pos = 0;
        entry.encode(bytes, pos);
        std::string digest = digestOf(bytes);
        if (digest == entry.digest)
            continue;
        if (!pass)
            pass.emplace(*disk);
        if (!disk->saveData(m_tableName, keyed.first.toString(), bytes))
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

template<typename T> void TStocklyCache<T>::leaveStore()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Rows of a store made anew or closed after damage are in no store.
    if (disk)
        forgetDigestsOfARenewedStore();
    RecordBytes bytes;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Today's real-time series are never stored: nothing to drop.
        bool unsaved = false;
        if (!it->second.isRealTime) {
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

template<typename T> void TStocklyCache<T>::clearDiskDB()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (disk && disk->isWorking())
        disk->clearTable(m_tableName);
}

extern template class TStocklyCache<int>;
extern template class TStocklyCache<double>;
extern template class TStocklyCache<std::string>;
extern template class TStocklyCache<std::vector<int>>;
extern template class TStocklyCache<std::vector<double>>;
extern template class TStocklyCache<std::vector<std::string>>;

} // namespace data
} // namespace client2
