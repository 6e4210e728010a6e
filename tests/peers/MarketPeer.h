#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

    MarketPeer(std::shared_ptr<const SyntheticMarket> market, const std::string &dataDefText);
    bool start();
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

    std::vector<QuoteRequest> quoteRequests() const;
    std::vector<MonitorMessage> monitorMessages() const;
    std::vector<std::string> logoutTexts() const;

    // The answer body of a reference request; empty columns for a market or
    // field the market does not have.
    QByteArray referenceBody(const std::string &market, int meta, int field, qint32 day) const;
    QByteArray statusBody(const std::string &market, qint32 day, qint32 status) const;
    static std::string monitorText(const std::map<int, std::string> &values);
    static std::map<int, std::string> parseMonitorText(const QByteArray &text);

private:
    void onLoggedIn(PeerLink &link);
    void onPackage(PeerLink &link, quint16 type, const QByteArray &plain);
    void answerUserConfig(PeerLink &link, const std::map<int, std::string> &request);

    std::shared_ptr<const SyntheticMarket> m_market;
    boost::shared_ptr<::data::fast::XmlTemplateParser> m_parser;
    std::string m_dataDefText;
    QuotePeer m_quote;

    mutable std::mutex m_mutex; // guards everything below
    qint32 m_currentDay;
    std::vector<StatusEntry> m_statusScript;
    bool m_customScript = false;
    std::vector<ConfigFile> m_configFiles;
    std::string m_configAccount;
    std::set<std::pair<int, int>> m_withheld;
};

} // namespace kxpeer
