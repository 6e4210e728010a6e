/*
 * Keeps the tables that decide which number carries a series, who gets a pushed value and when a
 * number may be cancelled. A subscription is recorded first, then its series are registered, then
 * it is marked sent, since markSent copies what is registered at that moment. Answers and pushes
 * are matched to numbers through the answered marks, the told marks and the routes. Unsubscribing
 * takes a number out of these tables and frees a series with its last holder; reissue rebuilds the
 * sent table for a new connection.
 */
#include "control/quotecommander/KxRequestRegistry.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace client2 {
namespace control {
namespace quote {

namespace {

// Metas below this id are served in real time.
constexpr int kFirstHistoryMetaId = 10000;

bool isRealTimeMeta(int metaId)
{
    return metaId < kFirstHistoryMetaId;
}

} // namespace

// The window bounds have no initialisers of their own; this sets them to 0 and 86399 before isLive
// can read them.
KxRequestRegistry::KxRequestRegistry()
{
    setTradingDay(0);
}

// The tables refer to each other by number and series text, so they are emptied together. A number
// left in m_departed, for instance, would make markSent ignore a new subscription that reuses it.
void KxRequestRegistry::clear()
{
    m_subscribed.clear();
    m_once.clear();
    m_references.clear();
    m_leaders.clear();
    m_followers.clear();
    m_answered.clear();
    m_routes.clear();
    m_seriesOf.clear();
    m_holders.clear();
    m_ledBy.clear();
    m_sent.clear();
    m_departed.clear();
}

void KxRequestRegistry::setTradingDay(int start)
{
    // The day comes from the server; an end past the int range is clamped.
    const std::int64_t end = static_cast<std::int64_t>(start) + kTradingDaySpan;
    m_dayStart = start;
    // A start of 1000 gives the window 1000 to 87399. A start of 2147483000 would give 2147569399,
    // so the window then ends at 2147483647; the sum is taken in 64 bits because it would overflow
    // an int.
    m_dayEnd = static_cast<int>(std::min<std::int64_t>(end, std::numeric_limits<int>::max()));
    // A subscription can come before the status of its day (working again
    // after a reconnect, the status still on its way); the server pushes it
    // all the same, so it gets its route once its day is known.
    for (const auto &held : m_seriesOf) {
        // Routes are sets of numbers, so a series that already has its route is not entered twice.
        for (const std::string &text : held.second) {
            RequestParamAtom atom;
            if (atom.fromString(text))
                addRoute(atom, held.first);
        }
    }
}

// Must come before markSent and unsubscribe for the same number: without this record markSent does
// nothing and unsubscribe looks only among the one-time requests.
void KxRequestRegistry::recordSubscription(int seq, const data::RequestParam &param)
{
    m_subscribed[seq] = param;
}

void KxRequestRegistry::recordOnce(int seq, const data::RequestParam &param)
{
    m_once[seq] = param;
}

void KxRequestRegistry::recordReference(int seq, const QString &market, int metaId, int fieldId)
{
    ReferenceRequest &record = m_references[seq];
    record.market = market;
    record.metaId = metaId;
    record.fieldId = fieldId;
}

// If 5 registers a series first, it leads and the result is false, with answered left as the
// caller set it. If 8 then registers the same series, it follows 5 and the result is true.
bool KxRequestRegistry::registerSeries(const RequestParamAtom &atom, int seq, bool &answered)
{
    const std::string text = atom.toString();
    const bool joined = joinLeader(text, seq, answered);
    if (!joined)
        addLeader(text, seq);
    // Followers need a route of their own, because collectRoutes looks up numbers by route key and
    // does not go through the leader.
    addRoute(atom, seq);
    return joined;
}

bool KxRequestRegistry::joinLeader(const std::string &atomText, int seq, bool &answered)
{
    const auto leader = m_leaders.find(atomText);
    if (leader == m_leaders.end())
        return false;
    const auto mark = m_answered.find(leader->second);
    // A follower that joins after the answer starts out as told, so takeUntoldFollowers will not
    // report it; the caller learns from answered that the history is already there.
    answered = mark != m_answered.end() && mark->second;
    // An existing entry keeps its told mark.
    m_followers[leader->second].told.emplace(seq, answered);
    m_holders[atomText].insert(seq);
    m_seriesOf[seq].insert(atomText);
    return true;
}

void KxRequestRegistry::addLeader(const std::string &atomText, int seq)
{
    // A series keeps its first leader; a second call for the same text changes nothing.
    if (!m_leaders.emplace(atomText, seq).second)
        return;
    // The mark belongs to the leader's number, not to one series: emplace keeps the existing mark
    // when the number already leads another series.
    m_answered.emplace(seq, false);
    m_ledBy[seq].insert(atomText);
    m_holders[atomText].insert(seq);
    m_seriesOf[seq].insert(atomText);
}

bool KxRequestRegistry::isLive(const RequestParamAtom &atom) const
{
    // Only the end is compared with the window, and both bounds count as inside: with a day start
    // of 1000, an end of 87399 is live and 87400 is not. The start of the series plays no part.
    return atom.issub && isRealTimeMeta(atom.metaId) && atom.end >= m_dayStart && atom.end <= m_dayEnd;
}

void KxRequestRegistry::addRoute(const RequestParamAtom &atom, int seq)
{
    if (isLive(atom))
        m_routes[atom.routeKey()].insert(seq);
}

void KxRequestRegistry::removeRoute(const std::string &routeKey, int seq)
{
    const auto route = m_routes.find(routeKey);
    if (route == m_routes.end())
        return;
    route->second.erase(seq);
    // Empty sets are removed, so a true result from collectRoutes means that at least one number
    // has the route.
    if (route->second.empty())
        m_routes.erase(route);
}

bool KxRequestRegistry::collectRoutes(int type, const std::string &market, const std::string &code,
                                      int metaId, int fieldId, std::set<int> &seqs) const
{
    const auto route = m_routes.find(RequestParamAtom::routeKey(type, market, code, metaId, fieldId));
    if (route == m_routes.end())
        return false;
    // Adds to what the caller already gathered; seqs is not cleared first.
    seqs.insert(route->second.begin(), route->second.end());
    return true;
}

void KxRequestRegistry::markSent(int seq)
{
    // A departed number has already lost its entry in m_seriesOf. Marking it again would replace
    // its sent series with an empty set, and it could be cancelled while followers still depend on
    // it.
    if (!m_subscribed.count(seq) || m_departed.count(seq))
        return;
    const auto series = m_seriesOf.find(seq);
    // This is a copy, so series registered later count as sent only after another call. A
    // subscription without series gets an empty set, which lets unsubscribe cancel it at once.
    m_sent[seq] = series == m_seriesOf.end() ? std::set<std::string>() : series->second;
}

void KxRequestRegistry::markAnswered(int seq)
{
    // Only leaders have a mark; for other numbers nothing is created.
    const auto mark = m_answered.find(seq);
    if (mark != m_answered.end())
        mark->second = true;
}

bool KxRequestRegistry::isAnswered(int seq) const
{
    const auto mark = m_answered.find(seq);
    return mark != m_answered.end() && mark->second;
}

// With followers 8 (untold) and 9 (told), the first call adds 8 and a second adds nothing, yet
// both return true. The result therefore does not say whether seqs grew.
bool KxRequestRegistry::takeUntoldFollowers(int leader, std::set<int> &seqs)
{
    const auto followers = m_followers.find(leader);
    if (followers == m_followers.end())
        return false;
    for (auto &follower : followers->second.told) {
        if (!follower.second) {
            seqs.insert(follower.first);
            follower.second = true;
        }
    }
    return true;
}

// Leaves param untouched when nothing is found. A subscription that has left is still found as
// long as its record is needed.
bool KxRequestRegistry::findSubscription(int seq, data::RequestParam &param) const
{
    const auto found = m_subscribed.find(seq);
    if (found == m_subscribed.end())
        return false;
    param = found->second;
    return true;
}

bool KxRequestRegistry::findOnce(int seq, data::RequestParam &param) const
{
    const auto found = m_once.find(seq);
    if (found == m_once.end())
        return false;
    param = found->second;
    return true;
}

bool KxRequestRegistry::findReference(int seq, ReferenceRequest &record) const
{
    const auto found = m_references.find(seq);
    if (found == m_references.end())
        return false;
    record = found->second;
    return true;
}

bool KxRequestRegistry::dropOnce(int seq)
{
    return m_once.erase(seq) > 0;
}

std::vector<int> KxRequestRegistry::unsubscribe(int seq)
{
    if (!m_subscribed.count(seq)) {
        if (m_once.erase(seq))
            return {seq};
        return {};
    }
    // A repeated unsubscribe of a number still waiting in m_departed stops here, so its series are
    // not released twice.
    if (!m_departed.insert(seq).second)
        return {};

    std::set<std::string> series;
    const auto registered = m_seriesOf.find(seq);
    if (registered != m_seriesOf.end()) {
        // Once out of m_seriesOf, the number cannot regain a route from a later setTradingDay.
        series.swap(registered->second);
        m_seriesOf.erase(registered);
    }
    for (const std::string &text : series) {
        RequestParamAtom atom;
        if (atom.fromString(text))
            removeRoute(atom.routeKey(), seq);
        const auto leader = m_leaders.find(text);
        if (leader != m_leaders.end()) {
            const auto followers = m_followers.find(leader->second);
            if (followers != m_followers.end())
                followers->second.told.erase(seq);
        }
        const auto holders = m_holders.find(text);
        if (holders == m_holders.end())
            continue;
        holders->second.erase(seq);
        if (holders->second.empty()) {
            m_holders.erase(holders);
            releaseSeries(text);
        }
    }

    // Cancel what the server knows once none of its series is held: a
    // follower's number was never sent, and a leader's number must stay
    // while others still receive its series.
    std::vector<int> cancels;
    // The whole table is searched, not just seq, because the last follower's leaving can free its
    // leader's number. Say 5 was sent and leads a series that 8 follows: unsubscribing 5 returns
    // nothing, as 8 still holds the series; unsubscribing 8 then returns 5.
    for (auto sent = m_sent.begin(); sent != m_sent.end();) {
        const int number = sent->first;
        const bool held = std::any_of(sent->second.begin(), sent->second.end(),
                                      [this](const std::string &text) { return m_holders.count(text) > 0; });
        if (!m_departed.count(number) || held) {
            ++sent;
            continue;
        }
        cancels.push_back(number);
        sent = m_sent.erase(sent);
        // Must follow the erase, since a record is kept while its number is in m_sent.
        releaseRecordIfDone(number);
    }
    // Covers a number that was never sent, such as a follower, which the loop above does not meet.
    releaseRecordIfDone(seq);
    return cancels;
}

void KxRequestRegistry::releaseSeries(const std::string &atomText)
{
    const auto leader = m_leaders.find(atomText);
    if (leader == m_leaders.end())
        return;
    const int number = leader->second;
    m_leaders.erase(leader);
    const auto led = m_ledBy.find(number);
    if (led != m_ledBy.end()) {
        led->second.erase(atomText);
        // The number still leads another series, so its followers and answered mark stay.
        if (!led->second.empty())
            return;
        m_ledBy.erase(led);
    }
    m_followers.erase(number);
    m_answered.erase(number);
    releaseRecordIfDone(number);
}

void KxRequestRegistry::releaseRecordIfDone(int seq)
{
    // The record outlives the unsubscribe while the number is known to the server or leads a
    // series, because reissue looks up the leader's record to send that series again.
    if (!m_departed.count(seq) || m_sent.count(seq) || m_ledBy.count(seq))
        return;
    m_departed.erase(seq);
    m_subscribed.erase(seq);
}

void KxRequestRegistry::reissue(IRequestSender &sender)
{
    // Leaders in ascending number, so older requests go out first.
    std::vector<std::pair<int, std::string>> leaders;
    leaders.reserve(m_leaders.size());
    for (const auto &leader : m_leaders)
        leaders.emplace_back(leader.second, leader.first);
    // Pairs sort by number, then by series text, so the codes gathered for one leader also come in
    // a fixed order.
    std::sort(leaders.begin(), leaders.end());

    std::map<int, std::set<std::string>> sent;
    std::map<int, data::RequestParam> byStockList;
    std::map<int, data::RequestParam> bySectorList;
    for (const auto &leader : leaders) {
        const int seq = leader.first;
        const std::string &text = leader.second;
        const auto subscription = m_subscribed.find(seq);
        if (subscription == m_subscribed.end())
            continue;
        const data::RequestParam &param = subscription->second;
        if (param.type == data::STOCKLY) {
            if (param.codes.empty())
                continue;
            sender.requestStockly(param.market, param.codes.front(), param.metaId, param.fieldId, param.start,
                                  param.end, true, seq);
            sent[seq].insert(text);
        } else if (param.type == data::DAILY_STOCKLIST || param.type == data::DAILY_SECTORLIST) {
            RequestParamAtom atom;
            if (!atom.fromString(text))
                continue;
            // The request is built from the series led, not from the recorded code list, as
            // another number may lead some of those codes. If 5 asked for codes X and Y and 8 for
            // Y and Z, with all else equal, 5 is sent with X and Y and 8 with Z alone.
            auto &collected = param.type == data::DAILY_STOCKLIST ? byStockList : bySectorList;
            const auto found = collected.find(seq);
            if (found == collected.end()) {
                data::RequestParam gathered(static_cast<data::REQUEST_TYPE>(atom.type), atom.market,
                                            {atom.code}, atom.metaId, atom.fieldId, atom.start);
                gathered.end = atom.end;
                collected.emplace(seq, gathered);
            } else {
                found->second.codes.push_back(atom.code);
            }
            sent[seq].insert(text);
        }
    }
    // Day bars go out after the loop, when each leader's code list is complete; the intraday
    // requests have already been sent inside it.
    for (const auto &request : byStockList) {
        const data::RequestParam &p = request.second;
        sender.requestDailyByStockList(p.market, p.codes, p.metaId, p.fieldId, p.start, true, request.first);
    }
    for (const auto &request : bySectorList) {
        const data::RequestParam &p = request.second;
        sender.requestDailyBySectorList(p.market, p.codes, p.metaId, p.fieldId, p.start, true, request.first);
    }

    // m_once has no order; the copy into a map sends the one-time requests by ascending number.
    const std::map<int, data::RequestParam> once(m_once.begin(), m_once.end());
    for (const auto &request : once) {
        const data::RequestParam &p = request.second;
        switch (p.type) {
        case data::STOCKLY:
            if (!p.codes.empty())
                sender.requestStockly(p.market, p.codes.front(), p.metaId, p.fieldId, p.start, p.end, false,
                                      request.first);
            break;
        case data::DAILY_STOCKLIST:
            sender.requestDailyByStockList(p.market, p.codes, p.metaId, p.fieldId, p.start, false,
                                           request.first);
            break;
        case data::DAILY_SECTORLIST:
            sender.requestDailyBySectorList(p.market, p.codes, p.metaId, p.fieldId, p.start, false,
                                            request.first);
            break;
        }
    }

    // The new connection knows exactly what went out now; a departed
    // subscription that was not sent again and leads nothing is done.
    m_sent.swap(sent);
    // Iterates over a copy because releaseRecordIfDone erases from m_departed, which would
    // invalidate the loop's iterator.
    const std::set<int> departed = m_departed;
    for (const int seq : departed)
        releaseRecordIfDone(seq);
}

} // namespace quote
} // namespace control
} // namespace client2
