#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "control/quotecommander/IFsmHandler.h"
#include "control/quotecommander/KxRealTimeDataBase.h"
#include "control/quotecommander/QuoteFsm.h"
#include "control/quotecommander/QuoteInitData.h"
#include "data/RequestParam.h"
#include "kxlib/KxExport.h"
#include "kxlib/MonitorMsg.h"

class QThread;
class QTimer;

namespace client2 {
namespace data {
class KxData;
}
namespace net {
class KxQuoterClient;
}
namespace control {
namespace quote {

class IRequestSender;
class KxRequestRegistry;
class QuoteAnswerStore;
class QuoteReferenceLoader;
class QuoteRequestRouter;
struct QuoteCommanderTiming;

// Requests travel through queued signals under the meta type name
// "RequestParam".
using data::RequestParam;

// Drives one quote server: connects, logs in, loads the reference data,
// works, reconnects after a lost connection and logs out, through its state
// machine. Lives in the controller's thread; every public async call only
// copies its arguments into a signal whose slot runs there, and everything
// else (the machine, the registry, the market table) is touched only there.
//
// The commander keeps the machine, the connection and the reconnection; it
// hands the loading of the reference data, the routing of requests and the
// storing of answers to parts of its own, and holds them and the quote
// client through pointers, so that a GUI unit including this header sees
// nothing of the network or the wire protocol.
class KXCONTROL_EXPORT QuoteCommander : public QObject, public IFsmHandler
{
    Q_OBJECT

public:
    // Codes of sigFsmLogouted other than the server's own.
    enum LogoutCode : qint32 {
        LogoutRequested = 1001,
        EmptyCredentials = 1002,
        ReconnectExhausted = 1004,
        CommanderReset = 1005,
        EmptyCredentialsOnReconnect = 1006,
        // A loading step got no complete answer within its time-out.
        LoadTimedOut = 1007,
        // No data definitions are installed: nothing the server sends could
        // be read, so no connection is made.
        DataDefinitionsMissing = 1008,
        // The connection of the session before did not close in time: the
        // login taken meanwhile cannot connect.
        PreviousConnectionNotClosed = 1009
    };
    // Reasons of sigError.
    enum ErrorReason : qint32 {
        RefusedOutsideWorking = 0,
        SequenceWrapped = 1,
        CredentialsMissing = 3,
        MachineBroken = 4,
        // A request without a code: refused before anything is recorded or
        // sent.
        EmptyCodeList = 5
    };

    static const char *const kDefaultLogoutReason;
    // The text of sigFsmLogouted with DataDefinitionsMissing.
    static const char *const kDataDefinitionsMissingText;

    // data: the store the answers go to.
    QuoteCommander(log4cxx::LoggerPtr logger, QSharedPointer<data::KxData> data, QObject *parent = nullptr);
    ~QuoteCommander() override;

    // Before asyncInit.
    void setTiming(const QuoteCommanderTiming &timing);

    // The quote client's connection runs in network, the client object in
    // client (the commander's own thread).
    void asyncInit(QThread *network, QThread *client);
    void asyncReset();
    // loginSerial names the login for its caller: sigLoginTaken carries it
    // back when the commander takes the login.
    void asyncLoginQuoter(const QString &host, quint16 port, const std::string &user,
                          const std::string &password, qint32 clientVersion, qint32 loginSerial = 0);
    void asyncLogoutQuoter(const std::string &reason);
    void asyncSendMonitorMsg(monitor::MonitorMsg &msg);

    // Requests: each returns its sequence number at once and is carried out
    // in the commander's thread, only in WORKING. A subscription asks for
    // the history and then for real-time updates.
    qint32 asyncRequestStockly(const std::string &market, const std::string &code, qint32 meta, qint32 field,
                               qint32 start, qint32 end, bool subscribe);
    qint32 asyncRequestStockly(const RequestParam &param, bool subscribe);
    // Start and end are both the day.
    qint32 asyncRequestDailyByStockList(const std::string &market, const std::vector<std::string> &codes,
                                        qint32 meta, qint32 field, qint32 day, bool subscribe);
    qint32 asyncRequestDailyByStockList(const RequestParam &param, bool subscribe);
    qint32 asyncRequestDailyBySector(const std::string &market, const std::vector<std::string> &sectors,
                                     qint32 meta, qint32 field, qint32 day, bool subscribe);
    qint32 asyncRequestDailyBySector(const RequestParam &param, bool subscribe);
    void asyncUnscribe(qint32 seq);

