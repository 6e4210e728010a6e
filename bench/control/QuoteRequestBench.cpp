// Quote answers and pushes through the commander, each beside a reference
// measured in the same run.
//
// BM_DayBarAnswerToHistory: a day-bar answer of 5,000 codes, from the peer's
// write to sigHistory in the commander's thread (loopback, frame, decode,
// store), beside decoding the same body directly with the control module's
// decoder; "ratio" = answer_ms / decode_ms.
//
// BM_RealTimeLatency: intraday packages pushed at 1,000 per second, p50 and
// p99 one way, from the moment the peer's thread hands the frame to its
// socket to sigRealTime in the commander's thread, beside p50 and p99 one way
// of one byte over a bare loopback socket pair written at the same spacing
// and read by a thread blocked in read(); "ratio_p50" and "ratio" (p99)
// divide the first by the second, "goal" holds the p99 ratio to 3.
// "chain_p50_us", "chain_p99_us" and "chain_ratio" give the same for bytes
// carried through the two queued hand-overs a push takes and nothing else:
// the floor of the push path on the machine at hand.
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

#include <QSocketNotifier>
#include <QThread>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "control/quotecommander/CommanderHarness.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "peers/PeerCodec.h"
#include "peers/SyntheticMarket.h"
#include "support/GoalReport.h"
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

// A connected loopback TCP pair without Nagle's delay.
struct LoopbackPair
{
    LoopbackPair()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (client < 0 || ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return;
        server = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~LoopbackPair()
    {
        for (int fd : {client, server, listener}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    bool connected() const { return server >= 0; }

    int listener = -1;
    int client = -1;
    int server = -1;
};

// Writes count single bytes to the pair's client end, one every spacing,
// noting the time just before each write; returns how many were written.
int writePaced(const LoopbackPair &pair, int count, Clock::duration spacing,
               std::vector<Clock::time_point> &written)
{
    written.assign(std::size_t(count), Clock::time_point());
    int sent = 0;
    Clock::time_point next = Clock::now();
    for (; sent < count; ++sent) {
        std::this_thread::sleep_until(next);
        next += spacing;
        const char byte = char(sent);
        written[std::size_t(sent)] = Clock::now();
        if (::write(pair.client, &byte, 1) != 1)
            break;
    }
    return sent;
}

std::vector<double> microseconds(const std::vector<Clock::time_point> &written,
                                 const std::vector<Clock::time_point> &arrived, int count)
{
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i)
        latencies.push_back(
            std::chrono::duration<double, std::micro>(arrived[std::size_t(i)] - written[std::size_t(i)])
                .count());
    return latencies;
}

// One-way times of single bytes over a connected loopback TCP pair, in
// microseconds: this thread writes one every spacing, and a reader thread
// blocked in read() notes when each arrives.
std::vector<double> bareOneWay(int count, Clock::duration spacing)
{
    LoopbackPair pair;
    if (!pair.connected())
        return {};
    std::vector<Clock::time_point> written;
    std::vector<Clock::time_point> arrived {std::size_t(count)};
    int received = 0;
    std::thread reader([&] {
        char byte = 0;
        while (received < count && ::read(pair.server, &byte, 1) == 1)
            arrived[std::size_t(received++)] = Clock::now();
    });
    const int sent = writePaced(pair, count, spacing, written);
    if (sent < count)
        ::shutdown(pair.client, SHUT_RDWR);
    reader.join();
    return microseconds(written, arrived, std::min(sent, received));
}

// The same bytes carried the way a push travels, with nothing else done on
// the way: an event-loop thread woken by its socket notifier reads each byte
// and posts it to a second event-loop thread, which passes it once more
// through its own event queue before noting its arrival. These are the two
// queued hand-overs every push takes (network thread to the client's thread,
// client to commander), so their times bound what the push path can reach.
std::vector<double> queuedChainOneWay(int count, Clock::duration spacing)
{
    LoopbackPair pair;
    if (!pair.connected())
        return {};
    QThread network;
    QThread commander;
    QObject networkSide;
    QObject commanderSide;
    networkSide.moveToThread(&network);
    commanderSide.moveToThread(&commander);
    network.start();
    commander.start();

    std::vector<Clock::time_point> written;
    std::vector<Clock::time_point> arrived {std::size_t(count)};
    std::atomic<int> received {0};
    std::unique_ptr<QSocketNotifier> notifier;
    const int server = pair.server;
    QMetaObject::invokeMethod(
        &networkSide,
        [&] {
            notifier.reset(new QSocketNotifier(server, QSocketNotifier::Read));
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
                char bytes[64];
                const ssize_t read = ::read(server, bytes, sizeof bytes);
                for (ssize_t i = 0; i < read; ++i) {
                    QMetaObject::invokeMethod(
                        &commanderSide,
                        [&] {
                            QMetaObject::invokeMethod(
                                &commanderSide,
                                [&] {
                                    const int index = received.load();
                                    if (index < count) {
                                        arrived[std::size_t(index)] = Clock::now();
                                        received.store(index + 1);
                                    }
                                },
                                Qt::QueuedConnection);
                        },
                        Qt::QueuedConnection);
                }
            });
        },
        Qt::BlockingQueuedConnection);

