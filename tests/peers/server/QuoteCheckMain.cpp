// kx-quote-check: logs in to a quote server through the controller and the
// quote commander, prints the reference data it loaded, asks for a few day
// bars and an intraday subscription, prints what arrives, and logs out.

#include <cstdio>
#include <set>
#include <string>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logger.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/quotecommander/KxRealTimeDataBase.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteInitData.h"
#include "data/KxData.h"

using client2::control::KxController;
using client2::control::quote::KxRealTimeDataBase;
using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Logs in to a quote server and prints what it receives.");
    options.addHelpOption();
    const QCommandLineOption hostOption("host", "Server address (default 127.0.0.1).", "host", "127.0.0.1");
    const QCommandLineOption portOption("port", "Server port (default 9610).", "port", "9610");
    const QCommandLineOption userOption("user", "Account (default trader).", "user", "trader");
    const QCommandLineOption passwordOption("password", "Password (default secret).", "password", "secret");
    const QCommandLineOption secondsOption("seconds", "Seconds to watch pushes (default 3).", "seconds", "3");
    options.addOption(hostOption);
    options.addOption(portOption);
    options.addOption(userOption);
    options.addOption(passwordOption);
    options.addOption(secondsOption);
    options.process(app);

    log4cxx::BasicConfigurator::configure();
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());

    QFile defFile(KX_RUNTIME_DIR "/config/DataDef.xml");
    if (!defFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kx-quote-check: cannot read %s\n", qPrintable(defFile.fileName()));
        return 2;
    }
    // No store directory: the data stays in memory.
    client2::control::KxControlModule::initControlModule(std::string(), defFile.readAll().toStdString());

    auto *controller = new KxController(log4cxx::Logger::getRootLogger());
    QuoteCommander *commander = controller->getQuoteCommander().data();
    int exitCode = 1;
    int pushes = 0;
    std::set<qint32> pending;

    auto finish = [&](int code) {
        exitCode = code;
        commander->asyncLogoutQuoter("kx-quote-check done");
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
    };

    QObject::connect(commander, &QuoteCommander::sigFsmLogouted, &app, [&](qint32 code, std::string) {
        if (exitCode != 0) {
            std::printf("logged out with code %d\n", code);
            QCoreApplication::exit(1);
        }
    });
    QObject::connect(
        commander, &QuoteCommander::sigStartworking, &app, [&](QSharedPointer<QuoteInitData> init) {
            std::printf("working:\n");
            for (const auto &market : init->stocksByMarket) {
                const auto days = init->tradeDaysByMarket.find(market.first);
                std::printf("  %s: %zu securities, %zu trade days\n", market.first.c_str(),
                            market.second.size(),
                            days == init->tradeDaysByMarket.end() ? 0 : days->second.size());
            }
            std::printf("  %zu sectors\n", init->sectorCodes.size());
            const auto sh = init->stocksByMarket.find("SH");
            const auto days = init->tradeDaysByMarket.find("SH");
            if (sh == init->stocksByMarket.end() || sh->second.size() < 2
                || days == init->tradeDaysByMarket.end() || days->second.size() < 2) {
                std::printf("not enough reference data to ask for quotes\n");
                finish(1);
                return;
            }
            auto stock = sh->second.begin();
            const std::string first = stock->first;
            const std::string second = (++stock)->first;
            const qint32 today = days->second.back();
            const qint32 previous = days->second[days->second.size() - 2];
            pending.insert(
                commander->asyncRequestDailyByStockList("SH", {first, second}, 10001, 4, previous, false));
            pending.insert(commander->asyncRequestStockly("SH", first, 1, 1, today, today + 86399, true));
            std::printf("asked for day bars of SH %s, %s and the prices of %s today\n", first.c_str(),
                        second.c_str(), first.c_str());
            const int seconds = options.value(secondsOption).toInt();
            QTimer::singleShot(std::max(1, seconds) * 1000, &app, [&] {
                std::printf("%d real-time updates received\n", pushes);
                finish(pending.empty() ? 0 : 1);
            });
        });
    QObject::connect(commander, &QuoteCommander::sigHistory, &app, [&](std::set<qint32> seqs) {
        for (const qint32 seq : seqs) {
            std::printf("history answer for request %d\n", seq);
            pending.erase(seq);
        }
    });
    QObject::connect(commander, &QuoteCommander::sigRealTime, &app,
                     [&](QSharedPointer<KxRealTimeDataBase>) { ++pushes; });

    controller->start();
    commander->asyncLoginQuoter(options.value(hostOption), quint16(options.value(portOption).toUInt()),
                                options.value(userOption).toStdString(),
                                options.value(passwordOption).toStdString(), 1);
    QTimer::singleShot(30000, &app, [] {
        std::printf("no answer within 30 s\n");
        QCoreApplication::exit(1);
    });
    app.exec();
    controller->deleteLater();
    QCoreApplication::processEvents();
    return exitCode;
}
