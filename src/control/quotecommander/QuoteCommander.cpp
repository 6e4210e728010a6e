/*
 * Runs the quote session: a state machine leads it through connecting, login, reference-data
 * loading and working, while requests and answers pass between the callers and the server
 * connection. The async methods only emit signals, and the connected slots do the work in the
 * thread the commander lives in. Socket events and answers become machine events; the machine
 * calls back the onFsm handlers, which carry out a step and often raise the next event themselves.
 * Requests are taken only in WORKING. All requests, the loader's included, draw their numbers from
 * genSeq, so an answer is recognised by its number alone.
 */
#include "control/quotecommander/QuoteCommander.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "control/quotecommander/DataDefinitions.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "control/quotecommander/QuoteAnswerStore.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "control/quotecommander/QuoteReferenceLoader.h"
#include "control/quotecommander/QuoteRequestRouter.h"
#include "control/quotecommander/QuoterClientSender.h"
#include "control/quotecommander/UserConfigMessage.h"
#include "data/KxData.h"
#include "kxlib/LogWriter.h"
#include "net/KxQuoterClient.h"

namespace client2 {
namespace control {
namespace quote {

const char *const QuoteCommander::kDefaultLogoutReason = "Reconnect timeout";
const char *const QuoteCommander::kDataDefinitionsMissingText = "data definitions missing or unreadable";

namespace {

using TradeDays = decltype(QuoteInitData::tradeDaysByMarket);
using StockCodes = decltype(QuoteInitData::stockCodesByMarket);
using SectorMembers = decltype(QuoteInitData::stocksBySector);

// "Thread #<id>: <<operation>>" at debug level: the trace of which thread
// ran which slot or state operation.
void logThreadLine(const char *operation)
{
    const auto id = reinterpret_cast<std::uintptr_t>(QThread::currentThreadId());
    kxlib::kStdFileLog.debug(boost::format("Thread #%1%: <<%2%>>") % id % operation);
}

// True for the states that wait for an answer under the load timer. The received states between
// them are not listed, as their handlers raise the next event at once.
bool isLoadingStep(States state)
{
    switch (state) {
    case REQUESTCURDATE:
    case REQUESTUSERCONFIG:
    case REQUESTTRADEDATES:
    case REQUESTSTOCKLIST:
    case REQUESTSECTORLIST:
    case REQUESTLASTCLOSE:
        return true;
    default:
        return false;
    }
}

void registerCommanderMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<QSharedPointer<QuoteInitData>>("QSharedPointer<QuoteInitData>");
        qRegisterMetaType<QSharedPointer<KxRealTimeDataBase>>("QSharedPointer<KxRealTimeDataBase>");
        qRegisterMetaType<monitor::MonitorMsg>("monitor::MonitorMsg");
        // The GUI's quote data manager registers these too; a request or an
        // answer may pass a queued connection before it exists.
        qRegisterMetaType<data::RequestParam>("RequestParam");
        qRegisterMetaType<std::set<qint32>>("std::set<qint32>");
        qRegisterMetaType<std::vector<qint32>>("std::vector<qint32>");
        qRegisterMetaType<std::vector<quint8>>("std::vector<quint8>");
        // The machine's pairs travel to the GUI with sigFsmException.
        qRegisterMetaType<States>("States");
        qRegisterMetaType<Event>("Event");
        return true;
    }();
    (void)registered;
}

} // namespace

// The initialisers lean on one another: the sender needs the client, the loader needs the registry
// and the sender, the router and the answer store need the registry, and the budget reads
// m_timing. Members are initialised in the order the class declares them, so each must be declared
// after those it uses.
QuoteCommander::QuoteCommander(log4cxx::LoggerPtr logger, QSharedPointer<data::KxData> data, QObject *parent)
    : QObject(parent)
    , m_quoteClient(new net::KxQuoterClient(logger, nullptr))
    , m_sender(new QuoterClientSender(*m_quoteClient))
    , m_registry(new KxRequestRegistry)
    , m_references(new QuoteReferenceLoader(*m_registry, *m_sender, [this] { return genSeq(); }))
    , m_router(new QuoteRequestRouter(*m_registry, *m_sender))
    , m_answers(new QuoteAnswerStore(data, *m_registry, *m_references))
    , m_timing(new QuoteCommanderTiming)
    , m_clientVersion(-1)
    , m_port(0)
    , m_logoutReason(kDefaultLogoutReason)
    , m_logger(logger)
    , m_seq(1)
    , m_data(data)
    , m_reconnectBudget(m_timing->reconnectBudget)
    , m_reconnectTimer(new QTimer(this))
    , m_loadTimer(new QTimer(this))
    , m_disconnectTimer(new QTimer(this))
    , m_closeWaitTimer(new QTimer(this))
{
    // Done before the connects below: a queued connection can carry only argument types the
    // meta-type system knows.
    registerCommanderMetaTypes();
    m_fsm.setHandler(this);

    // Each timer stands for one pending action; starting it again moves that action instead of
    // adding a second. As children of the commander the timers follow it to another thread.
    m_reconnectTimer->setSingleShot(true);
    m_loadTimer->setSingleShot(true);
    m_disconnectTimer->setSingleShot(true);
    m_closeWaitTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &QuoteCommander::connectNow);
    connect(m_disconnectTimer, &QTimer::timeout, this, &QuoteCommander::dropConnection);
    connect(m_loadTimer, &QTimer::timeout, this, &QuoteCommander::onLoadTimeout);
    connect(m_closeWaitTimer, &QTimer::timeout, this, &QuoteCommander::onCloseWaitTimeout);

