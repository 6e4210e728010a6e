// Holds a local-server name in a process of its own until it is killed, so
// the guard's tests can see another process listening and the socket file it
// leaves behind.
#include <cstdio>

#include <QCoreApplication>

#include "platform/LocalServerGuard.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const bool listening = platform::startLocalServer(QString::fromUtf8(argv[1]));
    std::printf(listening ? "listening\n" : "failed\n");
    std::fflush(stdout);
    return app.exec();
}
