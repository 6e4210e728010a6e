// BM_WarmDayBarRequest: a day-bar request of 5,000 codes and three fields
// that the store holds, through the day-bar data manager, its request tree
// and the bridge, to the rows a receiver gets (and cancelled again), beside
// reading the same (code, value) pairs of the three fields straight from
// KxData in the same run; "ratio" = ours per second / reference per second.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>


#include "control/ControlInstances.h"
#include "control/KxController.h"
#include "control/quotecommander/CommanderHarness.h"
#include "data/KxData.h"
#include "kxlib/TimeHelpers.h"
#include "support/BenchCompare.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"
#include "ui/manager/quote/RequestIdCounter.h"

namespace {

using client2::data::RequestParam;

constexpr int kCodes = 5000;
const int kFields[] = {1, 4, 6};

// Takes the finished rows and only keeps the optimizer from dropping them, so the receiver adds
// next to nothing to the measured time.
class NullReceiver : public ui::manager::IDailyReceiver
{
public:
    void onDailyData(int, int, const ui::manager::DailyRows &rows) override
    {
        benchmark::DoNotOptimize(rows.data());
    }
};

void BM_WarmDayBarRequest(benchmark::State &state)
{
    // Must come before dataInstance is used below; the store is a shared instance, not one this
    // benchmark owns.
    kxtest::initControlModuleOnce();
    client2::data::KxData &store = *client2::control::dataInstance();
    const int day = utils::dateTimeToSeconds(0, 20140613);
    std::vector<std::string> codes;
    // Codes run from 600000 to 604999. All have six digits, so the set built from them below sorts
    // in the same order as this vector.
    for (int i = 0; i < kCodes; ++i)
        codes.push_back(std::to_string(600000 + i));
    store.setInitData({{"SH", {day}}}, {{"SH", std::set<std::string>(codes.begin(), codes.end())}}, {});
    // A request parameter names a single field, so the store is filled once per field. Values
    // differ by code and field: code 600100 in field 4 gets 10 + 1 + 4 = 15.
    for (const int field : kFields) {
        std::map<std::string, double> values;
        for (int i = 0; i < kCodes; ++i)
            values[codes[i]] = 10.0 + i * 0.01 + field;
        store.onHistoryData(RequestParam(client2::data::DAILY_STOCKLIST, "SH", codes, 10001, field, day),
                            values);
    }

    // Each object below is given pointers to ones declared before it. Locals are destroyed in
    // reverse, so keep this order or a pointer would outlive its target.
    client2::control::KxController controller(log4cxx::Logger::getRootLogger());
    ui::manager::KxQuoterBridge bridge(&controller, std::string());
    ui::manager::RequestIdCounter ids;
    ui::manager::KxQuoterdailyDataMgrImp daily(&ids, &bridge);
    NullReceiver receiver;

    ui::manager::DailyRequestParam param;
    param.type = client2::data::DAILY_STOCKLIST;
    param.market = "SH";
    param.codes = codes;
    for (const int field : kFields)
        param.subRequests.push_back({10001, field, day, false});

    // A trial request ahead of the timing: it must come back complete with one row per code, or
    // the loop would time something other than a warm read. It is cancelled before the check, so
    // the early return leaves no request open.
    bool warm = false;
    int id = -1;
    const ui::manager::DailyRows check = daily.request(param, &receiver, &id, &warm);
    daily.cancelRequest(id);
    if (!warm || check.size() != codes.size()) {
        state.SkipWithError("the store does not hold the request");
        return;
    }

    // The unit is one code, not one code and field pair, so both rates count 5,000 per pass. The
    // ratio does not depend on that choice.
    kxbench::compare(
        state, double(kCodes),
        [&] {
            bool complete = false;
            int request = -1;
            const ui::manager::DailyRows rows = daily.request(param, &receiver, &request, &complete);
            // The rows come back from the request itself, so they are handed to the receiver here
            // by hand.
            receiver.onDailyData(request, ui::manager::DailyComplete, rows);
            // Cancelling is part of the measured cost and keeps requests from piling up from pass
            // to pass.
            daily.cancelRequest(request);
        },
        [&] {
            for (const int field : kFields) {
                std::vector<std::pair<std::string, double>> pairs;
                store.requestData(
                    RequestParam(client2::data::DAILY_STOCKLIST, "SH", codes, 10001, field, day), pairs);
                benchmark::DoNotOptimize(pairs.data());
            }
        });
    store.clearRTData(0, "XX");
}
// No manual time here: compare runs the reference after the benchmark loop, so the loop's own time
// already covers our side alone.
BENCHMARK(BM_WarmDayBarRequest)->Unit(benchmark::kMillisecond);

} // namespace
