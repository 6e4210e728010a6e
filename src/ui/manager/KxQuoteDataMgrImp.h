#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include "control/quotecommander/QuoteInitData.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/ServiceLinks.h"

namespace client2 {
namespace control {
class KxController;
}
} // namespace client2

namespace ui {
namespace view {
namespace loginview {
class KxOptimizeServerClient;
}
} // namespace view

namespace manager {

class KxQuoterBridge;
class KxQuoterStocklyDataMgrImp;
class KxQuoterdailyDataMgrImp;
class RequestIdCounter;

// The quote connection as the GUI drives it: starts a login when the login
// dialog asks (the preferred-server probe chooses the server, a server fixed
// in client.ini overrides it), turns the quote commander's state signals
// into quote-status messages with the texts the login dialog and the main
// panel show, and keeps the reference data of the working connection for
// the look-ups. Every login has a serial, which each status of it carries:
// the commander says which login its signals belong to from when it takes
// one, so a late signal of an earlier session (its reconnect, its end) is
// told as that session's and decides nothing about a newer login. The user
// the login dialog put on trial in the user context (UserContext::tryUser)
// is kept once the login works and the per-user objects have followed it
// (before its QUOTE_WORKING goes out), and dropped whenever it ends before
// that or is withdrawn; the store and the configuration then follow the user
// back (USERCONFIG_USER_BACK). One login at a time: a newer start ends the
// login asked before it, and a login logs the session before out first. A
// session logged out or withdrawn here tells nothing more but its end. Lives
// in the GUI thread; the commander's signals arrive queued.
class KxQuoteDataMgrImp : public QObject, public IKxQuoteDataMgr, public pubdef::IMsgReceive
{
    Q_OBJECT

public:
    // Logout code of a login that had no usable server.
    static constexpr int32_t kNoServerCode = 1007;
    // Logout code of a commander reset: nobody waits for it.
    static constexpr int32_t kResetCode = 1005;
    // Longest wait of a login asked during a logout for the old connection
    // to close.
    static constexpr int kLogoutWaitMs = 5000;

    // dataDir: the data directory as a narrow string, ending with "/".
    KxQuoteDataMgrImp(client2::control::KxController *controller, const std::string &dataDir,
                      ServiceLinks links = ServiceLinks::fromManager());
    ~KxQuoteDataMgrImp() override;

    void loginQuoter(const std::string &ip, int32_t port, const std::string &account,
                     const std::string &password) override;
    void logoutQuoter(const std::string &reason) override;
    int32_t isWorking() override;

    void requestDaily(DailyRows &rows, const DailyRequestParam &param, IDailyReceiver *receiver, int *id,
                      bool *complete) override;
    void requestStockly(StocklySeries &series, const StocklyRequestParam &param, IStocklyReceiver *receiver,
                        IQuoterStocklyAlignment *alignment, int *id, bool *complete) override;
    void cancelRequest(int id) override;

    int32_t getTradeDate(const std::string &market) override;
    int32_t getLastTradeDate(const std::string &market) override;
    std::vector<int32_t> getTradeDates(const std::string &market) override;
    std::set<std::string> getStockCodes(const std::string &market) override;
    std::set<std::string> getSectorCodes() override;
    std::set<std::string> getSectorLevel(int32_t level) override;
    std::set<MarketStock> getSectorStocks(const std::string &sector) override;
    std::set<std::string> getStockSectors(const std::string &market, const std::string &code) override;
    std::set<std::string> getStockSectorsAtLevel(const std::string &market, const std::string &code,
                                                 int32_t level) override;
    bool getStockReferenceInfo(const std::string &market, const std::string &code,
                               StockReferenceInfo &info) override;
    std::map<std::string, StockReferenceInfo> getStockReferenceInfos(const std::string &market) override;
    bool getSectorInfo(const std::string &market, const std::string &sector, SectorInfo &info) override;
    std::map<std::string, SectorInfo> getSectorInfos(const std::string &market) override;
    std::string getSectorCodeByName(const std::string &name) override;

    // MSG_LOGIN 1 (answered with the login's serial in wParam), 2, 8 and 16
    // (answered with a new serial), MSG_USERCONFIG 1, MSG_SYSTEM 2 (the
    // program's end); never reports a message handled.
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override;

    view::loginview::KxOptimizeServerClient *probe() const { return m_probe; }
    void setLogoutWaitMs(int ms) { m_logoutWait.setInterval(ms); }
    // A logout was asked and its connection has not closed yet: a login
    // asked now waits for it.
    bool isLoggingOut() const { return m_logoutPending; }
    KxQuoterBridge *bridge() const { return m_bridge.get(); }
    // The reference data of the last connection that worked; null before.
    QSharedPointer<client2::control::quote::QuoteInitData> initData() const { return m_initData; }

signals:
    // The reference data of a connection that starts working, after the
    // look-ups answer from them; the canvas side's date and sector keepers
    // follow it.
    void sigReferenceData(QSharedPointer<client2::control::quote::QuoteInitData> initData);

public:
    // The status text of a logout; false for the one code that sends none
    // (the reset). reason: the server's text (GBK), of which code 4 shows the
    // last word.
    static bool logoutText(int32_t code, const std::string &reason, QString &text);
    // A server fixed as "host:port": true, with ip and port, when the value
    // has exactly two parts; the port is 0 when it is not a number.
    static bool parseDesignatedServer(const QString &value, std::string &ip, int32_t &port);

