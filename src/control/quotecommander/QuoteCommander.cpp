#include "control/quotecommander/QuoteCommander.h"

#include <algorithm>
#include <cstdint>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "control/quotecommander/IRequestSender.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "data/KxData.h"
#include "data/fast/DataType.h"
#include "data/fast/SeriesCodec.h"
#include "kxlib/Base64Codec.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace control {
namespace quote {

const char *const QuoteCommander::kDefaultLogoutReason = "Reconnect timeout";

namespace {

// "Thread #<id>: <<operation>>" at debug level: the trace of which thread
// ran which slot or state operation.
void logThreadLine(const char *operation)
{
    const auto id = reinterpret_cast<std::uintptr_t>(QThread::currentThreadId());
    kxlib::kStdFileLog.debug(boost::format("Thread #%1%: <<%2%>>") % id % operation);
}

// The whole market, in place of a code list.
const char *const kWholeMarket = "XXXXXX";
// The open end of a trade-day request: 2^31 - 16.
constexpr int kOpenEnd = 2147483632;

using ::data::fast::kLastCloseMeta;
using ::data::fast::kSectorListMeta;
using ::data::fast::kStockListMeta;
using ::data::fast::kTradeDateMeta;

constexpr int kUserConfigRequest = 30;
constexpr int kUserConfigAnswer = 31;
// The user configuration files name and carry their bytes in Base64 with
// this pad character.
constexpr char kConfigPad = '@';
const char *const kDataDefFile = "datadef.xml";

const char *const kDefaultMarkets[] = {"SH", "SZ", "IF", "BK"};
// Sector lists are loaded from the start; the commander only asks again.
const char *const kSectorMarket = "BK";
const char *const kTradeDateMarkets[] = {"SH", "SZ", "IF"};

const std::vector<int> kTradeDateFlags = {1};
const std::vector<int> kStockListFlags = {2, 3};
const std::vector<int> kSectorListFlags = {4, 5, 6};
const std::vector<int> kLastCloseFlags = {7, 8, 9, 10, 11};
const int kLastCloseFields[] = {1, 2, 3, 6, 7};

int lastCloseFlag(int fieldId)
{
    switch (fieldId) {
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 9;
    case 6:
        return 10;
    case 7:
        return 11;
    default:
        return 0;
    }
}

double *lastCloseValue(StockReferenceInfo &stock, int fieldId)
{
    switch (fieldId) {
    case 1:
        return &stock.previousClose;
    case 2:
        return &stock.value2;
    case 3:
        return &stock.value3;
    case 6:
        return &stock.value6;
    case 7:
        return &stock.value7;
    default:
        return nullptr;
    }
}

bool isDefaultMarket(const QString &market)
{
    for (const char *known : kDefaultMarkets) {
        if (market == QLatin1String(known))
            return true;
    }
    return false;
}

MarketInfo defaultMarket(const QString &market)
{
    MarketInfo info;
    info.code = market;
    info.tradeDay = 0;
    info.status = 0;
    if (market == QLatin1String(kSectorMarket)) {
        for (int flag = 1; flag <= MarketInfo::kReceivedFlagCount; ++flag)
            info.setReceived(flag);
    }
    return info;
}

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

// Splits at every separator and keeps empty parts.
std::vector<std::string> splitKeepingEmpty(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (true) {
        const std::string::size_type end = text.find(separator, begin);
        if (end == std::string::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

using ::data::fast::SeriesCodec;

// One value column of the field's type at pos; the string readers ignore
// unit and precision.
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos, std::vector<int> &out,
                int unit, int precision)
{
    codec.decodeIntSeries(body, pos, out, unit, precision);
}
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos, std::vector<double> &out,
                int unit, int precision)
{
    codec.decodeDoubleSeries(body, pos, out, unit, precision);
}
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos,
                std::vector<std::string> &out, int unit, int precision)
{
    codec.readStringVector(body, pos, out, unit, precision);
}
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos,
                std::vector<std::vector<int>> &out, int unit, int precision)
{
    codec.decodeIntSeriesList(body, pos, out, unit, precision);
}
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos,
                std::vector<std::vector<double>> &out, int unit, int precision)
{
    codec.decodeDoubleSeriesList(body, pos, out, unit, precision);
}
void readValues(const SeriesCodec &codec, const std::vector<quint8> &body, int &pos,
                std::vector<std::vector<std::string>> &out, int unit, int precision)
{
    codec.readStringTable(body, pos, out, unit, precision);
}

// The registry sends again through the quote client.
class ClientSender : public IRequestSender
{
public:
    explicit ClientSender(net::KxQuoterClient &client)
        : m_client(client)
    {
    }
    void requestStockly(const std::string &market, const std::string &code, int metaId, int fieldId,
                        int start, int end, bool issub, int seq) override
    {
        m_client.requestStockly(market, code, metaId, fieldId, start, end, issub, seq);
    }
    void requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes, int metaId,
                                 int fieldId, int date, bool issub, int seq) override
    {
        m_client.requestDailyByStockList(market, codes, metaId, fieldId, date, issub, seq);
    }
    void requestDailyBySectorList(const std::string &market, const std::vector<std::string> &sectors,
                                  int metaId, int fieldId, int date, bool issub, int seq) override
    {
        m_client.requestDailyBySectorList(market, sectors, metaId, fieldId, date, issub, seq);
    }

private:
    net::KxQuoterClient &m_client;
};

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

