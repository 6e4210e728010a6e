// kx-quote-server: the loopback synthetic market as a program, so the client
// can be tried on a machine without a quote server. It listens on 127.0.0.1
// only and speaks the protocol as far as the client needs it.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "peers/MarketPeer.h"
#include "peers/SyntheticMarket.h"

namespace {

std::atomic<bool> g_stop {false};

// Only sets a flag; the event loop looks at it.
void stopOnSignal(int)
{
    g_stop = true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kx-quote-server");

    QCommandLineParser options;
    options.setApplicationDescription("Synthetic quote server on 127.0.0.1 for trying the Kovex client.");
    options.addHelpOption();
    const QCommandLineOption portOption("port", "Loopback port to listen on (default 9610).", "port", "9610");
    const QCommandLineOption seedOption("seed", "Seed of the synthetic market (default 7).", "seed", "7");
    const QCommandLineOption pushOption(
        "push-ms", "Interval of real-time pushes in ms (default 1000, 0 off).", "ms", "1000");
    const QCommandLineOption defOption("datadef", "Data-definition file (default the shipped one).", "file",
                                       KX_RUNTIME_DIR "/config/DataDef.xml");
    options.addOption(portOption);
    options.addOption(seedOption);
    options.addOption(pushOption);
    options.addOption(defOption);
    options.process(app);

    bool portOk = false;
    bool seedOk = false;
    bool pushOk = false;
    const uint port = options.value(portOption).toUInt(&portOk);
    const uint seed = options.value(seedOption).toUInt(&seedOk);
    const int pushMs = options.value(pushOption).toInt(&pushOk);
    if (!portOk || port > 65535 || !seedOk || !pushOk || pushMs < 0) {
        std::fprintf(stderr, "kx-quote-server: --port, --seed and --push-ms take non-negative numbers\n");
        return 2;
    }
    QFile defFile(options.value(defOption));
    if (!defFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kx-quote-server: cannot read %s\n", qPrintable(defFile.fileName()));
        return 2;
    }
    const std::string dataDef = defFile.readAll().toStdString();

    kxpeer::SyntheticMarket::Options marketOptions;
    marketOptions.seed = seed;
    // About three years of trade days before the current one.
    marketOptions.tradeDayCount = 780;
    const auto market = std::make_shared<const kxpeer::SyntheticMarket>(marketOptions);
    kxpeer::MarketPeer peer(market, dataDef);
    if (!peer.start(quint16(port))) {
        std::fprintf(stderr, "kx-quote-server: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    peer.setPushInterval(pushMs);
    std::printf("kx-quote-server: listening on 127.0.0.1:%u (seed %u, %zu securities, pushes every %d ms)\n",
                unsigned(peer.port()), seed, market->stockCount(), pushMs);
    std::fflush(stdout);

    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(200);
    return app.exec();
}