    using Client = net::KxQuoterClient;
    // Named explicitly, so that even a signal emitted in the commander's own thread is handled
    // from the event loop and not inside the slot that is running.
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    connect(m_quoteClient.get(), &Client::sigConnectionClose, this, &QuoteCommander::slotConnectionClose,
            queued);
    connect(m_quoteClient.get(), &Client::sigKickout, this, &QuoteCommander::slotKickout, queued);
    connect(m_quoteClient.get(), &Client::sigConnectionEstablish, this,
            &QuoteCommander::slotConnectionEstablish, queued);
    connect(m_quoteClient.get(), &Client::sigLoginSuccess, this, &QuoteCommander::slotLoginSuccess, queued);
    connect(m_quoteClient.get(), &Client::sigLoginFailed, this, &QuoteCommander::slotLoginFailed, queued);
    connect(m_quoteClient.get(), &Client::sigMarketStatus, this, &QuoteCommander::slotMarketStatus, queued);
    connect(m_quoteClient.get(), &Client::sigHistoryPackage, this, &QuoteCommander::slotHistoryPackage,
            queued);
    // Pushes stay queued like every other answer: handled at once they could
    // overtake a history answer or a market status read just before them.
    connect(m_quoteClient.get(), &Client::sigRealtimeStockly, this, &QuoteCommander::slotRealtimeStockly,
            queued);
    connect(m_quoteClient.get(), &Client::sigRealtimeDaily, this, &QuoteCommander::slotRealtimeDaily, queued);
    connect(m_quoteClient.get(), &Client::sigHappenError, this, &QuoteCommander::slotErrorHappen, queued);
    connect(m_quoteClient.get(), &Client::sigRecvMonitorMsg, this, &QuoteCommander::slotRecvMonitorMsg,
            queued);
    connect(m_quoteClient.get(), &Client::sigRecvECommerceMsg, this, &QuoteCommander::slotRecvECommerceMsg,
            queued);

    // No connection type is given here, so Qt decides at each emit: from another thread the call
    // is queued to the commander's thread, from that thread itself the slot runs before the async
    // method returns.
    connect(this, &QuoteCommander::sigReset, this, &QuoteCommander::syncReset);
    connect(this, &QuoteCommander::sigLoginQuoter, this, &QuoteCommander::slotSyncLoginQuoter);
    connect(this, &QuoteCommander::sigLogoutQuoter, this, &QuoteCommander::slotSyncLogoutQuoter);
    connect(this, &QuoteCommander::sigSendMonitorMsg, this, &QuoteCommander::slotSendMonitorMsg);
    connect(this, &QuoteCommander::sigRequestStockly, this, &QuoteCommander::slotSyncRequestStockly);
    connect(this, &QuoteCommander::sigRequestDailyByStockList, this,
            &QuoteCommander::slotSyncRequestDailyByStockList);
    connect(this, &QuoteCommander::sigRequestDailyBySector, this,
            &QuoteCommander::slotSyncRequestDailyBySector);
    connect(this, &QuoteCommander::sigUnscribe, this, &QuoteCommander::slotUnscribe);
}

QuoteCommander::~QuoteCommander()
{
    // Stopped while the objects that the client's answers lead to still exist.
    m_quoteClient->stop();
}

void QuoteCommander::setTiming(const QuoteCommanderTiming &timing)
{
    *m_timing = timing;
    // The budget is full again at once, even during an outage, while a running timer keeps its old
    // interval. The values are written directly, not through a signal, so call this before the
    // slots are at work or from their thread.
    m_reconnectBudget = timing.reconnectBudget;
    m_quoteClient->setTiming(timing.net);
}

void QuoteCommander::asyncInit(QThread *network, QThread *client)
{
    m_quoteClient->start(network, client);
    // The commander reconnects by itself, within its budget.
    m_quoteClient->setAutoReconnect(-1);
}

void QuoteCommander::asyncReset()
{
    emit sigReset();
}

void QuoteCommander::asyncLoginQuoter(const QString &host, quint16 port, const std::string &user,
                                      const std::string &password, qint32 clientVersion, qint32 loginSerial)
{
    emit sigLoginQuoter(host, port, user, password, clientVersion, loginSerial);
}

void QuoteCommander::asyncLogoutQuoter(const std::string &reason)
{
    emit sigLogoutQuoter(reason);
}