QuoteCommander::QuoteCommander(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_quoteClient(logger, nullptr)
    , m_clientVersion(-1)
    , m_port(0)
    , m_logoutReason(kDefaultLogoutReason)
    , m_logger(logger)
    , m_seq(1)
    , m_data(dataInstance())
    , m_curTradeDay(0)
    , m_reconnectBudget(QuoteCommanderTiming().reconnectBudget)
    , m_reconnectTimer(new QTimer(this))
    , m_loadTimer(new QTimer(this))
    , m_disconnectTimer(new QTimer(this))
{
    registerCommanderMetaTypes();
    m_fsm.setHandler(this);

    m_reconnectTimer->setSingleShot(true);
    m_loadTimer->setSingleShot(true);
    m_disconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &QuoteCommander::connectNow);
    connect(m_disconnectTimer, &QTimer::timeout, this, &QuoteCommander::dropConnection);
    connect(m_loadTimer, &QTimer::timeout, this, &QuoteCommander::onLoadTimeout);

    using Client = net::KxQuoterClient;
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    connect(&m_quoteClient, &Client::sigConnectionClose, this, &QuoteCommander::slotConnectionClose, queued);
    connect(&m_quoteClient, &Client::sigKickout, this, &QuoteCommander::slotKickout, queued);
    connect(&m_quoteClient, &Client::sigConnectionEstablish, this, &QuoteCommander::slotConnectionEstablish,
            queued);
    connect(&m_quoteClient, &Client::sigLoginSuccess, this, &QuoteCommander::slotLoginSuccess, queued);
    connect(&m_quoteClient, &Client::sigLoginFailed, this, &QuoteCommander::slotLoginFailed, queued);
    connect(&m_quoteClient, &Client::sigMarketStatus, this, &QuoteCommander::slotMarketStatus, queued);
    connect(&m_quoteClient, &Client::sigHistoryPackage, this, &QuoteCommander::slotHistoryPackage, queued);
    connect(&m_quoteClient, &Client::sigRealtimeStockly, this, &QuoteCommander::slotRealtimeStockly, queued);
    connect(&m_quoteClient, &Client::sigRealtimeDaily, this, &QuoteCommander::slotRealtimeDaily, queued);
    connect(&m_quoteClient, &Client::sigHappenError, this, &QuoteCommander::slotErrorHappen, queued);
    connect(&m_quoteClient, &Client::sigRecvMonitorMsg, this, &QuoteCommander::slotRecvMonitorMsg, queued);
    connect(&m_quoteClient, &Client::sigRecvECommerceMsg, this, &QuoteCommander::slotRecvECommerceMsg,
            queued);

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
    m_quoteClient.stop();
}

void QuoteCommander::setTiming(const QuoteCommanderTiming &timing)
{
    m_timing = timing;
    m_reconnectBudget = timing.reconnectBudget;
    m_quoteClient.setTiming(timing.net);
}

void QuoteCommander::asyncInit(QThread *network, QThread *client)
{
    m_quoteClient.start(network, client);
    // The commander reconnects by itself, within its budget.
    m_quoteClient.setAutoReconnect(-1);
}

void QuoteCommander::asyncReset()
{
    emit sigReset();
}

void QuoteCommander::asyncLoginQuoter(const QString &host, quint16 port, const std::string &user,
                                      const std::string &password, qint32 clientVersion)
{
    emit sigLoginQuoter(host, port, user, password, clientVersion);
}

void QuoteCommander::asyncLogoutQuoter(const std::string &reason)
{
    emit sigLogoutQuoter(reason);
}

void QuoteCommander::asyncSendMonitorMsg(monitor::MonitorMsg &msg)
{
    emit sigSendMonitorMsg(msg);
}

qint32 QuoteCommander::genSeq()
{
    static QMutex lock(QMutex::Recursive);
    QMutexLocker locker(&lock);
    if (m_seq == 0) {
        m_seq = 1;
        emit sigError(0, m_fsm.getState(), SequenceWrapped);
    }
    ++m_seq;
    return static_cast<qint32>(static_cast<quint32>(m_seq));
}

void QuoteCommander::syncCloseConnection()
{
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
    m_marketTable.clear();
    for (const char *market : kDefaultMarkets)
        m_marketTable.insert(QLatin1String(market), defaultMarket(QLatin1String(market)));
}

void QuoteCommander::syncReset()
{
    emit sigFsmLogouted(CommanderReset, std::string());
    m_fsm.processEvent(LOGOUT);
    m_fsm.reset();
    clearSession();
    syncInitMarketInfo();
    m_curTradeDay = -1;
    m_registry.clear();
    emit sigResetFinished();
}

// --- connection, login, reconnection and logout ---------------------------

void QuoteCommander::slotSyncLoginQuoter(QString host, quint16 port, std::string user, std::string password,
                                         qint32 clientVersion)
{
    m_host = host;
    m_port = port;
    m_fsm.reset();
    stopTimers();
    dropPendingConnection();
    // A new login is a new session: it gets the whole reconnect budget.
    m_reconnectBudget = m_timing.reconnectBudget;
    m_userName = user;
    m_password = password;
    m_clientVersion = clientVersion;
    m_fsm.processEvent(CONNECT);
    m_quoteClient.connect(m_host, m_port);
}

void QuoteCommander::slotSyncLogoutQuoter(std::string reason)
{
    m_logoutReason = reason;
    m_registry.clear();
    emit sigFsmLogouted(LogoutRequested, std::string());
    m_fsm.processEvent(LOGOUT);
    m_fsm.reset();
    clearSession();
    m_marketTable.clear();
    m_curTradeDay = -1;
    m_registry.clear();
}

void QuoteCommander::slotConnectionEstablish()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotConnectionEstablish");
    m_fsm.processEvent(CONNECTOKAY);
}

void QuoteCommander::slotConnectionClose()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotConnectionClose");
    emit sigDisconnected();
    m_fsm.processEvent(CONNECTFAIL);
}

void QuoteCommander::slotLoginSuccess()
{
    logThreadLine("client2::control::quote::QuoteCommander::slotLoginSuccess");
    m_fsm.processEvent(LOGINOKAY);
}

void QuoteCommander::slotLoginFailed(qint32 code)
{
    logThreadLine("client2::control::quote::QuoteCommander::slotLoginFailed");
    emit sigFsmLogouted(code, std::string());
    m_fsm.processEvent(LOGINFAIL);
}

