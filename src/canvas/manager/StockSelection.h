#pragma once

#include <map>
#include <memory>
#include <string>

#include "canvas/manager/GetCode.h"

namespace canvas {
namespace manager {

class SectorManager;

// The current stock of each stock channel (the stock pages share 1000, the
// index pages 0 and 1). Setting a stock also sets the index of its market
// on the channel's linked channel and records the stock as recently
// browsed. Kept across runs in the user's page settings. GUI thread only.
class StockSelection
{
public:
    // Channel arguments of stock(): the current channel and its linked one.
    static constexpr int kCurrentChannel = -1;
    static constexpr int kCurrentLinkedChannel = -2;

    static StockSelection &getInstance();

    // Recently browsed stocks go to the given sector manager, else to the
    // process's.
    explicit StockSelection(SectorManager *sectors = nullptr);
    ~StockSelection();
    StockSelection(const StockSelection &) = delete;
    StockSelection &operator=(const StockSelection &) = delete;

    static int linkedChannel(int channel) { return -channel - 10000; }
    // "000001" for "SH", "399001" for "SZ", empty for any other market.
    static std::string indexCodeOfMarket(const std::string &market);

    // The channel's stock; a channel without one first gets its default.
    // Null for channels of 2000 and above that have none.
    std::shared_ptr<data::GetCode> stock(int channel);
    // True when the channel's stock changed.
    bool setStock(int channel, const std::string &market, const std::string &code);
    // Sets the stock only when the channel has none yet; true when it did.
    bool setStockIfUnset(int channel, const std::string &market, const std::string &code);
    // Price decimals of the current channel's stock; 2 when unknown.
    int currentPrecision() const;
    int currentChannel() const { return m_currentChannel; }
    void setCurrentChannel(int channel) { m_currentChannel = channel; }

    // "channel,market,code,0" per channel in ascending order, joined by "|".
    std::string serialize() const;
    // Sets every well-formed entry of such a text; others are skipped.
    void deserialize(const std::string &text);

private:
    SectorManager &sectors();

    SectorManager *m_sectors;
    std::map<int, std::shared_ptr<data::GetCode>> m_stocks;
    std::map<int, int> m_precisions;
    int m_currentChannel = 0;
};

} // namespace manager
} // namespace canvas
