// Quote answers and pushes through the commander, each beside a reference
// measured in the same run.
//
// BM_DayBarAnswerToHistory: a day-bar answer of 5,000 codes, from the peer's
// write to sigHistory in the commander's thread (loopback, frame, decode,
// store), beside decoding the same body directly with the control module's
// decoder; "ratio" = answer_ms / decode_ms.
//
// BM_RealTimeLatency: intraday packages pushed at 1,000 per second, p50 and
// p99 from the peer's write to sigRealTime, beside p50 and p99 of the round
// trip of one byte over a bare loopback socket pair; "ratio_p50" and
// "ratio_p99" divide the first by the second.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "control/KxControlModule.h"
#include "control/quotecommander/CommanderHarness.h"
#include "peers/MarketPeer.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"

namespace {

using Clock = std::chrono::steady_clock;
using client2::control::KxControlModule;
using client2::control::quote::QuoteCommander;
using kxpeer::MarketPeer;
using kxpeer::QuotePeer;
using kxpeer::SyntheticMarket;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[index];
}

// A logged-in commander against a market of stocksPerMarket stocks in SH and
// in SZ.
struct Session
{
    explicit Session(int stocksPerMarket)
    {
        kxtest::initControlModuleOnce();
        SyntheticMarket::Options options;
        options.stocksPerMarket = stocksPerMarket;
        peer.reset(
            new MarketPeer(std::make_shared<const SyntheticMarket>(options), kxtest::shippedDataDef()));
        if (!peer->start())
            return;
        harness.reset(new kxtest::CommanderHarness());
        harness->login(peer->port());
        ready = harness->events().waitFor("Startworking", 1, 60000);
    }
    ~Session()
    {
        harness.reset();
        peer.reset();
    }

    std::unique_ptr<MarketPeer> peer;
    std::unique_ptr<kxtest::CommanderHarness> harness;
    bool ready = false;
};

void BM_DayBarAnswerToHistory(benchmark::State &state)
{
    Session session(5000);
    if (!session.ready) {
        state.SkipWithError("the login did not reach WORKING");
        return;
    }
    QuoteCommander *commander = session.harness->commander();
    const qint32 day = session.peer->market().tradeDaysBefore("SH", session.peer->currentDay()).back();
    MarketPeer::QuoteRequest request;
    request.type = 0x3003;
    request.market = "SH";
    request.codes = {"XXXXXX"};
    request.meta = 10001;
    request.field = 4;
    request.start = day;
    const QByteArray body = session.peer->dataBody(request);
    const client2::data::RequestParam param(client2::data::DAILY_SECTORLIST, "SH", {"XXXXXX"}, 10001, 4, day);

    std::atomic<qint32> told {0};
    std::atomic<qint64> toldAt {0};
    const QMetaObject::Connection hook
        = QObject::connect(commander, &QuoteCommander::sigHistory, [&](std::set<qint32> seqs) {
              toldAt = Clock::now().time_since_epoch().count();
              told = *seqs.begin();
          });

    // The peer leaves the requests to the pushes below.
    session.peer->withhold(10001, 4);
    double answerSeconds = 0;
    for (auto _ : state) {
        const qint32 seq = commander->asyncRequestDailyBySector(param, false);
        kxtest::waitUntil([&] {
            const std::vector<MarketPeer::QuoteRequest> requests = session.peer->quoteRequests();
            return !requests.empty() && requests.back().seq == seq;
        });
        kxpeer::QuoteFrameOptions options;
        options.compress = true;
        const Clock::time_point start = Clock::now();
        session.peer->quote().push(0x4001, QuotePeer::historyPayload(seq, body), options);
        while (told.load() != seq)
            std::this_thread::yield();
        const double seconds
            = std::chrono::duration<double>(Clock::duration(toldAt.load()) - start.time_since_epoch())
                  .count();
        answerSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    QObject::disconnect(hook);

    const std::vector<quint8> bytes(body.begin(), body.end());
    const Clock::time_point decodeStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        int pos = 0;
        std::map<std::string, double> values;
        KxControlModule::decompressHistoryDailyDataAux(bytes, pos, 1, 2, values);
        benchmark::DoNotOptimize(values.size());
    }
    const double decodeSeconds = std::chrono::duration<double>(Clock::now() - decodeStart).count();
    const double iterations = double(state.iterations());
    state.counters["codes"] = double(session.peer->dailyCodes(request).size());
    state.counters["answer_ms"] = answerSeconds * 1000 / iterations;
    state.counters["decode_ms"] = decodeSeconds * 1000 / iterations;
    state.counters["ratio"] = decodeSeconds > 0 ? answerSeconds / decodeSeconds : 0;
}