void QuoteCommander::slotKickout(qint32 code, std::string text)
{
    emit sigFsmLogouted(code, text);
    m_fsm.processEvent(KICKOUT);
}

void QuoteCommander::slotErrorHappen(QAbstractSocket::SocketError error)
{
    logThreadLine("client2::control::quote::QuoteCommander::slotErrorHappen");
    kxlib::kStdFileLog.debug(boost::format("Quote connection socket error %1%") % int(error));
}

int QuoteCommander::nextReconnectDelay() const
{
    // Attempts already made since the budget was last full.
    const int made = m_timing.reconnectBudget - m_reconnectBudget;
    if (made <= 0)
        return 0;
    qint64 delay = std::max(0, m_timing.reconnectDelayMs);
    for (int i = 1; i < made && delay < m_timing.reconnectDelayMaxMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, std::max(0, m_timing.reconnectDelayMaxMs)));
}

void QuoteCommander::slotReconnectAux()
{
    if (m_reconnectBudget <= 0) {
        m_reconnectBudget = m_timing.reconnectBudget;
        emit sigFsmLogouted(ReconnectExhausted, std::string());
        m_fsm.processEvent(LOGOUT);
        return;
    }
    const int delay = nextReconnectDelay();
    --m_reconnectBudget;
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
    m_quoteClient.connect(m_host, m_port);
}

void QuoteCommander::onFsmEnterInit()
{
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
    m_quoteClient.login(m_userName, m_password, m_clientVersion);
    emit sigFsmLogining();
}

void QuoteCommander::onFsmEnterStopworklogining()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterStopworklogining");
    m_quoteClient.login(m_userName, m_password, m_clientVersion);
    emit sigFsmLogining();
}

void QuoteCommander::onFsmEnterLogin()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterLogin");
    emit sigFsmLogined();
    m_fsm.processEvent(CURDATENEED);
}

void QuoteCommander::onFsmEnterStopworklogined()
{
    m_fsm.processEvent(START);
}

void QuoteCommander::onFsmEnterLogout()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterLogout");
    stopTimers();
    m_quoteClient.setAutoReconnect(-1);
    m_quoteClient.logout(m_logoutReason);
    // The drop aborts the socket; the logout message gets its moment to
    // leave first.
    if (m_timing.logoutFlushMs > 0)
        m_disconnectTimer->start(m_timing.logoutFlushMs);
    else
        dropConnection();
    clearSession();
    m_marketTable.clear();
    m_curTradeDay = -1;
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
    emit sigFsmException(state, event);
}

// --- loading time-out ------------------------------------------------------

void QuoteCommander::armLoadTimer()
{
    m_loadTimer->start(std::max(0, m_timing.loadStepTimeoutMs));
}

void QuoteCommander::stopTimers()
{
    m_loadTimer->stop();
    m_reconnectTimer->stop();
}

void QuoteCommander::dropConnection()
{
    m_disconnectTimer->stop();
    m_quoteClient.disconnect();
}

void QuoteCommander::dropPendingConnection()
{
    // A connection still waiting for its drop must go before the next
    // connect, which an open socket would ignore.
    if (m_disconnectTimer->isActive())
        dropConnection();
}

void QuoteCommander::onLoadTimeout()
{
    const States state = m_fsm.getState();
    if (!isLoadingStep(state))
        return;
    kxlib::kStdFileLog.warn(boost::format("Loading step %1% got no complete answer in %2% ms; login ended")
                            % QuoteFsm::getStateName(state) % m_timing.loadStepTimeoutMs);
    emit sigFsmLogouted(LoadTimedOut, std::string());
    m_fsm.processEvent(LOGOUT);
}

// --- reference-data loading ------------------------------------------------

void QuoteCommander::slotMarketStatus(QString market, qint32 day, qint32 status)
{
    // Only the four markets are loaded and checked; an entry for any other
    // could never be marked loaded and would hold the login for ever.
    if (!isDefaultMarket(market)) {
        kxlib::kStdFileLog.warn(
            boost::format("Market status of unknown market %1% ignored (day %2%, status %3%)")
            % market.toLatin1().constData() % day % status);
        return;
    }
    if (m_curTradeDay < day) {
        m_curTradeDay = day;
        m_registry.setTradingDay(day);
    }
    auto found = m_marketTable.find(market);
    if (found == m_marketTable.end())
        found = m_marketTable.insert(market, defaultMarket(market));
    bool changed = false;
    if (found->tradeDay != day) {
        found->tradeDay = day;
        found->status = status;
        changed = status == 1;
    }
    if (!changed) {
        m_fsm.processEvent(CURDATEREADY);
        return;
    }
    m_data->clearRTData(day, "XX");
    emit sigMarketStatus(market, day, status);
    m_fsm.processEvent(TRADEDATECHANGE);
}

void QuoteCommander::onFsmEnterRequestCurTradeDate()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestCurTradeDate");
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
    monitor::MonitorMsg message;
    message.setCommand(kUserConfigRequest);
    message.setValue(monitor::MonitorMsg::KeyFileList, std::string());
    message.setValue(monitor::MonitorMsg::KeyAccount, m_userName);
    m_quoteClient.sendMonitorMsg(message);
}

void QuoteCommander::onFsmEnterReceiveUserConfig()
{
    m_fsm.processEvent(TRADEDATESNEED);
}

