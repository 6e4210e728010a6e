#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/cache/ICache.h"
#include "kxlib/KxExport.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace client2 {
namespace data {

// The quote data store as the rest of the system sees it: the data helper,
// the SQLite store "data.dat" and twelve caches, an intraday and a day-bar
// cache per value type. It does no data work itself: a typed call goes to
// the cache of the argument's type and kind, the only one that acts on it;
// a call for every cache (clear, save) to all twelve; a request carrying
// only a meta and field to the cache the field's value type selects.
//
// No lock of its own: the cache table is filled by the first init, before
// any other call, and only read afterwards; each cache guards itself.
class KXDATA_EXPORT KxData : public ICache
{
public:
    KxData();
    // Saves, then closes the store if it is still open.
    ~KxData() override;
    // The facade owns its caches, helper and store; a copy would free them
    // twice.
    KxData(const KxData &) = delete;
    KxData &operator=(const KxData &) = delete;

    using ICache::onHistoryData;
    using ICache::onIncreaseData;
    using ICache::onKeyFrameData;
    using ICache::onRealTimeData;
    using ICache::requestData;

    void requestData(const RequestParam &param,
                     std::vector<std::pair<std::string, std::vector<std::string>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<TStocklyDataItem<std::vector<std::string>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<std::pair<std::string, std::vector<double>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<TStocklyDataItem<std::vector<double>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<std::pair<std::string, std::vector<int>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<TStocklyDataItem<std::vector<int>>> &out) override;
    void requestData(const RequestParam &param,
                     std::vector<std::pair<std::string, std::string>> &out) override;
    void requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::string>> &out) override;
    void requestData(const RequestParam &param, std::vector<std::pair<std::string, double>> &out) override;
    void requestData(const RequestParam &param, std::vector<TStocklyDataItem<double>> &out) override;
    void requestData(const RequestParam &param, std::vector<std::pair<std::string, int>> &out) override;
    void requestData(const RequestParam &param, std::vector<TStocklyDataItem<int>> &out) override;