void QuoteCommander::asyncSendMonitorMsg(monitor::MonitorMsg &msg)
{
    emit sigSendMonitorMsg(msg);
}

// Called from the threads of the requesters and by the loader, hence the lock, which is static and
// so shared by all commanders. Being recursive, it lets a slot that runs directly on sigError call
// genSeq again without blocking itself.
qint32 QuoteCommander::genSeq()
{
    static QMutex lock(QMutex::Recursive);
    QMutexLocker locker(&lock);
    if (m_seq == 0) {
        m_seq = 1;
        emit sigError(0, m_fsm.getState(), SequenceWrapped);
    }
    // Counted up before use: the constructor's 1 makes 2 the first number. A counter found at 0 is
    // put to 1, so 2 is handed out next again.
    ++m_seq;
    return static_cast<qint32>(static_cast<quint32>(m_seq));
}

void QuoteCommander::syncCloseConnection()
{
    // No sigFsmLogouted goes out from here, unlike at the other places that raise LOGOUT.
    m_fsm.processEvent(LOGOUT);
}

States QuoteCommander::getState() const
{
    return m_fsm.getState();
}

void QuoteCommander::clearSession()
{
    m_userName.clear();
    m_password.clear();
    m_clientVersion = -1;
    m_host.clear();
    m_port = 0;
    m_logoutReason.clear();
}

void QuoteCommander::syncInitMarketInfo()
{
    m_references->syncInitMarketInfo();
}

void QuoteCommander::syncReset()
{
    emit sigFsmLogouted(CommanderReset, std::string());
    // LOGOUT comes first, while onFsmEnterLogout still has a logout reason to send.
    // syncInitMarketInfo has to follow the loader's clear, or what it sets up would be cleared
    // again.
    m_fsm.processEvent(LOGOUT);
    m_fsm.reset();
    clearSession();
    m_references->clear();
    syncInitMarketInfo();
    m_registry->clear();
    emit sigResetFinished();
}

// --- connection, login, reconnection and logout ---------------------------

void QuoteCommander::slotSyncLoginQuoter(QString host, quint16 port, std::string user, std::string password,
                                         qint32 clientVersion, qint32 loginSerial)
{
    // Told before anything below can end the login, so a listener knows the serial when the first
    // sigFsmLogouted of this login arrives.
    emit sigLoginTaken(loginSerial);
    m_host = host;
    m_port = port;
    m_fsm.reset();
    // A reconnect planned for the session before would pass the state check in connectNow once
    // CONNECT has been raised below, and would connect a second time. Its timer is stopped first.
    stopTimers();
    dropPendingConnection();
    // A new login is a new session: it gets the whole reconnect budget, and
    // it loads the day its server is on, whatever day the session before had
    // reached.
    m_reconnectBudget = m_timing->reconnectBudget;
    m_references->clear();
    if (!definitionsInstalled()) {
        // Every market status would be dropped and the login would only end
        // by its time-outs; it ends now, with the reason.
        kxlib::kStdFileLog.warn(boost::format("Login to %1%:%2% refused: %3%") % host.toStdString() % port
                                % kDataDefinitionsMissingText);
        emit sigFsmLogouted(DataDefinitionsMissing, kDataDefinitionsMissingText);
        m_fsm.processEvent(LOGOUT);
        return;
    }
    m_userName = user;
    m_password = password;
    m_clientVersion = clientVersion;
    // The socket of the session before is still open (its logout's drop is
    // under way, or nobody logged it out): a connect now would be ignored,
    // and that socket's close taken for this login's failure. It is dropped,
    // and the login starts connecting once its close has come, so that the
    // close is told before this login's connecting, never after it.
    if (m_socketOpen) {
        // The drop asks for the close; slotConnectionClose then raises CONNECT and connects to the
        // host and port stored above. If no close comes, onCloseWaitTimeout ends the login.
        dropConnection();
        waitForClose(true);
        return;
    }
    m_fsm.processEvent(CONNECT);
    openConnection();
}

void QuoteCommander::slotSyncLogoutQuoter(std::string reason)
{
    // A login still waiting for the close of the socket before is ended.
    waitForClose(false);
    // Set before LOGOUT, because onFsmEnterLogout hands it to the client and then clears it.
    m_logoutReason = reason;
    m_registry->clear();
    emit sigFsmLogouted(LogoutRequested, std::string());
    m_fsm.processEvent(LOGOUT);
    m_fsm.reset();
    clearSession();
    m_references->clear();
    m_registry->clear();
}

void QuoteCommander::slotConnectionEstablish()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotConnectionEstablish");
    // Still the socket of the session before, on its way to its close.
    if (m_connectAfterClose)
        return;
    m_fsm.processEvent(CONNECTOKAY);
}