void QuoteCommander::onFsmEnterRequestTradeDates()
{
    logThreadLine("client2::control::quote::QuoteCommander::onFsmEnterRequestTradeDates");
    armLoadTimer();
    syncRequestTradeDates();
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
    syncRequestStockList();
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
    syncRequestSectorList();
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
    syncRequestLastClose();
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
    m_reconnectBudget = m_timing.reconnectBudget;

    const QSharedPointer<MarketTable> table = QSharedPointer<MarketTable>::create(m_marketTable);
    const QSharedPointer<QuoteInitData> initData = QSharedPointer<QuoteInitData>::create();
    initData->handleMarketInfo(table);
    m_data->setInitData(initData->tradeDaysByMarket, initData->stockCodesByMarket, initData->stocksBySector);
    ClientSender sender(m_quoteClient);
    m_registry.reissue(sender);
    emit sigStartworking(initData);
}

void QuoteCommander::onFsmEnterReceiveTradeDateChange()
{
    m_curTradeDay = -1;
    m_registry.clear();
    m_fsm.processEvent(CURDATENEED);
}

void QuoteCommander::syncRequestTradeDates()
{
    for (const char *market : kTradeDateMarkets) {
        const qint32 seq = genSeq();
        m_quoteClient.requestStockly(market, kWholeMarket, kTradeDateMeta, 1, 0, kOpenEnd, false, seq);
        m_registry.recordReference(seq, QLatin1String(market), kTradeDateMeta, 1);
        kxlib::kStdFileLog.debug(boost::format("Request Market %1% tradedatelist") % market);
    }
}

void QuoteCommander::syncRequestStockList()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.find(key);
        const std::string market = it->code.toLatin1().toStdString();
        qint32 seq = genSeq();
        it->tradeDay = m_curTradeDay;
        m_quoteClient.requestDailyBySectorList(market, wholeMarket, kStockListMeta, 1, m_curTradeDay, false,
                                               seq);
        m_registry.recordReference(seq, it->code, kStockListMeta, 1);
        seq = genSeq();
        m_quoteClient.requestDailyBySectorList(market, wholeMarket, kStockListMeta, 2, m_curTradeDay, false,
                                               seq);
        m_registry.recordReference(seq, it->code, kStockListMeta, 2);
    }
}

void QuoteCommander::syncRequestSectorList()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.constFind(key);
        const std::string market = it->code.toLatin1().toStdString();
        for (int field = 1; field <= 3; ++field) {
            const qint32 seq = genSeq();
            m_quoteClient.requestDailyBySectorList(market, wholeMarket, kSectorListMeta, field, 0, false,
                                                   seq);
            m_registry.recordReference(seq, it->code, kSectorListMeta, field);
        }
        kxlib::kStdFileLog.debug(boost::format("Request %1% Sectorlist") % market);
    }
}

void QuoteCommander::syncRequestLastClose()
{
    const std::vector<std::string> wholeMarket = {kWholeMarket};
    for (const QString &key : loadingOrder()) {
        const auto it = m_marketTable.find(key);
        const std::string market = it->code.toLatin1().toStdString();
        it->tradeDay = m_curTradeDay;
        for (int field : kLastCloseFields) {
            const qint32 seq = genSeq();
            m_quoteClient.requestDailyBySectorList(market, wholeMarket, kLastCloseMeta, field, m_curTradeDay,
                                                   false, seq);
            m_registry.recordReference(seq, it->code, kLastCloseMeta, field);
            if (field == 3)
                kxlib::kStdFileLog.debug(boost::format("Request %1% LastClose") % market);
        }
    }
}

QStringList QuoteCommander::loadingOrder() const
{
    // BK counts as loaded from the start, so a step may end before its
    // answers are in: asked first, they are answered before the answers that
    // end the step, and the record built on entering WORKING holds them.
    QStringList order;
    if (m_marketTable.contains(QLatin1String(kSectorMarket)))
        order.append(QLatin1String(kSectorMarket));
    for (const char *market : kDefaultMarkets) {
        if (market != std::string(kSectorMarket) && m_marketTable.contains(QLatin1String(market)))
            order.append(QLatin1String(market));
    }
    for (auto it = m_marketTable.cbegin(); it != m_marketTable.cend(); ++it) {
        if (!order.contains(it.key()))
            order.append(it.key());
    }
    return order;
}

bool QuoteCommander::allMarketsHold(const std::vector<int> &flags) const
{
    for (auto it = m_marketTable.cbegin(); it != m_marketTable.cend(); ++it) {
        for (int flag : flags) {
            if (!it->isReceived(flag))
                return false;
        }
    }
    return true;
}

bool QuoteCommander::isTradedateOkay() const
{
    return allMarketsHold(kTradeDateFlags);
}

bool QuoteCommander::isStocklistOkay() const
{
    return allMarketsHold(kStockListFlags);
}

bool QuoteCommander::isSectorlistOkay() const
{
    return allMarketsHold(kSectorListFlags);
}

bool QuoteCommander::isLastCloseOkay() const
{
    return allMarketsHold(kLastCloseFlags);
}

// --- answers ---------------------------------------------------------------

void QuoteCommander::slotHistoryPackage(qint32 seq, std::vector<quint8> body)
{
    m_registry.markAnswered(seq);
    data::RequestParam param;
    if (m_registry.findSubscription(seq, param)) {
        handleDataAnswer(seq, param, false, body);
        return;
    }
    if (m_registry.findOnce(seq, param)) {
        handleDataAnswer(seq, param, true, body);
        return;
    }
    ReferenceRequest record;
    if (!m_registry.findReference(seq, record))
        return;
    handleReferenceAnswer(record, body);
}

MarketInfo &QuoteCommander::marketEntry(const QString &market)
{
    auto found = m_marketTable.find(market);
    if (found == m_marketTable.end())
        found = m_marketTable.insert(market, defaultMarket(market));
    return *found;
}

