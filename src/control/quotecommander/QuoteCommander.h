#pragma once

#include <set>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "control/quotecommander/IFsmHandler.h"
#include "control/quotecommander/KxRealTimeDataBase.h"
#include "control/quotecommander/KxRequestRegistry.h"
#include "control/quotecommander/MarketInfo.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "control/quotecommander/QuoteFsm.h"
#include "control/quotecommander/QuoteInitData.h"
#include "data/RequestParam.h"
#include "kxlib/KxExport.h"
#include "kxlib/MonitorMsg.h"
#include "net/KxQuoterClient.h"

class QThread;
class QTimer;

namespace client2 {
namespace data {
class KxData;
}
namespace control {
namespace quote {

// Requests travel through queued signals under the meta type name
// "RequestParam".
using data::RequestParam;

// Drives one quote server: connects, logs in, loads the reference data,
// works, reconnects after a lost connection and logs out, through its state
// machine. Lives in the controller's thread; every public async call only
// copies its arguments into a signal whose slot runs there, and everything
// else (the machine, the registry, the market table) is touched only there.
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
        LoadTimedOut = 1007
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

    explicit QuoteCommander(log4cxx::LoggerPtr logger, QObject *parent = nullptr);
    ~QuoteCommander() override;

    // Before asyncInit.
    void setTiming(const QuoteCommanderTiming &timing);

    // The quote client's connection runs in network, the client object in
    // client (the commander's own thread).
    void asyncInit(QThread *network, QThread *client);
    void asyncReset();
    void asyncLoginQuoter(const QString &host, quint16 port, const std::string &user,
                          const std::string &password, qint32 clientVersion);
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
                        qint32 clientVersion);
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
    void slotRealtimeStockly(std::string market, std::string code, qint32 meta, std::vector<qint32> fields,
                             std::vector<quint8> body);
    void slotRealtimeDaily(std::string market, qint32 meta, qint32 field, std::vector<quint8> body);
    void slotSyncRequestStockly(RequestParam param, qint32 seq, bool subscribe);
    void slotSyncRequestDailyByStockList(RequestParam param, qint32 seq, bool subscribe);
    void slotSyncRequestDailyBySector(RequestParam param, qint32 seq, bool subscribe);
    void slotUnscribe(qint32 seq);
    void slotSyncLoginQuoter(QString host, quint16 port, std::string user, std::string password,
                             qint32 clientVersion);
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

    // The request routes; each acts only on its own combination of flag and
    // route type. seq names the request, sendSeq the number sent with it.
    void syncRequestAux(int seq, int sendSeq, const RequestParam &param, bool subscribe, int type);
    void syncRequestHistoryStocklyAux(int seq, int sendSeq, const RequestParam &param, bool subscribe,
                                      int type);
    void syncRequestHistoryDailyAux(int seq, int sendSeq, const RequestParam &param, bool subscribe,
                                    int type);
    void syncRequestRealTimeStocklyAux(int seq, int sendSeq, const RequestParam &param, bool subscribe,
                                       int type);
    void syncRequestRealTimeDailyByStockListAux(int seq, int sendSeq, const RequestParam &param,
                                                bool subscribe, int type);
    void syncRequestRealTimeDailyBySectorListAux(int seq, int sendSeq, const RequestParam &param,
                                                 bool subscribe, int type);

    // Day-bar real-time packages, one member per value category (1, 2, 3,
    // 17, 18, 19); only the member of the field's category acts.
    void onRealTimeDailyAux1(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);
    void onRealTimeDailyAux2(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);
    void onRealTimeDailyAux3(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);
    void onRealTimeDailyAux4(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);
    void onRealTimeDailyAux5(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);
    void onRealTimeDailyAux6(int category, int unit, int precision, std::vector<quint8> &body,
                             const std::string &market, int meta, int field);

private:
    // Lets tests reach the registry and the market table in the commander's
    // thread.
    friend class QuoteCommanderTestAccess;

    void syncRequestTradeDates();
    void syncRequestStockList();
    void syncRequestSectorList();
    void syncRequestLastClose();

    void syncRequest(const RequestParam &param, qint32 seq, bool subscribe, int type);
    // Registers one series of subscription seq; true when it joined a leader.
    bool registerSeries(int type, const RequestParam &param, const std::string &code, int seq,
                        bool &answered);
    void handleDataAnswer(qint32 seq, const RequestParam &param, bool once, const std::vector<quint8> &body);
    template<typename T>
    void storeStocklyHistory(const RequestParam &param, const std::vector<quint8> &body, int unit,
                             int precision);
    template<typename T>
    void storeDailyHistory(const RequestParam &param, const std::vector<quint8> &body, int unit,
                           int precision);
    template<typename T, typename Container>
    bool realTimeStocklyField(const std::string &market, const std::string &code, int meta, int field,
                              int time, const std::vector<quint8> &body, int &pos, int unit, int precision,
                              std::set<qint32> &completed);
    template<typename T, typename Container>
    void realTimeDaily(bool readBack, int unit, int precision, const std::vector<quint8> &body,
                       const std::string &market, int meta, int field);

    void handleReferenceAnswer(const ReferenceRequest &record, const std::vector<quint8> &body);
    void handleTradeDates(const QString &market, const std::vector<quint8> &body);
    void handleStockList(const QString &market, int fieldId, const std::vector<quint8> &body);
    void handleSectorList(const QString &market, int fieldId, const std::vector<quint8> &body);
    void handleLastClose(const QString &market, int fieldId, const std::vector<quint8> &body);
    MarketInfo &marketEntry(const QString &market);
    QStringList loadingOrder() const;
    bool allMarketsHold(const std::vector<int> &flags) const;

    void clearSession();
    int nextReconnectDelay() const;
    void connectNow();
    void armLoadTimer();
    void stopTimers();
    void onLoadTimeout();
    void dropConnection();
    void dropPendingConnection();

    net::KxQuoterClient m_quoteClient;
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
    MarketTable m_marketTable;
    qint32 m_curTradeDay;
    KxRequestRegistry m_registry;
    qint32 m_reconnectBudget;

    QuoteCommanderTiming m_timing;
    // A reconnect attempt that waits for its delay.
    QTimer *m_reconnectTimer;
    // The time-out of the loading step in progress.
    QTimer *m_loadTimer;
    // The drop of the connection after a logout message.
    QTimer *m_disconnectTimer;
};

} // namespace quote
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(QSharedPointer<client2::control::quote::QuoteInitData>)
