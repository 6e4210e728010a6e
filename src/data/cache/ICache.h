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
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, std::vector<std::string>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<std::string>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, std::vector<double>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<double>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, std::vector<int>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<std::vector<int>>> &) {}
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, std::string>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<std::string>> &) {}
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, double>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<double>> &) {}
    virtual void requestData(const RequestParam &, std::vector<std::pair<std::string, int>> &) {}
    virtual void requestData(const RequestParam &, std::vector<TStocklyDataItem<int>> &) {}

    // History answers: day-bar values by code, then intraday points.
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, std::vector<std::string>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::vector<std::string>>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, std::vector<double>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::vector<double>>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, std::vector<int>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::vector<int>>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, std::string> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<std::string>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, double> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<double>> &) {}
    virtual void onHistoryData(const RequestParam &, const std::map<std::string, int> &) {}
    virtual void onHistoryData(const RequestParam &, const std::vector<TStocklyDataItem<int>> &) {}

    // One real-time point of an intraday series (market, code, meta, field).
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<std::vector<std::string>> &)
    {
    }
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<std::vector<double>> &)
    {
    }
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<std::vector<int>> &)
    {
    }
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<std::string> &)
    {
    }
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<double> &)
    {
    }
    virtual void onRealTimeData(const std::string &, const std::string &, int, int,
                                const TStocklyDataItem<int> &)
    {
    }

    // Key-frame values of a day (market, meta, field, time).
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, std::vector<std::string>> &) {}
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, std::vector<double>> &) {}
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, std::vector<int>> &) {}
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, std::string> &) {}
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, double> &) {}
    virtual void onKeyFrameData(const std::string &, int, int, int, const std::map<std::string, int> &) {}

    // Real-time increases of day-bar values (market, meta, field).
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, std::vector<std::string>>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, std::vector<std::string>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, std::vector<double>>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, std::vector<double>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, std::vector<int>>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, std::vector<int>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, std::string>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, std::string> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, double>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, double> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::vector<std::pair<std::string, int>> &) {}
    virtual void onIncreaseData(const std::string &, int, int, const std::map<std::string, int> &) {}

    // The requests still to send to the server to complete an answer.
    virtual std::vector<RequestParam> genRequestParam(const RequestParam &param) = 0;
    virtual void clearRTData(int day, const std::string &market) = 0;
    // SHA-1 (20 raw bytes) of the answer's column bytes; empty for none.
    virtual std::string getChecksum(const RequestParam &param) = 0;
    virtual void onChecksum(const RequestParam &param, const std::string &checksum) = 0;
    virtual void saveToDisk() = 0;
    virtual void clearDiskDB() = 0;
    virtual void clearKeyFrameData() {}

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