void QuoteCommander::handleReferenceAnswer(const ReferenceRequest &record, const std::vector<quint8> &body)
{
    // The flag of an answer is set before its columns are read, so an answer
    // that cannot be read still counts as received; a definition lookup that
    // throws drops only the columns.
    Event ready = NETWORKERROR;
    bool complete = false;
    try {
        switch (record.metaId) {
        case kTradeDateMeta:
            handleTradeDates(record.market, body);
            break;
        case kStockListMeta:
            handleStockList(record.market, record.fieldId, body);
            break;
        case kSectorListMeta:
            handleSectorList(record.market, record.fieldId, body);
            break;
        case kLastCloseMeta:
            handleLastClose(record.market, record.fieldId, body);
            break;
        default:
            return;
        }
    } catch (const kxexception::KxException &error) {
        kxlib::kStdFileLog.warn(boost::format("Recv %1% answer of meta %2% field %3% unreadable: %4%")
                                % record.market.toLatin1().constData() % record.metaId % record.fieldId
                                % error.message);
    }
    switch (record.metaId) {
    case kTradeDateMeta:
        ready = TRADEDATESREADY;
        complete = isTradedateOkay();
        break;
    case kStockListMeta:
        ready = STOCKLISTREADY;
        complete = isStocklistOkay();
        break;
    case kSectorListMeta:
        ready = SECTORLISTREADY;
        complete = isSectorlistOkay();
        break;
    default:
        ready = LASTCLOSEREADY;
        complete = isLastCloseOkay();
        break;
    }
    if (complete)
        m_fsm.processEvent(ready);
}

void QuoteCommander::handleTradeDates(const QString &market, const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% tradedatelist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    entry.setReceived(1);
    int pos = 0;
    std::vector<int> days;
    KxControlModule::decompressTradeList(body, pos, days);
    entry.tradeDays.insert(entry.tradeDays.end(), days.begin(), days.end());
    if (!entry.tradeDays.empty() && entry.tradeDays.back() < m_curTradeDay)
        entry.tradeDays.push_back(m_curTradeDay);
    if (market == QLatin1String("SH")) {
        MarketInfo &sectors = marketEntry(QLatin1String(kSectorMarket));
        sectors.tradeDays = entry.tradeDays;
        sectors.tradeDay = entry.tradeDay;
    }
}

void QuoteCommander::handleStockList(const QString &market, int fieldId, const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% stocklist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    if (fieldId != 1 && fieldId != 2)
        return;
    entry.setReceived(fieldId == 1 ? 2 : 3);
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    KxControlModule::decompressStockList(body, pos, fieldId, codes, texts);
    const std::size_t count = std::min(codes.size(), texts.size());
    for (std::size_t i = 0; i < count; ++i) {
        StockReferenceInfo &stock = entry.stocks[codes[i]];
        (fieldId == 1 ? stock.secondText : stock.name) = texts[i];
    }
}

void QuoteCommander::handleSectorList(const QString &market, int fieldId, const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% sectorlist") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    int pos = 0;
    std::vector<std::string> codes;
    if (fieldId == 1) {
        entry.setReceived(4);
        std::vector<std::string> names;
        KxControlModule::decompressSectorList(body, pos, fieldId, codes, names);
        const std::size_t count = std::min(codes.size(), names.size());
        for (std::size_t i = 0; i < count; ++i) {
            SectorInfo &sector = entry.sectors[codes[i]];
            sector.code = codes[i];
            sector.name = names[i];
        }
    } else if (fieldId == 2 || fieldId == 3) {
        entry.setReceived(fieldId == 2 ? 5 : 6);
        std::vector<std::vector<std::string>> lists;
        KxControlModule::decompressSectorList(body, pos, fieldId, codes, lists);
        const std::size_t count = std::min(codes.size(), lists.size());
        for (std::size_t i = 0; i < count; ++i) {
            SectorInfo &sector = entry.sectors[codes[i]];
            sector.code = codes[i];
            (fieldId == 2 ? sector.children : sector.stocks) = lists[i];
        }
    }
}

void QuoteCommander::handleLastClose(const QString &market, int fieldId, const std::vector<quint8> &body)
{
    kxlib::kStdFileLog.debug(boost::format("Recv %1% lastclose") % market.toLatin1().constData());
    MarketInfo &entry = marketEntry(market);
    const int flag = lastCloseFlag(fieldId);
    if (flag == 0)
        return;
    entry.setReceived(flag);
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<double> values;
    KxControlModule::decompressLastClose(body, pos, fieldId, codes, values);
    const std::size_t count = std::min(codes.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto stock = entry.stocks.find(codes[i]);
        if (stock != entry.stocks.end())
            *lastCloseValue(stock->second, fieldId) = values[i];
    }
}

// --- quote requests ----------------------------------------------------------

qint32 QuoteCommander::asyncRequestStockly(const std::string &market, const std::string &code, qint32 meta,
                                           qint32 field, qint32 start, qint32 end, bool subscribe)
{
    return asyncRequestStockly(data::RequestParam(market, code, meta, field, start, end), subscribe);
}

qint32 QuoteCommander::asyncRequestStockly(const RequestParam &param, bool subscribe)
{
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
    if (subscribe)
        m_registry.recordSubscription(seq, param);
    else
        m_registry.recordOnce(seq, param);
    syncRequestAux(seq, seq, param, subscribe, type);
}

void QuoteCommander::syncRequestAux(int seq, int sendSeq, const RequestParam &param, bool subscribe, int type)
{
    syncRequestHistoryStocklyAux(seq, sendSeq, param, subscribe, type);
    syncRequestHistoryDailyAux(seq, sendSeq, param, subscribe, type);
    syncRequestRealTimeStocklyAux(seq, sendSeq, param, subscribe, type);
    syncRequestRealTimeDailyByStockListAux(seq, sendSeq, param, subscribe, type);
    syncRequestRealTimeDailyBySectorListAux(seq, sendSeq, param, subscribe, type);
}

void QuoteCommander::syncRequestHistoryStocklyAux(int, int sendSeq, const RequestParam &param, bool subscribe,
                                                  int type)
{
    if (subscribe || type != data::STOCKLY || param.codes.empty())
        return;
    m_quoteClient.requestStockly(param.market, param.codes.front(), param.metaId, param.fieldId, param.start,
                                 param.end, false, sendSeq);
}