    // The next request number; safe from any thread.
    qint32 genSeq();

    // Commander's thread only.
    void syncCloseConnection();
    States getState() const;

signals:
    void sigReset();
    void sigLoginQuoter(QString host, quint16 port, std::string user, std::string password,
                        qint32 clientVersion, qint32 loginSerial);
    // The commander takes a login, before it acts on it: every state signal
    // after this one belongs to that login (its connection, its reconnects,
    // its end) until the next login is taken; those before it to the logins
    // before.
    void sigLoginTaken(qint32 loginSerial);
    void sigLogoutQuoter(std::string reason);
    void sigSendMonitorMsg(monitor::MonitorMsg msg);
    void sigRequestStockly(RequestParam param, qint32 seq, bool subscribe);
    void sigRequestDailyByStockList(RequestParam param, qint32 seq, bool subscribe);
    void sigRequestDailyBySector(RequestParam param, qint32 seq, bool subscribe);
    void sigUnscribe(qint32 seq);
    void sigRealTimeMetaComplete(std::set<qint32> seqs);
    void sigRealTime(QSharedPointer<KxRealTimeDataBase> data);
    void sigHistory(std::set<qint32> seqs);
    void sigTradelist();
    void sigStocklist();
    void sigSectorlist();
    void sigLastclose();
    void sigStartworking(QSharedPointer<QuoteInitData> initData);
    void sigResetFinished();
    void sigError(qint32 seq, qint32 state, qint32 reason);
    void sigMarketStatus(QString market, qint32 day, qint32 status);
    void sigKickout();
    void sigDisconnected();
    void sigFsmLogining();
    void sigFsmLogined();
    void sigFsmLogouted(qint32 code, std::string text);
    void sigFsmConnecting();
    void sigFsmConnected();
    void sigFsmException(States state, Event event);
    void sigRecvMonitorMsg(monitor::MonitorMsg msg);
    void sigRecvECommerceMsg(std::string text);

public slots:
    void syncInitMarketInfo();
    void syncReset();
    void slotKickout(qint32 code, std::string text);
    void slotConnectionEstablish();
    void slotConnectionClose();
    void slotLoginSuccess();
    void slotLoginFailed(qint32 code);
    void slotErrorHappen(QAbstractSocket::SocketError error);
    void slotMarketStatus(QString market, qint32 day, qint32 status);
    void slotHistoryPackage(qint32 seq, std::vector<quint8> body);
    void slotRealtimeStockly(const std::string &market, const std::string &code, qint32 meta,
                             const std::vector<qint32> &fields, const std::vector<quint8> &body);
    void slotRealtimeDaily(const std::string &market, qint32 meta, qint32 field,
                           const std::vector<quint8> &body);
    void slotSyncRequestStockly(RequestParam param, qint32 seq, bool subscribe);
    void slotSyncRequestDailyByStockList(RequestParam param, qint32 seq, bool subscribe);
    void slotSyncRequestDailyBySector(RequestParam param, qint32 seq, bool subscribe);
    void slotUnscribe(qint32 seq);
    void slotSyncLoginQuoter(QString host, quint16 port, std::string user, std::string password,
                             qint32 clientVersion, qint32 loginSerial = 0);
    void slotSyncLogoutQuoter(std::string reason);
    void slotSendMonitorMsg(monitor::MonitorMsg msg);
    void slotRecvMonitorMsg(monitor::MonitorMsg msg);
    void slotRecvECommerceMsg(std::string text);
    void slotReconnectAux();
    void slotReportQuoteStatistics();

public:
    void onFsmUnception(States state, Event event) override;
    void onFsmEnterInit() override;
    void onFsmLeaveInit() override;
    void onFsmEnterLogout() override;
    void onFsmEnterLogin() override;
    void onFsmEnterError() override;
    void onFsmEnterConnecting() override;
    void onFsmLeaveConnecting() override;
    void onFsmEnterConnected() override;
    void onFsmEnterLoginning() override;
    void onFsmEnterReceivedCurTradeDate() override;
    void onFsmEnterReceivedTradeDates() override;
    void onFsmEnterReceivedStockList() override;
    void onFsmEnterReceivedSectorList() override;
    void onFsmEnterReceivedLastClose() override;
    void onFsmEnterRequestCurTradeDate() override;
    void onFsmEnterRequestTradeDates() override;
    void onFsmEnterRequestStockList() override;
    void onFsmEnterRequestSectorList() override;
    void onFsmEnterRequestLastClose() override;
    void onFsmEnterWorking() override;
    void onFsmLeaveWorking() override;
    void onFsmEnterStopWork() override;
    void onFsmLeaveStopWork() override;
    void onFsmEnterStopworkconnecting() override;
    void onFsmLeaveStopworkconnecting() override;
    void onFsmEnterStopworkconnected() override;
    void onFsmLeaveStopworkconnected() override;
    void onFsmEnterStopworklogining() override;
    void onFsmLeaveStopworklogining() override;
    void onFsmEnterStopworklogined() override;
    void onFsmLeaveStopworklogined() override;
    void onFsmEnterRequestUserConfig() override;
    void onFsmEnterReceiveUserConfig() override;
    void onFsmEnterReceiveTradeDateChange() override;

