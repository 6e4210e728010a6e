#pragma once

#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <QByteArray>

#include "peers/QuotePeer.h"
#include "peers/SyntheticMarket.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace kxpeer {

// The loopback quote peer as a synthetic market. After a successful login it
// pushes a market status per market; it answers the request for the user's
// configuration (monitor command 30) with command 31, and every reference
// request by its meta, field and market (never by arrival order) with the
// columns of the synthetic market, written with the record encoder.
//
// Quote requests of any other meta are answered from generated series: an
// intraday request with one point per trading minute (real-time metas) or
// per weekday (the others) between its start and end, a day-bar request
// with the day's value of every listed stock, sector member or, for
// "XXXXXX", market stock. Values follow from the meta's definition, the
// code and the time, so a test can ask the peer what it sent. A
// subscription stays open until its number is cancelled (0x3010) or the
// connection ends; while it is open, pushRound sends it one update, and a
// push interval makes a background thread do so periodically.
//
// The record encoder and the status records read the data definitions of
// this program's own compressor module: the constructor installs the
// definitions it is given there.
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
    };
    // A quote request as it arrived.
    struct QuoteRequest
    {
        int connection = 0;
        quint16 type = 0;
        std::string market;
        std::vector<std::string> codes;
        int meta = 0;
        int field = 0;
        int start = 0;
        int end = 0; // intraday requests only
        bool subscribe = false;
        int seq = 0;
    };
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
    static constexpr int kStatusMeta = 30;
    // Status of a market that trades on its current day; 1 announces a new day.
    static constexpr int kStatusOpen = 2;
    static constexpr int kStatusNewDay = 1;

    // Tick time of push round r: the current day's 09:30 plus r minutes.
    static constexpr qint32 kFirstTickSeconds = 9 * 3600 + 30 * 60;
    // Points of one intraday answer at most.
    static constexpr int kMaxSeriesPoints = 20000;

    MarketPeer(std::shared_ptr<const SyntheticMarket> market, const std::string &dataDefText);
    ~MarketPeer();
    MarketPeer(const MarketPeer &) = delete;
    MarketPeer &operator=(const MarketPeer &) = delete;
    // On the loopback port (0: a free one).
    bool start(quint16 port = 0);
    quint16 port() const { return m_quote.port(); }
    QuotePeer &quote() { return m_quote; }
    const SyntheticMarket &market() const { return *m_market; }
    qint32 currentDay() const;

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

    void pushMarketStatus(const std::string &market, qint32 day, qint32 status);
    // A new trade day: status "new day" for every market, then "open"; later
    // trade-day answers end before this day.
    void announceNewDay(qint32 day);

    // 0 (the default) stops the periodic pushes; pushRound still works.
    void setPushInterval(int ms);
    // One update for every subscription open on the newest connection:
    // intraday ones get a tick of every field of their meta (0x4003), day-bar
    // ones the increases of their field for their stocks (0x4002). Returns
    // the round's number, counted from 0.
    int pushRound();
    int pushedRounds() const;

    std::vector<QuoteRequest> quoteRequests() const;
    // The subscriptions open on the newest connection; an older connection
    // has ended, and its subscriptions with it.
    std::vector<QuoteRequest> openSubscriptions() const;
    std::vector<Cancel> cancels() const;
    std::vector<MonitorMessage> monitorMessages() const;
    std::vector<std::string> logoutTexts() const;

    // The answer body of a reference request; empty columns for a market or
    // field the market does not have.
    QByteArray referenceBody(const std::string &market, int meta, int field, qint32 day) const;
    QByteArray statusBody(const std::string &market, qint32 day, qint32 status) const;
    // The answer body of any other quote request.
    QByteArray dataBody(const QuoteRequest &request) const;

    // The generated value of a field (int, double, std::string or a vector of
    // one of them, by the field's category); empty for an unknown field.
    boost::any fieldValue(int meta, int field, const std::string &code, qint32 time) const;
    // The day-bar increase of round r for int and double fields; other
    // categories push their plain value.
    boost::any pushValue(int meta, int field, const std::string &code, qint32 time, int round) const;
    qint32 tickTime(int round) const;
    // Time tags of an intraday answer: trading minutes of the weekdays in
    // [start, end] for a real-time meta, weekday starts for the others; a
    // negative start takes that many points up to end.
    std::vector<qint32> seriesTimes(int meta, int start, int end) const;
    // The stocks a day-bar request covers, in answer order.
    std::vector<std::string> dailyCodes(const QuoteRequest &request) const;
    static std::string monitorText(const std::map<int, std::string> &values);
    static std::map<int, std::string> parseMonitorText(const QByteArray &text);

private:
    void onLoggedIn(PeerLink &link);
    void onPackage(PeerLink &link, quint16 type, const QByteArray &plain);
    void answerUserConfig(PeerLink &link, const std::map<int, std::string> &request);
    void answerData(PeerLink &link, const QuoteRequest &request);
    void pushLoop();
    std::vector<boost::any> recordValues(int meta, const std::string &code, qint32 time, int round,
                                         bool increases, std::vector<int> &fieldIds) const;

    std::shared_ptr<const SyntheticMarket> m_market;
    boost::shared_ptr<::data::fast::XmlTemplateParser> m_parser;
    std::string m_dataDefText;
    // Field ids of every meta, in definition order.
    std::map<int, std::vector<int>> m_fieldIds;
    QuotePeer m_quote;

    mutable std::mutex m_mutex; // guards everything below
    qint32 m_currentDay;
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
    std::condition_variable m_wake;
    std::thread m_pusher;
};

} // namespace kxpeer