void QuoteCommander::slotConnectionClose()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotConnectionClose");
    // openConnection sets this flag for every attempt, also for one that never gets through. While
    // it is set, a close is still to come, and slotSyncLoginQuoter waits for it.
    m_socketOpen = false;
    emit sigDisconnected();
    // The close of the session before's socket is no failure of the login
    // taken since: that login connects now.
    if (m_connectAfterClose) {
        // The wait ends before the new connect; otherwise the slots would go on discarding this
        // login's own answers.
        waitForClose(false);
        m_fsm.processEvent(CONNECT);
        openConnection();
        return;
    }
    m_fsm.processEvent(CONNECTFAIL);
}

void QuoteCommander::slotLoginSuccess()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotLoginSuccess");
    // An answer from the connection being dropped must not count for the login that waits to
    // replace it. slotLoginFailed and slotKickout hold back in the same way.
    if (m_connectAfterClose)
        return;
    m_fsm.processEvent(LOGINOKAY);
}

void QuoteCommander::slotLoginFailed(qint32 code)
{
    logThreadLine("client2::control::quote::QuoteCommander::slotLoginFailed");
    if (m_connectAfterClose)
        return;
    emit sigFsmLogouted(code, std::string());
    m_fsm.processEvent(LOGINFAIL);
}

void QuoteCommander::slotKickout(qint32 code, std::string text)
{
    if (m_connectAfterClose)
        return;
    emit sigFsmLogouted(code, text);
    m_fsm.processEvent(KICKOUT);
}

void QuoteCommander::slotErrorHappen(QAbstractSocket::SocketError error)
{
    logThreadLine("client2::control::quote::QuoteCommander::slotErrorHappen");
    // Only logged: the machine hears of a lost connection through slotConnectionClose, which
    // raises CONNECTFAIL.
    kxlib::kStdFileLog.debug(boost::format("Quote connection socket error %1%") % int(error));
}

// The first attempt after a full budget goes out at once, the second waits the base delay and each
// later one twice as long, up to the maximum. With a base of 1000 ms and a maximum of 5000 ms the
// delays are 0, 1000, 2000, 4000 and then 5000, because the next doubling gives 8000 and is cut.
int QuoteCommander::nextReconnectDelay() const
{
    // Attempts already made since the budget was last full.
    const int made = m_timing->reconnectBudget - m_reconnectBudget;
    if (made <= 0)
        return 0;
    // 64 bits wide, so the last doubling before the cut cannot overflow. A negative setting counts
    // as 0.
    qint64 delay = std::max(0, m_timing->reconnectDelayMs);
    for (int i = 1; i < made && delay < m_timing->reconnectDelayMaxMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, std::max(0, m_timing->reconnectDelayMaxMs)));
}

void QuoteCommander::slotReconnectAux()
{
    // A budget of 3 allows three attempts; the fourth call ends up here, fills the budget again
    // and logs out.
    if (m_reconnectBudget <= 0) {
        m_reconnectBudget = m_timing->reconnectBudget;
        emit sigFsmLogouted(ReconnectExhausted, std::string());
        m_fsm.processEvent(LOGOUT);
        return;
    }
    // Worked out before the budget is lowered, since nextReconnectDelay counts the attempts
    // already made. The other way round the first attempt would wait the base delay.
    const int delay = nextReconnectDelay();
    --m_reconnectBudget;
    // Raised before connectNow, which connects only in one of the two connecting states. A delayed
    // attempt goes through the same check when its timer fires.
    m_fsm.processEvent(CONNECT);
    if (delay <= 0) {
        connectNow();
        return;
    }
    kxlib::kStdFileLog.debug(boost::format("Reconnect to %1%:%2% in %3% ms") % m_host.toStdString() % m_port
                             % delay);
    m_reconnectTimer->start(delay);
}

void QuoteCommander::connectNow()
{
    // A logout or a new login since the attempt was planned has its own say.
    const States state = m_fsm.getState();
    if (state != CONNECTINGWAITLOGIN && state != STOPWORKCONNECTING)
        return;
    openConnection();
}

void QuoteCommander::onFsmEnterInit()
{
    // A loading step that was cut off has no answer to wait for any more; its time-out must not
    // end the session while a reconnect is under way.
    m_loadTimer->stop();
    slotReconnectAux();
}

void QuoteCommander::onFsmEnterStopWork()
{
    stopTimers();
    slotReconnectAux();
}

void QuoteCommander::onFsmLeaveInit()
{
    kxlib::kStdFileLog.debug(boost::format("Quote Finite State Machine Work"));
    logThreadLine("client2::control::quote::QuoteCommander::onFsmLeaveInit");
}

void QuoteCommander::onFsmEnterConnecting()
{
    emit sigFsmConnecting();
}

void QuoteCommander::onFsmEnterConnected()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterConnected");
    emit sigFsmConnected();
    // The credentials stay in the members after a login so that a reconnect can log in by itself.
    // If either is empty, no login is sent and the session ends.
    if (m_userName.empty() || m_password.empty()) {
        emit sigFsmLogouted(EmptyCredentials, std::string());
        m_fsm.processEvent(LOGOUT);
        emit sigError(0, m_fsm.getState(), CredentialsMissing);
        return;
    }
    m_fsm.processEvent(LOGIN);
}

