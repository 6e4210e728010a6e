#include "control/quotecommander/QuoteInitData.h"

#include <string_view>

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

        // A stock climbs from its sector to every ancestor. The climb is the
        // same for every stock of a sector, so it is walked once per sector.
        // Server data may form a cycle of parents; each walk stops at the
        // first sector it has already passed, and each cycle is reported once.
        std::set<std::string> reported;
        std::vector<const std::string *> climb;
        std::set<std::string_view> visited;
        std::vector<std::set<MarketStock> *> climbedStocks;
        for (const auto &sector : sectors) {
            if (sector.second.stocks.empty())
                continue;
            climb.clear();
            visited.clear();
            const std::string *current = &sector.first;
            while (true) {
                if (!visited.insert(*current).second) {
                    if (reported.insert(*current).second) {
                        kxlib::KxLogger::logStandardFile(kxlib::LOG_WARN,
                                                         "Sector parents form a cycle in market %s at %s",
                                                         market.c_str(), current->c_str());
                    }
                    break;
                }
                climb.push_back(current);
                const auto parent = parentOf.find(*current);
                if (parent == parentOf.end())
                    break;
                current = &parent->second;
            }
            climbedStocks.clear();
            for (const std::string *code : climb)
                climbedStocks.push_back(&stocksBySector[*code]);
            for (const std::string &stock : sector.second.stocks) {
                const MarketStock key(market, stock);
                std::set<std::string> &holders = sectorsByStock[key];
                for (std::size_t i = 0; i < climb.size(); ++i) {
                    // Codes mostly come in order: the hint makes each insert cheap then.
                    climbedStocks[i]->emplace_hint(climbedStocks[i]->end(), key);
                    holders.emplace_hint(holders.end(), *climb[i]);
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
