// Time from connect to sigStartworking against the loopback synthetic market,
// beside decoding the same reference bodies directly with the control
// module's decoders, in the same run. login_ms is the whole login (connect,
// login, market status, user configuration, four loading steps over
// loopback, the record and the hand-over to the store), stamped in the
// commander's thread as it enters WORKING; the peer's answers are prepared
// by an untimed first login. decode_ms is the decoding of every answer body
// alone; "ratio" = login_ms / decode_ms, held to 3 at most at 5,000 stocks.
// fixed_ms is the same login against a market of one stock per exchange,
// the cost of the exchanges themselves, and exchange_bound the ratio that
// those exchanges plus the decoding alone would reach.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>


#include "control/KxControlModule.h"
#include "control/quotecommander/CommanderHarness.h"
#include "peers/MarketPeer.h"
#include "peers/SyntheticMarket.h"
#include "support/GoalReport.h"
#include "support/SignalWaiter.h"

namespace {

using Clock = std::chrono::steady_clock;
using client2::control::KxControlModule;
using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using kxpeer::MarketPeer;
using kxpeer::SyntheticMarket;
using Bytes = std::vector<quint8>;

struct Body
{
    int meta;
    int field;
    Bytes bytes;
};

// Every answer body of one login, as the peer writes them.
std::vector<Body> loginBodies(const MarketPeer &peer)
{
    std::vector<Body> bodies;
    const qint32 day = peer.currentDay();
    auto add = [&](const std::string &market, int meta, int field) {
        const QByteArray bytes = peer.referenceBody(market, meta, field, day);
        bodies.push_back({meta, field, Bytes(bytes.begin(), bytes.end())});
    };
    for (const std::string market : {"SH", "SZ", "IF"})
        add(market, 20003, 1);
    for (const std::string &market : SyntheticMarket::marketCodes()) {
        for (int field : {1, 2})
            add(market, 20002, field);
        for (int field : {1, 2, 3})
            add(market, 10007, field);
        for (int field : {1, 2, 3, 6, 7})
            add(market, 20001, field);
    }
    return bodies;
}

void decodeAll(const std::vector<Body> &bodies)
{
    for (const Body &body : bodies) {
        int pos = 0;
        std::vector<std::string> codes;
        switch (body.meta) {
        case 20003: {
            std::vector<int> days;
            KxControlModule::decompressTradeList(body.bytes, pos, days);
            benchmark::DoNotOptimize(days.data());
            break;
        }
        case 20002: {
            std::vector<std::string> texts;
            KxControlModule::decompressStockList(body.bytes, pos, body.field, codes, texts);
            benchmark::DoNotOptimize(texts.data());
            break;
        }
        case 10007:
            if (body.field == 1) {
                std::vector<std::string> names;
                KxControlModule::decompressSectorList(body.bytes, pos, body.field, codes, names);
                benchmark::DoNotOptimize(names.data());
            } else {
                std::vector<std::vector<std::string>> lists;
                KxControlModule::decompressSectorList(body.bytes, pos, body.field, codes, lists);
                benchmark::DoNotOptimize(lists.data());
            }
            break;
        default: {
            std::vector<double> values;
            KxControlModule::decompressLastClose(body.bytes, pos, body.field, codes, values);
            benchmark::DoNotOptimize(values.data());
            break;
        }
        }
        benchmark::DoNotOptimize(codes.data());
    }
}

// The seconds from the start of a login to sigStartworking, stamped in the
// commander's thread as it enters WORKING; negative when WORKING is not
// reached.
double timedLogin(const MarketPeer &peer)
{
    kxtest::CommanderHarness harness;
    std::atomic<bool> working {false};
    Clock::time_point end;
    QObject::connect(
        harness.commander(), &QuoteCommander::sigStartworking, harness.commander(),
        [&](QSharedPointer<QuoteInitData>) {
            end = Clock::now();
            working = true;
        },
        Qt::DirectConnection);
    const Clock::time_point start = Clock::now();
    harness.login(peer.port());
    if (!kxtest::waitUntil([&] { return working.load(); }, 30000))
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

// A started peer of stocksPerMarket stocks in SH and SZ, its answers
// prepared by a first, untimed login, so that timed logins measure the
// client and not the peer.
std::unique_ptr<MarketPeer> preparedPeer(int stocksPerMarket)
{
    SyntheticMarket::Options options;
    options.stocksPerMarket = stocksPerMarket;
    auto peer = std::make_unique<MarketPeer>(std::make_shared<const SyntheticMarket>(options),
                                             kxtest::shippedDataDef());
    if (!peer->start() || timedLogin(*peer) < 0)
        return nullptr;
    return peer;
}

void BM_ConnectToWorking(benchmark::State &state)
{
    kxtest::initControlModuleOnce();
    const std::unique_ptr<MarketPeer> prepared = preparedPeer(int(state.range(0) / 2));
    if (!prepared) {
        state.SkipWithError("the login did not reach WORKING");
        return;
    }
    const MarketPeer &peer = *prepared;

    double loginSeconds = 0;
    for (auto _ : state) {
        const double seconds = timedLogin(peer);
        if (seconds < 0) {
            state.SkipWithError("the login did not reach WORKING");
            return;
        }
        loginSeconds += seconds;
        state.SetIterationTime(seconds);
    }

    // What the login's exchanges cost with next to no data: a market of one
    // stock per exchange, logged into as often.
    const std::unique_ptr<MarketPeer> tiny = preparedPeer(1);
    double fixedSeconds = 0;
    for (benchmark::IterationCount i = 0; tiny && i < state.iterations(); ++i)
        fixedSeconds += std::max(0.0, timedLogin(*tiny));

    const std::vector<Body> bodies = loginBodies(peer);
    const Clock::time_point decodeStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        decodeAll(bodies);
    const double decodeSeconds = std::chrono::duration<double>(Clock::now() - decodeStart).count();

    const double iterations = double(state.iterations());
    state.counters["stocks"] = double(peer.market().stockCount());
    state.counters["login_ms"] = loginSeconds * 1000 / iterations;
    state.counters["decode_ms"] = decodeSeconds * 1000 / iterations;
    state.counters["fixed_ms"] = fixedSeconds * 1000 / iterations;
    // The least "ratio" a login can reach that goes through the same
    // exchanges and only decodes the answers.
    state.counters["exchange_bound"] = decodeSeconds > 0 ? (fixedSeconds + decodeSeconds) / decodeSeconds : 0;
    kxbench::reportGoal(state, decodeSeconds > 0 ? loginSeconds / decodeSeconds : 0, kxbench::Goal::AtMost,
                        3);
}

BENCHMARK(BM_ConnectToWorking)->Arg(200)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