void QuoteCommander::onFsmEnterStopworkconnected()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterStopworkconnected");
    emit sigFsmConnected();
    if (m_userName.empty() || m_password.empty()) {
        emit sigFsmLogouted(EmptyCredentialsOnReconnect, std::string());
        m_fsm.processEvent(LOGOUT);
        emit sigError(0, m_fsm.getState(), CredentialsMissing);
        return;
    }
    m_fsm.processEvent(LOGIN);
}

void QuoteCommander::onFsmEnterLoginning()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterLoginning");
    m_quoteClient->login(m_userName, m_password, m_clientVersion);
    emit sigFsmLogining();
}

void QuoteCommander::onFsmEnterStopworklogining()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterStopworklogining");
    m_quoteClient->login(m_userName, m_password, m_clientVersion);
    emit sigFsmLogining();
}

void QuoteCommander::onFsmEnterLogin()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterLogin");
    emit sigFsmLogined();
    // Starts the loading chain. Each request handler arms the load timer, the answer raises a
    // READY event, and the received handler raises the NEED event of the next step: current day,
    // user configuration, trade dates, stock list, sector list, last close, then START.
    m_fsm.processEvent(CURDATENEED);
}

void QuoteCommander::onFsmEnterStopworklogined()
{
    // A login after an outage raises START straight away and does not ask for the loading chain
    // that onFsmEnterLogin begins.
    m_fsm.processEvent(START);
}

// Winds the session down in a fixed order: the timers, so that nothing reconnects or times out
// meanwhile, then the logout message, then the drop. The session data goes last, as the message
// needs m_logoutReason. The registry is left alone here; slotSyncLogoutQuoter and syncReset clear
// it themselves.
void QuoteCommander::onFsmEnterLogout()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterLogout");
    stopTimers();
    // A login still waiting for the close of the socket before is ended.
    waitForClose(false);
    m_quoteClient->setAutoReconnect(-1);
    m_quoteClient->logout(m_logoutReason);
    // The drop aborts the socket; the logout message gets its moment to
    // leave first.
    if (m_timing->logoutFlushMs > 0)
        m_disconnectTimer->start(m_timing->logoutFlushMs);
    else
        dropConnection();
    clearSession();
    m_references->clear();
}

void QuoteCommander::onFsmEnterError()
{
    kxlib::kStdFileLog.debug(boost::format("Quote Finite State Machine Broken"));
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterError");
    emit sigError(0, m_fsm.getState(), MachineBroken);
}

void QuoteCommander::onFsmLeaveWorking()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmLeaveWorking");
}

void QuoteCommander::onFsmLeaveConnecting() { }
void QuoteCommander::onFsmLeaveStopWork() { }
void QuoteCommander::onFsmEnterStopworkconnecting() { }
void QuoteCommander::onFsmLeaveStopworkconnecting() { }
void QuoteCommander::onFsmLeaveStopworkconnected() { }
void QuoteCommander::onFsmLeaveStopworklogining() { }
void QuoteCommander::onFsmLeaveStopworklogined() { }

void QuoteCommander::onFsmUnception(States state, Event event)
{
    // The pair is only reported; no event is raised from here.
    emit sigFsmException(state, event);
}

// --- loading time-out ------------------------------------------------------

void QuoteCommander::armLoadTimer()
{
    // Starting a running timer starts it over, so each loading step gets the whole interval. A
    // negative setting counts as 0 and runs out at the next turn of the event loop.
    m_loadTimer->start(std::max(0, m_timing->loadStepTimeoutMs));
}

void QuoteCommander::stopTimers()
{
    // The other two timers keep running: a planned drop still has to happen, and the wait for a
    // close is ended through waitForClose, which resets its flag as well.
    m_loadTimer->stop();
    m_reconnectTimer->stop();
}

void QuoteCommander::dropConnection()
{
    // An early drop replaces the planned one, whose timer could otherwise cut off the connection
    // of the next login.
    m_disconnectTimer->stop();
    m_quoteClient->disconnect();
}

void QuoteCommander::dropPendingConnection()
{
    // A connection still waiting for its drop must go before the next
    // connect, which an open socket would ignore.
    if (m_disconnectTimer->isActive())
        dropConnection();
}

void QuoteCommander::openConnection()
{
    // Set before the client is asked, so it also covers an attempt still under way: a new login
    // waits for the close of that one too.
    m_socketOpen = true;
    m_quoteClient->connect(m_host, m_port);
}

void QuoteCommander::waitForClose(bool wait)
{
    // Flag and timer change together, so a wait has a time limit. While the flag is set, the
    // establish, login and kickout slots drop what comes in, and slotConnectionClose starts the
    // waiting login.
    m_connectAfterClose = wait;
    if (wait)
        m_closeWaitTimer->start(std::max(0, m_timing->socketCloseWaitMs));
    else
        m_closeWaitTimer->stop();
}