    const int sent = writePaced(pair, count, spacing, written);
    kxtest::waitUntil([&] { return received.load() >= sent; }, 10000);
    QMetaObject::invokeMethod(
        &networkSide, [&] { notifier.reset(); }, Qt::BlockingQueuedConnection);
    network.quit();
    commander.quit();
    network.wait();
    commander.wait();
    return microseconds(written, arrived, std::min(sent, received.load()));
}

void BM_RealTimeLatency(benchmark::State &state)
{
    constexpr int kPackages = 1000;
    const auto kSpacing = std::chrono::microseconds(1000);
    Session session(50);
    if (!session.ready) {
        state.SkipWithError("the login did not reach WORKING");
        return;
    }
    QuoteCommander *commander = session.harness->commander();
    const qint32 today = session.peer->currentDay();
    // A subscription is routed once the market's day is known.
    client2::data::KxDataHelper *helper = client2::control::dataInstance()->getHelper();
    if (!kxtest::waitUntil([&] { return helper->getDate("SH") == today; })) {
        state.SkipWithError("the market's day did not arrive");
        return;
    }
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
    // The opening minute: a time the series has.
    tick.start = today + 9 * 3600 + 30 * 60;
    tick.end = tick.start;
    // One tick of the subscribed field, framed and enciphered once: the
    // peer's own work stays out of the timed path.
    const QByteArray frame = kxpeer::quoteFrame(
        0x4003, QuotePeer::realtimeStocklyPayload("SH", "600000", 1, {1}, session.peer->dataBody(tick)));

    // The harness's own record of every push is test bookkeeping, not the
    // path: it stops here, so the stamp below is the only work on arrival.
    QObject::disconnect(commander, &QuoteCommander::sigRealTime, &session.harness->events(), nullptr);
    QObject::disconnect(commander, &QuoteCommander::sigRealTimeMetaComplete, &session.harness->events(),
                        nullptr);

    std::mutex lock;
    std::vector<Clock::time_point> arrived;
    arrived.reserve(kPackages);
    const QMetaObject::Connection hook
        = QObject::connect(commander, &QuoteCommander::sigRealTime,
                           [&](QSharedPointer<client2::control::quote::KxRealTimeDataBase>) {
                               const Clock::time_point now = Clock::now();
                               std::lock_guard<std::mutex> guard(lock);
                               arrived.push_back(now);
                           });

    std::vector<double> latencies;
    std::vector<Clock::time_point> written;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            arrived.clear();
        }
        session.peer->quote().frames().sendPaced(frame, kPackages, kSpacing, written);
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
        if (written.size() != std::size_t(kPackages)) {
            state.SkipWithError("the peer had no connection");
            break;
        }
        for (int i = 0; i < kPackages; ++i)
            latencies.push_back(
                std::chrono::duration<double, std::micro>(arrived[std::size_t(i)] - written[std::size_t(i)])
                    .count());
    }
    QObject::disconnect(hook);

    const std::vector<double> bare = bareOneWay(kPackages * int(state.iterations()),
                                                std::chrono::duration_cast<Clock::duration>(kSpacing));
    const std::vector<double> chain = queuedChainOneWay(
        kPackages * int(state.iterations()), std::chrono::duration_cast<Clock::duration>(kSpacing));
    const double p50 = percentile(latencies, 0.5);
    const double p99 = percentile(latencies, 0.99);
    const double bareP50 = percentile(bare, 0.5);
    const double bareP99 = percentile(bare, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["bare_p50_us"] = bareP50;
    state.counters["bare_p99_us"] = bareP99;
    state.counters["ratio_p50"] = bareP50 > 0 ? p50 / bareP50 : 0;
    const double chainP50 = percentile(chain, 0.5);
    const double chainP99 = percentile(chain, 0.99);
    state.counters["chain_p50_us"] = chainP50;
    state.counters["chain_p99_us"] = chainP99;
    state.counters["chain_ratio"] = bareP99 > 0 ? chainP99 / bareP99 : 0;
    kxbench::reportGoal(state, bareP99 > 0 ? p99 / bareP99 : 0, kxbench::Goal::AtMost, 3);
}

BENCHMARK(BM_DayBarAnswerToHistory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTimeLatency)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
