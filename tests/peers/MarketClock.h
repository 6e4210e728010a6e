#pragma once

#include <functional>

#include <QtGlobal>

namespace kxpeer {

// The one clock of the synthetic market, in quote time (Unix seconds, days
// starting at 00:00 UTC+8 whatever the machine's zone). It stands on a trade
// day at a moment of its sessions, 09:30-11:30 and 13:00-15:00, counted as
// session seconds 0 .. kSessionSeconds - 1 (09:30:00 .. 14:59:59; 11:30 is
// 13:00), a second counting as traded once the clock has reached it. Stepped,
// it starts at the open and moves a fixed step per tick, so a demonstration
// moves at any hour; on the wall clock it follows the time of day, waiting
// before the open at kBeforeOpen (09:29:59, nothing traded yet), at 11:29:59
// over lunch and at 14:59:59 after the close. It never goes back on its day.
//
// Not thread-safe: its owner guards it.
class MarketClock
{
public:
    enum class Mode { Stepped, Wall };
    // Unix seconds now; replaceable so tests can set the wall clock.
    using WallTime = std::function<qint64()>;

    static constexpr int kSessionSeconds = 4 * 3600;
    static constexpr int kMorningSeconds = 2 * 3600;
    static constexpr int kDefaultStepSeconds = 10;
    // The session second of a day before its open: nothing has traded.
    static constexpr int kBeforeOpen = -1;

    explicit MarketClock(qint32 day, Mode mode = Mode::Stepped, int stepSeconds = kDefaultStepSeconds,
                         WallTime wall = WallTime());

    // 00:00 UTC+8 of the trade day at that moment: its own day on a
    // weekday, the Friday before on a weekend.
    static qint32 tradeDayAt(qint64 unixSeconds);
    static bool isWeekday(qint32 dayStart);
    // The time of a session second of a day (clamped to the session);
    // 09:29:59 before the open.
    static qint32 sessionTime(qint32 day, int sessionSecond);
    // The session second a time of the day has reached: kBeforeOpen before
    // the open, the last one after the close, the morning's last over lunch.
    static int sessionSecondAt(qint32 day, qint64 time);

    Mode mode() const { return m_mode; }
    int stepSeconds() const { return m_step; }
    qint32 day() const { return m_day; }
    int sessionSecond() const { return m_second; }
    qint32 now() const { return sessionTime(m_day, m_second); }
    bool atClose() const { return m_second >= kSessionSeconds - 1; }
    bool beforeOpen() const { return m_second < 0; }

    // One tick; true when the time moved.
    bool tick();
    // A new trade day: back to its open (on the wall clock, to the time of
    // day already reached, before the open until 09:30).
    void startDay(qint32 day);
    // The trade day the wall clock stands in.
    qint32 wallTradeDay() const;
    // Stepped: the time after that many ticks of the day.
    qint32 timeAfterTicks(int ticks) const;

private:
    int wallSecond() const;

    Mode m_mode;
    int m_step;
    WallTime m_wall;
    qint32 m_day;
    int m_second = 0;
};

} // namespace kxpeer