void QuoteCommander::syncRequestHistoryDailyAux(int, int sendSeq, const RequestParam &param, bool subscribe,
                                                int type)
{
    if (subscribe)
        return;
    if (type == data::DAILY_STOCKLIST)
        m_quoteClient.requestDailyByStockList(param.market, param.codes, param.metaId, param.fieldId,
                                              param.start, false, sendSeq);
    else if (type == data::DAILY_SECTORLIST)
        m_quoteClient.requestDailyBySectorList(param.market, param.codes, param.metaId, param.fieldId,
                                               param.start, false, sendSeq);
}

bool QuoteCommander::registerSeries(int type, const RequestParam &param, const std::string &code, int seq,
                                    bool &answered)
{
    const RequestParamAtom atom(type, param.market, code, param.metaId, param.fieldId, param.start, param.end,
                                true);
    return m_registry.registerSeries(atom, seq, answered);
}

void QuoteCommander::syncRequestRealTimeStocklyAux(int seq, int sendSeq, const RequestParam &param,
                                                   bool subscribe, int type)
{
    if (!subscribe || type != data::STOCKLY || param.codes.empty())
        return;
    bool answered = false;
    if (registerSeries(data::STOCKLY, param, param.codes.front(), seq, answered)) {
        // The leader's request stands for this one; once its history is in,
        // the store already holds what this one asked for.
        if (answered)
            emit sigHistory(std::set<qint32> {seq});
        return;
    }
    m_quoteClient.requestStockly(param.market, param.codes.front(), param.metaId, param.fieldId, param.start,
                                 param.end, true, sendSeq);
    m_registry.markSent(seq);
}

void QuoteCommander::syncRequestRealTimeDailyByStockListAux(int seq, int sendSeq, const RequestParam &param,
                                                            bool subscribe, int type)
{
    if (!subscribe || type != data::DAILY_STOCKLIST)
        return;
    // A code named twice is one series; registering it again would make the
    // request follow itself.
    std::set<std::string> registered;
    for (const std::string &code : param.codes) {
        bool answered = false;
        if (registered.insert(code).second)
            registerSeries(data::DAILY_STOCKLIST, param, code, seq, answered);
    }
    m_quoteClient.requestDailyByStockList(param.market, param.codes, param.metaId, param.fieldId, param.start,
                                          true, sendSeq);
    m_registry.markSent(seq);
}

void QuoteCommander::syncRequestRealTimeDailyBySectorListAux(int seq, int sendSeq, const RequestParam &param,
                                                             bool subscribe, int type)
{
    if (!subscribe || type != data::DAILY_SECTORLIST)
        return;
    const MarketInfo market = m_marketTable.value(QString::fromLatin1(param.market.c_str()));
    std::set<std::string> registered;
    auto registerStock = [&](const std::string &code) {
        bool answered = false;
        if (registered.insert(code).second)
            registerSeries(data::DAILY_SECTORLIST, param, code, seq, answered);
    };
    for (const std::string &sectorCode : param.codes) {
        if (sectorCode == kWholeMarket) {
            for (const auto &stock : market.stocks)
                registerStock(stock.first);
            continue;
        }
        // Breadth first below the sector; a sector met again (server data
        // that forms a cycle, or a sector under two parents) is walked once.
        std::set<std::string> visited;
        std::vector<std::string> queue;
        if (market.sectors.count(sectorCode)) {
            queue.push_back(sectorCode);
            visited.insert(sectorCode);
        }
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const SectorInfo &sector = market.sectors.at(queue[next]);
            for (const std::string &stock : sector.stocks)
                registerStock(stock);
            for (const std::string &child : sector.children) {
                if (!market.sectors.count(child))
                    continue;
                if (visited.insert(child).second)
                    queue.push_back(child);
                else
                    kxlib::kStdFileLog.debug(boost::format("Sector %1% met twice below %2%; walked once")
                                             % child % sectorCode);
            }
        }
    }
    m_quoteClient.requestDailyBySectorList(param.market, param.codes, param.metaId, param.fieldId,
                                           param.start, true, sendSeq);
    m_registry.markSent(seq);
}

void QuoteCommander::slotUnscribe(qint32 seq)
{
    for (const int number : m_registry.unsubscribe(seq))
        m_quoteClient.requestCancel(number);
}

// --- data answers ------------------------------------------------------------

template<typename T>
void QuoteCommander::storeStocklyHistory(const RequestParam &param, const std::vector<quint8> &body, int unit,
                                         int precision)
{
    int pos = 0;
    std::vector<int> tags;
    KxControlModule::decompressStocklyTimetags(body, pos, param.metaId, tags);
    std::vector<T> values;
    readValues(SeriesCodec(0), body, pos, values, unit, precision);
    // Pairs as far as both columns reach.
    const std::size_t count = std::min(tags.size(), values.size());
    std::vector<data::TStocklyDataItem<T>> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.emplace_back(tags[i], std::move(values[i]));
    m_data->onHistoryData(param, rows);
}

template<typename T>
void QuoteCommander::storeDailyHistory(const RequestParam &param, const std::vector<quint8> &body, int unit,
                                       int precision)
{
    int pos = 0;
    std::map<std::string, T> values;
    KxControlModule::decompressHistoryDailyDataAux(body, pos, unit, precision, values);
    m_data->onHistoryData(param, values);
}