void QuoteCommander::onCloseWaitTimeout()
{
    if (!m_connectAfterClose)
        return;
    // The close never came (the network thread held up or gone): the login
    // ends with a reason the dialog can show instead of waiting for ever.
    // The socket still counts as open, so the next login waits again.
    kxlib::kStdFileLog.warn(
        boost::format("The connection before did not close in %1% ms; login to %2%:%3% ended")
        % m_timing->socketCloseWaitMs % m_host.toStdString() % m_port);
    waitForClose(false);
    emit sigFsmLogouted(PreviousConnectionNotClosed, std::string());
    m_fsm.processEvent(LOGOUT);
}

void QuoteCommander::onLoadTimeout()
{
    const States state = m_fsm.getState();
    // The timer is not stopped when a step's answer arrives, so the state decides whether the
    // time-out still means anything.
    if (!isLoadingStep(state))
        return;
    kxlib::kStdFileLog.warn(boost::format("Loading step %1% got no complete answer in %2% ms; login ended")
                            % QuoteFsm::getStateName(state) % m_timing->loadStepTimeoutMs);
    emit sigFsmLogouted(LoadTimedOut, std::string());
    m_fsm.processEvent(LOGOUT);
}

// --- reference-data loading ------------------------------------------------

void QuoteCommander::slotMarketStatus(QString market, qint32 day, qint32 status)
{
    // The loader's verdict alone decides what the machine hears: nothing, that the day is ready,
    // or that the day has changed.
    switch (m_references->applyMarketStatus(market, day, status)) {
    case QuoteReferenceLoader::MarketStatus::Ignored:
        return;
    case QuoteReferenceLoader::MarketStatus::Unchanged:
        m_fsm.processEvent(CURDATEREADY);
        return;
    case QuoteReferenceLoader::MarketStatus::NewTradeDay:
        // Cleared before the event, because TRADEDATECHANGE leads to a new loading run that must
        // not start with the old day's real-time data.
        m_data->clearRTData(day, "XX");
        emit sigMarketStatus(market, day, status);
        m_fsm.processEvent(TRADEDATECHANGE);
        return;
    }
}

void QuoteCommander::onFsmEnterRequestCurTradeDate()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestCurTradeDate");
    // Sets up the market table first; the step ends when slotMarketStatus raises CURDATEREADY.
    syncInitMarketInfo();
    armLoadTimer();
}

void QuoteCommander::onFsmEnterReceivedCurTradeDate()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterReceivedCurTradeDate");
    m_fsm.processEvent(USERCONFIGNEED);
}

void QuoteCommander::onFsmEnterRequestUserConfig()
{
    armLoadTimer();
    monitor::MonitorMsg message = userConfigRequest(m_userName);
    // The answer comes back through slotRecvMonitorMsg, not slotHistoryPackage, and raises
    // USERCONFIGREADY there.
    m_quoteClient->sendMonitorMsg(message);
}

void QuoteCommander::onFsmEnterReceiveUserConfig()
{
    m_fsm.processEvent(TRADEDATESNEED);
}

void QuoteCommander::onFsmEnterRequestTradeDates()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestTradeDates");
    armLoadTimer();
    // The answers arrive in slotHistoryPackage, where the loader names the event to raise. The
    // stock list, the sector list and the last close work the same way.
    m_references->syncRequestTradeDates();
}

void QuoteCommander::onFsmEnterReceivedTradeDates()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterReceivedTradeDates");
    emit sigTradelist();
    m_fsm.processEvent(STOCKLISTNEED);
}

void QuoteCommander::onFsmEnterRequestStockList()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestStockList");
    armLoadTimer();
    m_references->syncRequestStockList();
}

void QuoteCommander::onFsmEnterReceivedStockList()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterReceivedStockList");
    emit sigStocklist();
    m_fsm.processEvent(SECTORLISTNEED);
}

void QuoteCommander::onFsmEnterRequestSectorList()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestSectorList");
    armLoadTimer();
    m_references->syncRequestSectorList();
}

void QuoteCommander::onFsmEnterReceivedSectorList()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterReceivedSectorList");
    emit sigSectorlist();
    m_fsm.processEvent(LASTCLOSENEED);
}

void QuoteCommander::onFsmEnterRequestLastClose()
{
    armLoadTimer();
    m_references->syncRequestLastClose();
}

void QuoteCommander::onFsmEnterReceivedLastClose()
{
    emit sigLastclose();
    m_fsm.processEvent(START);
}

