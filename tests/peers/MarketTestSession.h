#pragma once

// What the tests of the local market share: the shipped definitions, one
// synthetic market for the program (building it is the slow part) and a
// wire client that has logged in.
#include <memory>
#include <string>

#include <QFile>

#include "peers/QuoteWireClient.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"
#include "KxTestPaths.h"

namespace kxtest {

inline std::string shippedDataDef()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

inline std::shared_ptr<const kxpeer::SyntheticMarket> market()
{
    static const auto market = std::make_shared<const kxpeer::SyntheticMarket>();
    return market;
}

// Connected and answered the login.
inline bool loggedIn(kxpeer::QuoteWireClient &client, quint16 port)
{
    if (!client.connectTo(port))
        return false;
    client.login();
    return waitUntil([&] { return !client.packagesOfType(0x1001).empty(); });
}

// The body of the history answer to request seq; empty while none came.
inline QByteArray answerOf(const kxpeer::QuoteWireClient &client, qint32 seq)
{
    for (const kxpeer::QuoteWireClient::History &history : client.histories()) {
        if (history.seq == seq)
            return history.body;
    }
    return QByteArray();
}

} // namespace kxtest