void QuoteCommander::handleDataAnswer(qint32 seq, const RequestParam &param, bool once,
                                      const std::vector<quint8> &body)
{
    using namespace ::data::fast;
    try {
        int category = 0;
        int unit = 0;
        int precision = 0;
        KxControlModule::getFieldDataType(param.metaId, param.fieldId, category, unit, precision);
        if (param.type == data::STOCKLY) {
            switch (category) {
            case CategoryInt:
                storeStocklyHistory<int>(param, body, unit, precision);
                break;
            case CategoryDouble:
                storeStocklyHistory<double>(param, body, unit, precision);
                break;
            case CategoryString:
                storeStocklyHistory<std::string>(param, body, unit, precision);
                break;
            case CategoryVectorInt:
                storeStocklyHistory<std::vector<int>>(param, body, unit, precision);
                break;
            case CategoryVectorDouble:
                storeStocklyHistory<std::vector<double>>(param, body, unit, precision);
                break;
            case CategoryVectorString:
                storeStocklyHistory<std::vector<std::string>>(param, body, unit, precision);
                break;
            default:
                break;
            }
        } else {
            switch (category) {
            case CategoryInt:
                storeDailyHistory<int>(param, body, unit, precision);
                break;
            case CategoryDouble:
                storeDailyHistory<double>(param, body, unit, precision);
                break;
            case CategoryString:
                storeDailyHistory<std::string>(param, body, unit, precision);
                break;
            case CategoryVectorInt:
                storeDailyHistory<std::vector<int>>(param, body, unit, precision);
                break;
            case CategoryVectorDouble:
                storeDailyHistory<std::vector<double>>(param, body, unit, precision);
                break;
            case CategoryVectorString:
                storeDailyHistory<std::vector<std::string>>(param, body, unit, precision);
                break;
            default:
                break;
            }
        }
    } catch (const kxexception::KxException &error) {
        // The requester still hears that its answer came; the store has
        // nothing new for it.
        kxlib::kStdFileLog.warn(boost::format("Answer %1% (meta %2% field %3%) not stored: %4%") % seq
                                % param.metaId % param.fieldId % error.message);
    }
    std::set<qint32> seqs;
    m_registry.takeUntoldFollowers(seq, seqs);
    seqs.insert(seq);
    if (once)
        m_registry.dropOnce(seq);
    emit sigHistory(seqs);
}

// --- real-time packages --------------------------------------------------------

template<typename T, typename Container>
bool QuoteCommander::realTimeStocklyField(const std::string &market, const std::string &code, int meta,
                                          int field, int time, const std::vector<quint8> &body, int &pos,
                                          int unit, int precision, std::set<qint32> &completed)
{
    std::vector<T> values;
    readValues(SeriesCodec(0), body, pos, values, unit, precision);
    if (values.empty())
        return false;
    const data::TStocklyDataItem<T> item(time, values.front());
    m_data->onRealTimeData(market, code, meta, field, item);
    std::set<int> seqs;
    if (!m_registry.collectRoutes(data::STOCKLY, market, code, meta, field, seqs))
        return true;
    Container *container = new Container(seqs, field);
    container->item = item;
    const QSharedPointer<KxRealTimeDataBase> shared(container);
    emit sigRealTime(shared);
    completed.insert(seqs.begin(), seqs.end());
    return true;
}

void QuoteCommander::slotRealtimeStockly(std::string market, std::string code, qint32 meta,
                                         std::vector<qint32> fields, std::vector<quint8> body)
{
    using namespace ::data::fast;
    std::set<qint32> completed;
    int pos = 0;
    std::vector<int> tags;
    KxControlModule::decompressStocklyTimetags(body, pos, meta, tags);
    if (tags.empty()) {
        kxlib::kStdFileLog.debug(boost::format("Real-time package of %1% %2% without a time tag dropped")
                                 % market % code);
        emit sigRealTimeMetaComplete(completed);
        return;
    }
    const int time = tags.front();
    for (const qint32 field : fields) {
        int category = 0;
        int unit = 0;
        int precision = 0;
        bool read = true;
        try {
            KxControlModule::getFieldDataType(meta, field, category, unit, precision);
            switch (category) {
            case CategoryInt:
                read = realTimeStocklyField<int, KxRealTimeStockly1>(market, code, meta, field, time, body,
                                                                     pos, unit, precision, completed);
                break;
            case CategoryDouble:
                read = realTimeStocklyField<double, KxRealTimeStockly2>(market, code, meta, field, time, body,
                                                                        pos, unit, precision, completed);
                break;
            case CategoryString:
                read = realTimeStocklyField<std::string, KxRealTimeStockly3>(
                    market, code, meta, field, time, body, pos, unit, precision, completed);
                break;
            case CategoryVectorInt:
                read = realTimeStocklyField<std::vector<int>, KxRealTimeStockly4>(
                    market, code, meta, field, time, body, pos, unit, precision, completed);
                break;
            case CategoryVectorDouble:
                read = realTimeStocklyField<std::vector<double>, KxRealTimeStockly5>(
                    market, code, meta, field, time, body, pos, unit, precision, completed);
                break;
            case CategoryVectorString:
                read = realTimeStocklyField<std::vector<std::string>, KxRealTimeStockly6>(
                    market, code, meta, field, time, body, pos, unit, precision, completed);
                break;
            default:
                break;
            }
        } catch (const kxexception::KxException &error) {
            // Without the field's type its column cannot be stepped over, so
            // the fields after it cannot be found either.
            kxlib::kStdFileLog.warn(
                boost::format("Real-time package of %1% %2% meta %3%: field %4% unreadable: %5%") % market
                % code % meta % field % error.message);
            break;
        }
        if (!read)
            kxlib::kStdFileLog.debug(boost::format("Real-time package of %1% %2% meta %3%: field %4% empty")
                                     % market % code % meta % field);
    }
    emit sigRealTimeMetaComplete(completed);
}