void QuoteCommander::onFsmEnterWorking()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterWorking");
    stopTimers();
    // Reaching WORKING ends an outage: the next one gets the whole budget.
    m_reconnectBudget = m_timing->reconnectBudget;

    const QSharedPointer<MarketTable> table
        = QSharedPointer<MarketTable>::create(m_references->marketTable());
    const QSharedPointer<QuoteInitData> initData = QSharedPointer<QuoteInitData>::create();
    initData->handleMarketInfo(table);
    // The record of an earlier login is freed only once WORKING has been
    // announced: its tables are as large as the new ones.
    const QSharedPointer<QuoteInitData> previous = std::exchange(m_initData, initData);
    // The store reads three of the record's tables where they are: the
    // record does not change once built, and the holder keeps it for as long
    // as the store holds the tables.
    const auto holder = std::make_shared<const QSharedPointer<QuoteInitData>>(initData);
    // Each pointer shares the count of holder but points at one table. The record therefore lives
    // until the store has let go of all three, even after m_initData has moved on to a later
    // login's record.
    m_data->setInitData(std::shared_ptr<const TradeDays>(holder, &initData->tradeDaysByMarket),
                        std::shared_ptr<const StockCodes>(holder, &initData->stockCodesByMarket),
                        std::shared_ptr<const SectorMembers>(holder, &initData->stocksBySector));
    // A lost connection does not clear the registry, so what was recorded before an outage can go
    // out again here, with the store's tables already in place.
    m_registry->reissue(*m_sender);
    emit sigStartworking(initData);
}

void QuoteCommander::onFsmEnterReceiveTradeDateChange()
{
    m_references->forgetTradeDay();
    // Requests made for the old day are dropped, so their owners have to ask again. CURDATENEED
    // then runs the loading chain from its first step.
    m_registry->clear();
    m_fsm.processEvent(CURDATENEED);
}

bool QuoteCommander::isTradedateOkay() const
{
    return m_references->isTradedateOkay();
}

bool QuoteCommander::isStocklistOkay() const
{
    return m_references->isStocklistOkay();
}

bool QuoteCommander::isSectorlistOkay() const
{
    return m_references->isSectorlistOkay();
}

bool QuoteCommander::isLastCloseOkay() const
{
    return m_references->isLastCloseOkay();
}

// --- answers ---------------------------------------------------------------

void QuoteCommander::slotHistoryPackage(qint32 seq, std::vector<quint8> body)
{
    m_registry->markAnswered(seq);
    data::RequestParam param;
    // Subscriptions are looked up first, then one-time requests, then the loader's own. A number
    // found in none of them, for instance after a logout has cleared the registry, is dropped.
    if (m_registry->findSubscription(seq, param)) {
        emit sigHistory(m_answers->handleDataAnswer(seq, param, false, body));
        return;
    }
    if (m_registry->findOnce(seq, param)) {
        emit sigHistory(m_answers->handleDataAnswer(seq, param, true, body));
        return;
    }
    ReferenceRequest record;
    if (!m_registry->findReference(seq, record))
        return;
    Event ready = NETWORKERROR;
    // On false the machine gets no event: it stays in its loading step and the load timer runs on.
    if (m_references->handleReferenceAnswer(record, body, ready))
        m_fsm.processEvent(ready);
}

void QuoteCommander::slotRealtimeStockly(const std::string &market, const std::string &code, qint32 meta,
                                         const std::vector<qint32> &fields, const std::vector<quint8> &body)
{
    const QuoteAnswerStore::RealTimeTicks ticks
        = m_answers->handleRealtimeStockly(market, code, meta, fields, body);
    // The containers go out first, in field order, so a receiver has every value of the tick when
    // it hears that the tick is complete. The second signal is sent even with an empty set.
    for (const QSharedPointer<KxRealTimeDataBase> &container : ticks.containers)
        emit sigRealTime(container);
    emit sigRealTimeMetaComplete(ticks.completed);
}

void QuoteCommander::slotRealtimeDaily(const std::string &market, qint32 meta, qint32 field,
                                       const std::vector<quint8> &body)
{
    const QSharedPointer<KxRealTimeDataBase> container
        = m_answers->handleRealtimeDaily(market, meta, field, body);
    if (container)
        emit sigRealTime(container);
}

// --- quote requests ----------------------------------------------------------

qint32 QuoteCommander::asyncRequestStockly(const std::string &market, const std::string &code, qint32 meta,
                                           qint32 field, qint32 start, qint32 end, bool subscribe)
{
    return asyncRequestStockly(data::RequestParam(market, code, meta, field, start, end), subscribe);
}

qint32 QuoteCommander::asyncRequestStockly(const RequestParam &param, bool subscribe)
{
    // Drawn in the caller's thread, so the number is returned while the request may still be
    // queued. The answer or the refusal carries it in sigHistory or sigError. For a caller in the
    // commander's thread the slot runs inside the emit, and such a signal can come before the
    // return.
    const qint32 seq = genSeq();
    emit sigRequestStockly(param, seq, subscribe);
    return seq;
}

qint32 QuoteCommander::asyncRequestDailyByStockList(const std::string &market,
                                                    const std::vector<std::string> &codes, qint32 meta,
                                                    qint32 field, qint32 day, bool subscribe)
{
    return asyncRequestDailyByStockList(
        data::RequestParam(data::DAILY_STOCKLIST, market, codes, meta, field, day), subscribe);
}

