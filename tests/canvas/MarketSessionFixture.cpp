/*
 * Sets up a quote session for tests: a local peer serving a synthetic market, and the real data
 * manager that logs in to it. SetUp makes the manager the DataManager's source but does not log
 * in; login() does that and waits for the market's day.
 */
#include "MarketSessionFixture.h"

#include <map>

#include <QDir>
#include <QFile>

#include "canvas/manager/DataManager.h"
#include "data/KxDataHelper.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "KxTestPaths.h"

namespace kxtest {

namespace {
std::shared_ptr<const kxpeer::SyntheticMarket> market(int tradeDays)
{
    // One market per history length for the process: building one is slow.
    static std::map<int, std::shared_ptr<const kxpeer::SyntheticMarket>> shared;
    // A new length inserts a null pointer, which the block below fills through this reference.
    auto &found = shared[tradeDays];
    if (!found) {
        kxpeer::SyntheticMarket::Options options;
        // 0 means no length was asked for and keeps the option's default.
        if (tradeDays > 0)
            options.tradeDayCount = tradeDays;
        found = std::make_shared<const kxpeer::SyntheticMarket>(options);
    }
    return found;
}
} // namespace

void MarketSessionTest::SetUp()
{
    QuoteServicesTest::SetUp();
    m_peer.reset(new kxpeer::MarketPeer(market(m_tradeDays), shippedDataDef()));
    ASSERT_TRUE(m_peer->start());
    m_today = m_peer->market().currentDay();
    m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
    if (m_historyTable) {
        // As a user's login copies it and the installed user configuration
        // loads it: without it a day-bar series gets no real-time point.
        ASSERT_TRUE(QDir().mkpath(dataDir() + "config"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml"),
                                dataDir() + "config/History2RealTimeRef_V2.xml"));
    }
    ASSERT_TRUE(m_user->setUser("trader", "secret"));
    userReady();
    // A fatal assertion inside userReady() only leaves that function, so it has to be looked for
    // here.
    if (HasFatalFailure())
        return;
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
}

void MarketSessionTest::TearDown()
{
    // DataManager holds a raw pointer, so it is cleared before the manager is destroyed; the peer
    // goes after its client.
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
    m_mgr.reset();
    m_peer.reset();
    QuoteServicesTest::TearDown();
}

void MarketSessionTest::login()
{
    m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
    ASSERT_TRUE(waitUntil([&] { return m_mgr->isWorking() == 1; }));
    client2::data::KxDataHelper *helper = m_mgr->bridge()->dataHelper();
    // A working connection may not know the date yet, so this is a second wait.
    ASSERT_TRUE(waitUntil([&] { return helper->getDate("SH") == m_today; }));
}

} // namespace kxtest