template<typename T, typename Container>
void QuoteCommander::realTimeDaily(bool readBack, int unit, int precision, const std::vector<quint8> &body,
                                   const std::string &market, int meta, int field)
{
    int pos = 0;
    std::vector<std::string> codes;
    KxControlModule::decompressDailyStockCodes(body, pos, codes);
    std::vector<T> values;
    readValues(SeriesCodec(0), body, pos, values, unit, precision);
    // Pairs as far as both columns reach.
    const std::size_t count = std::min(codes.size(), values.size());
    std::set<int> seqs;
    std::vector<std::pair<std::string, T>> increases;
    increases.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_registry.collectRoutes(data::DAILY_STOCKLIST, market, codes[i], meta, field, seqs);
        m_registry.collectRoutes(data::DAILY_SECTORLIST, market, codes[i], meta, field, seqs);
        increases.emplace_back(codes[i], std::move(values[i]));
    }
    if (increases.empty())
        return;
    m_data->onIncreaseData(market, meta, field, increases);
    Container *container = new Container(seqs);
    const QSharedPointer<KxRealTimeDataBase> shared(container);
    if (readBack) {
        // The store adds each increase to what it holds: the GUI gets the
        // totals.
        codes.resize(count);
        const data::RequestParam param(data::DAILY_STOCKLIST, market, codes, meta, field,
                                       marketEntry(QString::fromLatin1(market.c_str())).tradeDay);
        m_data->requestData(param, container->values);
    } else {
        container->values = std::move(increases);
    }
    emit sigRealTime(shared);
}

void QuoteCommander::onRealTimeDailyAux1(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryInt)
        realTimeDaily<int, KxRealTimeDaily1>(true, unit, precision, body, market, meta, field);
}

void QuoteCommander::onRealTimeDailyAux2(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryDouble)
        realTimeDaily<double, KxRealTimeDaily2>(true, unit, precision, body, market, meta, field);
}

void QuoteCommander::onRealTimeDailyAux3(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryString)
        realTimeDaily<std::string, KxRealTimeDaily3>(false, unit, precision, body, market, meta, field);
}

void QuoteCommander::onRealTimeDailyAux4(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryVectorInt)
        realTimeDaily<std::vector<int>, KxRealTimeDaily4>(false, unit, precision, body, market, meta, field);
}

void QuoteCommander::onRealTimeDailyAux5(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryVectorDouble)
        realTimeDaily<std::vector<double>, KxRealTimeDaily5>(false, unit, precision, body, market, meta,
                                                             field);
}

void QuoteCommander::onRealTimeDailyAux6(int category, int unit, int precision, std::vector<quint8> &body,
                                         const std::string &market, int meta, int field)
{
    if (category == ::data::fast::CategoryVectorString)
        realTimeDaily<std::vector<std::string>, KxRealTimeDaily6>(false, unit, precision, body, market, meta,
                                                                  field);
}

void QuoteCommander::slotRealtimeDaily(std::string market, qint32 meta, qint32 field,
                                       std::vector<quint8> body)
{
    try {
        int category = 0;
        int unit = 0;
        int precision = 0;
        KxControlModule::getFieldDataType(meta, field, category, unit, precision);
        onRealTimeDailyAux1(category, unit, precision, body, market, meta, field);
        onRealTimeDailyAux2(category, unit, precision, body, market, meta, field);
        onRealTimeDailyAux3(category, unit, precision, body, market, meta, field);
        onRealTimeDailyAux4(category, unit, precision, body, market, meta, field);
        onRealTimeDailyAux5(category, unit, precision, body, market, meta, field);
        onRealTimeDailyAux6(category, unit, precision, body, market, meta, field);
    } catch (const kxexception::KxException &error) {
        kxlib::kStdFileLog.warn(
            boost::format("Real-time day-bar package of %1% meta %2% field %3% dropped: %4%") % market % meta
            % field % error.message);
    }
}

// --- monitor and e-commerce messages ---------------------------------------

void QuoteCommander::slotSendMonitorMsg(monitor::MonitorMsg msg)
{
    m_quoteClient.sendMonitorMsg(msg);
}

void QuoteCommander::slotRecvMonitorMsg(monitor::MonitorMsg msg)
{
    emit sigRecvMonitorMsg(msg);
    if (msg.command() != kUserConfigAnswer)
        return;

    // The files belong to the account named in the message; the GUI drops a
    // message for another account, and so does the commander, whose
    // definitions would otherwise come from someone else's files.
    std::string account;
    msg.getValue(monitor::MonitorMsg::KeyAccount, account);
    if (utils::fromGbkString(account).toLower() != utils::fromGbkString(m_userName).toLower()) {
        kxlib::kStdFileLog.warn(boost::format("User configuration for another account ignored"));
        return;
    }

    std::string nameText;
    std::string contentText;
    msg.getValue(monitor::MonitorMsg::KeyFileList, nameText);
    msg.getValue(monitor::MonitorMsg::KeyContent, contentText);
    const std::vector<std::string> names = splitKeepingEmpty(nameText, '!');
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string encoded = names[i].substr(0, names[i].find(':'));
        if (asciiLower(utils::base64DecodeText(encoded, kConfigPad)) != kDataDefFile)
            continue;
        if (contents.empty())
            contents = splitKeepingEmpty(contentText, '!');
        if (i >= contents.size()) {
            kxlib::kStdFileLog.warn(boost::format("User configuration names %1% without its content")
                                    % kDataDefFile);
            continue;
        }
        KxControlModule::initDataDefParser(utils::base64DecodeText(contents[i], kConfigPad));
        break;
    }
    m_fsm.processEvent(USERCONFIGREADY);
}

void QuoteCommander::slotRecvECommerceMsg(std::string text)
{
    emit sigRecvECommerceMsg(text);
}

void QuoteCommander::slotReportQuoteStatistics()
{
    QTimer::singleShot(m_timing.statisticsIntervalMs, this, &QuoteCommander::slotReportQuoteStatistics);
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    if (logger && logger->isEnabledFor(log4cxx::Level::getInfo()))
        logger->forcedLog(log4cxx::Level::getInfo(), std::string(), LOG4CXX_LOCATION);
}

} // namespace quote
} // namespace control
} // namespace client2