qint32 QuoteCommander::asyncRequestDailyByStockList(const RequestParam &param, bool subscribe)
{
    const qint32 seq = genSeq();
    emit sigRequestDailyByStockList(param, seq, subscribe);
    return seq;
}

qint32 QuoteCommander::asyncRequestDailyBySector(const std::string &market,
                                                 const std::vector<std::string> &sectors, qint32 meta,
                                                 qint32 field, qint32 day, bool subscribe)
{
    return asyncRequestDailyBySector(
        data::RequestParam(data::DAILY_SECTORLIST, market, sectors, meta, field, day), subscribe);
}

qint32 QuoteCommander::asyncRequestDailyBySector(const RequestParam &param, bool subscribe)
{
    const qint32 seq = genSeq();
    emit sigRequestDailyBySector(param, seq, subscribe);
    return seq;
}

void QuoteCommander::asyncUnscribe(qint32 seq)
{
    emit sigUnscribe(seq);
}

void QuoteCommander::slotSyncRequestStockly(RequestParam param, qint32 seq, bool subscribe)
{
    syncRequest(param, seq, subscribe, data::STOCKLY);
}

void QuoteCommander::slotSyncRequestDailyByStockList(RequestParam param, qint32 seq, bool subscribe)
{
    syncRequest(param, seq, subscribe, data::DAILY_STOCKLIST);
}

void QuoteCommander::slotSyncRequestDailyBySector(RequestParam param, qint32 seq, bool subscribe)
{
    syncRequest(param, seq, subscribe, data::DAILY_SECTORLIST);
}

void QuoteCommander::syncRequest(const RequestParam &param, qint32 seq, bool subscribe, int type)
{
    // Checked here and not in the async method, as the state can change while the request is
    // queued. Nothing has been recorded yet, so a refused request is not sent later when WORKING
    // is reached.
    const States state = m_fsm.getState();
    if (state != WORKING) {
        emit sigError(seq, state, RefusedOutsideWorking);
        return;
    }
    // The intraday routes name the first code; a list without one asks for
    // nothing the server could answer.
    if (param.codes.empty()) {
        kxlib::kStdFileLog.warn(boost::format("Request %1% without a code refused") % seq);
        emit sigError(seq, state, EmptyCodeList);
        return;
    }
    // Recorded before it is sent, so that slotHistoryPackage knows the number when the answer
    // comes.
    if (subscribe)
        m_registry->recordSubscription(seq, param);
    else
        m_registry->recordOnce(seq, param);
    syncRequestAux(seq, seq, param, subscribe, type);
}

void QuoteCommander::syncRequestAux(int seq, int sendSeq, const RequestParam &param, bool subscribe, int type)
{
    // When the router returns true, the requester is told at once, without an answer passing
    // through slotHistoryPackage.
    if (m_router->syncRequestAux(seq, sendSeq, param, subscribe, type, m_references->marketTable()))
        emit sigHistory(std::set<qint32> {seq});
}

void QuoteCommander::slotUnscribe(qint32 seq)
{
    // The registry decides which numbers the server is to stop: one call can lead to no cancel or
    // to several.
    for (const int number : m_registry->unsubscribe(seq))
        m_quoteClient->requestCancel(number);
}

// --- monitor and e-commerce messages ---------------------------------------

void QuoteCommander::slotSendMonitorMsg(monitor::MonitorMsg msg)
{
    m_quoteClient->sendMonitorMsg(msg);
}

void QuoteCommander::slotRecvMonitorMsg(monitor::MonitorMsg msg)
{
    // Every message goes to the GUI, whatever it is about; only a user configuration for this
    // account goes on to the machine.
    emit sigRecvMonitorMsg(msg);
    if (!isUserConfigAnswer(msg))
        return;
    // The files belong to the account named in the message; the GUI drops a
    // message for another account, and so does the commander, whose
    // definitions would otherwise come from someone else's files.
    if (!isForAccount(msg, m_userName)) {
        kxlib::kStdFileLog.warn(boost::format("User configuration for another account ignored"));
        return;
    }
    std::string definitions;
    if (findDataDefinitions(msg, definitions))
        installDataDefinitions(definitions, *m_data);
    // Raised even if the message holds no definitions: the ones that slotSyncLoginQuoter found
    // installed stay in use.
    m_fsm.processEvent(USERCONFIGREADY);
}

void QuoteCommander::slotRecvECommerceMsg(std::string text)
{
    emit sigRecvECommerceMsg(text);
}

void QuoteCommander::slotReportQuoteStatistics()
{
    // Each run plans the next, so one call is enough to keep the reports going and a second call
    // from outside would start a second chain. The chain ends with the commander, which is the
    // timer's context object.
    QTimer::singleShot(m_timing->statisticsIntervalMs, this, &QuoteCommander::slotReportQuoteStatistics);
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    if (logger && logger->isEnabledFor(log4cxx::Level::getInfo()))
        logger->forcedLog(log4cxx::Level::getInfo(), std::string(), LOG4CXX_LOCATION);
}

} // namespace quote
} // namespace control
} // namespace client2
