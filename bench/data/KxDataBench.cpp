// The quote store through its facade, each beside a plain reference in the
// same run:
// - a real-time point with 5,000 and 50,000 series held, beside a lookup in
//   a map of vectors and the same bucket rule;
// - a range request of 240 and 10,000 points, beside copying the vector;
//   "ratio" is our time over the copy's, held to 2 at most;
// - the checksum of a 5,000-code day-bar field, beside the series codec and
//   OpenSSL's SHA-1 on the same rows;
// - a save pass of 10,000 changed entries, beside a plain sqlite3 loop that
//   encodes the same records, makes their keys and inserts them in one
//   transaction (the entries change between passes, untimed); "ratio" is
//   the reference's time over ours, held to 0.7 at least.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <openssl/evp.h>

#include <QTemporaryDir>

#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "data/PlainSqliteStore.h"
#include "data/cache/TStocklyEntry.h"
#include "data/cache/TStocklyKey.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "support/BenchCompare.h"
#include "support/GoalReport.h"

namespace {

using namespace client2::data;
using Item = TStocklyDataItem<double>;

constexpr int kToday = 1325692800;
constexpr int kYesterday = kToday - 86400;
constexpr int kMinute = 20;
constexpr int kDayBar = 10001;
constexpr int kPrice = 1;
constexpr int kGranularity = 60;

const char kDefinitions[] = R"(<MarketData>
    <DataTypes><DataType id="2" category="double" unit="1" precision="2"/></DataTypes>
    <Structs>
        <Struct id="20" name="Minute" granularity="60"><Fields><Field type="2" id="1">Price</Field></Fields></Struct>
        <Struct id="10001" name="Day" granularity="0"><Fields><Field type="2" id="1">Close</Field></Fields></Struct>
    </Structs>
</MarketData>)";

std::string codeOf(int i)
{
    return std::to_string(600000 + i);
}

// A facade on a temporary store, today being kToday.
struct Store
{
    Store()
    {
        data.getHelper()->setClock([] { return std::int64_t(kToday + 36000); });
        data.init(dir.path().toStdString() + "/");
        auto parser = boost::make_shared<::data::fast::XmlTemplateParser>();
        parser->parse(kDefinitions);
        data.setParser(parser);
        data.setInitData({{"SH", {kYesterday, kToday}}}, {}, {});
    }

    QTemporaryDir dir;
    KxData data;
};

void BM_RealTimePoint(benchmark::State &state)
{
    const int keys = static_cast<int>(state.range(0));
    Store store;
    std::vector<std::string> codes;
    std::map<std::string, std::vector<Item>> plain;
    for (int i = 0; i < keys; ++i) {
        codes.push_back(codeOf(i));
        const std::vector<Item> opening {{kToday + 34200, 10.0}};
        store.data.onHistoryData(
            RequestParam("SH", codes.back(), kMinute, kPrice, kToday + 34200, kToday + 86399), opening);
        plain[codes.back()] = opening;
    }
    // Every key in turn, time moving on by a second each round.
    int oursNext = 0;
    int plainNext = 0;
    kxbench::compare(
        state, 1,
        [&] {
            const int key = oursNext % keys;
            const Item item(kToday + 34200 + oursNext / keys, 10.5);
            store.data.onRealTimeData("SH", codes[key], kMinute, kPrice, item);
            ++oursNext;
        },
        [&] {
            const int key = plainNext % keys;
            const Item item(kToday + 34200 + plainNext / keys, 10.5);
            std::vector<Item> &series = plain.find(codes[key])->second;
            if (series.back().time / kGranularity < item.time / kGranularity)
                series.push_back(item);
            else
                series.back() = item;
            ++plainNext;
            benchmark::DoNotOptimize(series.data());
        });
}
BENCHMARK(BM_RealTimePoint)->Arg(5000)->Arg(50000);

