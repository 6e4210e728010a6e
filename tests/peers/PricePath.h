#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QtGlobal>

namespace kxpeer {

// One trade day of a security at the minute: prices in ticks of 0.01, the
// volume and amount traded in each minute (volume in shares for a stock, in
// lots of 100 shares for a basket). Minute k covers session seconds
// 60k .. 60k + 59.
struct DayTape
{
    static constexpr int kMinutes = 240;

    int prevClose = 0;
    int open = 0;
    // Shares a partial minute's volume is counted in.
    int lotSize = 100;
    bool basket = false;
    std::array<int, kMinutes> price {};
    std::array<qint64, kMinutes> volume {};
    std::array<qint64, kMinutes> amount {};
};

// The day of a tape as at a session second: what the quote of that moment
// shows (prices in ticks, volume and amount since the open).
struct TapeReading
{
    int prevClose = 0;
    int open = 0;
    int high = 0;
    int low = 0;
    int price = 0;
    // The price the minute started from: the open or the last minute's.
    int minuteStart = 0;
    qint64 volume = 0;
    qint64 amount = 0;
    // Traded in the minute so far.
    qint64 minuteVolume = 0;
    // Amount / volume for a stock; a basket's mean of its minutes.
    double average = 0;
};

// The price path of one security over its trade days: a seeded walk (a
// stock, a future) or a basket of other paths weighted by their float
// shares (an index, a sector). Day by day it holds the previous close, the
// open and the close; a day's minutes are made again when asked for, from a
// stream seeded by the code and the day, so nothing walks the history to
// answer one day. Inside a minute the price moves in a straight line from
// where the minute started to where it ends, volume and amount in step.
//
// Immutable after construction but for its caches of days already made (a
// basket's summaries and tapes, a walk's last tape): safe to share between
// threads.
class PricePath
{
public:
    static constexpr int kLastSecond = DayTape::kMinutes * 60 - 1;

    struct Walk
    {
        quint64 seed = 0;
        int startPrice = 1000; // ticks: the previous close of the first day
        double floatShares = 1e8;
        double dailyVolatility = 0.02;
        // One ex-rights day (an index into the days) and the factor the
        // price is divided by on it; -1 for none.
        int exRightsDay = -1;
        double exRightsFactor = 1.0;
    };

    PricePath(std::string code, std::shared_ptr<const std::vector<qint32>> days, const Walk &walk);
    // A basket: worth baseValue ticks at the first day's previous close. The
    // members must share the days.
    PricePath(std::string code, std::shared_ptr<const std::vector<qint32>> days,
              std::vector<const PricePath *> members, double baseValue);

    const std::string &code() const { return m_code; }
    bool isBasket() const { return m_basket; }
    const std::vector<qint32> &days() const { return *m_days; }
    int dayCount() const { return int(m_days->size()); }
    // The trade day at or before the time, clamped to the first and last.
    int dayIndex(qint32 time) const;
    // Whether the path trades on the day starting then.
    bool tradesOn(qint32 dayStart) const;
    double floatShares() const { return m_floatShares; }
    const std::vector<const PricePath *> &members() const { return m_members; }
    // A member's weight on day i: the basket's value is the weighted sum of
    // its members' prices.
    double memberWeight(std::size_t member, int day) const;

    int prevClose(int day) const;
    int open(int day) const { return m_open[std::size_t(day)]; }
    int close(int day) const { return m_close[std::size_t(day)]; }
    int limitUp(int day) const { return limitOf(prevClose(day), 11); }
    int limitDown(int day) const { return limitOf(prevClose(day), 9); }
    // Cumulative ex-rights factor: 1 before the ex-rights day, the factor
    // from it on. The day's own factor is factor(day) / factor(day - 1).
    double factor(int day) const;
    int exRightsDay() const { return m_walk.exRightsDay; }

    DayTape tape(int day) const;
    // A basket's day from its members' tapes, given in member order.
    DayTape sumMembers(int day, const std::vector<const DayTape *> &memberTapes) const;
    // Keeps a basket's whole day, summed elsewhere: a server sums every
    // basket's days at once, each member's tape made once for all of them.
    void keepWholeDay(int day, const DayTape &tape) const;
    bool hasWholeDay(int day) const;
    // Day i as at a session second (clamped to the session's last); a
    // second before 0 reads the day before its open: the previous close,
    // nothing traded.
    TapeReading reading(int day, int second) const;
    static TapeReading read(const DayTape &tape, int second);

private:
    static int limitOf(int prevClose, int tenths);
    static TapeReading beforeOpen(int prevClose);
    void walk();
    void sumChain();
    DayTape walkTape(int day) const;
    DayTape basketTape(int day) const;

    std::string m_code;
    std::shared_ptr<const std::vector<qint32>> m_days;
    bool m_basket = false;
    Walk m_walk;
    double m_floatShares = 0;
    std::vector<int> m_open;
    std::vector<int> m_close;
    std::vector<int> m_basketPrevClose;
    std::vector<const PricePath *> m_members;
    // Ticks of value per member share at the base.
    double m_scale = 0;

    // A basket's whole days, read once: a day bar of an index otherwise
    // walks every member's minutes each time.
    mutable std::mutex m_cacheMutex;
    mutable std::map<int, TapeReading> m_closed;
    // And the minutes of the last few days asked for (today's, mostly).
    mutable std::map<int, std::shared_ptr<const DayTape>> m_tapes;
    // A walk's last day: a series is answered point by point, each point
    // reading the same day, which is walked once instead of at every point.
    mutable std::shared_ptr<const DayTape> m_lastWalk;
    mutable int m_lastWalkDay = -1;
};

} // namespace kxpeer
