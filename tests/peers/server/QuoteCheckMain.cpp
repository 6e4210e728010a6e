// kx-quote-check: logs in to a quote server through the controller and the
// quote commander, prints the reference data it loaded, asks for a stock's
// last day bars and its day so far with a subscription, prints the values
// that arrive (the day bars, the previous close and the day's first and last
// minute, the last points of the day's series, every pushed point and what
// the store holds at the end), and logs out.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logger.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/quotecommander/KxRealTimeDataBase.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteInitData.h"
#include "control/quotecommander/StockReferenceInfo.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "kxlib/KxThreadPool.h"
#include "peers/server/DataDirectory.h"
#include "support/SignalWaiter.h"

using client2::control::KxController;
using client2::control::quote::KxRealTimeDataBase;
using client2::control::quote::KxRealTimeStockly2;
using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using client2::control::quote::StockReferenceInfo;
using client2::data::RequestParam;

namespace {

// Day bars of the last few trade days: open, high, low, close, volume.
constexpr int kDayBarMeta = 10001;
constexpr int kDayBarFields[] = {1, 2, 3, 4, 5};
// The one day-bar field read from the store as an int and printed without decimals.
constexpr int kDayBarVolume = 5;
constexpr int kDayBarDays = 3;
// The day's series: the price, and the volume since the open.
constexpr int kQuoteMeta = 1;
// Prices are read as doubles and volumes as ints, so the two series need separate requests and
// separate vectors.
constexpr int kPriceField = 1;
constexpr int kVolumeField = 2;
// Limits how much of the day's series is printed when its answer arrives; pushed points are
// printed besides.
constexpr std::size_t kLastPoints = 5;

// Quote times are UTC+8 whatever the machine's zone.
QDateTime quoteTime(qint32 seconds)
{
    // The fixed offset is 28800 seconds, so second 0 reads 1970-01-01 08:00:00 on any machine.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, 8 * 3600);
}

std::string dateText(qint32 seconds)
{
    return quoteTime(seconds).toString("yyyy-MM-dd").toStdString();
}

std::string timeText(qint32 seconds)
{
    return quoteTime(seconds).toString("HH:mm:ss").toStdString();
}

// Only a count of 1 takes the singular: "0 points", "1 point", "2 points".
std::string pointsText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " point" : " points");
}

} // namespace