    // Run when a login that works is about to keep its user (still on trial),
    // before the work is told: the per-user objects above follow that user.
    // It may ask the user (a file of the previous user that cannot be
    // written), running events; what the session does meanwhile is recorded,
    // not told. stands, asked once the user has answered: whether the switch
    // still stands, false when the session has ended or lost its connection
    // meanwhile, another login or a logout came, or the program's end has
    // begun; the follower then leaves the objects as they are, and the user
    // is not kept.
    using UserFollower = std::function<void(const std::function<bool()> &stands)>;
    void setUserFollower(UserFollower follower) { m_userFollower = std::move(follower); }

public slots:
    void slotFsmConnecting();
    void slotFsmConnected();
    void slotFsmLogining();
    void slotFsmLogined();
    void slotFsmLogouted(qint32 code, std::string reason);
    void slotStartworking(QSharedPointer<client2::control::quote::QuoteInitData> initData);
    void slotMarketStatus(QString market, qint32 day, qint32 status);
    void slotTradelist();
    void slotStocklist();
    void slotSectorlist();
    void slotLastclose();
    void slotOptimizedServer(QString ip, short port, int speed, int index, QString name);
    void slotLoginTaken(qint32 loginSerial);

private slots:
    void slotConnectionClosed();

private:
    // A login asked while a logout was finishing.
    struct PendingLogin
    {
        std::string ip;
        int32_t port = 0;
        std::string account;
        std::string password;
        int32_t serial = 0;
    };

    // The logout is done: a login asked meanwhile runs now.
    void finishLogout();
    // Hands the login to the commander, or keeps it for the end of a
    // logout; one that cannot be made ends at once.
    void startLogin(int32_t serial, const std::string &ip, int32_t port, const std::string &account,
                    const std::string &password);
    // The login dialog gave up its login: neither the probe's choice nor a
    // login waiting for the logout may start one now, and one under way is
    // logged out; the user before it comes back. The logout stands.
    void withdrawLogin();
    // The same without the user: a newer login puts its own on trial.
    void abandonLogin();
    // The commander's signals now belong to a session ended here.
    bool isEndedSession() const;
    // Whether serial names the login asked last (0 names it too), wherever
    // it is: with the probe, waiting for a logout or under way.
    bool isCurrentLogin(int32_t serial) const;
    // A login that never worked gives the user context back to the user
    // before it, and says so.
    void dropUserOnTrial();
    // The login serial's end: its user on trial goes back, its text goes
    // out.
    void endLogin(int32_t serial, int32_t code, const std::string &reason);
    // The user's history-to-real-time table, from the in-memory file system.
    void loadMetaIdTable();
    // The login serial works: its user follows, and is kept once the
    // follower is done if the switch still stands; then the work is told, or
    // what the session did meanwhile.
    void followAndKeep(int32_t serial);
    bool switchStands(int32_t serial) const;
    // The signals come from the session whose user follows now: recorded,
    // not told.
    bool isWithheld() const;
    // The session works with m_initData: told once. dayChanged: a change of
    // trade day the server announced while it was withheld.
    void tellWorking(bool dayChanged);
    // A status of the login whose signals arrive now.
    void sendStatus(int32_t secondId, const QString &text);
    void send(int32_t id, int32_t secondId, const QString &text, int32_t serial = 0);

    client2::control::KxController *m_controller;
    const std::string m_dataDir;
    ServiceLinks m_links;
    // Made before every manager; kept, so that leaving it needs no look-up.
    KxMsgCenterMgr *m_center;
    // Created in this order; destroyed in reverse, the data managers
    // before the bridge their trees use.
    std::unique_ptr<RequestIdCounter> m_idCounter;
    std::unique_ptr<KxQuoterBridge> m_bridge;
    std::unique_ptr<KxQuoterStocklyDataMgrImp> m_stocklyMgr;
    std::unique_ptr<KxQuoterdailyDataMgrImp> m_dailyMgr;
    QSharedPointer<client2::control::quote::QuoteInitData> m_initData;
    // The newest trade day the pages were told of: a change the server
    // announced, or the day of a start told; a later one found on working is
    // announced as the change. 0 before any.
    int32_t m_announcedTradeDay = 0;
    UserFollower m_userFollower;
    // The login whose user follows now (0: none), and what its session did
    // meanwhile: told, the newest of it once, when the follower is done.
    int32_t m_followedSerial = 0;
    struct Withheld
    {
        bool lost = false; // its connection closed, not working again since
        bool ended = false;
        int32_t code = 0;
        std::string reason;
        int32_t newDay = 0; // a change of trade day announced (its day)
        int32_t status = 0; // the newest other state, with its text
        QString statusText;
    };
    Withheld m_withheld;
    // A start of another login that came meanwhile, with its serial: handled
    // once the follower is done.
    QSharedPointer<client2::control::quote::QuoteInitData> m_deferredStart;
    int32_t m_deferredSerial = 0;
    // The program's end has begun (its save was asked for): nothing starts
    // nor switches any more, for nothing would be saved after it.
    bool m_ending = false;
    view::loginview::KxOptimizeServerClient *m_probe;
    int32_t m_workState;
    // The commander's connection from its connecting to its close; a new
    // login made before the old connection has closed would be ended by
    // that close.
    bool m_connectionOpen = false;
    bool m_logoutPending = false;
    // A session is on, from its connecting to its end or its logout.
    bool m_sessionLive = false;
    // The serial given to the last login; each login gets the next.
    int32_t m_lastSerial = 0;
    // The login the dialog asked for while the probe chooses its server.
    int32_t m_askedSerial = 0;
    // The login the commander's signals belong to now (sigLoginTaken).
    int32_t m_sessionSerial = 0;
    // The login handed to the commander that has neither worked nor ended
    // nor been withdrawn; 0 when none.
    int32_t m_underWaySerial = 0;
    // Sessions logged out or withdrawn here whose signals may still come.
    std::set<int32_t> m_endedSerials;
    std::unique_ptr<PendingLogin> m_pendingLogin;
    QTimer m_logoutWait;
};

} // namespace manager
} // namespace ui