void BM_RangeRequest(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    Store store;
    const int first = kYesterday - points;
    std::vector<Item> series;
    series.reserve(points);
    for (int i = 0; i < points; ++i)
        series.emplace_back(first + i, 10.0 + i * 0.01);
    const RequestParam range("SH", "600000", kMinute, kPrice, first, first + points - 1);
    store.data.onHistoryData(range, series);

    std::vector<Item> answer;
    std::vector<Item> copy;
    const double rateRatio = kxbench::compare(
        state, points,
        [&] {
            store.data.requestData(range, answer);
            benchmark::DoNotOptimize(answer.data());
        },
        [&] {
            copy = series;
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["points"] = static_cast<double>(answer.size());
    if (answer != series)
        state.SkipWithError("the answer is not the series");
    kxbench::reportGoal(state, rateRatio > 0 ? 1 / rateRatio : 0, kxbench::Goal::AtMost, 2);
}
BENCHMARK(BM_RangeRequest)->Arg(240)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string opensslSha1(const std::vector<unsigned char> &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char *>(digest), length);
}

void BM_DailyChecksum(benchmark::State &state)
{
    const int codes = static_cast<int>(state.range(0));
    Store store;
    std::map<std::string, double> values;
    for (int i = 0; i < codes; ++i)
        values[codeOf(i)] = 10.0 + i * 0.01;
    const RequestParam wholeMarket(DAILY_SECTORLIST, "SH", {}, kDayBar, kPrice, kYesterday);
    store.data.onHistoryData(wholeMarket, values);

    std::vector<std::string> codeColumn;
    std::vector<double> valueColumn;
    for (const auto &value : values) {
        codeColumn.push_back(value.first);
        valueColumn.push_back(value.second);
    }
    const ::data::fast::SeriesCodec codec(0);
    std::string ours;
    std::string reference;
    kxbench::compare(
        state, codes, [&] { ours = store.data.getChecksum(wholeMarket); },
        [&] {
            std::vector<unsigned char> bytes;
            codec.writeStringVector(bytes, codeColumn);
            codec.encodeDoubleSeries(bytes, valueColumn, 1, 2);
            reference = opensslSha1(bytes);
        });
    if (ours != reference)
        state.SkipWithError("the checksums differ");
}
BENCHMARK(BM_DailyChecksum)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SaveChangedEntries(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    Store store;
    kxbench::PlainSqliteStore plain(store.dir.path().toStdString() + "/plain.dat");
    // Ten points per stock of the previous day; each pass adds one.
    std::vector<std::string> codes;
    std::vector<std::string> keys;
    std::vector<TStocklyEntry<double>> mirror(entries);
    for (int i = 0; i < entries; ++i) {
        codes.push_back(codeOf(i));
        keys.push_back(TStocklyKey("SH", codes.back(), kMinute, kPrice, kYesterday).toString());
        std::vector<Item> &items = mirror[i].segments[{kYesterday + 34200, kYesterday + 34200 + 540}];
        for (int p = 0; p < 10; ++p)
            items.emplace_back(kYesterday + 34200 + 60 * p, 10.0 + p);
        store.data.onHistoryData(
            RequestParam("SH", codes.back(), kMinute, kPrice, kYesterday + 34200, kYesterday + 34200 + 540),
            items);
    }
    std::vector<std::vector<std::uint8_t>> records(entries);
    // The reference makes each key text as a plain loop would.
    auto keyOf = [](const std::string &code, int date) {
        return "SH-" + code + "-" + std::to_string(kMinute) + "-" + std::to_string(kPrice) + "-"
            + std::to_string(date);
    };
    if (keyOf(codes[0], kYesterday) != keys[0])
        state.SkipWithError("the reference makes other keys");

    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double plainSeconds = 0;
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        const int time = kYesterday + 34200 + 540 + 60 * pass;
        for (int i = 0; i < entries; ++i) {
            const Item item(time, 20.0 + pass);
            // From the previous end, so the answer joins the segment.
            store.data.onHistoryData(RequestParam("SH", codes[i], kMinute, kPrice, time - 60, time),
                                     std::vector<Item> {item});
            // The facade's entry now spans to time; the mirror likewise.
            auto node = mirror[i].segments.extract(mirror[i].segments.begin());
            node.key().second = time;
            node.mapped().push_back(item);
            mirror[i].segments.insert(std::move(node));
        }
        const Clock::time_point start = Clock::now();
        store.data.saveToDisk();
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < entries; ++i) {
            keys[i] = keyOf(codes[i], kYesterday);
            records[i].clear();
            std::int32_t pos = 0;
            mirror[i].encode(records[i], pos);
        }
        plain.save(keys, records);
        const Clock::time_point end = Clock::now();
        const double ours = std::chrono::duration<double>(middle - start).count();
        oursSeconds += ours;
        plainSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(ours);
    }
    const double written = static_cast<double>(entries) * static_cast<double>(state.iterations());
    state.counters["ours_per_s"] = oursSeconds > 0 ? written / oursSeconds : 0;
    state.counters["ref_per_s"] = plainSeconds > 0 ? written / plainSeconds : 0;
    kxbench::reportGoal(state, oursSeconds > 0 ? plainSeconds / oursSeconds : 0, kxbench::Goal::AtLeast, 0.7);
}
BENCHMARK(BM_SaveChangedEntries)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