// Sets up handlers, starts the login and lets the event loop drive the rest: reference data leads
// to the requests, the last answer starts the watch, and its end logs out. The handlers take the
// application as context and so run in this thread, which lets them share the local variables
// without locks. Returns 0 after a full run, 2 for bad arguments or data directory, else 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Logs in to a quote server and prints what it receives.");
    options.addHelpOption();
    options.addPositionalArgument(
        "datadir",
        "Data directory holding config/DataDef.xml (default: the runtime next to the "
        "program, else the source tree's).",
        "[datadir]");
    const QCommandLineOption hostOption("host", "Server address (default 127.0.0.1).", "host", "127.0.0.1");
    const QCommandLineOption portOption("port", "Server port (default 9610).", "port", "9610");
    const QCommandLineOption userOption("user", "Account (default trader).", "user", "trader");
    const QCommandLineOption passwordOption("password", "Password (default secret).", "password", "secret");
    const QCommandLineOption secondsOption(
        "seconds", "Seconds to watch pushes once the answers are in (default 3).", "seconds", "3");
    const QCommandLineOption timeoutOption(
        "timeout", "Seconds to wait for the login and the answers (default 30).", "seconds", "30");
    options.addOption(hostOption);
    options.addOption(portOption);
    options.addOption(userOption);
    options.addOption(passwordOption);
    options.addOption(secondsOption);
    options.addOption(timeoutOption);
    // Handles --help and unknown options by itself and ends the program there.
    options.process(app);

    bool secondsOk = false;
    bool timeoutOk = false;
    const double watchSeconds = options.value(secondsOption).toDouble(&secondsOk);
    const double timeoutSeconds = options.value(timeoutOption).toDouble(&timeoutOk);
    if (!secondsOk || !timeoutOk || watchSeconds < 0 || timeoutSeconds <= 0
        || options.positionalArguments().size() > 1) {
        std::fprintf(stderr,
                     "kx-quote-check: --seconds and --timeout take positive numbers; one data "
                     "directory at most\n");
        return 2;
    }
    QString problem;
    // value(0) is an empty string when no directory was given, which makes findDataDirectory try
    // its fallbacks.
    const QString dataDir
        = kxpeer::findDataDirectory(options.positionalArguments().value(0),
                                    QCoreApplication::applicationDirPath(), KX_RUNTIME_DIR, problem);
    if (dataDir.isEmpty()) {
        std::fprintf(stderr, "kx-quote-check: %s\n", qPrintable(problem));
        return 2;
    }

    log4cxx::BasicConfigurator::configure();
    // Keeps info and debug lines from mixing with the printed values.
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());

    QFile defFile(QDir(dataDir).filePath("config/DataDef.xml"));
    // A named directory was only checked to exist, so a missing definition file shows up here.
    if (!defFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kx-quote-check: cannot read %s\n", qPrintable(defFile.fileName()));
        return 2;
    }
    // No store directory: the data stays in memory.
    client2::control::KxControlModule::initControlModule(std::string(), defFile.readAll().toStdString());

    // Has no parent and is not deleted by the event loop's end; the steps after app.exec() take
    // care of that.
    auto *controller = new KxController(log4cxx::Logger::getRootLogger());
    QuoteCommander *commander = controller->getQuoteCommander().data();
    const QSharedPointer<client2::data::KxData> store = controller->getDataCommander();
    // Starts as failure, so any way out of the event loop other than finish(0) reports 1.
    int exitCode = 1;
    int pushes = 0;
    // Sequence numbers still waiting for an answer; when the last one goes, the watch begins.
    std::set<qint32> pending;
    // The day-bar requests by their day and field, and the intraday
    // subscription with the volume series beside it.
    std::map<qint32, std::pair<qint32, int>> dayBarSeqs;
    // Day, then field, then value. The map's order prints the days oldest first, in whatever order
    // the answers came.
    std::map<qint32, std::map<int, double>> dayBars;
    // Counts answers, not values, so a day bar the store cannot deliver does not hold back the
    // table.
    std::size_t dayBarsIn = 0;
    qint32 intradaySeq = -1;
    qint32 volumeSeq = -1;
    // Kept because the store is read with the same parameters the data was requested with, once at
    // the answer and again after the watch.
    RequestParam intradayParam;
    RequestParam volumeParam;
    std::string stockCode;
    double previousClose = 0;
    std::size_t historyPoints = 0;
    // The store may already hold pushes read after the answer: each point
    // is shown once.
    qint32 lastShown = 0;

    auto finish = [&](int code) {
        // Set before the logout is asked for, because the logout handler reads it to tell an
        // expected logout from one that cuts the run short.
        exitCode = code;
        commander->asyncLogoutQuoter("kx-quote-check done");
        // The logout is asynchronous, so the event loop runs on for 300 ms before it is left.
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
    };
    // The store passes on what the data definitions cannot answer.
    auto storedSeries = [&](const RequestParam &param) {
        // A failure is printed and leaves the vector as it stood, normally empty, which the
        // callers treat as a day without points.
        std::vector<client2::data::TStocklyDataItem<double>> points;
        try {
            store->requestData(param, points);
        } catch (const std::exception &error) {
            std::printf("cannot read the series from the store: %s\n", error.what());
        }
        return points;
    };

    // Today's first and last minute beside the previous close: the join of
    // the day to the one before.
    auto printToday = [&] {
        // Both series are read afresh, so points pushed during the watch are included.
        const std::vector<client2::data::TStocklyDataItem<double>> prices = storedSeries(intradayParam);
        std::vector<client2::data::TStocklyDataItem<int>> volumes;
        try {
            store->requestData(volumeParam, volumes);
        } catch (const std::exception &error) {
            std::printf("cannot read the volumes from the store: %s\n", error.what());
        }
        std::printf("today of SH %s: previous close %.2f\n", stockCode.c_str(), previousClose);
        // front() and back() below need at least one price; the previous close has been printed by
        // then.
        if (prices.empty())
            return;
        // Volume since the open, as of the price's minute.
        auto volumeAt = [&](qint32 time) {
            // Keeps the last volume whose minute is not after the price's, relying on points in
            // time order. For a price at 09:31:05 a volume at 09:31:40 still counts, one at
            // 09:32:00 does not. With no such point the result is 0.
            long long volume = 0;
            for (const auto &point : volumes) {
                if (point.time / 60 <= time / 60)
                    volume = point.value;
            }
            return volume;
        };
        std::printf("  first minute %s %.2f volume %lld\n", timeText(prices.front().time).c_str(),
                    prices.front().value, volumeAt(prices.front().time));
        std::printf("  last minute  %s %.2f volume %lld\n", timeText(prices.back().time).c_str(),
                    prices.back().value, volumeAt(prices.back().time));
    };
    QObject::connect(commander, &QuoteCommander::sigFsmLogouted, &app, [&](qint32 code, std::string text) {
        // After finish(0) the logout is the expected end and stays silent; in any other state it
        // is reported and ends the loop.
        if (exitCode != 0) {
            if (text.empty())
                std::printf("logged out with code %d\n", code);
            else
                std::printf("logged out with code %d: %s\n", code, text.c_str());
            QCoreApplication::exit(1);
        }
    });
    QObject::connect(
        commander, &QuoteCommander::sigStartworking, &app, [&](QSharedPointer<QuoteInitData> init) {
            std::printf("working:\n");
            for (const auto &market : init->stocksByMarket) {
                // find() rather than operator[] leaves the received data unchanged; a market
                // without trade days prints 0.
                const auto days = init->tradeDaysByMarket.find(market.first);
                std::printf("  %s: %zu securities, %zu trade days\n", market.first.c_str(),
                            market.second.size(),
                            days == init->tradeDaysByMarket.end() ? 0 : days->second.size());
            }
            std::printf("  %zu sectors\n", init->sectorCodes.size());
            const auto sh = init->stocksByMarket.find("SH");
            const auto days = init->tradeDaysByMarket.find("SH");
            // Four trade days are the minimum: the last counts as today, and the three before it
            // supply the day bars.
            if (sh == init->stocksByMarket.end() || sh->second.size() < 2
                || days == init->tradeDaysByMarket.end() || days->second.size() < kDayBarDays + 1) {
                std::printf("not enough reference data to ask for quotes\n");
                finish(1);
                return;
            }
            // The first stock: the market's index codes sort before it.
            const auto stock = sh->second.lower_bound("600000");
            // If no code sorts at or after "600000", the market's first code is taken; the size
            // check above ensures there is one.
            stockCode = stock == sh->second.end() ? sh->second.begin()->first : stock->first;
            const StockReferenceInfo &reference = sh->second.at(stockCode);
            previousClose = reference.previousClose;
            // The list runs oldest first and ends with the current trade day.
            const qint32 today = days->second.back();
            std::printf("trade day %s\n", dateText(today).c_str());
            // Starts at 2 to skip today. With 61 trade days, today is index 60 and the loop takes
            // 59, 58 and 57.
            for (std::size_t back = 2; back <= kDayBarDays + 1; ++back) {
                const qint32 day = days->second[days->second.size() - back];
                for (int field : kDayBarFields) {
                    // One request covers one field of one day, so three days of five fields make
                    // 15 requests.
                    const qint32 seq = commander->asyncRequestDailyByStockList("SH", {stockCode}, kDayBarMeta,
                                                                               field, day, false);
                    // An answer names only its sequence number; this entry leads back to the day
                    // and field to read from the store.
                    dayBarSeqs[seq] = {day, field};
                    pending.insert(seq);
                }
            }
            // The range runs to the day's last second: 86399 after midnight is 23:59:59.
            intradayParam = RequestParam("SH", stockCode, kQuoteMeta, kPriceField, today, today + 86399);
            intradaySeq = commander->asyncRequestStockly(intradayParam, true);
            pending.insert(intradaySeq);
            volumeParam = RequestParam("SH", stockCode, kQuoteMeta, kVolumeField, today, today + 86399);
            volumeSeq = commander->asyncRequestStockly(volumeParam, true);
            // Volumes are printed only at the end, but their answer must be in before the watch
            // can start.
            pending.insert(volumeSeq);
            std::printf("asked for the day bars of SH %s on the last %d trade days and its prices today\n",
                        stockCode.c_str(), kDayBarDays);
        });
    // The pushes are watched once every answer is in: answers slow to come
    // (a busy machine) have the time-out, and do not shorten the watch.
    auto watch = [&] {
        // Converted to whole milliseconds, so fractions work: 2.5 becomes 2500. With 0 the summary
        // follows as soon as the event loop gets to it.
        QTimer::singleShot(int(watchSeconds * 1000), &app, [&] {
            // Read again after the watch, so the count can be set against historyPoints, taken
            // when the answer came.
            const std::vector<client2::data::TStocklyDataItem<double>> points = storedSeries(intradayParam);
            std::printf("%d real-time updates received\n", pushes);
            printToday();
            if (!points.empty())
                std::printf("store: %s of SH %s today (%zu when the answer came), the last "
                            "%s %.2f\n",
                            pointsText(points.size()).c_str(), intradayParam.codes.back().c_str(),
                            historyPoints, timeText(points.back().time).c_str(), points.back().value);
            // The one place that reports success.
            finish(0);
        });
    };
    QObject::connect(commander, &QuoteCommander::sigHistory, &app, [&](std::set<qint32> seqs) {
        // Remembered before erasing, so that the watch starts once, on the signal that empties the
        // set, and not again for later history signals.
        const bool waiting = !pending.empty();
        // One signal may carry the answers to several requests.
        for (const qint32 seq : seqs) {
            pending.erase(seq);
            const auto dayBar = dayBarSeqs.find(seq);
            if (dayBar != dayBarSeqs.end()) {
                const qint32 day = dayBar->second.first;
                const int field = dayBar->second.second;
                // Has to name the same market, stock, field and day as the request, or the store
                // would be asked for something else.
                const RequestParam param(client2::data::DAILY_STOCKLIST, "SH", {stockCode}, kDayBarMeta,
                                         field, day);
                try {
                    // The volume is a count, the prices are not.
                    std::vector<std::pair<std::string, double>> prices;
                    // The vector's element type selects the kind of value asked of the store, so
                    // the volume needs an int vector of its own.
                    std::vector<std::pair<std::string, int>> counts;
                    if (field == kDayBarVolume) {
                        store->requestData(param, counts);
                        // An empty result leaves no entry, and the table then shows "-" for that
                        // field.
                        if (!counts.empty())
                            dayBars[day][field] = counts.front().second;
                    } else {
                        store->requestData(param, prices);
                        if (!prices.empty())
                            dayBars[day][field] = prices.front().second;
                    }
                } catch (const std::exception &error) {
                    std::printf("cannot read the day bars from the store: %s\n", error.what());
                }
                // The table waits for the last day-bar answer, since the answers may arrive in any
                // order.
                if (++dayBarsIn == dayBarSeqs.size()) {
                    std::printf("day bars of SH %s (open high low close volume):\n", stockCode.c_str());
                    for (const auto &bar : dayBars) {
                        std::printf("  %s", dateText(bar.first).c_str());
                        // Goes by the field list rather than by the stored values, so the columns
                        // stay in place when one is missing.
                        for (int field : kDayBarFields) {
                            const auto value = bar.second.find(field);
                            if (value == bar.second.end())
                                std::printf("  -");
                            else
                                std::printf(field == kDayBarVolume ? "  %.0f" : "  %.2f", value->second);
                        }
                        std::printf("\n");
                    }
                }
            } else if (seq == intradaySeq) {
                const std::vector<client2::data::TStocklyDataItem<double>> points
                    = storedSeries(intradayParam);
                // Kept for the closing summary, which shows how far the series grew during the
                // watch.
                historyPoints = points.size();
                std::printf("prices of SH %s today: %s%s\n", intradayParam.codes.back().c_str(),
                            pointsText(points.size()).c_str(),
                            points.size() > kLastPoints ? ", the last of them" : "");
                // The min keeps the unsigned subtraction from wrapping: 12 points start at index
                // 7, 3 points at 0.
                for (std::size_t i = points.size() - std::min(points.size(), kLastPoints); i < points.size();
                     ++i)
                    std::printf("  %s %.2f\n", timeText(points[i].time).c_str(), points[i].value);
                // Without points lastShown stays 0, so the first push of any later time is
                // printed.
                if (!points.empty())
                    lastShown = points.back().time;
                std::printf("pushed:\n");
            } else if (seq == volumeSeq) {
            } else {
                // Reached by a sequence number that none of the requests above returned.
                std::printf("history answer for request %d\n", seq);
            }
        }
        if (waiting && pending.empty())
            watch();
    });
    QObject::connect(commander, &QuoteCommander::sigRealTime, &app,
                     [&](QSharedPointer<KxRealTimeDataBase> data) {
                         // Counts every push, including volumes and points not printed, so the
                         // total can exceed the lines shown.
                         ++pushes;
                         // Null for a real-time update of another type, which is then only
                         // counted.
                         const auto tick = data.dynamicCast<KxRealTimeStockly2>();
                         // A tick lists every request it serves. Requiring the price request
                         // filters out the volume series, and the strict comparison drops points
                         // already shown or older.
                         if (tick && std::count(tick->seqs.begin(), tick->seqs.end(), intradaySeq) > 0
                             && tick->item.time > lastShown) {
                             std::printf("  %s %.2f\n", timeText(tick->item.time).c_str(), tick->item.value);
                             lastShown = tick->item.time;
                         }
                     });

    // Started only after all handlers are connected, so no early signal is missed.
    controller->start();
    commander->asyncLoginQuoter(options.value(hostOption), quint16(options.value(portOption).toUInt()),
                                options.value(userOption).toStdString(),
                                options.value(passwordOption).toStdString(), 1);
    QTimer::singleShot(int(timeoutSeconds * 1000), &app, [&] {
        std::printf("no answer within %g s\n", timeoutSeconds);
        QCoreApplication::exit(1);
    });
    // The loop's own result is dropped; exitCode carries the outcome, also when the loop ends
    // through exit(1).
    app.exec();
    // The controller goes in its own thread and the pool's threads end while
    // the application object still exists: a logout may have left a timer
    // running there.
    auto gone = std::make_shared<std::atomic<bool>>(false);
    // With no context object the lambda runs directly in the thread that destroys the controller,
    // hence the atomic. It holds its own share of the flag, so the flag lives as long as either
    // side needs it.
    QObject::connect(controller, &QObject::destroyed, [gone] { *gone = true; });
    // The deletion is left to the event loop of the controller's own thread; deleting it from here
    // would destroy it under a running thread.
    controller->deleteLater();
    kxtest::waitUntil([gone] { return gone->load(); });
    // Its deletion hands on from thread to thread (the micro-blog client,
    // then its connection, then the socket and timer): each step is done
    // before the threads end, or a thread already ended would keep the rest.
    const auto pool = client2::control::threadPoolInstance();
    // Comes before the module is released, while the pool's threads still run and can finish the
    // deletions handed to them.
    kxtest::drainThreads({pool->threadAt(0), pool->threadAt(1), pool->threadAt(2), pool->threadAt(3)});
    client2::control::KxControlModule::releaseControlModule();
    return exitCode;
}
