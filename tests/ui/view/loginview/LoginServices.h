#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "peers/HttpPeer.h"
#include "peers/MarketPeer.h"
#include "peers/SpeedPeer.h"

namespace kxtest {

// The services of one login-dialog test program: a data directory holding a
// copy of the build's runtime tree, a synthetic market behind a speed-test
// peer with an account table ("trader" / "secret", "frozen" blocked), a
// loopback service web host, and the Manager over all of them (one per
// process).
class LoginServices
{
public:
    static LoginServices &instance();
    // Stops the peers (their threads end) and removes the data directory.
    static void destroy();

    bool start();
    QString dataDir() const { return m_dir.path() + "/"; }
    kxpeer::MarketPeer &market() { return *m_market; }
    kxpeer::HttpPeer &web() { return m_web; }
    // The one server of servers.xml stops listening, for good: its port is
    // closed from then on.
    void closeServer();

private:
    LoginServices() = default;

    QTemporaryDir m_dir;
    std::unique_ptr<kxpeer::MarketPeer> m_market;
    kxpeer::SpeedPeer m_speed;
    kxpeer::HttpPeer m_web;
};

} // namespace kxtest
