#include "ui/manager/KxQuoteDataMgrImp.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include <QMetaType>
#include <QStringList>

#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "data/RequestParam.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/LogWriter.h"
#include "kxlib/RamFiles.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/VersionInfo.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "ui/manager/quote/RequestIdCounter.h"
#include "ui/view/loginview/KxOptimizeServerClient.h"

namespace ui {
namespace manager {

using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using client2::kxlib::kStdFileLog;

namespace {

constexpr int32_t kUnknownDate = std::numeric_limits<int32_t>::max();
// The market whose trade day the pages follow.
const char kTradeDayMarket[] = "SH";

const char kServerGroup[] = "free";
const char kQuoteService[] = "quoter";
const char kDesignatedSection[] = "quoter";
const char kDesignatedKey[] = "server";
const char kDesignatedName[] = "指定主机";
const char kNoServerAddress[] = "0.0.0.0";
const char kMetaIdTableFile[] = "History2RealTimeRef_V2.xml";

const char kTextPaused[] = "主动断开网络，服务暂停";
const char kTextMaintenance[] = "系统正在维护，请稍后";
const char kTextElsewhere[] = "帐号在其他地方登录[ip:%1]，请核查";
const char kTextWrongPassword[] = "帐号或密码错误，请重新输入";
const char kTextFrozen[] = "帐号被冻结，请联系客服";
const char kTextNoRight[] = "帐号权限错误，请联系客服";
const char kTextInterrupted[] = "网络中断，请重新连接";
const char kTextTooOld[] = "软件本版过低，请升级软件";
const char kTextNoNetwork[] = "网络异常，请检查本地网络";
// Any other code: the login dialog must still learn that the attempt ended.
const char kTextOtherCode[] = "与行情服务器的连接已断开[代码:%1]";

// A copy of the entry under key, or the empty value.
template<typename Map> typename Map::mapped_type valueOf(const Map &map, const typename Map::key_type &key)
{
    const auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

} // namespace

KxQuoteDataMgrImp::KxQuoteDataMgrImp(client2::control::KxController *controller, const std::string &dataDir,
                                     ServiceLinks links)
    : QObject(nullptr)
    , m_controller(controller)
    , m_dataDir(dataDir)
    , m_links(std::move(links))
    , m_center(m_links.center())
    , m_probe(nullptr)
    , m_workState(-1)
{
    m_idCounter.reset(new RequestIdCounter);
    m_bridge.reset(new KxQuoterBridge(m_controller, m_dataDir));
    m_stocklyMgr.reset(new KxQuoterStocklyDataMgrImp(m_idCounter.get(), m_bridge.get()));
    m_dailyMgr.reset(new KxQuoterdailyDataMgrImp(m_idCounter.get(), m_bridge.get()));

    // Requests cross to the commander's thread in queued signals.
    qRegisterMetaType<client2::data::RequestParam>("RequestParam");

    const QSharedPointer<QuoteCommander> commander = m_controller->getQuoteCommander();
    QuoteCommander *source = commander.data();
    connect(source, &QuoteCommander::sigLoginTaken, this, &KxQuoteDataMgrImp::slotLoginTaken);
    connect(source, &QuoteCommander::sigFsmConnecting, this, &KxQuoteDataMgrImp::slotFsmConnecting);
    connect(source, &QuoteCommander::sigFsmConnected, this, &KxQuoteDataMgrImp::slotFsmConnected);
    connect(source, &QuoteCommander::sigFsmLogining, this, &KxQuoteDataMgrImp::slotFsmLogining);
    connect(source, &QuoteCommander::sigFsmLogined, this, &KxQuoteDataMgrImp::slotFsmLogined);
    connect(source, &QuoteCommander::sigFsmLogouted, this, &KxQuoteDataMgrImp::slotFsmLogouted);
    connect(source, &QuoteCommander::sigStartworking, this, &KxQuoteDataMgrImp::slotStartworking);
    connect(source, &QuoteCommander::sigMarketStatus, this, &KxQuoteDataMgrImp::slotMarketStatus);
    connect(source, &QuoteCommander::sigTradelist, this, &KxQuoteDataMgrImp::slotTradelist);
    connect(source, &QuoteCommander::sigStocklist, this, &KxQuoteDataMgrImp::slotStocklist);
    connect(source, &QuoteCommander::sigSectorlist, this, &KxQuoteDataMgrImp::slotSectorlist);
    connect(source, &QuoteCommander::sigLastclose, this, &KxQuoteDataMgrImp::slotLastclose);
    connect(source, &QuoteCommander::sigDisconnected, this, &KxQuoteDataMgrImp::slotConnectionClosed);
    m_logoutWait.setSingleShot(true);
    m_logoutWait.setInterval(kLogoutWaitMs);
    connect(&m_logoutWait, &QTimer::timeout, this, &KxQuoteDataMgrImp::finishLogout);

    const ServiceLinks services = m_links;
    m_probe = new view::loginview::KxOptimizeServerClient(this, [services]() -> KxConfigServerList * {
        ConfigRegistry *registry = services.registry();
        return registry ? registry->serverList() : nullptr;
    });
    connect(m_probe, &view::loginview::KxOptimizeServerClient::sigOptimizedServer, this,
            &KxQuoteDataMgrImp::slotOptimizedServer);

    if (m_center) {
        m_center->registerReceiver(nullptr, this, pubdef::MSG_LOGIN, -1, false);
        m_center->registerReceiver(nullptr, this, pubdef::MSG_USERCONFIG, -1, false);
        m_center->registerReceiver(nullptr, this, pubdef::MSG_SYSTEM, pubdef::SYSTEM_SAVE_AND_QUIT, false);
    }
}

KxQuoteDataMgrImp::~KxQuoteDataMgrImp()
{
    if (m_center)
        m_center->unregisterReceiver(this);
    m_dailyMgr.reset();
    m_stocklyMgr.reset();
    m_bridge.reset();
}

// --- the connection -------------------------------------------------------

void KxQuoteDataMgrImp::loginQuoter(const std::string &ip, int32_t port, const std::string &account,
                                    const std::string &password)
{
    // The login the dialog asked for, or one asked here directly.
    const int32_t serial = m_askedSerial ? m_askedSerial : ++m_lastSerial;
    m_askedSerial = 0;
    startLogin(serial, ip, port, account, password);
}

void KxQuoteDataMgrImp::startLogin(int32_t serial, const std::string &ip, int32_t port,
                                   const std::string &account, const std::string &password)
{
    // The session before is still on (reconnecting, reloading its trade day,
    // nobody logged it out): its open socket would ignore the new login's
    // connect. It is logged out, and the login waits for the close like any
    // other.
    if (m_sessionLive && !m_logoutPending)
        logoutQuoter(utils::utf8ToGbk(pubdef::kTextUserDisconnect));
    // Behind a logout still under way, even a login that cannot start: its
    // end is told after the session before has said its own.
    if (m_logoutPending) {
        m_pendingLogin.reset(new PendingLogin {ip, port, account, password, serial});
        return;
    }
    if (ip.empty() || ip == kNoServerAddress || port == 0) {
        endLogin(serial, kNoServerCode, std::string());
        return;
    }
    if (port < 1 || port > 65535) {
        // Cut to 16 bits it would name some other port.
        kStdFileLog.warn(boost::format("Login to %1% refused: port %2% is not 1-65535") % ip % port);
        endLogin(serial, kNoServerCode, std::string());
        return;
    }
    m_underWaySerial = serial;
    m_controller->getQuoteCommander()->asyncLoginQuoter(QString::fromStdString(ip), quint16(port), account,
                                                        password, utils::getClientVersionNumber(), serial);
}

void KxQuoteDataMgrImp::endLogin(int32_t serial, int32_t code, const std::string &reason)
{
    if (serial == m_underWaySerial)
        m_underWaySerial = 0;
    // Before the text: whoever hears of the end finds the user before.
    dropUserOnTrial();
    m_workState = -1;
    QString text;
    if (logoutText(code, reason, text))
        send(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT, text, serial);
}

void KxQuoteDataMgrImp::logoutQuoter(const std::string &reason)
{
    // A login still waiting is withdrawn by the newer logout.
    m_pendingLogin.reset();
    // What the session ended here sends before the commander has its logout
    // is stale: the one whose signals come now, and a login handed to the
    // commander whose signals have not come yet.
    for (const int32_t serial : {m_sessionSerial, m_underWaySerial}) {
        if (serial)
            m_endedSerials.insert(serial);
    }
    m_sessionLive = false;
    if (m_connectionOpen && !m_logoutPending) {
        m_logoutPending = true;
        m_logoutWait.start();
    }
    m_controller->getQuoteCommander()->asyncLogoutQuoter(reason);
}

void KxQuoteDataMgrImp::slotConnectionClosed()
{
    m_connectionOpen = false;
    if (isWithheld())
        m_withheld.lost = true;
    finishLogout();
}

void KxQuoteDataMgrImp::finishLogout()
{
    if (!m_logoutPending)
        return;
    m_logoutPending = false;
    m_logoutWait.stop();
    if (const std::unique_ptr<PendingLogin> login = std::move(m_pendingLogin))
        startLogin(login->serial, login->ip, login->port, login->account, login->password);
}

void KxQuoteDataMgrImp::withdrawLogin()
{
    abandonLogin();
    dropUserOnTrial();
}

void KxQuoteDataMgrImp::abandonLogin()
{
    m_probe->stop();
    m_askedSerial = 0;
    m_pendingLogin.reset();
    // Handed to the commander already (a near server answers at once), or
    // working while its user's files follow: the session it is opening is
    // ended as any other, and whatever it still sends has no say over the
    // user nor the pages.
    if (const int32_t underWay = m_underWaySerial ? m_underWaySerial : m_followedSerial) {
        m_endedSerials.insert(underWay);
        m_underWaySerial = 0;
        logoutQuoter(utils::utf8ToGbk(pubdef::kTextUserDisconnect));
    }
}

bool KxQuoteDataMgrImp::isEndedSession() const
{
    return m_endedSerials.count(m_sessionSerial) != 0;
}

bool KxQuoteDataMgrImp::isCurrentLogin(int32_t serial) const
{
    if (serial == 0)
        return true;
    if (m_askedSerial)
        return serial == m_askedSerial;
    if (m_pendingLogin)
        return serial == m_pendingLogin->serial;
    return serial == (m_underWaySerial ? m_underWaySerial : m_followedSerial);
}

void KxQuoteDataMgrImp::dropUserOnTrial()
{
    UserContext *user = m_links.user();
    if (!user || !user->dropUser())
        return;
    kStdFileLog.info(boost::format("Login did not work: the previous user is back"));
    send(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_USER_BACK, QString());
}

int32_t KxQuoteDataMgrImp::isWorking()
{
    return m_workState;
}

bool KxQuoteDataMgrImp::recvMsg(pubdef::MsgCenterBaseData *msg)
{
    if (msg->id == pubdef::MSG_LOGIN && msg->secondId == pubdef::LOGIN_SERIAL) {
        msg->wParam = ++m_lastSerial;
    } else if (msg->id == pubdef::MSG_LOGIN && msg->secondId == pubdef::LOGIN_START) {
        // One login at a time: one asked before and still waiting or under
        // way ends here. The user on trial stays: it is the newer login's.
        abandonLogin();
        m_askedSerial = msg->wParam > 0 ? msg->wParam : ++m_lastSerial;
        m_lastSerial = std::max(m_lastSerial, m_askedSerial);
        msg->wParam = m_askedSerial;
        m_probe->start(QLatin1String(kServerGroup), QLatin1String(kQuoteService), true);
    } else if (msg->id == pubdef::MSG_LOGIN && msg->secondId == pubdef::LOGIN_DISCONNECT) {
        logoutQuoter(utils::utf8ToGbk(pubdef::kTextUserDisconnect));
    } else if (msg->id == pubdef::MSG_LOGIN && msg->secondId == pubdef::LOGIN_CANCEL) {
        // A dialog gone after a newer login was asked withdraws nothing of it.
        if (isCurrentLogin(msg->wParam))
            withdrawLogin();
    } else if (msg->id == pubdef::MSG_USERCONFIG && msg->secondId == pubdef::USERCONFIG_INSTALLED) {
        loadMetaIdTable();
    } else if (msg->id == pubdef::MSG_SYSTEM && msg->secondId == pubdef::SYSTEM_SAVE_AND_QUIT) {
        m_ending = true;
    }
    return false;
}

void KxQuoteDataMgrImp::loadMetaIdTable()
{
    UserContext *user = m_links.user();
    if (!user || user->getUserRamPath().isEmpty())
        return;
    QByteArray text;
    if (!client2::kxlib::ramReadFile(user->getUserRamPath() + QLatin1String(kMetaIdTableFile), text)
        || text.isEmpty())
        return;
    m_bridge->metaIds()->loadFromText(text.toStdString());
}

void KxQuoteDataMgrImp::requestDaily(DailyRows &rows, const DailyRequestParam &param,
                                     IDailyReceiver *receiver, int *id, bool *complete)
{
    rows = m_dailyMgr->request(param, receiver, id, complete);
}

void KxQuoteDataMgrImp::requestStockly(StocklySeries &series, const StocklyRequestParam &param,
                                       IStocklyReceiver *receiver, IQuoterStocklyAlignment *alignment,
                                       int *id, bool *complete)
{
    series = m_stocklyMgr->request(param, receiver, alignment, id, complete);
}

void KxQuoteDataMgrImp::cancelRequest(int id)
{
    m_stocklyMgr->cancelRequest(id);
    m_dailyMgr->cancelRequest(id);
}

void KxQuoteDataMgrImp::slotOptimizedServer(QString ip, short port, int, int, QString name)
{
    std::string address = ip.toStdString();
    // The signal carries the port as a short: 16 bits, read back unsigned.
    int32_t serverPort = quint16(port);

    ConfigRegistry *registry = m_links.registry();
    const QString designated = registry && registry->global()
        ? registry->global()->getValue(QLatin1String(kDesignatedSection), QLatin1String(kDesignatedKey))
        : QString();
    UserContext *user = m_links.user();
    if (designated.isEmpty()) {
        if (user)
            user->setServerName(name);
    } else {
        if (user)
            user->setServerName(tr(kDesignatedName));
        parseDesignatedServer(designated, address, serverPort);
    }

    const std::string account = user ? utils::toGbkString(user->getUserName()) : std::string();
    const std::string password = user ? utils::toGbkString(user->getPassword()) : std::string();
    loginQuoter(address, serverPort, account, password);
}

bool KxQuoteDataMgrImp::parseDesignatedServer(const QString &value, std::string &ip, int32_t &port)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    ip = parts.at(0).toStdString();
    bool ok = false;
    const int number = parts.at(1).toInt(&ok);
    port = ok ? number : 0;
    return true;
}

// --- status messages -------------------------------------------------------

void KxQuoteDataMgrImp::send(int32_t id, int32_t secondId, const QString &text, int32_t serial)
{
    if (!m_center)
        return;
    pubdef::MsgCenterBaseData msg(id, secondId, this, serial, 0, text, 0);
    m_center->sendMsg(&msg);
}

void KxQuoteDataMgrImp::sendStatus(int32_t secondId, const QString &text)
{
    // A session ended here tells nothing but its end: its late states would
    // restart the pages or reload them for a login nobody keeps.
    if (secondId != pubdef::QUOTE_LOGGED_OUT && isEndedSession())
        return;
    if (isWithheld()) {
        m_withheld.status = secondId;
        m_withheld.statusText = text;
        return;
    }
    send(pubdef::MSG_QUOTE, secondId, text, m_sessionSerial);
}

bool KxQuoteDataMgrImp::isWithheld() const
{
    return m_followedSerial && m_followedSerial == m_sessionSerial;
}

void KxQuoteDataMgrImp::slotLoginTaken(qint32 loginSerial)
{
    m_sessionSerial = loginSerial;
    // The commander is past the logins before this one: none of them sends
    // again.
    m_endedSerials.erase(m_endedSerials.begin(), m_endedSerials.lower_bound(loginSerial));
}

void KxQuoteDataMgrImp::slotFsmConnecting()
{
    m_connectionOpen = true;
    if (!isEndedSession())
        m_sessionLive = true;
    sendStatus(pubdef::QUOTE_CONNECTING, tr(pubdef::kTextConnecting));
}

void KxQuoteDataMgrImp::slotFsmConnected()
{
    sendStatus(pubdef::QUOTE_CONNECTED, tr(pubdef::kTextConnected));
}

void KxQuoteDataMgrImp::slotFsmLogining()
{
    sendStatus(pubdef::QUOTE_LOGGING_IN, tr(pubdef::kTextLoggingIn));
}

void KxQuoteDataMgrImp::slotFsmLogined()
{
    // Logged in, not yet working: a user on trial stays on trial, for the
    // load may still fail or be withdrawn.
    if (!isEndedSession())
        m_workState = 0;
    sendStatus(pubdef::QUOTE_LOADING, tr(pubdef::kTextLoading));
}

void KxQuoteDataMgrImp::slotFsmLogouted(qint32 code, std::string reason)
{
    // The commander drops the connection of every session it ends.
    m_sessionLive = false;
    // The end of a login under way drops its user on trial; that of an
    // earlier session (its logout, its reconnects given up) drops nothing.
    if (m_underWaySerial && m_underWaySerial == m_sessionSerial) {
        endLogin(m_sessionSerial, code, reason);
        return;
    }
    m_workState = -1;
    // The session whose user follows: its end decides once the follower is
    // done.
    if (isWithheld()) {
        m_withheld.ended = true;
        m_withheld.code = code;
        m_withheld.reason = reason;
        return;
    }
    QString text;
    if (logoutText(code, reason, text))
        sendStatus(pubdef::QUOTE_LOGGED_OUT, text);
}

bool KxQuoteDataMgrImp::logoutText(int32_t code, const std::string &reason, QString &text)
{
    switch (code) {
    case 1:
    case 1001:
        text = tr(kTextPaused);
        return true;
    case 2:
        text = tr(kTextMaintenance);
        return true;
    case 4:
        text = tr(kTextElsewhere).arg(utils::fromGbkString(reason).split(QLatin1Char(' ')).last());
        return true;
    case 5:
    case 1002:
        text = tr(kTextWrongPassword);
        return true;
    case 6:
        text = tr(kTextFrozen);
        return true;
    case 7:
        text = tr(kTextNoRight);
        return true;
    case 8:
    case 1004:
        text = tr(kTextInterrupted);
        return true;
    case 9:
        text = tr(kTextTooOld);
        return true;
    case kNoServerCode:
        text = tr(kTextNoNetwork);
        return true;
    case kResetCode:
        return false;
    default:
        text = tr(kTextOtherCode).arg(code);
        return true;
    }
}

void KxQuoteDataMgrImp::slotStartworking(QSharedPointer<QuoteInitData> initData)
{
    // A reconnect of an earlier session has no say over a user on trial, and
    // a session ended here (withdrawn, logged out for a switch) none over the
    // reference data, the state or the pages: its logout follows.
    if (isEndedSession()) {
        kStdFileLog.info(boost::format("Login %1% works after its end: ignored") % m_sessionSerial);
        return;
    }
    // Once the program's end has begun nothing starts: the pages and a login
    // dialog would write after its save.
    if (m_ending) {
        kStdFileLog.info(boost::format("Login %1% works after the program's end began: not told")
                         % m_sessionSerial);
        return;
    }
    if (m_followedSerial) {
        if (isWithheld()) {
            // The session whose user follows started again (a reconnect):
            // its newest data are told once the follower is done.
            m_initData = initData;
            m_workState = 1;
            m_withheld.lost = false;
        } else {
            m_deferredStart = initData;
            m_deferredSerial = m_sessionSerial;
        }
        return;
    }
    m_initData = initData;
    m_workState = 1;
    if (m_underWaySerial && m_underWaySerial == m_sessionSerial) {
        m_underWaySerial = 0;
        followAndKeep(m_sessionSerial);
        return;
    }
    tellWorking(false);
}

void KxQuoteDataMgrImp::followAndKeep(int32_t serial)
{
    UserContext *user = m_links.user();
    // The objects of the user on trial follow that user before anyone hears
    // of the work, here and not inside a message's dispatch: a box about the
    // previous user's file may ask meanwhile. What the session does while it
    // asks is recorded, and decides once it is answered: the user sees one
    // outcome, the switch or the login's end.
    if (m_userFollower) {
        m_followedSerial = serial;
        m_withheld = Withheld();
        m_userFollower([this, serial] { return switchStands(serial); });
        m_followedSerial = 0;
    }
    const bool stands = switchStands(serial);
    const Withheld seen = std::exchange(m_withheld, Withheld());
    if (!stands)
        kStdFileLog.info(boost::format("Login %1% ended, lost its connection or was given up while its "
                                       "user's files followed: its start is not told")
                         % serial);
    if (m_ending) {
        // Nothing more is told: the program ends with the user before.
    } else if (stands) {
        if (user)
            user->keepUser();
        tellWorking(seen.newDay != 0);
        m_announcedTradeDay = std::max(m_announcedTradeDay, seen.newDay);
    } else if (serial != m_sessionSerial || isEndedSession()) {
        // Logged out or withdrawn here, or another login taken: the user
        // goes back unless a newer login has it on trial.
        if (!m_askedSerial && !m_pendingLogin && !m_underWaySerial)
            dropUserOnTrial();
        QString text;
        if (seen.ended && logoutText(seen.code, seen.reason, text))
            send(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT, text, serial);
    } else if (seen.ended) {
        // The login never worked for anyone: its user goes back, its end is
        // told.
        endLogin(serial, seen.code, seen.reason);
    } else {
        // Reconnecting: still under way. Its next start follows the user
        // again; a failed reconnect ends it as any login.
        m_underWaySerial = serial;
        if (seen.status)
            sendStatus(seen.status, seen.statusText);
    }
    if (const QSharedPointer<QuoteInitData> deferred = std::exchange(m_deferredStart, nullptr)) {
        if (std::exchange(m_deferredSerial, 0) == m_sessionSerial)
            slotStartworking(deferred);
    }
}

bool KxQuoteDataMgrImp::switchStands(int32_t serial) const
{
    return !m_ending && serial == m_sessionSerial && !isEndedSession() && !m_withheld.ended
        && !m_withheld.lost;
}

void KxQuoteDataMgrImp::tellWorking(bool dayChanged)
{
    emit sigReferenceData(m_initData);
    // A later trade day found at a login or a reconnect after the change is
    // the same change as one the server announces while working; the day
    // counts as told only once the pages hear of it.
    const int32_t now = getTradeDate(kTradeDayMarket);
    const bool known = now != kUnknownDate;
    if (dayChanged || (known && m_announcedTradeDay && now > m_announcedTradeDay))
        sendStatus(pubdef::QUOTE_TRADE_DAY_CHANGED, tr(pubdef::kTextTradeDayChanged));
    if (known)
        m_announcedTradeDay = std::max(m_announcedTradeDay, now);
    sendStatus(pubdef::QUOTE_WORKING, tr(pubdef::kTextWorking));
    sendStatus(pubdef::QUOTE_START_PAGES, QString());
    // Nothing else tells that the login is complete; the micro-blog data
    // manager makes its first connection on this.
    send(pubdef::MSG_LOGIN, pubdef::LOGIN_BLOG_RECONNECT, QString());
}

void KxQuoteDataMgrImp::slotMarketStatus(QString, qint32 day, qint32)
{
    // The day counts as told only when the pages hear of it: never from a
    // session ended here, and from the one whose user follows once it is
    // told working.
    if (isEndedSession())
        return;
    if (isWithheld()) {
        m_withheld.newDay = std::max(m_withheld.newDay, day);
        return;
    }
    m_announcedTradeDay = std::max(m_announcedTradeDay, day);
    sendStatus(pubdef::QUOTE_TRADE_DAY_CHANGED, tr(pubdef::kTextTradeDayChanged));
}

void KxQuoteDataMgrImp::slotTradelist()
{
    sendStatus(pubdef::QUOTE_REFERENCE_LIST, tr(pubdef::kTextTradeDates));
}

void KxQuoteDataMgrImp::slotStocklist()
{
    sendStatus(pubdef::QUOTE_REFERENCE_LIST, tr(pubdef::kTextStockList));
}

void KxQuoteDataMgrImp::slotSectorlist()
{
    sendStatus(pubdef::QUOTE_REFERENCE_LIST, tr(pubdef::kTextSectorList));
}

void KxQuoteDataMgrImp::slotLastclose()
{
    sendStatus(pubdef::QUOTE_REFERENCE_LIST, tr(pubdef::kTextLastClose));
}

// --- look-ups in the reference data ----------------------------------------

int32_t KxQuoteDataMgrImp::getTradeDate(const std::string &market)
{
    if (!m_initData)
        return kUnknownDate;
    const auto found = m_initData->currentDayByMarket.find(market);
    return found == m_initData->currentDayByMarket.end() ? kUnknownDate : found->second;
}

int32_t KxQuoteDataMgrImp::getLastTradeDate(const std::string &market)
{
    if (!m_initData)
        return kUnknownDate;
    const auto found = m_initData->previousDayByMarket.find(market);
    return found == m_initData->previousDayByMarket.end() ? kUnknownDate : found->second;
}

std::vector<int32_t> KxQuoteDataMgrImp::getTradeDates(const std::string &market)
{
    if (!m_initData)
        return {};
    const std::vector<int> days = valueOf(m_initData->tradeDaysByMarket, market);
    return std::vector<int32_t>(days.begin(), days.end());
}

std::set<std::string> KxQuoteDataMgrImp::getStockCodes(const std::string &market)
{
    return m_initData ? valueOf(m_initData->stockCodesByMarket, market) : std::set<std::string>();
}

std::set<std::string> KxQuoteDataMgrImp::getSectorCodes()
{
    return m_initData ? m_initData->sectorCodes : std::set<std::string>();
}

std::set<std::string> KxQuoteDataMgrImp::getSectorLevel(int32_t level)
{
    if (!m_initData || level < 1 || std::size_t(level) > m_initData->sectorLevels.size())
        return {};
    return m_initData->sectorLevels[std::size_t(level) - 1];
}

std::set<IKxQuoteDataMgr::MarketStock> KxQuoteDataMgrImp::getSectorStocks(const std::string &sector)
{
    return m_initData ? valueOf(m_initData->stocksBySector, sector) : std::set<MarketStock>();
}

std::set<std::string> KxQuoteDataMgrImp::getStockSectors(const std::string &market, const std::string &code)
{
    return m_initData ? valueOf(m_initData->sectorsByStock, MarketStock(market, code))
                      : std::set<std::string>();
}

std::set<std::string> KxQuoteDataMgrImp::getStockSectorsAtLevel(const std::string &market,
                                                                const std::string &code, int32_t level)
{
    const std::set<std::string> sectors = getStockSectors(market, code);
    const std::set<std::string> atLevel = getSectorLevel(level);
    std::set<std::string> both;
    std::set_intersection(sectors.begin(), sectors.end(), atLevel.begin(), atLevel.end(),
                          std::inserter(both, both.end()));
    return both;
}

bool KxQuoteDataMgrImp::getStockReferenceInfo(const std::string &market, const std::string &code,
                                              StockReferenceInfo &info)
{
    if (!m_initData)
        return false;
    const auto stocks = m_initData->stocksByMarket.find(market);
    if (stocks == m_initData->stocksByMarket.end())
        return false;
    const auto found = stocks->second.find(code);
    if (found == stocks->second.end())
        return false;
    info = found->second;
    return true;
}

std::map<std::string, IKxQuoteDataMgr::StockReferenceInfo>
KxQuoteDataMgrImp::getStockReferenceInfos(const std::string &market)
{
    return m_initData ? valueOf(m_initData->stocksByMarket, market)
                      : std::map<std::string, StockReferenceInfo>();
}

bool KxQuoteDataMgrImp::getSectorInfo(const std::string &market, const std::string &sector, SectorInfo &info)
{
    if (!m_initData)
        return false;
    const auto sectors = m_initData->sectorsByMarket.find(market);
    if (sectors == m_initData->sectorsByMarket.end())
        return false;
    const auto found = sectors->second.find(sector);
    if (found == sectors->second.end())
        return false;
    info = found->second;
    return true;
}

std::map<std::string, IKxQuoteDataMgr::SectorInfo>
KxQuoteDataMgrImp::getSectorInfos(const std::string &market)
{
    return m_initData ? valueOf(m_initData->sectorsByMarket, market) : std::map<std::string, SectorInfo>();
}

std::string KxQuoteDataMgrImp::getSectorCodeByName(const std::string &name)
{
    return m_initData ? valueOf(m_initData->sectorCodeByName, name) : std::string();
}

} // namespace manager
} // namespace ui
