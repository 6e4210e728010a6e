// A browse list showing "S_HS_A" over 5,000 shares sorted by price (names
// known, requests noted by a data manager without a network), against
// filling the same grid with the same cells and sorting it directly: the
// shares in hand, each name asked of the data manager as the list does.
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSharedPointer>

#include "canvas/browse/BrowseList.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/MutiCodeItem.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "control/quotecommander/QuoteInitData.h"
#include "kxlib/GbkCodec.h"
#include "manager/FakeQuoteDataMgr.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"

namespace {

using canvas::browse::BrowseList;
using canvas::grid::GridCtrl;

// Shares in each of the two markets, so a complete list has 2 * 2500 = 5000 rows.
constexpr int kStocksPerMarket = 2500;
const std::vector<int> kColumns = {0, 4, 5, 1, 2};
// An index into kColumns, not a column id: position 3 holds id 1. setSort and markColumnChanged
// take the position, while setCell below takes the id.
constexpr int kPricePosition = 3;

// Names by market and code, as the reference data gives them (GBK).
class NamedStocks : public kxtest::FakeQuoteDataMgr
{
public:
    bool getStockReferenceInfo(const std::string &market, const std::string &code,
                               StockReferenceInfo &info) override
    {
        // The key has no separator, as in "SH600000"; both market texts are two letters long, so
        // two shares cannot share a key.
        const auto found = names.find(market + code);
        // For an unknown share info stays as the caller passed it.
        if (found == names.end())
            return false;
        info.name = found->second;
        return true;
    }
    std::unordered_map<std::string, std::string> names;
};

struct Stock
{
    std::string market;
    std::string code;
};

struct Market
{
    NamedStocks quotes;
    std::vector<Stock> stocks; // in the list's order: by market, then code
};

Market &market()
{
    // Built on the first call only; later calls return the same object.
    static Market shared = [] {
        Market m;
        auto data = QSharedPointer<client2::control::quote::QuoteInitData>::create();
        const char *names[] = {"浦发银行", "华能国际", "中国石化", "招商银行", "贵州茅台", "万科企业"};
        for (const char *marketText : {"SH", "SZ"}) {
            const std::string listCode = std::string(marketText) == "SH" ? "S00764" : "S00930";
            auto &list = data->stocksBySector[listCode];
            for (int i = 0; i < kStocksPerMarket; ++i) {
                char code[8];
                // Gives 600000 to 602499 for SH and 000001 to 002500 for SZ. Six digits and the
                // terminator fit the buffer, and the zero padding makes text order equal number
                // order, which keeps stocks sorted as it is filled.
                std::snprintf(code, sizeof code, "%06d", (std::string(marketText) == "SH" ? 600000 : 1) + i);
                // The index makes names differ within a market although only six stems repeat: i =
                // 7 takes stem 1 and ends in 7.
                const std::string name = std::string(names[i % 6]) + std::to_string(i);
                m.quotes.names[marketText + std::string(code)] = utils::utf8ToGbk(name);
                list.emplace(marketText, code);
                m.stocks.push_back({marketText, code});
            }
        }
        m.quotes.setDays({kxtest::dayTag(2014, 6, 16)});
        canvas::manager::SectorManager::getInstance().setInitData(data);
        canvas::manager::DataManager::getInstance().setQuoteDataMgr(&m.quotes);
        return m;
    }();
    return shared;
}

// Both sides get the same columns, sort and geometry before timing starts, so only the filling and
// sorting is compared. The goal allows 1.5 times the direct fill: 6 ms against 4 ms just meets it.
void BM_SetSectorAgainstDirectFill(benchmark::State &state)
{
    Market &m = market();
    auto list = std::make_shared<BrowseList>();
    list->setColumns(kColumns, 132, 32, 28);
    list->setSort(kPricePosition, 1);
    list->setGeometry(QRect(0, 0, 1000, 700));
    list->activate();

    GridCtrl grid;
    for (const int id : kColumns) {
        canvas::gridItem::HeaderItem header;
        header.loadColumn(id);
        grid.addColumn(header);
    }
    grid.rebuildColumns();
    grid.setSort(kPricePosition, 1);
    grid.setGeometry(QRect(0, 0, 1000, 700));

    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            list->setSector("S_HS_A");
            benchmark::DoNotOptimize(list->rowCount());
        },
        [&] {
            // Drops the requests noted so far, so they do not pile up from round to round.
            m.quotes.dailyRequests.clear();
            grid.clear();
            canvas::manager::DataManager &data = canvas::manager::DataManager::getInstance();
            for (const Stock &stock : m.stocks) {
                const QString stockName = data.stockName(stock.market, stock.code);
                // The market number is part of the key, so equal codes in two markets would still
                // be separate rows.
                const canvas::grid::RowKey key(stock.market == "SH" ? 1 : 2, stock.code);
                const QString code = QString::fromStdString(stock.code);
                auto codeName = std::make_shared<canvas::gridItem::MutiCodeItem>();
                codeName->setTexts(code, stockName);
                grid.setCell(key, 4, codeName);
                auto name = std::make_shared<canvas::gridItem::CommonItem>();
                name->setData(stockName);
                grid.setCell(key, 5, name);
            }
            // The loop sets no cell in the sorted column, so the column is marked by hand;
            // sortIfNeeded could otherwise find no reason to sort.
            grid.markColumnChanged(kPricePosition);
            grid.sortIfNeeded();
            benchmark::DoNotOptimize(grid.rowCount());
        });
    // Checked on what the last round left behind: a side that dropped shares would look fast, so
    // the run is reported as an error instead.
    if (list->rowCount() != 2 * kStocksPerMarket || grid.rowCount() != 2 * kStocksPerMarket)
        state.SkipWithError("not every share got its row");
    timing.reportCalls(1);
    // Time of ours over the reference's.
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.5);
}

} // namespace

// Manual time, because one iteration covers both sides and its wall time would mix them.
BENCHMARK(BM_SetSectorAgainstDirectFill)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the Qt platform plugin.
    kxbench::preferOffscreen();
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
