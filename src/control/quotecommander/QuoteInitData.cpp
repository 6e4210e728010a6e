#include "control/quotecommander/QuoteInitData.h"

#include "kxlib/KxLogger.h"

namespace client2 {
namespace control {
namespace quote {

const char *const QuoteInitData::kRootSector = "S00001";

namespace {

std::string marketKey(const QString &market)
{
    return market.toStdString();
}

} // namespace

QuoteInitData::QuoteInitData()
    : sectorLevels(2)
{
}

QuoteInitData::QuoteInitData(const QuoteInitData &other) = default;
QuoteInitData &QuoteInitData::operator=(const QuoteInitData &other) = default;
QuoteInitData::~QuoteInitData() = default;

void QuoteInitData::clearDerived()
{
    currentDayByMarket.clear();
    previousDayByMarket.clear();
    tradeDaysByMarket.clear();
    stockCodesByMarket.clear();
    sectorCodes.clear();
    sectorsByStock.clear();
    stocksBySector.clear();
    stocksByMarket.clear();
    sectorsByMarket.clear();
    sectorCodeByName.clear();
    sectorLevels.clear();
}

void QuoteInitData::handleMarketInfo(QSharedPointer<MarketTable> table)
{
    clearDerived();
    marketTable = table ? table : QSharedPointer<MarketTable>::create();
    handleTradeDateList();
    handleStockInfo();
    handleSectorInfo();
}

void QuoteInitData::handleTradeDateList()
{
    if (!marketTable)
        return;
    for (auto it = marketTable->begin(); it != marketTable->end(); ++it) {
        const std::string market = marketKey(it.key());
        MarketInfo &entry = it.value();
        currentDayByMarket[market] = entry.tradeDay;
        if (entry.tradeDays.empty() || entry.tradeDays.back() < entry.tradeDay)
            entry.tradeDays.push_back(entry.tradeDay);
        tradeDaysByMarket[market] = entry.tradeDays;
        if (entry.tradeDays.size() >= 2)
            previousDayByMarket[market] = entry.tradeDays[entry.tradeDays.size() - 2];
    }
}

void QuoteInitData::handleStockInfo()
{
    if (!marketTable)
        return;
    for (auto it = marketTable->cbegin(); it != marketTable->cend(); ++it) {
        const std::string market = marketKey(it.key());
        stocksByMarket[market] = it.value().stocks;
        std::set<std::string> &codes = stockCodesByMarket[market];
        codes.clear();
        for (const auto &stock : it.value().stocks)
            codes.insert(stock.first);
    }
}

void QuoteInitData::handleSectorInfo()
{
    if (sectorLevels.size() < 2)
        sectorLevels.resize(2);
    if (!marketTable)
        return;
    for (auto it = marketTable->cbegin(); it != marketTable->cend(); ++it) {
        const std::string market = marketKey(it.key());
        const std::map<std::string, SectorInfo> &sectors = it.value().sectors;
        sectorsByMarket[market] = sectors;

        std::map<std::string, std::string> parentOf;
        for (const auto &sector : sectors) {
            sectorCodes.insert(sector.first);
            sectorCodeByName[sector.second.name] = sector.first;
            for (const std::string &child : sector.second.children)
                parentOf[child] = sector.first;
        }

        // Server data may form a cycle of parents; each walk stops at the
        // first sector it has already passed, and each cycle is reported once.
        std::set<std::string> reported;
        for (const auto &sector : sectors) {
            for (const std::string &stock : sector.second.stocks) {
                const MarketStock key(market, stock);
                std::set<std::string> visited;
                std::string current = sector.first;
                while (true) {
                    if (!visited.insert(current).second) {
                        if (reported.insert(current).second) {
                            kxlib::KxLogger::logStandardFile(kxlib::LOG_WARN,
                                                             "Sector parents form a cycle in market %s at %s",
                                                             market.c_str(), current.c_str());
                        }
                        break;
                    }
                    stocksBySector[current].insert(key);
                    sectorsByStock[key].insert(current);
                    const auto parent = parentOf.find(current);
                    if (parent == parentOf.end())
                        break;
                    current = parent->second;
                }
            }
        }

        const auto root = sectors.find(kRootSector);
        if (root != sectors.end()) {
            for (const std::string &child : root->second.children) {
                sectorLevels[0].insert(child);
                const auto childSector = sectors.find(child);
                if (childSector != sectors.end())
                    sectorLevels[1].insert(childSector->second.children.begin(),
                                           childSector->second.children.end());
            }
        }
    }
}

} // namespace quote
} // namespace control
} // namespace client2
