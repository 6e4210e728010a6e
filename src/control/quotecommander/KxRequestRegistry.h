#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "control/quotecommander/IRequestSender.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "data/RequestParam.h"

namespace client2 {
namespace control {
namespace quote {

// A reference-data request of the login sequence.
struct ReferenceRequest
{
    QString market;
    int metaId = 0;
    int fieldId = 0;
};

// The quote commander's memory of what it asked the server for: every
// accepted request by sequence number, the subscriptions merged by series
// (the first subscriber of a series leads it, later ones follow), the
// real-time routes of the live series, and which subscription numbers the
// server knows, so that a cancel always names one of those. Used only in
// the commander's thread; no lock.
class KxRequestRegistry
{
public:
    // Real-time routes are kept for series whose end lies in this window.
    static constexpr int kTradingDaySpan = 86399;

    KxRequestRegistry();

    // Empties every table; the trading-day window stays.
    void clear();
    // Moves the window; the series still held that are live in it gain
    // their routes. Routes already made stay.
    void setTradingDay(int start);

    void recordSubscription(int seq, const data::RequestParam &param);
    void recordOnce(int seq, const data::RequestParam &param);
    void recordReference(int seq, const QString &market, int metaId, int fieldId);

    // Registers one series of subscription seq: follows the series' leader,
    // or leads it when there is none, and adds the real-time route. True
    // when the series already had a leader; answered tells whether that
    // leader's history has arrived.
    bool registerSeries(const RequestParamAtom &atom, int seq, bool &answered);

    // The steps of registerSeries, for callers that need them one by one.
    bool joinLeader(const std::string &atomText, int seq, bool &answered);
    void addLeader(const std::string &atomText, int seq);
    void addRoute(const RequestParamAtom &atom, int seq);
    void removeRoute(const std::string &routeKey, int seq);
    bool collectRoutes(int type, const std::string &market, const std::string &code, int metaId, int fieldId,
                       std::set<int> &seqs) const;
    bool isLive(const RequestParamAtom &atom) const;

    // The commander sent subscription seq to the server with every series
    // registered for it so far.
    void markSent(int seq);

    void markAnswered(int seq);
    bool isAnswered(int seq) const;
    // Adds the followers of leader that have not been told yet and marks
    // them told; true when the leader has followers recorded.
    bool takeUntoldFollowers(int leader, std::set<int> &seqs);

    bool findSubscription(int seq, data::RequestParam &param) const;
    bool findOnce(int seq, data::RequestParam &param) const;
    bool findReference(int seq, ReferenceRequest &record) const;

    // A one-time request whose answer has been handled is not sent again.
    bool dropOnce(int seq);

    // Drops request seq. Returns the numbers to cancel on the server, in
    // ascending order: seq itself for a recorded one-time request; for a
    // subscription, every number the server knows whose series no request
    // holds any more. A subscription that leaves while its series are still
    // followed keeps its record until that number is cancelled.
    std::vector<int> unsubscribe(int seq);

    // Sends every recorded request again (after a reconnect): each series
    // under its leader's number, day-bar series gathered per leader, then
    // the one-time requests. Afterwards the server knows exactly these
    // subscription numbers.
    void reissue(IRequestSender &sender);

private:
    struct Followers
    {
        // Follower -> told mark.
        std::map<int, bool> told;
    };

    void releaseSeries(const std::string &atomText);
    void releaseRecordIfDone(int seq);

    std::unordered_map<int, data::RequestParam> m_subscribed;
    std::unordered_map<int, data::RequestParam> m_once;
    std::unordered_map<int, ReferenceRequest> m_references;
    std::unordered_map<std::string, int> m_leaders;
    std::unordered_map<int, Followers> m_followers;
    std::unordered_map<int, bool> m_answered;
    std::unordered_map<std::string, std::set<int>> m_routes;

    // Series registered per subscription, and the subscriptions that still
    // hold each series.
    std::unordered_map<int, std::set<std::string>> m_seriesOf;
    std::unordered_map<std::string, std::set<int>> m_holders;
    // Series each leader leads.
    std::unordered_map<int, std::set<std::string>> m_ledBy;
    // Subscription numbers the server knows, with the series sent under them.
    std::map<int, std::set<std::string>> m_sent;
    // Subscriptions that left but whose record is still needed.
    std::set<int> m_departed;

    int m_dayStart;
    int m_dayEnd;
};

} // namespace quote
} // namespace control
} // namespace client2
