#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <QByteArray>

#include "peers/MarketAnswers.h"
#include "peers/MarketClock.h"
#include "peers/QuotePeer.h"
#include "peers/SyntheticMarket.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace kxpeer {

// The loopback quote peer as a synthetic market, serving any number of
// clients at once: each connection is a session of its own (its login, its
// subscriptions, its cancels), all of them watching one market clock
// (MarketClock). A session's requests are answered in their order on a
// thread of its own, never under a lock, so no client waits for another's
// answer. After a successful login it pushes a market status per
// market and answers every keep-alive of the session (QuotePeer); it
// answers the request for the user's configuration (monitor
// command 30) with command 31, and every reference request by its meta,
// field, market and day (never by arrival order) with the columns of the
// synthetic market, written with the record encoder; a request by stock
// list gets the listed codes only.
//
// Quote requests of any other meta are answered from each security's price
// path (MarketValues): an intraday request with one point per trading minute
// (real-time metas, stamped at the minute's start) or per weekday (the
// others) between its start and end, none before the first trade day,
// a day-bar request with the day's value of every listed stock, sector
// member or, for "XXXXXX", market stock. Nothing lies past the clock: the
// current day's series ends at it, its last point carrying the clock's own
// time, and the current day's values are those the clock has reached (before
// the open: no minute, the previous close and nothing traded); a past day's
// values are that day's, whole, and a day not traded or not reached has none.
//
// A subscription stays open until its number is cancelled (0x3010) or its
// connection ends. Each push round ticks the clock and, when it moved, sends
// every open subscription of the current day its update (one of an earlier
// day gets none: that day does not move): per connection one 0x4003 per
// series (market, code, meta) with the union of the subscribed fields at the
// clock's time, and per day-bar subscription one 0x4002 with the increases
// of its field since the last round. A round that leaves minutes before
// their last second first sends each series the close of every one of them
// (a tick at its second 59), so the last push inside a minute is what later
// answers give for it and no minute goes without a push. An answer opens
// its subscription between two rounds, and what the rounds since the
// answer's clock reading moved follows it at once, so the pushes that
// follow an answer are newer than its last point and its values plus the
// increases stay the market's. A push interval makes a background thread
// run the rounds.
//
// The record encoder and the status records read the data definitions of
// this program's own compressor module: the constructor installs the
// definitions it is given there; checkDataDef tells whether they will serve.
class RequestLanes;

class MarketPeer
{
public:
    struct StatusEntry
    {
        std::string market;
        qint32 day = 0;
        qint32 status = 0;
    };
    struct ConfigFile
    {
        std::string name; // may carry ":private" or another word
        std::string content;
        bool operator==(const ConfigFile &other) const
        {
            return name == other.name && content == other.content;
        }
    };
    using QuoteRequest = MarketRequest;
    struct Cancel
    {
        int connection = 0;
        int seq = 0;
    };
    struct MonitorMessage
    {
        int connection = 0;
        std::map<int, std::string> values;
    };

    // The status record's meta: two int fields, the trade day and the status.
    static constexpr int kStatusMeta = MarketAnswers::kStatusMeta;
    // Status of a market that trades on its current day; 1 announces a new day.
    static constexpr int kStatusOpen = 2;
    static constexpr int kStatusNewDay = 1;

    // Points of one intraday answer at most.
    static constexpr int kMaxSeriesPoints = MarketAnswers::kMaxSeriesPoints;

    // The market's current day is its trade day; the clock starts stepped.
    MarketPeer(std::shared_ptr<const SyntheticMarket> market, const std::string &dataDefText);
    ~MarketPeer();
    MarketPeer(const MarketPeer &) = delete;
    MarketPeer &operator=(const MarketPeer &) = delete;

    // Whether the definitions can serve the market: they parse and define
    // the status and reference metas with the fields and value types the
    // peer writes. Otherwise false with the reason.
    static bool checkDataDef(const std::string &dataDefText, std::string &problem);

