#pragma once

#include <log4cxx/logger.h>

#include <QObject>
#include <QThread>

#include "kxlib/KxThreadPool.h"
#include "net/KxNetTiming.h"
#include "net/KxServiceConnection.h"
#include "net/KxTrafficWatch.h"

namespace client2 {
namespace net {

// What every TCP client does on start: a traffic watch in the client's thread,
// and a service connection in the network thread whose signals the client
// relays as its own. Callers hold their start lock.

inline KxTrafficWatch *makeTrafficWatch(QThread *clientThread, const log4cxx::LoggerPtr &logger,
                                        const KxNetTiming &timing)
{
    const int defaultMs = KxNetTiming().trafficReportMs;
    KxTrafficWatch *watch = new KxTrafficWatch(clientThread, logger, defaultMs / 1000);
    if (timing.trafficReportMs != defaultMs)
        watch->setTimeIntervalMs(timing.trafficReportMs);
    return watch;
}

template<class Client>
KxServiceConnection *startServiceConnection(Client *client, QThread *networkThread, QThread *clientThread,
                                            const KxNetTiming &timing)
{
    KxServiceConnection *connection = new KxServiceConnection;
    connection->setTiming(timing);
    connection->setManager(client);
    connection->start(networkThread);
    client->moveToThread(clientThread);
    QObject::connect(connection, &KxTcpConnection::sigConnectionEstablish, client,
                     &Client::sigConnectionEstablish);
    QObject::connect(connection, &KxTcpConnection::sigConnectionClose, client, &Client::sigConnectionClose);
    QObject::connect(connection, &KxTcpConnection::sigHappenError, client, &Client::sigHappenError);
    return connection;
}

// What every TCP client does when it goes, in this order: the connection
// stops calling it (setManager returns once no frame is being handed over),
// its signals stop reaching it (else the client's QObject destructor would
// still look at a connection that its own thread may be deleting by then),
// and the connection is deleted in its own thread. Afterwards nothing the
// network thread runs touches the client or what the client owns.
inline void releaseServiceConnection(QObject *client, KxServiceConnection *&connection)
{
    if (!connection)
        return;
    connection->setManager(nullptr);
    QObject::disconnect(connection, nullptr, client, nullptr);
    kxlib::deleteInItsThread(connection);
    connection = nullptr;
}

} // namespace net
} // namespace client2
