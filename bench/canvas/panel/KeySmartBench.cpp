// The quick search per keystroke over the local market's stocks and over a
// generated table of 5,000 codes, against a plain substring scan of the same
// keys; the list fill of the rows found against the search that found them;
// building the entries, initials included, against decoding their names.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCodec>

#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/panel/KeySmartEntries.h"
#include "kxlib/GbkCodec.h"
#include "peers/SyntheticMarket.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"

namespace {

using canvas::popview::KeySmartEntries;
using canvas::popview::SearchEntry;

struct Stock
{
    // 1 for SH and 2 for SZ in both tables, passed on unchanged to addStock.
    int market;
    std::string code;
    std::string name; // GBK
};

std::vector<Stock> marketStocks()
{
    const kxpeer::SyntheticMarket market;
    std::vector<Stock> stocks;
    // The id stored with each stock and the exchange it is read from are paired here: 1 reads SH,
    // 2 reads SZ.
    for (int id : {1, 2}) {
        for (const auto &stock : market.stocks(id == 1 ? "SH" : "SZ"))
            stocks.push_back({id, stock.code, stock.name});
    }
    return stocks;
}

// Names of two to four GBK Han characters, polyphones among them; codes
// 600000 upward in SH, 000001 upward in SZ.
std::vector<Stock> generatedStocks()
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    std::vector<std::string> characters;
    // These lead and trail ranges span the Han rows that GBK takes over from GB2312. The script
    // test drops byte pairs there that decode to something other than a Han character, so names
    // are built from Han characters alone.
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            if (gbk->toUnicode(bytes, 2).at(0).script() == QChar::Script_Han)
                characters.emplace_back(bytes, 2);
        }
    }
    // These common characters already lie in the range scanned above, so adding them again puts
    // each in the pool twice and doubles its chance of being drawn.
    for (const char *polyphone : {"行", "长", "乐", "单", "重", "银", "安"})
        characters.push_back(utils::utf8ToGbk(polyphone));
    // A fixed seed yields the same names on every run with the same standard library, which keeps
    // figures comparable between runs.
    std::mt19937 random(5000);
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::uniform_int_distribution<int> length(2, 4);
    std::vector<Stock> stocks;
    for (int i = 0; i < 5000; ++i) {
        std::string name;
        // The length is drawn once, in the loop's initialiser, so a name gets 2, 3 or 4
        // characters, which is 4, 6 or 8 GBK bytes.
        for (int n = length(random); n > 0; --n)
            name += characters[pick(random)];
        const bool sh = i % 2 == 0;
        char code[8];
        // Even i goes to SH and odd i to SZ, each counting up by one: i = 0 gives 600000, i = 1
        // gives 000001, i = 4998 gives 602499 and i = 4999 gives 002500. Six digits and the
        // terminator take 7 of the 8 bytes.
        std::snprintf(code, sizeof code, "%06d", sh ? 600000 + i / 2 : 1 + i / 2);
        stocks.push_back({sh ? 1 : 2, code, name});
    }
    return stocks;
}

// Names go in as GBK bytes, so any work addStock does on them is part of what
// BM_BuildAgainstDecodingNames times.
KeySmartEntries build(const std::vector<Stock> &stocks)
{
    KeySmartEntries entries;
    for (const Stock &stock : stocks)
        entries.addStock(stock.market, stock.code, stock.name);
    return entries;
}

// The reference: the same keys in one flat vector, each with its entry.
struct FlatKeys
{
    // Parallel to owners: keys[i] belongs to entry number owners[i]. The keys of one entry stand
    // next to each other and the owner numbers never decrease, which plainScan relies on.
    std::vector<std::string> keys;
    std::vector<std::size_t> owners;
    std::size_t entryCount = 0;
};

FlatKeys flatten(const KeySmartEntries &entries)
{
    FlatKeys flat;
    for (const auto &kind : entries.entries()) {
        for (const SearchEntry &entry : kind.second) {
            for (const std::string &key : entry.keys) {
                flat.keys.push_back(key);
                flat.owners.push_back(flat.entryCount);
            }
            // Advances once per entry, after all its keys, so numbering runs on across kinds and
            // an entry without keys still uses up a number.
            ++flat.entryCount;
        }
    }
    return flat;
}

std::vector<std::size_t> plainScan(const FlatKeys &flat, const std::string &needle)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < flat.keys.size(); ++i) {
        // Reports an entry once however many of its keys match. If entry 3 has two matching keys,
        // the first appends 3 and the second sees 3 at the back and skips the substring search.
        // This works only because an entry's keys are adjacent.
        if ((found.empty() || found.back() != flat.owners[i])
            && flat.keys[i].find(needle) != std::string::npos)
            found.push_back(flat.owners[i]);
    }
    return found;
}