    // On the loopback port (0: a free one).
    bool start(quint16 port = 0);
    quint16 port() const { return m_quote.port(); }
    QuotePeer &quote() { return m_quote; }
    const SyntheticMarket &market() const { return *m_market; }
    qint32 currentDay() const;

    // Replaces the clock, on the current day.
    void setClock(MarketClock::Mode mode, int stepSeconds = MarketClock::kDefaultStepSeconds,
                  MarketClock::WallTime wall = MarketClock::WallTime());

    // What follows a successful login; by default each market with the
    // current day and status open.
    void setStatusScript(const std::vector<StatusEntry> &script);
    // The files of command 31; by default "datadef.xml" with the definitions
    // given to the constructor.
    void setConfigFiles(const std::vector<ConfigFile> &files);
    // The account command 31 names; empty (the default) repeats the one of
    // the request.
    void setConfigAccount(const std::string &account);
    // Requests of this meta and field get no answer.
    void withhold(int meta, int field);
    // While set, the server sends nothing: no answer to a login, a request
    // or a keep-alive, no push and no status; what arrives is still recorded.
    void setSilent(bool silent);
    // Waits until every session request received so far has been answered
    // (at most the bound); false when the bound passed first. Session
    // requests are answered on threads of their own, so an answer of the
    // reading thread (a keep-alive's) can overtake them.
    bool drainRequests(int boundMs);

    // To every client logged in.
    void pushMarketStatus(const std::string &market, qint32 day, qint32 status);
    // A new trade day: status "new day" for every market, then "open"; later
    // trade-day answers end before this day, and the clock starts it.
    void announceNewDay(qint32 day);
    // The clock starts a new trade day without telling anybody, as for a
    // client that was away when it was announced; later trade-day answers
    // end before this day.
    void startDay(qint32 day);

    // 0 (the default) stops the periodic pushes; pushRound still works.
    void setPushInterval(int ms);
    // One tick of the clock and, when it moved, one update for every open
    // subscription. Returns the round's number, counted from 0. On the wall
    // clock a round also starts the wall's trade day once it has come.
    int pushRound();
    int pushedRounds() const;

    std::vector<QuoteRequest> quoteRequests() const;
    // The subscriptions of the connections still open.
    std::vector<QuoteRequest> openSubscriptions() const;
    std::vector<Cancel> cancels() const;
    std::vector<MonitorMessage> monitorMessages() const;
    std::vector<std::string> logoutTexts() const;

    // The answer body of a reference request for the whole market or, with
    // codes, for those of them the market holds, in their order; empty
    // columns for a market or field the market does not have.
    QByteArray referenceBody(const std::string &market, int meta, int field, qint32 day,
                             const std::vector<std::string> *codes = nullptr) const;
    QByteArray statusBody(const std::string &market, qint32 day, qint32 status) const;
    // The generated body of any other quote request, whatever the clock: the
    // series up to the end of the current day, the current day's values as
    // at its open. For building packages by hand.
    QByteArray dataBody(const QuoteRequest &request) const;

