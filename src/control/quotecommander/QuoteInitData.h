#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include "control/quotecommander/MarketInfo.h"
#include "control/quotecommander/SectorInfo.h"
#include "control/quotecommander/StockReferenceInfo.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace quote {

using MarketTable = QHash<QString, MarketInfo>;
// (market, stock code), ordered by market first.
using MarketStock = std::pair<std::string, std::string>;

// The finished reference set the commander hands to the GUI on entering its
// working state, with the look-up tables derived from the market table.
// Built once and not changed after it has been sent.
class KXCONTROL_EXPORT QuoteInitData
{
public:
    static const char *const kRootSector;

    QuoteInitData();
    // Copies every table; the market table itself is shared.
    QuoteInitData(const QuoteInitData &other);
    QuoteInitData &operator=(const QuoteInitData &other);
    ~QuoteInitData();

    // Empties the derived tables, keeps the table and derives them all. This
    // also completes each market's trade days in the shared table.
    void handleMarketInfo(QSharedPointer<MarketTable> table);
    void handleTradeDateList();
    void handleStockInfo();
    void handleSectorInfo();

    QSharedPointer<MarketTable> marketTable;
    std::map<std::string, int32_t> currentDayByMarket;
    // Only markets with at least two trade days.
    std::map<std::string, int32_t> previousDayByMarket;
    // Each ending with the market's current trade day.
    std::map<std::string, std::vector<int>> tradeDaysByMarket;
    std::map<std::string, std::set<std::string>> stockCodesByMarket;
    std::set<std::string> sectorCodes;
    // Every sector holding the stock directly or through a sector below it.
    std::map<MarketStock, std::set<std::string>> sectorsByStock;
    // Every stock of the sector or of any sector below it.
    std::map<std::string, std::set<MarketStock>> stocksBySector;
    std::map<std::string, std::map<std::string, StockReferenceInfo>> stocksByMarket;
    std::map<std::string, std::map<std::string, SectorInfo>> sectorsByMarket;
    std::map<std::string, std::string> sectorCodeByName;
    // [0]: sectors directly below the root sector; [1]: those below them.
    std::vector<std::set<std::string>> sectorLevels;

private:
    void clearDerived();
};

} // namespace quote
} // namespace control
} // namespace client2