    void onHistoryData(const RequestParam &param,
                       const std::map<std::string, std::vector<std::string>> &values) override;
    void onHistoryData(const RequestParam &param,
                       const std::vector<TStocklyDataItem<std::vector<std::string>>> &items) override;
    void onHistoryData(const RequestParam &param,
                       const std::map<std::string, std::vector<double>> &values) override;
    void onHistoryData(const RequestParam &param,
                       const std::vector<TStocklyDataItem<std::vector<double>>> &items) override;
    void onHistoryData(const RequestParam &param,
                       const std::map<std::string, std::vector<int>> &values) override;
    void onHistoryData(const RequestParam &param,
                       const std::vector<TStocklyDataItem<std::vector<int>>> &items) override;
    void onHistoryData(const RequestParam &param, const std::map<std::string, std::string> &values) override;
    void onHistoryData(const RequestParam &param,
                       const std::vector<TStocklyDataItem<std::string>> &items) override;
    void onHistoryData(const RequestParam &param, const std::map<std::string, double> &values) override;
    void onHistoryData(const RequestParam &param,
                       const std::vector<TStocklyDataItem<double>> &items) override;
    void onHistoryData(const RequestParam &param, const std::map<std::string, int> &values) override;
    void onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<int>> &items) override;

    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<std::vector<std::string>> &item) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<std::vector<double>> &item) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<std::vector<int>> &item) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<std::string> &item) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<double> &item) override;
    void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                        const TStocklyDataItem<int> &item) override;

    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, std::vector<std::string>> &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, std::vector<double>> &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, std::vector<int>> &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, std::string> &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, double> &values) override;
    void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                        const std::map<std::string, int> &values) override;

    // The list forms keep the first value of a code named twice.
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, std::vector<std::string>>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, std::vector<std::string>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, std::vector<double>>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, std::vector<double>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, std::vector<int>>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, std::vector<int>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, std::string>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, std::string> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, double>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, double> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::vector<std::pair<std::string, int>> &values) override;
    void onIncreaseData(const std::string &market, int metaId, int fieldId,
                        const std::map<std::string, int> &values) override;

    // Routed by (intraday request, the field's value type); empty results
    // when no cache matches.
    std::vector<RequestParam> genRequestParam(const RequestParam &param) override;
    void clearRTData(int day, const std::string &market) override;
    std::string getChecksum(const RequestParam &param) override;
    void onChecksum(const RequestParam &param, const std::string &checksum) override;
    // Saves every cache's changes into the store. False, logged as an
    // error, when the store did not take them all: a write or the commit
    // failed, or the store could not be opened or written at its last init
    // (storeFailure says why). A store closed on purpose, or never asked
    // for, takes nothing, and that is no failure. A store found damaged
    // meanwhile is made anew and takes everything the caches hold of it
    // (not what they keep of a store before a switch): no failure either.
    bool saveToDisk() override;
    void clearDiskDB() override;
    void clearKeyFrameData() override;

    // Opens dir + "data.dat" (dir ends with a separator) with its twelve
    // tables and, the first time, creates the caches. A later call re-opens
    // the store under the new directory and keeps the caches and their
    // data; what they took since the last save is first saved into the
    // store open before, whose quotes they are. What that store does not
    // take (a failed save, whose reason goes to *previousFailure, or a
    // store that could not open) is dropped from the caches, never written
    // into the new store; what it took stays its own, which the new store,
    // made anew after damage or not, does not take. A directory that cannot
    // be created, a file that cannot be opened or written, or tables that
    // cannot be made are logged and leave the store closed; the caches then
    // work from memory, and a later call tries again. Whether the store is
    // open for writing.
    bool init(const std::string &dir, std::string *previousFailure = nullptr);
    // Closes the store without a save; the caches keep answering from
    // memory and save nothing.
    void closeDiskDB();
    // SQLite's reason for the store's last failure (an open, a write, a
    // commit); empty when none since the last open that worked.
    std::string storeFailure() const;
    // The system's error number behind it (ENOSPC for a full store); 0
    // when there is none.
    int storeFailureCode() const;
    void setParser(const boost::shared_ptr<::data::fast::XmlTemplateParser> &parser);
    // Per market its trade days (00:00 UTC+8 in seconds, ascending, the
    // last one current), stock codes by market, and per sector its
    // (market, code) members.
    void
    setInitData(const std::map<std::string, std::vector<int>> &tradeDates,
                const std::map<std::string, std::set<std::string>> &marketStocks,
                const std::map<std::string, std::set<std::pair<std::string, std::string>>> &sectorStocks);
    // The same tables shared with the helper instead of copied; they must
    // not change afterwards.
    void
    setInitData(std::shared_ptr<const std::map<std::string, std::vector<int>>> tradeDates,
                std::shared_ptr<const std::map<std::string, std::set<std::string>>> marketStocks,
                std::shared_ptr<const std::map<std::string, std::set<std::pair<std::string, std::string>>>>
                    sectorStocks);
    std::vector<int> getNeedSaveItem();
    void saveItem(const int &item);

private:
    // (intraday, value type id); day-bar caches order before intraday ones.
    using CacheKey = std::pair<bool, int>;

    template<typename T> void addCaches();
    // The cache of the value type and kind; null before init.
    template<typename T> ICache *cacheOf(bool stockly) const;
    ICache *cacheFor(const RequestParam &param) const;
    template<typename Call> void forEachCache(Call call);

    std::unique_ptr<KxDataHelper> m_helper;
    std::unique_ptr<KxDisk> m_disk;
    // The folder the store was last asked to open in, whether it opened.
    std::string m_storeDir;
    std::map<CacheKey, std::unique_ptr<ICache>> m_caches;
    // The same caches by [intraday][value type slot], for the typed calls.
    ICache *m_typed[2][6] = {};
};

} // namespace data
} // namespace client2