    // True when every market of the table holds every flag of the group
    // (true for an empty table).
    bool isTradedateOkay() const;
    bool isStocklistOkay() const;
    bool isSectorlistOkay() const;
    bool isLastCloseOkay() const;

    // Sends an accepted request by its route type and subscription flag. seq
    // names the request, sendSeq the number sent with it.
    void syncRequestAux(int seq, int sendSeq, const RequestParam &param, bool subscribe, int type);

private:
    void syncRequest(const RequestParam &param, qint32 seq, bool subscribe, int type);
    void clearSession();
    int nextReconnectDelay() const;
    void connectNow();
    void armLoadTimer();
    void stopTimers();
    void onLoadTimeout();
    // A login taken while the socket before is open waits for its close,
    // bounded by the timing's socketCloseWaitMs; false ends the wait.
    void waitForClose(bool wait);
    void onCloseWaitTimeout();
    void dropConnection();
    void dropPendingConnection();
    void openConnection();

    std::unique_ptr<net::KxQuoterClient> m_quoteClient;
    // The client as the parts send through it.
    std::unique_ptr<IRequestSender> m_sender;
    std::unique_ptr<KxRequestRegistry> m_registry;
    std::unique_ptr<QuoteReferenceLoader> m_references;
    std::unique_ptr<QuoteRequestRouter> m_router;
    std::unique_ptr<QuoteAnswerStore> m_answers;
    std::unique_ptr<QuoteCommanderTiming> m_timing;
    QuoteFsm m_fsm;
    std::string m_userName;
    std::string m_password;
    qint32 m_clientVersion;
    QString m_host;
    quint16 m_port;
    std::string m_logoutReason;
    log4cxx::LoggerPtr m_logger;
    quint64 m_seq;
    QSharedPointer<data::KxData> m_data;
    // The record sent with the last sigStartworking.
    QSharedPointer<QuoteInitData> m_initData;
    qint32 m_reconnectBudget;

    // A reconnect attempt that waits for its delay.
    QTimer *m_reconnectTimer;
    // The time-out of the loading step in progress.
    QTimer *m_loadTimer;
    // The drop of the connection after a logout message.
    QTimer *m_disconnectTimer;
    // The bound of a login's wait for the close of the socket before.
    QTimer *m_closeWaitTimer;
    // The socket was asked to connect and its close has not come yet.
    bool m_socketOpen = false;
    // A login taken while the socket of the session before was still open:
    // it connects once that socket's close has come.
    bool m_connectAfterClose = false;
};

} // namespace quote
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(QSharedPointer<client2::control::quote::QuoteInitData>)
