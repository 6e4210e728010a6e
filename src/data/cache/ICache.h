#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/RequestParam.h"
#include "data/TStocklyDataItem.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

class KxDataHelper;
class KxDisk;

// The interface of the data facade and of every cache: one operation per
// data path and value type. The typed operations do nothing unless a cache
// of that type overrides them, so an output vector stays as the caller
// passed it. The helper and the store are shared and not owned.
class KXDATA_EXPORT ICache
{
public:
    ICache();
    ICache(const ICache &other);
    ICache &operator=(const ICache &other);
    virtual ~ICache();

    // Answers: day-bar rows, then intraday points, per value type.
    virtual void requestData(const RequestParam &param,
                             std::vector<std::pair<std::string, std::vector<std::string>>> &out);
    virtual void requestData(const RequestParam &param,
                             std::vector<TStocklyDataItem<std::vector<std::string>>> &out);
    virtual void requestData(const RequestParam &param,
                             std::vector<std::pair<std::string, std::vector<double>>> &out);
    virtual void requestData(const RequestParam &param,
                             std::vector<TStocklyDataItem<std::vector<double>>> &out);
    virtual void requestData(const RequestParam &param,
                             std::vector<std::pair<std::string, std::vector<int>>> &out);
    virtual void requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::vector<int>>> &out);
    virtual void requestData(const RequestParam &param,
                             std::vector<std::pair<std::string, std::string>> &out);
    virtual void requestData(const RequestParam &param, std::vector<TStocklyDataItem<std::string>> &out);
    virtual void requestData(const RequestParam &param, std::vector<std::pair<std::string, double>> &out);
    virtual void requestData(const RequestParam &param, std::vector<TStocklyDataItem<double>> &out);
    virtual void requestData(const RequestParam &param, std::vector<std::pair<std::string, int>> &out);
    virtual void requestData(const RequestParam &param, std::vector<TStocklyDataItem<int>> &out);

    // History answers: day-bar values by code, then intraday points.
    virtual void onHistoryData(const RequestParam &param,
                               const std::map<std::string, std::vector<std::string>> &values);
    virtual void onHistoryData(const RequestParam &param,
                               const std::vector<TStocklyDataItem<std::vector<std::string>>> &items);
    virtual void onHistoryData(const RequestParam &param,
                               const std::map<std::string, std::vector<double>> &values);
    virtual void onHistoryData(const RequestParam &param,
                               const std::vector<TStocklyDataItem<std::vector<double>>> &items);
    virtual void onHistoryData(const RequestParam &param,
                               const std::map<std::string, std::vector<int>> &values);
    virtual void onHistoryData(const RequestParam &param,
                               const std::vector<TStocklyDataItem<std::vector<int>>> &items);
    virtual void onHistoryData(const RequestParam &param, const std::map<std::string, std::string> &values);
    virtual void onHistoryData(const RequestParam &param,
                               const std::vector<TStocklyDataItem<std::string>> &items);
    virtual void onHistoryData(const RequestParam &param, const std::map<std::string, double> &values);
    virtual void onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<double>> &items);
    virtual void onHistoryData(const RequestParam &param, const std::map<std::string, int> &values);
    virtual void onHistoryData(const RequestParam &param, const std::vector<TStocklyDataItem<int>> &items);

    // One real-time point of an intraday series.
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<std::vector<std::string>> &item);
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<std::vector<double>> &item);
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<std::vector<int>> &item);
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<std::string> &item);
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<double> &item);
    virtual void onRealTimeData(const std::string &market, const std::string &code, int metaId, int fieldId,
                                const TStocklyDataItem<int> &item);

    // The values of a day at a key-frame time.
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, std::vector<std::string>> &values);
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, std::vector<double>> &values);
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, std::vector<int>> &values);
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, std::string> &values);
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, double> &values);
    virtual void onKeyFrameData(const std::string &market, int metaId, int fieldId, int time,
                                const std::map<std::string, int> &values);

    // Real-time increases of the current day's values: pairs, then a map.
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, std::vector<std::string>>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, std::vector<std::string>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, std::vector<double>>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, std::vector<double>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, std::vector<int>>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, std::vector<int>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, std::string>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, std::string> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, double>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, double> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::vector<std::pair<std::string, int>> &values);
    virtual void onIncreaseData(const std::string &market, int metaId, int fieldId,
                                const std::map<std::string, int> &values);

    // The requests still to send to the server to complete an answer.
    virtual std::vector<RequestParam> genRequestParam(const RequestParam &param) = 0;
    virtual void clearRTData(int day, const std::string &market) = 0;
    // SHA-1 (20 raw bytes) of the answer's column bytes; empty for none.
    virtual std::string getChecksum(const RequestParam &param) = 0;
    virtual void onChecksum(const RequestParam &param, const std::string &checksum) = 0;
    // Writes what changed to the store. False when the store refused a write
    // or the commit (it logs why and keeps the reason); the entries then stay
    // unsaved for the next pass. A closed store takes nothing: true.
    virtual bool saveToDisk() = 0;
    // The store the entries belong to is left behind (another account's
    // comes): the entries whose changes it has not taken are forgotten, for
    // no other store may get them (the server sends them again when asked);
    // the others stay, saved in that store, and nothing the next store goes
    // through (made anew after damage) makes them unsaved in it.
    virtual void leaveStore() { }
    virtual void clearDiskDB() = 0;
    virtual void clearKeyFrameData();

    KxDataHelper *getHelper() const { return helper; }
    KxDisk *getDisk() const { return disk; }
    void setHelper(KxDataHelper *value) { helper = value; }
    void setDisk(KxDisk *value) { disk = value; }

protected:
    KxDataHelper *helper;
    KxDisk *disk;
};

} // namespace data
} // namespace client2
