#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include "peers/MarketPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/ServiceLinks.h"
#include "ui/manager/UserContext.h"

namespace kxtest {

// What a screenshot program needs to show live data: the real commander of
// user "trader" in a temporary data folder, logged in to the local market
// peer and set as the data manager's source. Failures are told on standard
// error under the program's name.
class ScreenshotMarketSession
{
public:
    explicit ScreenshotMarketSession(const char *program);
    ~ScreenshotMarketSession();

    // Starts the peer, logs in and lets the market trade `rounds` push
    // rounds (ten seconds each), so the day's values have moved; false once
    // something failed.
    bool start(int rounds = 0);

    kxpeer::MarketPeer &peer() { return *m_peer; }
    ui::manager::KxMsgCenterMgr &center() { return *m_center; }
    ui::manager::KxQuoteDataMgrImp &quotes() { return *m_mgr; }
    qint32 today() const { return m_today; }

private:
    const char *m_program;
    QTemporaryDir m_temp;
    QString m_dataDir;
    std::unique_ptr<ui::manager::KxMsgCenterMgr> m_center;
    std::unique_ptr<ui::manager::UserContext> m_user;
    std::unique_ptr<ui::manager::ConfigRegistry> m_registry;
    ui::manager::ServiceLinks m_links;
    std::unique_ptr<kxpeer::MarketPeer> m_peer;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    qint32 m_today = 0;
};

// Runs the event loop until done holds; false after ms.
bool waitFor(const std::function<bool()> &done, int ms = kEventTimeoutMs);

} // namespace kxtest
