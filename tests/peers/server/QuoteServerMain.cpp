// kx-quote-server: the loopback synthetic market as a program, so the client
// can be tried on a machine without a quote server. It listens on 127.0.0.1
// only, serves any number of clients at once and speaks the protocol as far
// as the client needs it.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include "kxlib/TimeHelpers.h"
#include "peers/MarketClock.h"
#include "peers/MarketPeer.h"
#include "peers/SyntheticMarket.h"
#include "peers/server/DataDirectory.h"

namespace {

// The handler writes this and the 200 ms timer in main reads it. Calling quit from the handler
// itself would not do, since Qt calls are not async-signal-safe.
std::atomic<bool> g_stop {false};

// Only sets a flag; the event loop looks at it.
void stopOnSignal(int)
{
    g_stop = true;
}

// Gives back the exit code, so that main can print and leave with one "return fail(...)".
int fail(const QString &text)
{
    std::fprintf(stderr, "kx-quote-server: %s\n", qPrintable(text));
    return 2;
}

// Formats with the fixed zone offset, so the machine's own zone cannot shift the date. Midnight at
// UTC+8, for example, is 16:00 UTC of the day before, and would carry the wrong date if printed in
// UTC.
QString dateText(qint32 dayStart)
{
    return QDateTime::fromSecsSinceEpoch(dayStart, Qt::OffsetFromUTC, utils::kZoneOffsetSeconds)
        .toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Everything that can fail runs first: options, data definitions, account table, then the
// listening port. Only after that do the summing threads and the event loop start, so no early
// return leaves a thread running. The exit code is 2 for unusable options or files, 1 when the
// port cannot be opened, otherwise that of the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kx-quote-server");

    QCommandLineParser options;
    options.setApplicationDescription(
        "Synthetic quote server on 127.0.0.1 for trying the Kovex client. The market trades today at UTC+8 "
        "(the Friday before on a weekend).");
    options.addHelpOption();
    options.addPositionalArgument(
        "datadir",
        "Data directory holding config/DataDef.xml (default: the runtime next to the "
        "program, else the source tree's).",
        "[datadir]");
    const QCommandLineOption portOption("port", "Loopback port to listen on (default 9610, 0 any free one).",
                                        "port", "9610");
    const QCommandLineOption seedOption("seed", "Seed of the synthetic market (default 7).", "seed", "7");
    const QCommandLineOption stocksOption(
        "stocks", "Stocks in the market, half in SH and half in SZ (default 300).", "count", "300");
    const QCommandLineOption pushOption(
        "push-ms", "Interval of real-time pushes in ms (default 1000, 0 off).", "ms", "1000");
    const QCommandLineOption defOption("datadef", "Data-definition file (default the data directory's).",
                                       "file");
    const QCommandLineOption clockOption(
        "clock",
        "stepped: the session starts at 09:30 and moves a step per push (default); wall: it follows the wall "
        "clock at UTC+8 inside 09:30-11:30 and 13:00-15:00, nothing traded before 09:30.",
        "mode", "stepped");
    const QCommandLineOption stepOption(
        "step-seconds",
        QStringLiteral("Market seconds per push of the stepped clock (default %1).")
            .arg(kxpeer::MarketClock::kDefaultStepSeconds),
        "seconds", QString::number(kxpeer::MarketClock::kDefaultStepSeconds));
    options.addOption(portOption);
    options.addOption(seedOption);
    options.addOption(stocksOption);
    options.addOption(pushOption);
    options.addOption(defOption);
    options.addOption(clockOption);
    options.addOption(stepOption);
    const QCommandLineOption accountsOption(
        "accounts", "Account table: lines \"account password [blocked]\"; without it every login passes.",
        "file");
    options.addOption(accountsOption);
    const QCommandLineOption controlOption(
        "control",
        "Take commands on standard input, one a line: \"subscriptions\" prints the open subscriptions, "
        "\"requests\" counts the requests heard, \"asked N\" prints them from the Nth on with their "
        "days and numbers, \"accounts\" the account each session logged in with, \"push\" pushes one round (for "
        "tests).");
    options.addOption(controlOption);
    const QCommandLineOption delayOption(
        "delay-ms",
        "Milliseconds every frame the server sends waits before it leaves, as over a network with that "
        "delay (default 0).",
        "milliseconds", "0");
    options.addOption(delayOption);
    // Must follow the last addOption: it ends the program itself on --help or on an option it does
    // not know.
    options.process(app);

    // A failed conversion yields 0, which is a valid port, seed, push interval and delay, so only
    // these flags tell "abc" from "0".
    bool portOk = false;
    bool seedOk = false;
    bool pushOk = false;
    bool stepOk = false;
    bool stocksOk = false;
    bool delayOk = false;
    const uint port = options.value(portOption).toUInt(&portOk);
    const uint seed = options.value(seedOption).toUInt(&seedOk);
    const int pushMs = options.value(pushOption).toInt(&pushOk);
    const int step = options.value(stepOption).toInt(&stepOk);
    const int stocks = options.value(stocksOption).toInt(&stocksOk);
    const int delayMs = options.value(delayOption).toInt(&delayOk);
    // The port's upper limit matters because it is narrowed to 16 bits later: 70000 would silently
    // become 4464.
    if (!portOk || port > 65535 || !seedOk || !pushOk || pushMs < 0)
        return fail("--port, --seed and --push-ms take non-negative numbers");
    if (!stepOk || step <= 0)
        return fail("--step-seconds takes a positive number");
    if (!stocksOk || stocks < 2 || stocks > 100000)
        return fail("--stocks takes a number from 2 to 100000");
    if (!delayOk || delayMs < 0 || delayMs > 60000)
        return fail("--delay-ms takes a number from 0 to 60000");
    const QString clockName = options.value(clockOption);
    if (clockName != "stepped" && clockName != "wall")
        return fail("--clock is stepped or wall");
    const kxpeer::MarketClock::Mode mode
        = clockName == "wall" ? kxpeer::MarketClock::Mode::Wall : kxpeer::MarketClock::Mode::Stepped;
    if (options.positionalArguments().size() > 1)
        return fail("one data directory at most");

    QString defPath = options.value(defOption);
    // A file given with --datadef skips the directory search, even when a data directory was named
    // as well.
    if (defPath.isEmpty()) {
        QString problem;
        const QString dataDir
            = kxpeer::findDataDirectory(options.positionalArguments().value(0),
                                        QCoreApplication::applicationDirPath(), KX_RUNTIME_DIR, problem);
        if (dataDir.isEmpty())
            return fail(problem);
        defPath = QDir(dataDir).filePath("config/DataDef.xml");
    }
    QFile defFile(defPath);
    if (!defFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(defFile.fileName()));
    // The check and the peer get the same bytes, so what was checked is what is served, even if
    // the file changes on disk meanwhile.
    const std::string dataDef = defFile.readAll().toStdString();
    // Checked before listening: a client must never be the first to find out.
    std::string problem;
    if (!kxpeer::MarketPeer::checkDataDef(dataDef, problem))
        return fail(QStringLiteral("cannot use the data definitions in %1: %2")
                        .arg(defFile.fileName(), QString::fromStdString(problem)));

    // Taken once and used for the market's current date, the printed trade day and the first day
    // to sum, so the three agree even if midnight passes while the market is built.
    const qint32 tradeDay = kxpeer::MarketClock::tradeDayAt(utils::clockSeconds(false));
    kxpeer::SyntheticMarket::Options marketOptions;
    marketOptions.seed = seed;
    marketOptions.currentDate = utils::secondsToDate(tradeDay);
    // About three years of trade days before the current one.
    marketOptions.tradeDayCount = 780;
    // Rounds up, so an odd count gains one stock: 301 gives 151 in each market, 302 in all.
    marketOptions.stocksPerMarket = (stocks + 1) / 2;
    QElapsedTimer building;
    building.start();
    const auto market = std::make_shared<const kxpeer::SyntheticMarket>(marketOptions);
    const qint64 buildMs = building.elapsed();
    kxpeer::MarketPeer peer(market, dataDef);
    // The clock and the account table are set before the peer listens, so no client can connect
    // under other settings.
    peer.setClock(mode, step);
    if (options.isSet(accountsOption)) {
        kxpeer::AccountTable accounts;
        if (!accounts.load(options.value(accountsOption))) {
            std::fprintf(stderr, "kx-quote-server: cannot read the account table %s\n",
                         qPrintable(options.value(accountsOption)));
            return 2;
        }
        peer.quote().setAccountTable(accounts);
    }
    if (!peer.start(quint16(port))) {
        std::fprintf(stderr, "kx-quote-server: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    peer.setPushInterval(pushMs);
    peer.quote().frames().setSendDelay(delayMs);
    const QString clockText = mode == kxpeer::MarketClock::Mode::Wall
        ? QStringLiteral("wall clock")
        : QStringLiteral("clock from 09:30, %1 s per push").arg(step);
    // The port is asked from the peer because --port 0 leaves the choice to the system. Tests look
    // for "trade day" and the date in this line, so keep that wording.
    std::printf(
        "kx-quote-server: listening on 127.0.0.1:%u (seed %u, %zu securities, trade day %s, %s, pushes "
        "every %d ms; market made in %lld ms)\n",
        unsigned(peer.port()), seed, market->stockCount(), qPrintable(dateText(tradeDay)),
        qPrintable(clockText), pushMs, static_cast<long long>(buildMs));
    // Standard output is fully buffered on a pipe; without the flush a program waiting for this
    // line would not see it.
    std::fflush(stdout);

    // Index and sector day bars sum every member's minutes: summed once in
    // the background, newest day first, on a few threads, so a chart's first
    // request does not wait for them.
    std::atomic<bool> stopSumming {false};
    const std::vector<qint32> &days = *market->pathDays();
    // Index of the last day not after the trade day; the days must be in ascending order. With
    // days 10, 20, 30 and trade day 20, upper_bound points at index 2 and the result is 1. If no
    // day qualifies it is -1 and the threads find nothing to do.
    std::atomic<int> nextDay {int(std::upper_bound(days.begin(), days.end(), tradeDay) - days.begin()) - 1};
    // Half the hardware threads, from one to four: 6 gives 3, 16 gives 4, and an unknown count,
    // reported as 0, gives 1. Afterwards it counts the threads still at work.
    std::atomic<int> summers {int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u))};
    QElapsedTimer summed;
    summed.start();
    std::vector<std::thread> summing;
    // The count is read once into i, because a thread that has already finished lowers summers
    // while others are still being started.
    for (int i = summers; i > 0; --i) {
        summing.emplace_back([&] {
            // The atomic decrement hands each day to one thread only; once the days run out, each
            // thread draws a negative index and ends. The stop flag is looked at between days, so
            // shutdown waits for the days in progress.
            for (int day = nextDay--; day >= 0 && !stopSumming; day = nextDay--)
                market->summariseBaskets(day);
            // Just one thread sees the count reach zero, so the line is printed once, and not at
            // all after an early stop.
            if (--summers == 0 && !stopSumming) {
                std::printf("kx-quote-server: index and sector day bars summed in %lld ms\n",
                            static_cast<long long>(summed.elapsed()));
                std::fflush(stdout);
            }
        });
    }

    // The commands of a test driving the server: what it cannot see from
    // the client's side.
    std::unique_ptr<QSocketNotifier> control;
    // Keeps an unfinished line between reads: "pu" may arrive now and "sh" with its newline later.
    QByteArray controlInput;
    if (options.isSet(controlOption)) {
        control = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(control.get(), &QSocketNotifier::activated, [&] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero is end of input and a negative result an error; both end the server. The
            // notifier is switched off because a closed input stays readable and would keep
            // firing.
            if (n <= 0) {
                // The driver has gone: so does the server.
                control->setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            controlInput.append(buffer, int(n));
            // Runs each complete line and leaves the rest: from "push\nreq" it takes "push",
            // removes five bytes and keeps "req".
            for (int end = controlInput.indexOf('\n'); end >= 0; end = controlInput.indexOf('\n')) {
                const QByteArray command = controlInput.left(end).trimmed();
                controlInput.remove(0, end + 1);
                if (command == "subscriptions") {
                    const auto open = peer.openSubscriptions();
                    for (const auto &request : open) {
                        std::string codes;
                        for (const std::string &code : request.codes)
                            codes += (codes.empty() ? "" : ",") + code;
                        std::printf("subscription %s %d %d %s\n", request.market.c_str(), request.meta,
                                    request.field, codes.c_str());
                    }
                    std::printf("subscriptions end %zu\n", open.size());
                } else if (command == "requests") {
                    // Series and day bars asked so far, counted as they arrive.
                    std::printf("requests %zu\n", peer.quoteRequests().size());
                } else if (command.startsWith("asked ")) {
                    // Those from the one numbered on, with the days they ask for.
                    const auto asked = peer.quoteRequests();
                    // Text that is not a number counts as 0 and prints everything; a number past
                    // the end prints only the closing line. With five requests, "asked 3" prints 3
                    // and 4, then "asked end 5", and 5 is where the next question can begin.
                    for (std::size_t i = command.mid(6).toULongLong(); i < asked.size(); ++i) {
                        const auto &request = asked[i];
                        std::string codes;
                        for (const std::string &code : request.codes)
                            codes += (codes.empty() ? "" : ",") + code;
                        std::printf("asked %zu %d %d %s %d %d %d %d %d %s\n", i, request.connection,
                                    int(request.type), request.market.c_str(), request.meta, request.field,
                                    request.start, request.end, request.seq, codes.c_str());
                    }
                    std::printf("asked end %zu\n", asked.size());
                } else if (command == "accounts") {
                    // The account each session asked its configuration for.
                    for (const auto &message : peer.monitorMessages()) {
                        // Messages lacking either field, or with another value than "30" in field
                        // 2, are passed over. A connection is printed once per matching message,
                        // so it can appear repeatedly.
                        const auto kind = message.values.find(2);
                        const auto named = message.values.find(13);
                        if (kind != message.values.end() && kind->second == "30"
                            && named != message.values.end())
                            std::printf("account %d %s\n", message.connection, named->second.c_str());
                    }
                    std::printf("accounts end\n");
                } else if (command == "push") {
                    // With --push-ms 0 the timed pushes are off and a test sets the pace by this
                    // command alone.
                    std::printf("pushed %d\n", peer.pushRound());
                } else {
                    // A blank line ends up here too, with an empty name.
                    std::printf("unknown command %s\n", command.constData());
                }
                // Flushed after each command, since the driver may wait for the answer before
                // sending the next one.
                std::fflush(stdout);
            }
        });
    }

    // Until this point a signal ends the process at once by its default action.
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(200);
    const int code = app.exec();
    // The flag must be set before joining, or exit would wait for all remaining days. The joins
    // are needed because the threads use main's locals by reference, and destroying a thread that
    // was not joined terminates the program.
    stopSumming = true;
    for (std::thread &thread : summing)
        thread.join();
    return code;
}
