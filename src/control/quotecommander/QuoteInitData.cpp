/*
 * Turns the market table into lookup maps for trade days, stocks and sectors. handleMarketInfo is
 * the full rebuild: it clears the maps, takes the table and runs the three handlers, each of which
 * reads marketTable and fills its own maps. The sector part does the most work, giving each stock
 * to its sector and to that sector's ancestors, in both directions. Run alone, the handlers add to
 * what is there, so entries gone from the table disappear only after clearDerived.
 */
#include "control/quotecommander/QuoteInitData.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "kxlib/KxLogger.h"

namespace client2 {
namespace control {
namespace quote {

// The children of this sector form level 0 of sectorLevels, and their children level 1.
const char *const QuoteInitData::kRootSector = "S00001";

namespace {

std::string marketKey(const QString &market)
{
    return market.toStdString();
}

} // namespace

// Two empty levels exist from the start, so indexes 0 and 1 are valid before a table arrives.
QuoteInitData::QuoteInitData()
    : sectorLevels(2)
{
}

// Copies share one marketTable through the shared pointer, so a day appended by
// handleTradeDateList shows in the table of both.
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
    // Leaves no levels at all; handleSectorInfo must run before index 0 or 1 is used again.
    sectorLevels.clear();
}

void QuoteInitData::handleMarketInfo(QSharedPointer<MarketTable> table)
{
    clearDerived();
    // A null table becomes an empty one, so the handlers run and leave the maps empty.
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
        // Relies on ascending days and writes into the shared table. Days 3, 4 with current day 5
        // become 3, 4, 5, and the previous day is 4. A second run finds 5 at the end and appends
        // nothing.
        if (entry.tradeDays.empty() || entry.tradeDays.back() < entry.tradeDay)
            entry.tradeDays.push_back(entry.tradeDay);
        tradeDaysByMarket[market] = entry.tradeDays;
        // A market with a single day gets no entry, so a lookup must allow for a missing key.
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
        // Drops codes left by an earlier run, which the inserts below would otherwise keep.
        codes.clear();
        for (const auto &stock : it.value().stocks)
            codes.emplace_hint(codes.end(), stock.first);
    }
}

void QuoteInitData::handleSectorInfo()
{
    // Done before the null check, so both levels exist even without a table.
    if (sectorLevels.size() < 2)
        sectorLevels.resize(2);
    if (!marketTable)
        return;
    for (auto it = marketTable->cbegin(); it != marketTable->cend(); ++it) {
        const std::string market = marketKey(it.key());
        const std::map<std::string, SectorInfo> &sectors = it.value().sectors;
        sectorsByMarket[market] = sectors;

        // Sectors are numbered by their place in the ordered map and stocks by
        // the order of their codes, so the climbs below work on numbers and
        // the sets are filled in key order, where each insert is an append.
        const std::size_t sectorCount = sectors.size();
        std::vector<const std::string *> sectorAt;
        sectorAt.reserve(sectorCount);
        std::unordered_map<std::string_view, int> sectorIndex;
        std::unordered_map<std::string_view, int> stockId;
        std::vector<const std::string *> stockById;
        for (const auto &sector : sectors) {
            sectorIndex.emplace(sector.first, int(sectorAt.size()));
            sectorAt.push_back(&sector.first);
            for (const std::string &stock : sector.second.stocks) {
                // A stock listed in several sectors gets its number once, at first sight. The
                // views and pointers refer to strings inside the table, which must not change
                // during this pass.
                if (stockId.emplace(stock, int(stockById.size())).second)
                    stockById.push_back(&stock);
            }
        }
        std::vector<int> stockAt(stockById.size());
        std::iota(stockAt.begin(), stockAt.end(), 0);
        // Stocks first seen as C, A, B have numbers 0, 1, 2; sorting gives stockAt 1, 2, 0, and
        // its inverse rankOf is 2, 0, 1.
        std::sort(stockAt.begin(), stockAt.end(),
                  [&](int a, int b) { return *stockById[a] < *stockById[b]; });
        std::vector<int> rankOf(stockById.size());
        for (std::size_t rank = 0; rank < stockAt.size(); ++rank)
            rankOf[std::size_t(stockAt[rank])] = int(rank);

        // A later parent of the same child overrides an earlier one.
        std::vector<int> parentOf(sectorCount, -1);
        int index = 0;
        for (const auto &sector : sectors) {
            sectorCodes.insert(sector.first);
            // When sectors share a name, the last one visited wins, across markets too.
            sectorCodeByName[sector.second.name] = sector.first;
            for (const std::string &child : sector.second.children) {
                const auto found = sectorIndex.find(child);
                // A child that is no sector of this market is skipped.
                if (found != sectorIndex.end())
                    parentOf[std::size_t(found->second)] = index;
            }
            ++index;
        }

        // A stock climbs from its sector to every ancestor. The climb is the
        // same for every stock of a sector, so it is walked once per sector.
        // Server data may form a cycle of parents; each walk stops at the
        // first sector it has already passed, and each cycle is reported once.
        std::vector<int> lastWalk(sectorCount, -1);
        std::vector<char> reported(sectorCount, 0);
        std::vector<int> climb;
        std::vector<std::vector<int>> membersOf(sectorCount);
        std::vector<std::vector<int>> holdersOf(stockById.size());
        index = 0;
        for (const auto &sector : sectors) {
            // Counted before the skip below, so the number stays in step with the map. It also
            // marks the walk in lastWalk, which therefore needs no reset between sectors.
            const int walk = index++;
            if (sector.second.stocks.empty())
                continue;
            climb.clear();
            // Starts with the sector itself and ends at parent -1. If 0 is the parent of 1 and 1
            // of 2, the climb from 2 is 2, 1, 0.
            for (int current = walk; current >= 0; current = parentOf[std::size_t(current)]) {
                if (lastWalk[std::size_t(current)] == walk) {
                    if (!reported[std::size_t(current)]) {
                        reported[std::size_t(current)] = 1;
                        kxlib::KxLogger::logStandardFile(
                            kxlib::LOG_WARN, "Sector parents form a cycle in market %s at %s", market.c_str(),
                            sectorAt[std::size_t(current)]->c_str());
                    }
                    break;
                }
                lastWalk[std::size_t(current)] = walk;
                climb.push_back(current);
            }
            for (const std::string &stock : sector.second.stocks) {
                const int rank = rankOf[std::size_t(stockId.find(stock)->second)];
                std::vector<int> &holders = holdersOf[std::size_t(rank)];
                holders.insert(holders.end(), climb.begin(), climb.end());
                for (int code : climb)
                    membersOf[std::size_t(code)].push_back(rank);
            }
        }

        // A stock held by two children of one parent reaches that parent twice, so duplicates are
        // removed before the sets are filled.
        const auto sortUnique = [](std::vector<int> &numbers) {
            std::sort(numbers.begin(), numbers.end());
            numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        };
        for (std::size_t code = 0; code < sectorCount; ++code) {
            if (membersOf[code].empty())
                continue;
            sortUnique(membersOf[code]);
            // Finds the existing set when another market has the same sector code, so their stocks
            // merge; the market in each entry keeps them apart.
            std::set<MarketStock> &stocks
                = stocksBySector.try_emplace(stocksBySector.end(), *sectorAt[code])->second;
            for (int rank : membersOf[code])
                stocks.emplace_hint(stocks.end(), market,
                                    *stockById[std::size_t(stockAt[std::size_t(rank)])]);
        }
        for (std::size_t rank = 0; rank < holdersOf.size(); ++rank) {
            if (holdersOf[rank].empty())
                continue;
            // Sector numbers follow code order, so sorting them yields the codes in order.
            sortUnique(holdersOf[rank]);
            const std::string &stock = *stockById[std::size_t(stockAt[rank])];
            std::set<std::string> &codes
                = sectorsByStock.try_emplace(sectorsByStock.end(), MarketStock(market, stock))->second;
            for (int code : holdersOf[rank])
                codes.emplace_hint(codes.end(), *sectorAt[std::size_t(code)]);
        }

        const auto root = sectors.find(kRootSector);
        if (root != sectors.end()) {
            // With children A and B, where A holds C and B is not in this market, level 0 gets A
            // and B, level 1 only C. Markets add to the same two levels.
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