// Round trips of one byte over a connected loopback TCP pair with an echo
// thread, in microseconds.
std::vector<double> bareRoundTrips(int count)
{
    std::vector<double> trips;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return trips;
    }
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (client < 0 || ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(listener);
        if (client >= 0)
            ::close(client);
        return trips;
    }
    const int server = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::thread echo([server] {
        char byte = 0;
        while (::read(server, &byte, 1) == 1) {
            if (::write(server, &byte, 1) != 1)
                break;
        }
    });
    for (int i = 0; i < count; ++i) {
        char byte = char(i);
        const Clock::time_point start = Clock::now();
        if (::write(client, &byte, 1) != 1 || ::read(client, &byte, 1) != 1)
            break;
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    ::close(client);
    ::close(server);
    ::close(listener);
    return trips;
}

void BM_RealTimeLatency(benchmark::State &state)
{
    constexpr int kPackages = 500;
    const auto kSpacing = std::chrono::microseconds(1000);
    Session session(50);
    if (!session.ready) {
        state.SkipWithError("the login did not reach WORKING");
        return;
    }
    QuoteCommander *commander = session.harness->commander();
    const qint32 today = session.peer->currentDay();
    const int seq = commander->asyncRequestStockly("SH", "600000", 1, 1, today, today + 86399, true);
    if (!kxtest::waitUntil([&] { return session.harness->events().historiesOf(seq) > 0; })) {
        state.SkipWithError("the subscription got no history");
        return;
    }
    MarketPeer::QuoteRequest tick;
    tick.type = 0x3001;
    tick.market = "SH";
    tick.codes = {"600000"};
    tick.meta = 1;
    tick.field = 1;
    tick.start = session.peer->tickTime(0);
    tick.end = tick.start;
    // One tick of the subscribed field.
    const QByteArray payload
        = QuotePeer::realtimeStocklyPayload("SH", "600000", 1, {1}, session.peer->dataBody(tick));

    std::mutex lock;
    std::vector<Clock::time_point> arrived;
    const QMetaObject::Connection hook
        = QObject::connect(commander, &QuoteCommander::sigRealTime,
                           [&](QSharedPointer<client2::control::quote::KxRealTimeDataBase>) {
                               std::lock_guard<std::mutex> guard(lock);
                               arrived.push_back(Clock::now());
                           });

    std::vector<double> latencies;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            arrived.clear();
        }
        std::vector<Clock::time_point> written;
        written.reserve(kPackages);
        Clock::time_point next = Clock::now();
        for (int i = 0; i < kPackages; ++i) {
            std::this_thread::sleep_until(next);
            next += kSpacing;
            written.push_back(Clock::now());
            session.peer->quote().push(0x4003, payload);
        }
        if (!kxtest::waitUntil(
                [&] {
                    std::lock_guard<std::mutex> guard(lock);
                    return arrived.size() >= std::size_t(kPackages);
                },
                10000)) {
            state.SkipWithError("pushes were lost");
            break;
        }
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < kPackages; ++i)
            latencies.push_back(std::chrono::duration<double, std::micro>(arrived[i] - written[i]).count());
    }
    QObject::disconnect(hook);

    const std::vector<double> trips = bareRoundTrips(kPackages * 2);
    const double p50 = percentile(latencies, 0.5);
    const double p99 = percentile(latencies, 0.99);
    const double bareP50 = percentile(trips, 0.5);
    const double bareP99 = percentile(trips, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["bare_p50_us"] = bareP50;
    state.counters["bare_p99_us"] = bareP99;
    state.counters["ratio_p50"] = bareP50 > 0 ? p50 / bareP50 : 0;
    state.counters["ratio_p99"] = bareP99 > 0 ? p99 / bareP99 : 0;
}

BENCHMARK(BM_DayBarAnswerToHistory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTimeLatency)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