// Both tables are built on the first call, whichever is asked for, and then live until the program
// ends, so the returned reference stays valid. Callers fetch their table before timing starts.
const std::vector<Stock> &stocksOf(int table)
{
    static const std::vector<Stock> market = marketStocks();
    static const std::vector<Stock> generated = generatedStocks();
    return table == 0 ? market : generated;
}

// Each needle adds one keystroke to the one before, 6 to 60 to 600 and A to AY to AYH. The second
// benchmark argument is an index into this array.
const char *const kNeedles[] = {"6", "60", "600", "A", "AY", "AYH"};

void BM_SearchAgainstPlainScan(benchmark::State &state)
{
    const KeySmartEntries entries = build(stocksOf(int(state.range(0))));
    const FlatKeys flat = flatten(entries);
    const std::string needle = kNeedles[state.range(1)];
    // Searching every kind makes the search cover the same entries that flatten copied, without
    // which the row counts could not be compared.
    const std::vector<int> kinds = entries.kinds();
    std::size_t ours = 0;
    std::size_t reference = 0;
    kxbench::PairedTiming timing(state);
    timing.run([&] { ours = entries.find(kinds, needle).size(); },
               [&] { reference = plainScan(flat, needle).size(); });
    // Both lambdas leave their row count behind, so the timed work also serves as a check: a
    // differing count marks the run as failed.
    if (ours != reference)
        state.SkipWithError("the search and the plain scan found different rows");
    state.counters["rows"] = double(ours);
    // Inverting the rate ratio gives a ratio of times, so the goal lets the search take up to
    // twice as long as the plain scan.
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 2.0);
}

std::shared_ptr<canvas::grid::GridCtrl> makeList()
{
    auto list = std::make_shared<canvas::grid::GridCtrl>();
    canvas::gridItem::HeaderItem code;
    code.setTitle(QStringLiteral("code"), 0.375);
    code.setId(1);
    canvas::gridItem::HeaderItem name;
    name.setTitle(QStringLiteral("name"), 0.95);
    name.setId(2);
    list->addColumn(code);
    list->addColumn(name);
    // Comes after both addColumn calls, so that the rebuild sees the code and name columns
    // together.
    list->rebuildColumns();
    list->setRowHeight(32);
    list->setGeometry(QRect(0, 0, 300, 400));
    return list;
}

void BM_ListFillAgainstSearch(benchmark::State &state)
{
    const KeySmartEntries entries = build(stocksOf(int(state.range(0))));
    const std::string needle = kNeedles[state.range(1)];
    const std::vector<int> kinds = entries.kinds();
    // The search runs once here, outside the fill's timing. The result holds bare pointers, so
    // entries has to outlive it and stay unchanged.
    const std::vector<const SearchEntry *> found = entries.find(kinds, needle);
    const auto list = makeList();
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            // One list serves all passes, so each pass must empty it first; otherwise later passes
            // would work on rows left by earlier ones.
            list->clear();
            for (const SearchEntry *entry : found)
                list->setRow(entry->key, entry->row);
            list->setLayoutDirty(true);
            list->update();
            list->selectRowAt(0, true);
        },
        [&] { benchmark::DoNotOptimize(entries.find(kinds, needle).size()); });
    state.counters["rows"] = double(found.size());
    state.counters["fill_vs_search"] = 1 / timing.rateRatio();
}

void BM_BuildAgainstDecodingNames(benchmark::State &state)
{
    const std::vector<Stock> &stocks = stocksOf(1);
    kxbench::PairedTiming timing(state);
    // The temporary lives to the end of the full expression, so a pass pays for building the
    // entries and for destroying them.
    timing.run([&] { benchmark::DoNotOptimize(build(stocks).entries().size()); },
               [&] {
                   // Summing the decoded lengths gives the loop a result that the compiler has to
                   // compute.
                   int length = 0;
                   for (const Stock &stock : stocks)
                       length += utils::fromGbkString(stock.name).size();
                   benchmark::DoNotOptimize(length);
               });
    state.counters["build_vs_decode"] = 1 / timing.rateRatio();
}

void needleArgs(benchmark::internal::Benchmark *benchmark)
{
    for (int table = 0; table < 2; ++table) {
        // The count follows from the array, so a new needle is picked up by itself. Two tables
        // times six needles give 12 runs per benchmark, with the table read as range(0) and the
        // needle as range(1).
        for (int needle = 0; needle < int(sizeof kNeedles / sizeof kNeedles[0]); ++needle)
            benchmark->Args({table, needle});
    }
    benchmark->ArgNames({"table", "needle"});
}

} // namespace

BENCHMARK(BM_SearchAgainstPlainScan)->Apply(needleArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFillAgainstSearch)->Apply(needleArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAgainstDecodingNames)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to precede the QApplication, because Qt chooses its platform plugin while that object is
    // constructed.
    kxbench::preferOffscreen();
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
