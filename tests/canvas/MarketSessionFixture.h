#pragma once

#include <memory>

#include <QtGlobal>

#include "QuoteServicesFixture.h"
#include "peers/MarketPeer.h"
#include "ui/manager/KxQuoteDataMgrImp.h"

namespace kxtest {

// The real commander of a user over the local market peer, set as the data
// manager's source. Tests whose login is part of what they check call login()
// themselves.
class MarketSessionTest : public QuoteServicesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Called once the user is set, before the data manager gets the commander.
    virtual void userReady() { }
    // Installs the shipped history-to-real-time table before the user is set.
    void installHistoryTable() { m_historyTable = true; }
    // A market with this many trade days before today instead of the
    // default's; call before SetUp.
    void useTradeDays(int count) { m_tradeDays = count; }

    // Logs the user in and waits until the commander works and knows the
    // market's current day.
    void login();

    std::unique_ptr<kxpeer::MarketPeer> m_peer;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    qint32 m_today = 0;

private:
    bool m_historyTable = false;
    int m_tradeDays = 0;
};

} // namespace kxtest