    // The generated value of a field (int, double, std::string or a vector of
    // one of them, by the field's category) as the peer answers it now: a
    // minute stamped at its start whole, another time the quote at that
    // second, the minute in progress and the current day where the clock
    // is; empty for an unknown field. Without a market a code names a stock
    // before an index (SZ 000001 before SH 000001).
    boost::any fieldValue(int meta, int field, const std::string &code, qint32 time,
                          const std::string &market = std::string()) const;
    // A day's value as the market holds it now: the current day's has moved
    // with the clock, a past day's is whole; empty for a day the security
    // did not trade or the clock has not reached.
    boost::any dayBarValue(int meta, int field, const std::string &code, qint32 day) const;
    // On the stepped clock, what round r of the current day pushes: the
    // day-bar increase of int and double fields, the value of the others.
    // The time is not used.
    boost::any pushValue(int meta, int field, const std::string &code, qint32 time, int round) const;
    // The clock's time after round r of the current day; on the wall clock
    // known for the newest round only (0 otherwise).
    qint32 tickTime(int round) const;
    // Time tags of an intraday request, up to the end of the current day:
    // trading minutes of the weekdays in [start, end] for a real-time meta,
    // weekday starts for the others; a negative start takes that many points
    // up to end.
    std::vector<qint32> seriesTimes(int meta, int start, int end) const;
    // The stocks a day-bar request covers, in answer order.
    std::vector<std::string> dailyCodes(const QuoteRequest &request) const;
    static std::string monitorText(const std::map<int, std::string> &values);
    static std::map<int, std::string> parseMonitorText(const QByteArray &text);

private:
    MarketMoment momentLocked() const;
    // The current day as at its open, whole: for hand-built packages.
    MarketMoment openingMoment() const;
    void onLoggedIn(PeerLink &link);
    void onPackage(PeerLink &link, quint16 type, const QByteArray &plain);
    // On the connection's own lane.
    void onSessionPackage(int connection, quint16 type, const QByteArray &plain);
    void answerUserConfig(int connection, const std::map<int, std::string> &request);
    void answerReference(const QuoteRequest &request);
    QByteArray referenceFrame(const QuoteRequest &request, qint32 currentDay);
    void answerData(const QuoteRequest &request);
    // Every frame of a session leaves here, so a silent server sends nothing.
    void deliver(int connection, const QByteArray &bytes);
    void sendTo(const std::vector<int> &connections, quint16 type, const QByteArray &plain);
    // What the clock's move from fromSecond to the moment brings the
    // connection's open subscriptions.
    void pushTo(int connection, const std::vector<QuoteRequest> &open, int fromSecond,
                const MarketMoment &moment);
    void pushLoop();

    std::shared_ptr<const SyntheticMarket> m_market;
    boost::shared_ptr<::data::fast::XmlTemplateParser> m_parser;
    std::string m_dataDefText;
    MarketAnswers m_answers;

    // Rounds one at a time, so their pushes leave in order; an answer that
    // opens a subscription leaves between two rounds.
    std::mutex m_roundMutex;
    mutable std::mutex m_mutex; // guards everything below
    MarketClock m_clock;
    int m_dayFirstRound = 0;
    int m_lastRound = -1;
    qint32 m_lastRoundTime = 0;
    std::set<int> m_loggedIn;
    std::vector<StatusEntry> m_statusScript;
    bool m_customScript = false;
    std::vector<ConfigFile> m_configFiles;
    std::string m_configAccount;
    std::set<std::pair<int, int>> m_withheld;
    std::vector<QuoteRequest> m_subscriptions;
    std::vector<Cancel> m_cancels;
    int m_rounds = 0;
    int m_pushIntervalMs = 0;
    bool m_stopping = false;
    std::atomic<bool> m_silent {false};
    std::condition_variable m_wake;
    std::thread m_pusher;

    // Whole-market reference answers, prepared once per market, meta, field
    // and day as a server keeps them; with each the frame last made of it
    // and the request number that frame carries, so a request asked again
    // under the same number (the next login of a client) costs the peer no
    // work of its own.
    struct PreparedAnswer
    {
        QByteArray body;
        qint32 seq = 0;
        QByteArray frame;
    };
    std::mutex m_preparedMutex;
    std::map<std::tuple<std::string, int, int, qint32>, PreparedAnswer> m_prepared;
    // The last answer to the request for the user's files, with what it was
    // made of.
    QByteArray m_configFrame;
    std::string m_configFrameAccount;
    std::vector<ConfigFile> m_configFrameFiles;
    // Each session's requests in order, answered off the peer's thread; a
    // pointer, so its header stays out of the users of this one.
    std::unique_ptr<RequestLanes> m_lanes;
    // Last, so that it is destroyed first: its thread has ended before the
    // members its handlers use are gone.
    QuotePeer m_quote;
};

} // namespace kxpeer
