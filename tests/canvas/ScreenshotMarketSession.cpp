/*
 * Builds a live quote session in one process: a controller, the message centre, user context and
 * configuration registry, a local market peer, and a quote manager that logs in to that peer.
 * start() creates them in dependency order and hands the quote manager to the global DataManager,
 * which the destructor undoes before tearing the objects down in reverse. Login completes through
 * the Qt event loop, so start() relies on waitFor() and needs a QApplication.
 */
#include "ScreenshotMarketSession.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <log4cxx/logger.h>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/UserConfManager.h"
#include "control/KxControlModule.h"
#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "data/KxDataHelper.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "KxTestPaths.h"

namespace kxtest {

namespace {

// A file that cannot be opened gives the same empty string as an empty file, and callers get no
// error.
std::string readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// m_dataDir is built from m_temp, so m_temp must stay declared before it. The program pointer is
// kept, not copied, so its text must outlive the session.
ScreenshotMarketSession::ScreenshotMarketSession(const char *program)
    : m_program(program)
    , m_dataDir(m_temp.path() + "/")
{
}

ScreenshotMarketSession::~ScreenshotMarketSession()
{
    // DataManager was given a raw pointer, so it is cleared before m_mgr goes. The registry
    // likewise holds raw pointers to the user context and message centre and is reset before them.
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(nullptr);
    m_mgr.reset();
    m_peer.reset();
    m_registry.reset();
    m_user.reset();
    m_center.reset();
}

// After a failed peer start m_mgr is still null, so quotes() must not be used then.
bool ScreenshotMarketSession::start(int rounds)
{
    const std::string dataDef = readAll(QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml"));
    client2::control::KxControlModule::initControlModule(std::string(), dataDef);
    // The controller lives to the end of the program, as the client's does.
    auto *controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
    client2::control::quote::QuoteCommanderTiming timing;
    timing.reconnectBudget = 0;
    controller->getQuoteCommander()->setTiming(timing);
    controller->start();
    m_center = std::make_unique<ui::manager::KxMsgCenterMgr>();
    m_user = std::make_unique<ui::manager::UserContext>(m_dataDir);
    m_registry = std::make_unique<ui::manager::ConfigRegistry>(m_dataDir, m_user.get(), m_center.get());
    m_registry->loadAll();
    // The links look the pointers up at each call, so they yield null once a member is reset.
    m_links.msgCenter = [this] { return m_center.get(); };
    m_links.userContext = [this] { return m_user.get(); };
    m_links.configRegistry = [this] { return m_registry.get(); };

    m_peer = std::make_unique<kxpeer::MarketPeer>(std::make_shared<const kxpeer::SyntheticMarket>(), dataDef);
    if (!m_peer->start()) {
        std::fprintf(stderr, "%s: the market peer does not start\n", m_program);
        return false;
    }
    m_mgr = std::make_unique<ui::manager::KxQuoteDataMgrImp>(controller, m_dataDir.toStdString(), m_links);
    // QFile::copy does not create folders, so config must exist first.
    QDir().mkpath(m_dataDir + "config");
    QFile::copy(QStringLiteral(KX_RUNTIME_DIR "/config/History2RealTimeRef_V2.xml"),
                m_dataDir + "config/History2RealTimeRef_V2.xml");
    m_user->setUser("trader", "secret");
    int sender = 0;
    ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                            &sender);
    m_center->sendMsg(&installed);
    canvas::manager::DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
    // The user configuration restores a stock selection when it loads.
    canvas::manager::UserConfManager::getInstance();
    m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
    m_today = m_peer->market().currentDay();
    // Both conditions must hold: the manager is working and its date for SH is the peer's day.
    if (!waitFor([this] {
            return m_mgr->isWorking() == 1 && m_mgr->bridge()->dataHelper()->getDate("SH") == m_today;
        })) {
        std::fprintf(stderr, "%s: no login at the market peer\n", m_program);
        return false;
    }
    // Zero or negative rounds push nothing. There is no wait here for pushed data to arrive.
    for (int i = 0; i < rounds; ++i)
        m_peer->pushRound();
    return true;
}

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

} // namespace kxtest
